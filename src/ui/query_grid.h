#pragma once

#include "db/grid_model.h"
#include "db/grid_stream.h"

#include <QTableView>
#include <initializer_list>
#include <optional>

class QLabel;

namespace ui {

class Dialogs;

// The result grid of a screen: a read-only table over a GridModel copy of a
// query's answer, so the connection closes right after binding. Its header
// row holds the column names.
class QueryGrid : public QTableView {
    Q_OBJECT
public:
    explicit QueryGrid(QWidget* parent = nullptr);

    db::GridModel& gridModel() { return m_model; }
    const db::GridModel& gridModel() const { return m_model; }

    // Reads the answer on a connection and thread of its own and shows it
    // as it comes, the UI live meanwhile. The answer shown stays until the
    // new one's first rows are read, then gives way to it at once; an
    // answer still loading gives way at once. The new answer is counted
    // meanwhile on a connection of its own. A failure is told by
    // loadFailed(), the rows shown before it staying; a load that goes on
    // past failures (Failure::Skipped) ends without a word.
    enum class Failure { Told, Skipped };
    void load(const db::DbSettings& settings, const QString& sql, const db::Params& params = {},
              Failure failure = Failure::Told);
    bool isLoading() const { return m_loading; }

    // The rows of the whole answer shown, counted before all of them are
    // in; none while the count of a loading answer is still to come.
    std::optional<qint64> answerRows() const;
    // The count caption's number: answerRows(), or an ellipsis while it is
    // still being counted (a count never follows the rows that happen to
    // be in).
    QString countText() const;
    QString cellText(int row, int column) const { return m_model.cell(row, column); }

    // Column widths given in twips (1440 to the inch), turned into pixels at
    // the screen's resolution. They hold for every later binding too, as the
    // least width of their columns.
    void setColumnWidthsTwips(std::initializer_list<int> twips);

    // Every binding fits each column to its header and its values, measured
    // on at most this many rows, however many the answer has...
    static constexpr int measuredRows = 200;
    // ...and never wider than this, so one long text (a history) does not
    // push the other columns out of sight.
    static constexpr int widestColumnTwips = 5760;

signals:
    // answerRows() has changed.
    void countChanged();
    void loadFailed(const QString& message);
    // The answer being loaded is whole, or has failed.
    void loaded();

private:
    void applyWidths();
    void takeColumns(const QStringList& columns);
    void takeRows(const db::GridRows& rows);
    void takeCount(qint64 rows);
    void showWhenReady();
    void reserveRowNumbers();
    void showAnswer();
    bool append(const db::GridRows& rows);
    void endLoad(const QString& failure = {});

    db::GridModel m_model;
    QList<int> m_twips;
    db::GridStream m_stream;
    // The answer being loaded, until it is shown.
    bool m_loading = false;
    bool m_shown = false;
    Failure m_failure = Failure::Told;
    QStringList m_columns;
    std::vector<db::GridRows> m_waiting;
    // Its count once read (none while it is counted, or when it could not
    // be); the caption shows it once the answer shows.
    std::optional<qint64> m_count;
    // The model holds a whole answer (or what was read of one that failed).
    bool m_whole = true;
};

// "OPEN FAULT: «rows»": the rows of the grid's answer.
inline constexpr QLatin1StringView rowCountCaption{"OPEN FAULT: "};
void setRowCountCaption(QLabel* label, const QueryGrid* grid,
                        const QString& prefix = QString(rowCountCaption));

// A screen's grid that loads: the count caption («prefix»«rows», "OPEN
// FAULT: «rows»" unless the screen words it otherwise) follows its answer
// as it comes in, and a failure part way is told as an action's failure is.
void followLoads(QueryGrid* grid, QLabel* caption, Dialogs& dialogs,
                 const QString& prefix = QString(rowCountCaption));

// Runs the event loop until the grid's answer is whole (or has failed), for
// what must see every row (an export, the clipboard). False when the grid
// went away meanwhile. The caller holds a WaitingAction on its screen.
bool waitForWholeAnswer(QueryGrid* grid);

// Pixels for a width in twips at the given dots per inch.
int twipsToPixels(int twips, int dpi);

} // namespace ui

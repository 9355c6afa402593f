#pragma once

#include "core/app_context.h"
#include "db/screen_db.h"

#include <QWidget>
#include <memory>

class QLabel;

namespace Ui {
class NocReportForm;
}

namespace ui {
class ChartPanel;
class QueryGrid;
} // namespace ui

namespace complaints {

// The report window: a grid and three figures. The complaint board fills all
// of it for a period; the SLA board puts its own list in the grid alone.
class NocReportForm : public QWidget {
    Q_OBJECT
public:
    explicit NocReportForm(core::AppContext& app, QWidget* parent = nullptr);
    ~NocReportForm() override;

    // The one shared window ("Form6"): brought to the front as it was left,
    // or loaded and centred on the screen when it is not open. Null when the
    // context has no screen registry.
    static NocReportForm* open(core::AppContext& app);

    // The grid, for a caller that shows its own statement here
    // (db.bindGrid(grid()->gridModel(), ...)); the figures keep what they show.
    ui::QueryGrid* grid() const;

    // Beside the grid: the complaints logged and closed per day of the
    // period, and the grid's closures per operator as bars. The per-operator
    // chart shows only what the report put in the grid; another list shown
    // there (the SLA board's) empties it.
    ui::ChartPanel* perDayChart() const { return m_perDay; }
    ui::ChartPanel* perOperatorChart() const { return m_perOperator; }

    // The period's closures per operator and its three totals. «start» and
    // «end» are read as date-times as typed; a statement that fails (a text
    // that is no date, a lost connection) is skipped and its grid or figure
    // keeps what it showed.
    void report(const QString& start, const QString& end);

private:
    void showClosuresPerOperator(const QString& start, const QString& end);
    void showPerDay(const QString& start, const QString& end);
    void showPerOperator();
    void showCount(QLabel* label, const QString& caption, const QString& sql,
                   const db::Params& params);
    void exportGrid();

    core::AppContext& m_app;
    std::unique_ptr<Ui::NocReportForm> m_ui;
    db::ScreenDb m_db;
    ui::ChartPanel* m_perDay = nullptr;
    ui::ChartPanel* m_perOperator = nullptr;
    // Set while the report itself fills the grid.
    bool m_fillingReport = false;
    QString m_periodText;
};

} // namespace complaints

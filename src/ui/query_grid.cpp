#include "ui/query_grid.h"

#include "db/error.h"
#include "ui/dialogs.h"

#include <QEventLoop>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionHeader>
#include <algorithm>

namespace ui {

QueryGrid::QueryGrid(QWidget* parent)
    : QTableView(parent)
    , m_model(this) {
    setModel(&m_model);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setWordWrap(false);
    // Every row has the same height, so the view never measures a million rows.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setDefaultSectionSize(twipsToPixels(1200, logicalDpiX()));
    // Fitting a column measures rows around the visible ones, up to this many.
    horizontalHeader()->setResizeContentsPrecision(measuredRows);
    connect(&m_model, &QAbstractItemModel::modelReset, this, &QueryGrid::applyWidths);
    connect(&m_stream, &db::GridStream::columnsRead, this, &QueryGrid::takeColumns);
    connect(&m_stream, &db::GridStream::rowsRead, this, &QueryGrid::takeRows);
    connect(&m_stream, &db::GridStream::counted, this, &QueryGrid::takeCount);
    connect(&m_stream, &db::GridStream::finished, this, [this] { endLoad(); });
    connect(&m_stream, &db::GridStream::failed, this, [this](const QString& message) {
        endLoad(message.isEmpty() ? QStringLiteral("The answer could not be read.") : message);
    });
}

void QueryGrid::load(const db::DbSettings& settings, const QString& sql,
                     const db::Params& params, Failure failure) {
    const bool partShown = m_loading && m_shown;
    m_loading = true;
    m_failure = failure;
    m_shown = false;
    m_count.reset();
    m_columns.clear();
    m_waiting.clear();
    if (partShown) {
        // Part of an answer is no answer: it goes before the next one comes.
        m_model.clear();
        m_whole = false;
        emit countChanged();
    }
    m_stream.start(settings, sql, params);
}

std::optional<qint64> QueryGrid::answerRows() const {
    if (m_whole)
        return m_model.rowCount();
    return m_shown ? m_count : std::nullopt;
}

QString QueryGrid::countText() const {
    const std::optional<qint64> rows = answerRows();
    return rows ? QString::number(*rows) : QStringLiteral("\u2026");
}

void QueryGrid::takeColumns(const QStringList& columns) {
    m_columns = columns;
    showWhenReady();
}

void QueryGrid::takeRows(const db::GridRows& rows) {
    if (!m_shown) {
        m_waiting.push_back(rows);
        showWhenReady();
        return;
    }
    append(rows);
}

// A count that comes after the rows have all come has nothing to add; one
// that comes before the new answer shows waits for it.
void QueryGrid::takeCount(qint64 rows) {
    if (!m_loading)
        return;
    if (rows >= 0)
        m_count = rows;
    if (!m_shown)
        return;
    reserveRowNumbers();
    emit countChanged();
}

// The row numbers' column is as wide from the first rows on as the last
// row's number will make it, so the columns do not shift right each time
// the rows that are in pass another power of ten.
void QueryGrid::reserveRowNumbers() {
    QHeaderView* numbers = verticalHeader();
    if (m_count.value_or(0) <= 0) {
        numbers->setMinimumWidth(0);
        return;
    }
    QStyleOptionHeader option;
    option.initFrom(numbers);
    option.orientation = Qt::Vertical;
    option.text = QString::number(*m_count);
    // The header measures its sections in bold, as it may draw them so.
    QFont bold = numbers->font();
    bold.setBold(true);
    option.fontMetrics = QFontMetrics(bold);
    numbers->setMinimumWidth(
        numbers->style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), numbers)
            .width());
}

// The new answer shows as soon as it has a row to show (or none to come):
// its count follows when it is in, as counting a large answer takes longer
// than reading its first rows.
void QueryGrid::showWhenReady() {
    if (!m_shown && !m_columns.isEmpty() && !m_waiting.empty())
        showAnswer();
}

void QueryGrid::showAnswer() {
    m_shown = true;
    m_whole = false;
    m_model.beginStream(m_columns);
    reserveRowNumbers();
    for (const db::GridRows& rows : std::exchange(m_waiting, {}))
        if (!append(rows))
            break;
    applyWidths();
    emit countChanged();
}

// Rows the grid cannot take end the load as a failure would.
bool QueryGrid::append(const db::GridRows& rows) {
    try {
        m_model.appendRows(rows);
        return true;
    } catch (const db::Error& e) {
        m_stream.stop();
        endLoad(e.message());
        return false;
    }
}

// A failure before any of the new answer came leaves the answer shown as
// it was; otherwise what was read of the new one stays.
void QueryGrid::endLoad(const QString& failure) {
    if (!m_loading)
        return;
    if (!m_shown && !m_columns.isEmpty())
        showAnswer();
    m_loading = false;
    m_whole = true;
    emit countChanged();
    if (!failure.isEmpty() && m_failure == Failure::Told)
        emit loadFailed(failure);
    emit loaded();
}

void followLoads(QueryGrid* grid, QLabel* caption, Dialogs& dialogs, const QString& prefix) {
    QObject::connect(grid, &QueryGrid::countChanged, caption,
                     [grid, caption, prefix] { setRowCountCaption(caption, grid, prefix); });
    QObject::connect(grid, &QueryGrid::loadFailed, caption,
                     [&dialogs](const QString& message) { dialogs.message(message); });
}

bool waitForWholeAnswer(QueryGrid* grid) {
    QPointer<QueryGrid> watched(grid);
    if (watched && watched->isLoading()) {
        QEventLoop loop;
        QObject::connect(grid, &QueryGrid::loaded, &loop, &QEventLoop::quit);
        QObject::connect(grid, &QObject::destroyed, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return !watched.isNull();
}

void QueryGrid::setColumnWidthsTwips(std::initializer_list<int> twips) {
    m_twips = QList<int>(twips);
    applyWidths();
}

// A width the screen sets is kept unless the values need more; without one,
// the column is as wide as its values need, within the limit.
void QueryGrid::applyWidths() {
    const int widest = twipsToPixels(widestColumnTwips, logicalDpiX());
    for (int column = 0; column < m_model.columnCount(); ++column) {
        resizeColumnToContents(column);
        int width = std::min(columnWidth(column), widest);
        if (column < m_twips.size())
            width = std::max(width, twipsToPixels(m_twips.at(column), logicalDpiX()));
        setColumnWidth(column, width);
    }
}

void setRowCountCaption(QLabel* label, const QueryGrid* grid, const QString& prefix) {
    label->setText(prefix + grid->countText());
}

int twipsToPixels(int twips, int dpi) {
    return (twips * dpi + 720) / 1440;
}

} // namespace ui

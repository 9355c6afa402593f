/*
 * Shows the NOC performance report for a period. report() opens the connection, fills the grid
 * with closures per operator, draws the per-day chart, writes the logged, closed and
 * carried-forward totals into three labels, and then closes the connection. Each of these steps is
 * handed separately to a ui::ContinueOnError on m_db. The per-operator chart follows the grid
 * through its modelReset signal: it draws bars only while showClosuresPerOperator has
 * m_fillingReport set, and shows an empty chart after any other refill. Command1 exports the grid
 * to a workbook.
 */
#include "complaints/noc_report_form.h"

#include "complaints/noc_charts.h"
#include "core/text_formats.h"
#include "db/grid_model.h"
#include "integrations/spreadsheet_export.h"
#include "ui/action_policy.h"
#include "ui/chart_panel.h"
#include "ui/query_grid.h"
#include "ui/screen_registry.h"
#include "ui/waiting_action.h"
#include "ui_noc_report_form.h"

#include <QScopedValueRollback>
#include <QTabWidget>

namespace complaints {

namespace {

// The count column has no name in the answer, so the grid gets names of its own.
QStringList closuresHeader() {
    return {QStringLiteral("OPERATOR"), QStringLiteral("COMPLAIN CLOSED")};
}

db::Params period(const QString& start, const QString& end) {
    return {db::dateTime(start), db::dateTime(end)};
}

// Shared by the empty chart at start-up and by every grid refill that is not a report.
const QString perOperatorTitle = QStringLiteral("Complaints closed per operator");

// A text that does not parse gives an invalid QDate. everyDay then returns no days, and
// periodWords receives the invalid date.
QDate dayOf(const QString& dateTime) {
    return core::formats::parseDateTime(dateTime).value_or(QDateTime()).date();
}

} // namespace

NocReportForm::NocReportForm(core::AppContext& app, QWidget* parent)
    : QWidget(parent)
    , m_app(app)
    , m_ui(std::make_unique<Ui::NocReportForm>())
    , m_db(app.database) {
    m_ui->setupUi(this);
    // Only the first column, which holds the operator names, gets a set width.
    m_ui->MSHFlexGrid1->setColumnWidthsTwips({4000});
    connect(m_ui->Command1, &QPushButton::clicked, this, &NocReportForm::exportGrid);
    QTabWidget* charts = ui::chartTabsBeside(m_ui->MSHFlexGrid1, m_ui->chartsToggle);
    m_perDay = new ui::ChartPanel(app.dialogs, QStringLiteral("complaints-per-day"));
    m_perOperator = new ui::ChartPanel(app.dialogs, QStringLiteral("closures-per-operator"));
    m_perDay->setObjectName(QStringLiteral("perDayChart"));
    m_perOperator->setObjectName(QStringLiteral("perOperatorChart"));
    charts->addTab(m_perDay, QStringLiteral("PER DAY"));
    charts->addTab(m_perOperator, QStringLiteral("PER OPERATOR"));
    m_perOperator->showNothing(perOperatorTitle);
    // The connection is made after both charts exist, so showPerOperator always has m_perOperator
    // to draw on.
    connect(&m_ui->MSHFlexGrid1->gridModel(), &QAbstractItemModel::modelReset, this,
            &NocReportForm::showPerOperator);
}

NocReportForm::~NocReportForm() = default;

// Returns nullptr when the app has no screen registry. Otherwise the registry opens the form under
// the key "Form6", and the lambda builds a new form and centres it.
NocReportForm* NocReportForm::open(core::AppContext& app) {
    if (!app.screens)
        return nullptr;
    return app.screens->open<NocReportForm>(
        QStringLiteral("Form6"),
        [&app] {
            auto* form = new NocReportForm(app);
            ui::centreOnScreen(form);
            return form;
        },
        ui::ScreenRegistry::Placement::TopLevel);
}

ui::QueryGrid* NocReportForm::grid() const {
    return m_ui->MSHFlexGrid1;
}

// The connection is opened first and closed last. The grid is filled before the chart and the
// totals, so the per-operator bars are redrawn during that fill with the new period text.
void NocReportForm::report(const QString& start, const QString& end) {
    ui::ContinueOnError steps(&m_db);
    steps.step([&] { m_db.open(); });
    steps.step([&] { showClosuresPerOperator(start, end); });
    steps.step([&] { showPerDay(start, end); });
    steps.step([&] {
        showCount(
            m_ui->Label1, QStringLiteral("TOTAL COMPLAIN LOGGED "),
            QStringLiteral("select count(id) from complain where [issue DATE] between ? AND ?"),
            period(start, end));
    });
    steps.step([&] {
        showCount(
            m_ui->Label2, QStringLiteral("TOTAL COMPLAIN CLOSED "),
            QStringLiteral("select count(id) from complain where [CLOSE DATE] between ? AND ?"),
            period(start, end));
    });
    steps.step([&] {
        // Counts complaints issued before the start that are not CLOSED, whatever their close
        // date; only the start is bound.
        showCount(
            m_ui->Label3, QStringLiteral("CARRY FORWARDED BY PREVIOUS DAY "),
            QStringLiteral(
                "select count(id) from complain where [ISSUE DATE] < ? AND STATUS <>'CLOSED'"),
            {db::dateTime(start)});
    });
    steps.step([&] { m_db.close(); });
}

void NocReportForm::showCount(QLabel* label, const QString& caption, const QString& sql,
                              const db::Params& params) {
    // Only the first field of the answer is shown, appended to the caption, giving for example
    // "TOTAL COMPLAIN LOGGED 42".
    label->setText(caption + m_db.query(sql, params).field(0));
}

// Read into a copy first, so a statement that fails half way leaves the grid
// as it was.
void NocReportForm::showClosuresPerOperator(const QString& start, const QString& end) {
    db::GridModel answer;
    // Because of HAVING COUNT(NE) > 1, an operator with a single closure in the period does not
    // appear in the grid.
    m_db.bindGrid(answer,
                  QStringLiteral("SELECT NE, COUNT(NE) FROM COMPLAIN where [CLOSE DATE] between ? "
                                 "AND ? GROUP BY NE HAVING COUNT(NE) > 1"),
                  period(start, end));
    db::GridModel& grid = m_ui->MSHFlexGrid1->gridModel();
    // Both are dates by now: the statement above took them.
    m_periodText = periodWords(dayOf(start), dayOf(end));
    // The rollback clears the flag when the function returns or throws, so only the modelReset
    // from this fill draws operator bars.
    const QScopedValueRollback<bool> filling(m_fillingReport, true);
    grid.beginFill(closuresHeader());
    for (int row = 0; row < answer.rowCount(); ++row)
        for (int column = 0; column < answer.columnCount(); ++column)
            grid.appendCell(answer.cell(row, column));
    grid.endFill();
}

// One aggregate over the period; its days add up to the two totals, which
// count by the same conditions.
void NocReportForm::showPerDay(const QString& start, const QString& end) {
    const QList<DayCounts> counted = countPerDay(m_db, start, end);
    const QDate first = dayOf(start);
    // Both bounds come from the typed texts, so an end that does not parse gives an invalid day
    // and no bars.
    const QDate last = dayOf(end);
    m_perDay->showBars(perDayBars(everyDay(counted, first, last), first, last));
}

// Whatever else fills the grid is no list of operators.
void NocReportForm::showPerOperator() {
    if (!m_fillingReport) {
        m_perOperator->showNothing(perOperatorTitle);
        return;
    }
    // m_periodText is set just before the fill, so the chart title names the period being
    // reported.
    m_perOperator->showBars(perOperatorBars(m_ui->MSHFlexGrid1->gridModel(), m_periodText));
}

// The workbook is written while the screen stays live; nothing here
// touches the screen once the export has begun.
void NocReportForm::exportGrid() {
    const ui::WaitingAction wait(this);
    // The lambda captures only the grid model, the app context and the form itself, which is
    // passed to the export.
    ui::stopOnError(m_app.dialogs, nullptr,
                    [grid = &m_ui->MSHFlexGrid1->gridModel(), &app = m_app, screen = this] {
                        integrations::exportGrid(*grid, app.config, *app.programs, screen);
                    });
}

} // namespace complaints

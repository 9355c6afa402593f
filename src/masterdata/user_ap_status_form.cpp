/*
 * Fills the circle and service lists when built, then reloads the report on each pick of a circle,
 * an SSA or a service: the site grid through a second connection made for the status server, and
 * the subscriber counts through the main connection `m_db`, shown both in the labels and as bars
 * in a chart tab beside the grid. Each pick runs its queries inside `ui::stopOnError`, opening
 * `m_db` before them and closing it after. The export button writes the grid as it stands.
 */
#include "masterdata/user_ap_status_form.h"

#include "integrations/spreadsheet_export.h"
#include "masterdata/status_tally.h"
#include "ui/action_policy.h"
#include "ui/chart_panel.h"
#include "ui/list_box.h"
#include "ui/query_grid.h"
#include "ui/waiting_action.h"
#include "ui_user_ap_status_form.h"

#include <QTabWidget>

namespace masterdata {

namespace {

// The same text is a service list entry, the value `chooseService` compares the pick against, and
// the parameter of its queries, so changing it changes all three together.
const QString ftth = QStringLiteral("FTTH");

// A NULL field reaches the tally as nullopt, not as text, so it stays apart from an empty string.
std::optional<QString> valueOf(const db::RowCursor& row, int column) {
    if (row.isNull(column))
        return std::nullopt;
    return row.field(column);
}

// Shared by the empty chart set up in the constructor and every bar chart, so the tab keeps one
// title before and after the first pick.
const QString tallyTitle = QStringLiteral("Subscribers by state");

// The bars in the labels' order, under the labels' own words.
ui::BarChartData tallyBars(const StatusTally& t) {
    // One set named SUBSCRIBERS, so `showBars` hides the legend; e.g. total 10 and active 6 give
    // bars of 10 and 6 under ALL USER and ACTIVE.
    return {tallyTitle,
            {QStringLiteral("ALL USER"), QStringLiteral("ACTIVE"), QStringLiteral("INACTIVE"),
             QStringLiteral("SUSPENDED"), QStringLiteral("MFD"), QStringLiteral("DELETED")},
            {{QStringLiteral("SUBSCRIBERS"),
              {double(t.total), double(t.active), double(t.inactive), double(t.suspended),
               double(t.markedForDeletion), double(t.deleted)}}}};
}

} // namespace

UserApStatusForm::UserApStatusForm(core::AppContext& app, QWidget* parent)
    : QWidget(parent)
    , m_app(app)
    , m_ui(std::make_unique<Ui::UserApStatusForm>())
    , m_db(app.database) {
    // Must run before anything below touches a widget of `m_ui`.
    m_ui->setupUi(this);
    ui::keepTypedText(this);
    ui::onListPick(m_ui->Combo1, this, &UserApStatusForm::chooseCircle);
    ui::onListPick(m_ui->Combo2, this, &UserApStatusForm::chooseSsa);
    ui::onListPick(m_ui->Combo3, this, &UserApStatusForm::chooseService);
    connect(m_ui->Command1, &QPushButton::clicked, this, &UserApStatusForm::exportGrid);
    // Moves the grid into a splitter beside the chart tabs, so it needs the grid already placed in
    // its layout by `setupUi`.
    QTabWidget* charts = ui::chartTabsBeside(m_ui->MSHFlexGrid1, m_ui->chartsToggle);
    m_tallyChart = new ui::ChartPanel(app.dialogs, QStringLiteral("subscribers-by-state"));
    m_tallyChart->setObjectName(QStringLiteral("tallyChart"));
    charts->addTab(m_tallyChart, QStringLiteral("SUBSCRIBERS"));
    // Until the first pick the chart says it has nothing to show.
    m_tallyChart->showNothing(tallyTitle);
    load();
}

UserApStatusForm::~UserApStatusForm() = default;

void UserApStatusForm::load() {
    ui::replaceEntries(m_ui->Combo3, {ftth, QStringLiteral("BBOWIFI")}, QStringLiteral("SERVICE"));
    m_ui->Combo2->setEditText(QStringLiteral("SELECT SSA"));
    // The circle list is replaced only after the connection is closed again.
    ui::stopOnError(m_app.dialogs, &m_db, [this] {
        m_db.open();
        QStringList circles;
        for (auto row = m_db.query(QStringLiteral("select CIRCLE from CIRCLE")); !row.atEnd();
             row.next())
            circles << row.trimmed(QStringLiteral("CIRCLE"));
        m_db.close();
        ui::replaceEntries(m_ui->Combo1, circles, QStringLiteral("SELECT CIRCLE"));
    });
}

void UserApStatusForm::chooseCircle() {
    ui::stopOnError(m_app.dialogs, &m_db, [this] {
        const QString circle = m_ui->Combo1->currentText();
        m_db.open();
        QStringList ssas;
        for (auto row = m_db.query(QStringLiteral("select SSA from ssa where circle=?"),
                                   {db::text(circle)});
             !row.atEnd(); row.next())
            ssas << row.trimmed(QStringLiteral("SSA"));
        // Only the SSA list is replaced; the circle pick is kept.
        ui::replaceEntries(m_ui->Combo2, ssas, QString());
        showSites(QStringLiteral("select * from BTS where STATUS='ACTIVE' AND SITE_NAME<>'NA' and "
                                 "circle=? order by SITE_NAME asc"),
                  {db::text(circle)});
        // Counts only the service the service list shows at this moment.
        tally(QStringLiteral("select STATUS,POLICY from cdata where circle=? AND SERVICE=?"),
              {db::text(circle), db::text(m_ui->Combo3->currentText())});
        m_db.close();
    });
}

void UserApStatusForm::chooseSsa() {
    ui::stopOnError(m_app.dialogs, &m_db, [this] {
        const QString circle = m_ui->Combo1->currentText();
        const QString ssa = m_ui->Combo2->currentText();
        m_db.open();
        showSites(QStringLiteral("select * from BTS where STATUS='ACTIVE' AND SITE_NAME<>'NA' and "
                                 "circle=? AND SSA=?order by SITE_NAME asc"),
                  {db::text(circle), db::text(ssa)});
        tally(QStringLiteral(
                  "select STATUS,POLICY from cdata where circle=? AND SSA=? AND SERVICE=?"),
              {db::text(circle), db::text(ssa), db::text(m_ui->Combo3->currentText())});
        m_db.close();
    });
}

// The circle and SSA are left out: a service is counted network-wide.
void UserApStatusForm::chooseService() {
    ui::stopOnError(m_app.dialogs, &m_db, [this] {
        // An exact match only: any other text, the placeholder included, counts every service
        // except FTTH.
        const bool isFtth = m_ui->Combo3->currentText() == ftth;
        m_db.open();
        if (isFtth) {
            showSites(QStringLiteral("select * from BTS where STATUS='ACTIVE' AND "
                                     "SITE_NAME<>'NA' AND EQUIPMENT_TYPE='OLT'"));
            tally(QStringLiteral("select STATUS,POLICY from cdata where service=?"),
                  {db::text(ftth)});
        } else {
            showSites(
                QStringLiteral("select * from BTS where STATUS='ACTIVE' AND SITE_NAME<>'NA'"));
            tally(QStringLiteral("select STATUS,POLICY from cdata where service<>?"),
                  {db::text(ftth)});
        }
        m_db.close();
    });
}

// The site grid has a connection of its own, to the status server.
void UserApStatusForm::showSites(const QString& sql, const db::Params& params) {
    // Made on first use, from settings derived from the main database's.
    if (!m_statusDb)
        m_statusDb = std::make_unique<db::ScreenDb>(db::statusServerSettings(m_app.database));
    db::ScreenDb& sites = *m_statusDb;
    // On an exception the connection is closed back to the depth it had before `open`, e.g. 0 → 1
    // → back to 0, and the error goes on to `stopOnError`.
    const int depth = sites.depth();
    try {
        sites.open();
        sites.bindGrid(m_ui->MSHFlexGrid1->gridModel(), sql, params);
        sites.close();
    } catch (...) {
        sites.closeTo(depth);
        throw;
    }
}

// The captions change only once every row is counted, so a failure half way
// leaves the figures as they were.
void UserApStatusForm::tally(const QString& sql, const db::Params& params) {
    // Every row is counted first; `showTally` runs only when the loop ends.
    StatusTally counts;
    for (auto row = m_db.query(sql, params); !row.atEnd(); row.next())
        counts.add(valueOf(row, 0), valueOf(row, 1));
    showTally(counts);
}

void UserApStatusForm::showTally(const StatusTally& tally) {
    // The labels are not numbered in the order of the bars; each names its own state.
    m_ui->Label4->setText(QStringLiteral("ACTIVE: %1").arg(tally.active));
    m_ui->Label3->setText(QStringLiteral("ALL USER: %1").arg(tally.total));
    m_ui->Label5->setText(QStringLiteral("INACTIVE: %1").arg(tally.inactive));
    m_ui->Label6->setText(QStringLiteral("SUSPENDED: %1").arg(tally.suspended));
    m_ui->Label7->setText(QStringLiteral("MFD: %1").arg(tally.markedForDeletion));
    m_ui->Label8->setText(QStringLiteral("DELETED: %1").arg(tally.deleted));
    m_tallyChart->showBars(tallyBars(tally));
}

// The workbook is written while the screen stays live; nothing here
// touches the screen once the export has begun.
void UserApStatusForm::exportGrid() {
    // The wait state lasts until the export call returns; the export runs without a database
    // connection.
    const ui::WaitingAction wait(this);
    ui::stopOnError(m_app.dialogs, nullptr,
                    [grid = &m_ui->MSHFlexGrid1->gridModel(), &app = m_app, screen = this] {
                        integrations::exportGrid(*grid, app.config, *app.programs, screen);
                    });
}

} // namespace masterdata

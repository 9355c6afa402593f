/*
 * Board of outages from olt_status. The status, circle and SSA filters refill the grid. Typing an
 * outage number brings in its reason, party and IP, and closing writes those with status CLOSED.
 * Each time the grid reports a load, the side table of outages is rebuilt, the background counter
 * restarts, and the SLA charts redraw. Counts land in their rows as they arrive, and activating a
 * row opens the complaints window with the same "now" the count used. The period boxes fill with
 * yesterday's dates on double click and feed the repeated-down report and the charts.
 */
#include "faults/sla_board_form.h"

#include "complaints/noc_report_form.h"
#include "core/clock.h"
#include "core/text_formats.h"
#include "db/dialect.h"
#include "faults/complaints_behind.h"
#include "faults/complaints_behind_window.h"
#include "faults/sla_rules.h"
#include "integrations/spreadsheet_export.h"
#include "ui/action_policy.h"
#include "ui/dialogs.h"
#include "ui/enter_navigation.h"
#include "ui/list_box.h"
#include "ui/query_grid.h"
#include "ui/waiting_action.h"
#include "ui_sla_board_form.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QStandardItemModel>

namespace faults {

namespace {

// One constant serves both the status the board hides and the status a close writes, so the two
// stay the same.
const QString closed = QStringLiteral("CLOSED");
// This is the title of every message box the board shows.
const QString nocTitle = QStringLiteral("ZEL NOC");

} // namespace

SlaBoardForm::SlaBoardForm(core::AppContext& app, QWidget* parent)
    : QWidget(parent)
    , m_app(app)
    , m_ui(std::make_unique<Ui::SlaBoardForm>())
    , m_db(app.database) {
    m_ui->setupUi(this);
    ui::enterMovesFocus(m_ui->Text1);
    // Text1 is watched for the outage lookup, and Text2 and Text3 for double clicks. The
    // destructor removes the filter from the same list.
    for (QWidget* watched : watchedControls())
        watched->installEventFilter(this);
    ui::keepTypedText(this);
    ui::onListPick(m_ui->Combo3, this, &SlaBoardForm::filterByStatus);
    ui::onListPick(m_ui->Combo4, this, &SlaBoardForm::filterByCircle);
    ui::onListPick(m_ui->Combo6, this, &SlaBoardForm::filterBySsa);
    connect(m_ui->Command1, &QPushButton::clicked, this, &SlaBoardForm::closeOutage);
    connect(m_ui->Command2, &QPushButton::clicked, this, &SlaBoardForm::showYesterday);
    connect(m_ui->Command3, &QPushButton::clicked, this, &SlaBoardForm::showRepeatedDown);
    connect(m_ui->Command5, &QPushButton::clicked, this, &SlaBoardForm::exportGrid);
    ui::followLoads(m_ui->MSHFlexGrid1, m_ui->Label1, m_app.dialogs);
    buildSidePanel();
    load();
}

// Tearing the controls down moves the focus; no lookup may run on a board
// that is going away, and no count may outlive it.
SlaBoardForm::~SlaBoardForm() {
    for (QWidget* watched : watchedControls())
        watched->removeEventFilter(this);
    m_counter->stop();
}

QList<QWidget*> SlaBoardForm::watchedControls() const {
    // Text1 holds the outage number, and Text2 and Text3 the period's start and end.
    return {m_ui->Text1, m_ui->Text2, m_ui->Text3};
}

bool SlaBoardForm::eventFilter(QObject* watched, QEvent* event) {
    // Only Text2 and Text3 reach the else branch, which is why the cast to QLineEdit holds there.
    if (watched == m_ui->Text1) {
        if (ui::leavesForAnotherControl(event))
            lookUpOutage();
        else if (event->type() == QEvent::MouseButtonPress)
            m_ui->Text1->clear();
    } else if (event->type() == QEvent::MouseButtonDblClick) {
        // The box's own double click would select a word of the new text.
        fillPeriodBound(static_cast<QLineEdit*>(watched));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void SlaBoardForm::load() {
    // The last argument is the text the box shows until a column is chosen. periodColumn later
    // maps the choice to a column.
    ui::replaceEntries(m_ui->Combo5, {QStringLiteral("UP_TIME"), QStringLiteral("DOWN_TIME")},
                       QStringLiteral("UP/DOWN TIME"));
    // These texts are prompts, and the filters would bind them as values if run before a real
    // choice.
    m_ui->Combo3->setEditText(QStringLiteral("STATUS"));
    m_ui->Combo4->setEditText(QStringLiteral("CIRCLE"));
    m_ui->Combo6->setEditText(QStringLiteral("SSA"));
    ui::stopOnError(m_app.dialogs, &m_db, [this] {
        m_db.open();
        showNotClosed();
        QStringList reasons;
        for (auto row = m_db.query(QStringLiteral("SELECT * FROM AP_RFO")); !row.atEnd();
             row.next())
            reasons << row.field(QStringLiteral("RFO"));
        ui::replaceEntries(m_ui->Combo1, reasons, QString());
        QStringList circles;
        for (auto row = m_db.query(QStringLiteral("select circle from circle")); !row.atEnd();
             row.next())
            circles << row.trimmed(QStringLiteral("circle"));
        // Passing the current text keeps the "CIRCLE" prompt in place after the list is filled.
        ui::replaceEntries(m_ui->Combo4, circles, m_ui->Combo4->currentText());
        m_db.close();
        // The responsible parties are a fixed list, not read from the database.
        ui::replaceEntries(m_ui->Combo2, {QStringLiteral("VUVA"), QStringLiteral("ZEL")},
                           QString());
        ui::replaceEntries(m_ui->Combo3,
                           {QStringLiteral("OPEN"), QStringLiteral("RESOLVED"), closed},
                           m_ui->Combo3->currentText());
    });
}

void SlaBoardForm::showNotClosed() {
    // The status to hide is bound as a parameter, and the newest outages (highest fault_id) come
    // first.
    showInGrid(QStringLiteral("select * from olt_status where Status <>? order by fault_id desc"),
               {db::text(closed)});
}

// The grid reads on a connection of its own; the count follows it.
void SlaBoardForm::showInGrid(const QString& sql, const db::Params& params) {
    // The count caption is set at once after the load starts, whether or not the grid has all its
    // rows yet.
    m_ui->MSHFlexGrid1->load(m_db.settings(), sql, params);
    showCount();
}

void SlaBoardForm::showCount() {
    ui::setRowCountCaption(m_ui->Label1, m_ui->MSHFlexGrid1);
}

// Every filter includes the status, so while the box still reads "STATUS"
// nothing matches.
void SlaBoardForm::filterByStatus() {
    ui::stopOnError(m_app.dialogs, &m_db, [this] {
        m_db.open();
        showInGrid(
            QStringLiteral("select * from olt_status where Status =? order by fault_id desc"),
            {db::text(m_ui->Combo3->currentText())});
        m_db.close();
        // Focus returns to the number box so an outage can be typed next.
        m_ui->Text1->setFocus();
    });
}

void SlaBoardForm::filterByCircle() {
    ui::stopOnError(m_app.dialogs, &m_db, [this] {
        const QString circle = m_ui->Combo4->currentText();
        m_db.open();
        // The circle filter also applies the current status, and Combo6 is refilled with that
        // circle's SSAs and left blank.
        showInGrid(QStringLiteral("select * from olt_status where Status =? and circle =? order "
                                  "by fault_id desc"),
                   {db::text(m_ui->Combo3->currentText()), db::text(circle)});
        QStringList ssas;
        for (auto row = m_db.query(QStringLiteral("select SSA from ssa where circle=?"),
                                   {db::text(circle)});
             !row.atEnd(); row.next())
            ssas << row.trimmed(QStringLiteral("SSA"));
        ui::replaceEntries(m_ui->Combo6, ssas, QString());
        m_db.close();
    });
}

void SlaBoardForm::filterBySsa() {
    ui::stopOnError(m_app.dialogs, &m_db, [this] {
        m_db.open();
        showInGrid(QStringLiteral("select * from olt_status where Status =? and circle =? and "
                                  "SSA =? order by fault_id desc"),
                   {db::text(m_ui->Combo3->currentText()), db::text(m_ui->Combo4->currentText()),
                    db::text(m_ui->Combo6->currentText())});
        m_db.close();
    });
}

// A text that is no outage number names no outage, so nothing is asked of
// the server (its integer column would refuse the comparison). A reason or
// party the operator chose since the last lookup stays for the close.
void SlaBoardForm::lookUpOutage() {
    // With no number, nothing is queried and the boxes keep their text.
    const auto number = outageNumber(m_ui->Text1->text());
    if (!number)
        return;
    ui::stopOnError(m_app.dialogs, &m_db, [&] {
        m_db.open();
        for (auto row = m_db.query(
                 QStringLiteral("select rfo,on_the_part_of,IP from olt_status where fault_id=?"),
                 {db::number(QString::number(*number))});
             !row.atEnd(); row.next()) {
            const QString reason = row.field(QStringLiteral("rfo"));
            const QString party = row.field(QStringLiteral("on_the_part_of"));
            // Each box gets its new text from afterLookup, given what it shows now, what the board
            // last left there, and the stored value. The stored values then become what was left.
            m_ui->Combo1->setEditText(
                afterLookup(m_ui->Combo1->currentText(), m_reasonLeft, reason));
            m_ui->Combo2->setEditText(afterLookup(m_ui->Combo2->currentText(), m_partyLeft, party));
            // Label2 shows the outage's IP as stored.
            m_ui->Label2->setText(row.field(QStringLiteral("IP")));
            m_reasonLeft = reason;
            m_partyLeft = party;
        }
        m_db.close();
    });
}

// An outage is closed only with its reason and the party responsible; a
// number that names no outage is told, since nothing was closed.
void SlaBoardForm::closeOutage() {
    const QString reason = m_ui->Combo1->currentText();
    const QString party = m_ui->Combo2->currentText();
    // A reason or party made only of spaces counts as missing. Focus goes to the reason box first,
    // and to the party box only when the reason is present.
    if (reason.trimmed().isEmpty() || party.trimmed().isEmpty()) {
        m_app.dialogs.message(
            QStringLiteral("CHOOSE THE REASON FOR OUTAGE AND THE PARTY RESPONSIBLE"), nocTitle,
            ui::Icon::Information);
        (reason.trimmed().isEmpty() ? m_ui->Combo1 : m_ui->Combo2)->setFocus();
        return;
    }
    const QString typed = m_ui->Text1->text().trimmed();
    const auto number = outageNumber(typed);
    ui::stopOnError(m_app.dialogs, &m_db, [&] {
        m_db.open();
        // With no number no update runs and changed stays 0. Typing "abc" then gets the not-found
        // message, while an empty box gets none.
        const int changed =
            number ? m_db.execute(QStringLiteral("update olt_status set rfo=?,on_the_part_of=?,"
                                                 "status=?where fault_id=?"),
                                  {db::text(reason), db::text(party), db::text(closed),
                                   db::number(QString::number(*number))})
                   : 0;
        // The grid reloads whether or not a row changed, so a closed outage leaves the not-closed
        // list.
        showNotClosed();
        m_db.close();
        m_ui->Text1->setFocus();
        if (changed > 0) {
            // What was written becomes what the board last left, which the next lookup gives to
            // afterLookup.
            m_reasonLeft = reason;
            m_partyLeft = party;
        } else if (!typed.isEmpty()) {
            m_app.dialogs.message(outageNotFound(typed), nocTitle, ui::Icon::Exclamation);
        }
    });
}

// Each step goes on past a failure; the count follows whatever the grid
// then shows.
void SlaBoardForm::showYesterday() {
    ui::ContinueOnError steps(&m_db);
    steps.step([&] { m_db.open(); });
    steps.step([&] {
        // The SQL is built for the connected backend. With Failure::Skipped, the grid is told how
        // to treat a failed load, separately from the steps' own handling.
        m_ui->MSHFlexGrid1->load(m_db.settings(), db::yesterdaysOutagesSql(m_db.backend()), {},
                                 ui::QueryGrid::Failure::Skipped);
    });
    steps.step([&] { showCount(); });
    steps.step([&] { m_db.close(); });
}

// Each box fills only itself, so a start typed by hand survives filling
// the end.
void SlaBoardForm::fillPeriodBound(QLineEdit* box) {
    // Yesterday is worked out from the date of the app's clock.
    const Period period = yesterday(m_app.clock.now().date());
    // Text2 takes the period's start and every other box its end, so Text3 gets the end.
    box->setText(box == m_ui->Text2 ? period.start : period.end);
}

// The report window's grid gets the list; the board's own grid stays. A
// period that is no date is told, so an earlier list is not taken for it.
void SlaBoardForm::showRepeatedDown() {
    const QString start = m_ui->Text2->text();
    const QString end = m_ui->Text3->text();
    // Both bounds are checked before the report opens or the connection is touched.
    if (!core::formats::parseDateTime(start) || !core::formats::parseDateTime(end)) {
        m_app.dialogs.message(QStringLiteral("PERIOD IS NOT A DATE"), nocTitle,
                              ui::Icon::Exclamation);
        return;
    }
    const QString sql = repeatedDownSql(periodColumn(m_ui->Combo5->currentText()));
    // The report opens before the database. When it is null, the connection still opens and closes
    // but nothing is bound.
    complaints::NocReportForm* report = complaints::NocReportForm::open(m_app);
    ui::ContinueOnError steps(&m_db);
    steps.step([&] { m_db.open(); });
    steps.step([&] {
        if (report)
            m_db.bindGrid(report->grid()->gridModel(), sql,
                          {db::dateTime(start), db::dateTime(end)});
    });
    steps.step([&] { m_db.close(); });
}

void SlaBoardForm::exportGrid() {
    const ui::WaitingAction wait(this);
    // The export waits until the grid holds its whole answer. If the board went away during the
    // wait, nothing is exported.
    if (!ui::waitForWholeAnswer(m_ui->MSHFlexGrid1) || wait.screenGone())
        return;
    // No connection is handed over, since the export works from the grid's model. The lambda
    // captures pointers and a reference, not the board's members.
    ui::stopOnError(m_app.dialogs, nullptr,
                    [grid = &m_ui->MSHFlexGrid1->gridModel(), &app = m_app, screen = this] {
                        integrations::exportGrid(*grid, app.config, *app.programs, screen);
                    });
}

// Every list the grid is given, whatever filled it, is counted afresh once
// it is whole. An outage's complaints open as the desktop opens an item: a
// double click, or Enter on the chosen row.
void SlaBoardForm::buildSidePanel() {
    m_behind = new QStandardItemModel(this);
    // Sorting uses each cell's UserRole key, so counts sort as numbers: 9 before 10, not "10"
    // before "9".
    m_behind->setSortRole(Qt::UserRole);
    m_ui->GridBehind->setModel(m_behind);
    m_counter = new ComplaintsBehindCounter(m_app.database, this);
    connect(m_counter, &ComplaintsBehindCounter::counted, this,
            &SlaBoardForm::showComplaintsBehind);
    connect(m_counter, &ComplaintsBehindCounter::failed, this, [this](const QString& message) {
        m_ui->LabelBehind->setText(QStringLiteral("THE COUNTS COULD NOT BE READ: ") + message);
    });
    connect(m_counter, &ComplaintsBehindCounter::finished, this, [this] {
        // A failure caption begins with "THE COUNTS", so a later finished signal does not hide the
        // failure behind the normal caption.
        if (!m_ui->LabelBehind->text().startsWith(QLatin1String("THE COUNTS")))
            m_ui->LabelBehind->setText(behindCaption(m_countedAt));
    });
    // Both the count and the charts listen to loaded, and they run in the order they were
    // connected: the count first.
    connect(m_ui->MSHFlexGrid1, &ui::QueryGrid::loaded, this,
            &SlaBoardForm::countComplaintsBehind);
    connect(m_ui->GridBehind, &QTableView::activated, this, &SlaBoardForm::listComplaintsBehind);
    connect(m_ui->CommandSide, &QPushButton::toggled, m_ui->TabSide, &QWidget::setVisible);
    m_charts = addSlaCharts(m_ui->TabSide, m_app);
    connect(m_ui->MSHFlexGrid1, &ui::QueryGrid::loaded, this, &SlaBoardForm::drawCharts);
    for (QLineEdit* bound : {m_ui->Text2, m_ui->Text3})
        connect(bound, &QLineEdit::textChanged, this, &SlaBoardForm::drawCharts);
    // The grid gets three parts of the width for each part of the side panel.
    m_ui->SplitterSide->setStretchFactor(0, 3);
    m_ui->SplitterSide->setStretchFactor(1, 1);
}

void SlaBoardForm::countComplaintsBehind() {
    const std::vector<db::OutageSpan> outages = outageSpans(m_ui->MSHFlexGrid1->gridModel());
    // One "now" is fixed per count and given to the counter and to every complaints window opened
    // from this table, so the window lists the same complaints the count covered.
    m_countedAt = core::formats::isoDateTime(m_app.clock.now());
    m_behind->clear();
    m_behind->setHorizontalHeaderLabels(behindColumns());
    // m_countCells holds the count cell of each row, indexed like the list given to the counter,
    // which is how counted() finds its cell.
    m_countCells.clear();
    for (int i = 0; i < int(outages.size()); ++i) {
        QList<QStandardItem*> cells;
        for (const BehindCell& cell : behindRow(outages[size_t(i)])) {
            cells << new QStandardItem(cell.text);
            cells.last()->setData(cell.sortKey, Qt::UserRole);
        }
        // The last cell of the row is the one left for the counter.
        m_countCells.push_back(cells.last());
        m_behind->appendRow(cells);
    }
    m_ui->GridBehind->resizeColumnsToContents();
    // An empty list leaves the caption blank and stops any count still running.
    m_ui->LabelBehind->setText(outages.empty() ? QString() : QStringLiteral("COUNTING..."));
    if (outages.empty())
        m_counter->stop();
    else
        m_counter->start(outages, m_countedAt);
}

void SlaBoardForm::showComplaintsBehind(int outage, qint64 complaints) {
    // An index outside the current rows is ignored.
    if (outage >= 0 && outage < int(m_countCells.size())) {
        m_countCells[size_t(outage)]->setText(QString::number(complaints));
        // The sort key is updated along with the text, so sorting follows the new count.
        m_countCells[size_t(outage)]->setData(complaints, Qt::UserRole);
    }
}

void SlaBoardForm::drawCharts() {
    refreshSlaCharts(m_charts, m_ui->MSHFlexGrid1->gridModel(), m_ui->Text2->text(),
                     m_ui->Text3->text(), m_app.clock.now());
}

void SlaBoardForm::listComplaintsBehind(const QModelIndex& index) {
    // GridBehind shows m_behind directly, so the activated row is the model's row, and its first
    // column holds the outage number.
    const QString outage = m_behind->item(index.row(), 0)->text();
    ComplaintsBehindWindow::open(m_app, outage, m_countedAt);
}

} // namespace faults

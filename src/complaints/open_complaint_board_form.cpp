/*
 * Runs the read-only board of complaints that are not yet closed. The constructor wires the
 * controls and then calls load, which fills the lists and the first view. Each filter and lookup
 * opens m_db, runs its statement and closes it again inside ui::stopOnError. The grid itself loads
 * through showInGrid from m_db's settings, and showCount then recounts it. The event filter turns
 * leaving Text1 or Text2 into a lookup and a double click on Text5 or Text7 into the current time;
 * those two boxes become the period handed to the shared report window.
 */
#include "complaints/open_complaint_board_form.h"

#include "complaints/complaint_grid.h"
#include "complaints/complaint_register_form.h"
#include "complaints/noc_report_form.h"
#include "core/clock.h"
#include "core/text_formats.h"
#include "integrations/spreadsheet_export.h"
#include "ui/action_policy.h"
#include "ui/dialogs.h"
#include "ui/enter_navigation.h"
#include "ui/list_box.h"
#include "ui/query_grid.h"
#include "ui/screen_registry.h"
#include "ui/waiting_action.h"
#include "ui_open_complaint_board_form.h"

#include <QFocusEvent>

namespace complaints {

namespace {

// The one status that load, filterByStatus and filterByService leave out, kept in one place so
// their statements and Combo2's entry use the same text.
const QString closed = QStringLiteral("CLOSED");

} // namespace

OpenComplaintBoardForm::OpenComplaintBoardForm(core::AppContext& app, QWidget* parent)
    : QWidget(parent)
    , m_app(app)
    , m_ui(std::make_unique<Ui::OpenComplaintBoardForm>())
    , m_db(app.database) {
    // setupUi builds every control that the lines below touch, so it has to run first.
    m_ui->setupUi(this);
    ui::enterMovesFocus({m_ui->Text1, m_ui->Text2, m_ui->Combo2});
    // The filter goes on the same list of boxes that the destructor later takes it off, so the two
    // cannot drift apart.
    for (QWidget* watched : watchedControls())
        watched->installEventFilter(this);
    ui::keepTypedText(this);
    // Each pick runs its own filter. Picking in Combo1 also refills Combo5, which filterBySsa
    // pairs with that circle.
    ui::onListPick(m_ui->Combo1, this, &OpenComplaintBoardForm::filterByCircle);
    ui::onListPick(m_ui->Combo2, this, &OpenComplaintBoardForm::filterByStatus);
    ui::onListPick(m_ui->Combo5, this, &OpenComplaintBoardForm::filterBySsa);
    ui::onListPick(m_ui->Combo6, this, &OpenComplaintBoardForm::filterByService);
    connect(m_ui->Command11, &QPushButton::clicked, this, &OpenComplaintBoardForm::exportGrid);
    connect(m_ui->Command1, &QPushButton::clicked, this, &OpenComplaintBoardForm::showNocReport);
    connect(m_ui->Command2, &QPushButton::clicked, this, &OpenComplaintBoardForm::back);
    ui::followLoads(m_ui->MSHFlexGrid1, m_ui->Label10, m_app.dialogs);
    // Runs last, so that every control is already wired when the first rows and counts arrive.
    load();
}

// Tearing the controls down moves the focus; no lookup may run on a board
// that is going away.
OpenComplaintBoardForm::~OpenComplaintBoardForm() {
    for (QWidget* watched : watchedControls())
        watched->removeEventFilter(this);
}

QList<QWidget*> OpenComplaintBoardForm::watchedControls() const {
    // Text1 and Text2 look up a complaint when the focus leaves them. Text5 and Text7 take the
    // current time on a double click, and they later give the report its end and start.
    return {m_ui->Text1, m_ui->Text2, m_ui->Text5, m_ui->Text7};
}

bool OpenComplaintBoardForm::eventFilter(QObject* watched, QEvent* event) {
    // Only leaving Text1 or Text2 starts a lookup; leaving Text5 or Text7 does nothing here.
    if (ui::leavesForAnotherControl(event)) {
        if (watched == m_ui->Text1)
            lookUpComplaint();
        else if (watched == m_ui->Text2)
            lookUpSubscriber();
    } else if (event->type() == QEvent::MouseButtonDblClick &&
               (watched == m_ui->Text5 || watched == m_ui->Text7)) {
        // The box's own double click would select a word of the new text.
        static_cast<QLineEdit*>(watched)->setText(core::formats::shortDateTime(m_app.clock.now()));
        // Returning true stops the double click here, so the box never sees it.
        return true;
    }
    // Every other event goes on to the base class unchanged.
    return QWidget::eventFilter(watched, event);
}

void OpenComplaintBoardForm::load() {
    ui::replaceEntries(m_ui->Combo6,
                       {QStringLiteral("FTTH"), QStringLiteral("BBOWIFI"), QStringLiteral("AF"),
                        QStringLiteral("MTNL")},
                       QStringLiteral("SERVICE"));
    // Combo3 shows a looked-up complaint's state, so it holds only the open states. Combo2 is the
    // filter, so it also offers ALL and CLOSED.
    ui::replaceEntries(
        m_ui->Combo3,
        {QStringLiteral("OPEN"), QStringLiteral("OPEN-FE"), QStringLiteral("SITE-DOWN")},
        QStringLiteral("SELECT STATUS"));
    ui::replaceEntries(m_ui->Combo2,
                       {QStringLiteral("ALL"), closed, QStringLiteral("OPEN"),
                        QStringLiteral("NEW"), QStringLiteral("VOIP"), QStringLiteral("OPEN-FE")},
                       QStringLiteral("SELECT STATUS"));
    m_ui->Combo1->setEditText(QStringLiteral("SELECT CIRCLE"));
    m_ui->Combo5->setEditText(QStringLiteral("Combo5"));
    m_ui->Combo4->setEditText(QStringLiteral("SELECT ENGINEER"));
    setComplaintColumnWidths(m_ui->MSHFlexGrid1);
    ui::stopOnError(m_app.dialogs, &m_db, [this] {
        m_db.open();
        QStringList circles;
        // Fills the circle list with one trimmed circle for each row of CIRCLE.
        for (auto row = m_db.query(QStringLiteral("select CIRCLE from CIRCLE")); !row.atEnd();
             row.next())
            circles << row.trimmed(QStringLiteral("circle"));
        ui::replaceEntries(m_ui->Combo1, circles, m_ui->Combo1->currentText());
        // The first view shows every status but CLOSED, with the longest pending first.
        showInGrid(QStringLiteral("select *  from complain where Status <>? order by pending desc"),
                   {db::text(closed)});
        // m_db is closed before the count because showCount reads only the grid, not the database.
        m_db.close();
        showCount();
    });
}

// The grid reads on a connection of its own; the count follows it.
void OpenComplaintBoardForm::showInGrid(const QString& sql, const db::Params& params,
                                        ui::QueryGrid::Failure failure) {
    // The grid takes m_db's settings rather than its open connection, so it can read while the
    // callers close m_db. «failure» picks how a failed load is handled, and it defaults to Told.
    m_ui->MSHFlexGrid1->load(m_db.settings(), sql, params, failure);
}

void OpenComplaintBoardForm::showCount() {
    ui::setRowCountCaption(m_ui->Label10, m_ui->MSHFlexGrid1);
}

// Shows the open complaints of the picked circle and rebuilds Combo5 from that circle's engineer
// clusters.
void OpenComplaintBoardForm::filterByCircle() {
    ui::stopOnError(m_app.dialogs, &m_db, [this] {
        const QString circle = m_ui->Combo1->currentText();
        m_db.open();
        showInGrid(QStringLiteral("select * from complain where Status<>'CLOSED'and CIRCLE= "
                                  "?order by pending desc"),
                   {db::text(circle)});
        // The SSAs come from the engineers' clusters, as the register files them.
        QStringList ssas;
        for (auto row = m_db.query(QStringLiteral("select DISTINCT CLUSTER from FE where circle=?"),
                                   {db::text(circle)});
             !row.atEnd(); row.next())
            ssas << row.trimmed(QStringLiteral("CLUSTER"));
        // An empty text is passed, so an SSA left over from the previous circle does not stay in
        // the box.
        ui::replaceEntries(m_ui->Combo5, ssas, QString());
        m_db.close();
        showCount();
    });
}

void OpenComplaintBoardForm::filterByStatus() {
    ui::stopOnError(m_app.dialogs, &m_db, [this] {
        const QString status = m_ui->Combo2->currentText();
        m_db.open();
        // ALL gives the same view as load. Any other pick, CLOSED included, shows that one status
        // alone.
        if (status == QLatin1String("ALL"))
            showInGrid(
                QStringLiteral("select * from complain where Status <>? order by pending desc"),
                {db::text(closed)});
        else
            showInGrid(
                QStringLiteral("select * from complain where Status=? order by pending desc"),
                {db::text(status)});
        m_db.close();
        showCount();
    });
}

void OpenComplaintBoardForm::filterBySsa() {
    ui::stopOnError(m_app.dialogs, &m_db, [this] {
        m_db.open();
        // The SSA is matched together with Combo1's circle, because Combo5 was filled from that
        // circle's clusters.
        showInGrid(QStringLiteral("select * from complain where Status<>'CLOSED'and SSA=? AND "
                                  "CIRCLE=? order by pending desc "),
                   {db::text(m_ui->Combo5->currentText()), db::text(m_ui->Combo1->currentText())});
        m_db.close();
        showCount();
    });
}

// The one filter that goes on past a failure: the grid keeps what it had, or
// what was read before the failure, and the count follows the grid.
void OpenComplaintBoardForm::filterByService() {
    ui::ContinueOnError steps(&m_db);
    steps.step([&] { m_db.open(); });
    steps.step([&] {
        showInGrid(QStringLiteral(
                       "select * from complain where Status <>?and srv=? order by pending desc"),
                   {db::text(closed), db::text(m_ui->Combo6->currentText())},
                   ui::QueryGrid::Failure::Skipped);
    });
    steps.step([&] { m_db.close(); });
    steps.step([&] { showCount(); });
}

// Text1 is read as a row number and matched against ID. Each matching row overwrites the fields,
// so with several matches the last one stays; with none, the fields keep what they showed.
void OpenComplaintBoardForm::lookUpComplaint() {
    ui::stopOnError(m_app.dialogs, &m_db, [this] {
        m_db.open();
        for (auto row = m_db.query(QStringLiteral("select * from complain WHERE ID= ?"),
                                   {db::rowNumber(m_ui->Text1->text())});
             !row.atEnd(); row.next()) {
            m_ui->Label3->setText(row.trimmed(1));
            m_ui->Combo3->setEditText(row.trimmed(5));
            m_ui->Combo4->setEditText(row.trimmed(8));
            m_ui->Text4->setText(row.trimmed(9));
            // Filling Text2 here does not start lookUpSubscriber, which only eventFilter calls.
            m_ui->Text2->setText(row.trimmed(12));
            m_ui->Label4->setText(row.trimmed(2));
            m_ui->Text6->setPlainText(row.trimmed(4));
            m_ui->Text3->clear();
        }
        m_db.close();
    });
}

// Matches on [User ID] and fills a smaller set of fields than lookUpComplaint, Text1 included.
// Text6 and Text3 keep what they showed.
void OpenComplaintBoardForm::lookUpSubscriber() {
    ui::stopOnError(m_app.dialogs, &m_db, [this] {
        m_db.open();
        for (auto row = m_db.query(QStringLiteral("select * from complain WHERE [User ID]= ?"),
                                   {db::text(m_ui->Text2->text())});
             !row.atEnd(); row.next()) {
            m_ui->Label3->setText(row.field(1));
            m_ui->Combo3->setEditText(row.trimmed(5));
            m_ui->Combo4->setEditText(row.field(8));
            m_ui->Text1->setText(row.trimmed(0));
            m_ui->Label4->setText(row.field(2));
            m_ui->Text4->setText(row.field(9));
        }
        m_db.close();
    });
}

// The workbook is written while the screen stays live; nothing here
// touches the screen once the export has begun. An answer still loading is
// waited for, so the export has every row.
void OpenComplaintBoardForm::exportGrid() {
    const ui::WaitingAction wait(this);
    // If waitForWholeAnswer returns false, or the board closed during the wait, the export ends
    // without writing anything.
    if (!ui::waitForWholeAnswer(m_ui->MSHFlexGrid1) || wait.screenGone())
        return;
    // No screen database is passed, and the lambda takes the grid model, the context and the
    // screen by pointer or reference, so it does not rely on m_ui or m_db.
    ui::stopOnError(m_app.dialogs, nullptr,
                    [grid = &m_ui->MSHFlexGrid1->gridModel(), &app = m_app, screen = this] {
                        integrations::exportGrid(*grid, app.config, *app.programs, screen);
                    });
}

void OpenComplaintBoardForm::showNocReport() {
    // open gives null when the context has no screen registry. Text7 is passed as the start and
    // Text5 as the end.
    if (NocReportForm* report = NocReportForm::open(m_app))
        report->report(m_ui->Text7->text(), m_ui->Text5->text());
}

// The register loads afresh; the board goes away with everything it showed.
void OpenComplaintBoardForm::back() {
    // The context is taken before close(), which may delete the board, so m_app is never read
    // afterwards.
    core::AppContext& app = m_app;
    close();
    // Without a screen registry the board only closes and no register opens.
    if (app.screens)
        app.screens->open(
            QStringLiteral("Form3"), [&app] { return new ComplaintRegisterForm(app); },
            ui::ScreenRegistry::Placement::Child);
}

} // namespace complaints

/*
 * Drives the complaint register form through its named child controls, checking what search,
 * lookup by complaint number, list choices, clearing and the buttons put on screen. init gives
 * every test, and every data row, a fresh context with a signed-in user and the network fixture
 * rows. Each test adds its own fixture rows and then builds the form with open(). search() and
 * lookUp() act as a user would: search() types into Text1 and clicks Command8, and lookUp() types
 * into Text6 and then leaves it. Results are read back by object name, and the context's dialog
 * record shows whether any message box appeared.
 */
#include "complaints/complaint_register_form.h"
#include "complaints/complaint_rules.h"
#include "register_fixture.h"
#include "support/strings.h"
#include "support/test_context.h"
#include "support/widgets.h"
#include "ui/query_grid.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using support::click;
using support::textOf;
using support::type;

namespace {

// Returns the Base palette colour of a named line edit. The form uses this colour on Text18 to
// show the state of the subscriber's site.
QColor backgroundOf(QWidget* form, const QString& name) {
    return support::find<QLineEdit>(form, name)->palette().color(QPalette::Base);
}

} // namespace

class TestComplaintRegister : public QObject {
    Q_OBJECT

private slots:
    // Runs before every test function and data row, so no row sees rows or signed-in state left by
    // another.
    void init() {
        m_ctx = std::make_unique<support::TestContext>();
        m_ctx->session().setSignedInUser(QStringLiteral("NOC1"));
        fixture::network(m_ctx->db());
    }
    // The form was built with the context's app, so it is destroyed first, before the context.
    void cleanup() {
        m_form.reset();
        m_ctx.reset();
    }

    void loadsWithItsListsAndClock() {
        open();
        QCOMPARE(m_form->objectName(), QStringLiteral("Form3"));
        QCOMPARE(m_form->windowTitle(), QStringLiteral("Complain"));
        // The login label is built from the user signed in by init.
        QCOMPARE(textOf(form(), QStringLiteral("Label13")),
                 QStringLiteral("YOU ARE LOGIN AS NOC1"));
        // On a fresh form Command3 is disabled and Command2 is enabled.
        // lookupSetsTheButtonsByTheShownStatus shows both buttons then follow the status on
        // screen.
        QVERIFY(!support::find<QPushButton>(form(), QStringLiteral("Command3"))->isEnabled());
        QVERIFY(support::find<QPushButton>(form(), QStringLiteral("Command2"))->isEnabled());
        // Entries are compared exactly, including the double blank in "SITE  DOWN".
        QCOMPARE(support::entries(form(), QStringLiteral("Combo1")),
                 support::strings({"SIGNAL WEAK", "DDOS", "SPEED ISSUE", "SITE  DOWN",
                                   "NO INTERNET ACCESS", "ODU PROBLEM", "BILLING ISSUE",
                                   "DEVICE NOT CONNECTED", "PHONE NOT WORKING"}));
        QCOMPARE(
            support::entries(form(), QStringLiteral("Combo2")),
            support::strings({"SITE DOWN", "WIRE DOWN", "BILLING ISSUE", "VOIP ISSUE", "OTHER"}));
        QCOMPARE(support::entries(form(), QStringLiteral("Combo6")),
                 support::strings({"YES", "NO"}));
        QCOMPARE(support::entries(form(), QStringLiteral("Combo4")),
                 support::strings({"KERALA", "TAMIL NADU"}));
        // Filling a list leaves the box's own text empty.
        QCOMPARE(textOf(form(), QStringLiteral("Combo1")), QString());
        QCOMPARE(textOf(form(), QStringLiteral("Label16")), QStringLiteral("5555"));

        // The text set at load and the text written by the timer differ in format. At load the
        // clock shows 21:05. After the clock is set to 09:07:30, the tick shows "9:7 AM", with no
        // leading zeros and a 12-hour clock.
        QCOMPARE(textOf(form(), QStringLiteral("Text11")), QStringLiteral("4-Dec-21 21:05"));
        auto* timer = m_form->findChild<QTimer*>(QStringLiteral("Timer1"));
        QVERIFY(timer);
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), 1000);
        m_ctx->clock().set(QDateTime(QDate(2021, 12, 4), QTime(9, 7, 30)));
        // Waits up to 3000 ms, enough for the 1000 ms timer checked above to fire at least once
        // after the clock moves.
        QTRY_COMPARE_WITH_TIMEOUT(textOf(form(), QStringLiteral("Text11")),
                                  QStringLiteral("4-Dec-21 9:7 AM"), 3000);
    }

    // The status condition binds to the mobile alternative only.
    void searchFindsByIdIndicatorBaOrActiveMobile_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("found");
        // Each row stores one subscriber with the given status and searches one of its keys.
        // "KL0000001" in capitals still finds the id stored as kl0000001.
        QTest::addRow("id, typed in capitals")
            << QStringLiteral("KL0000001") << QStringLiteral("DELETED") << true;
        QTest::addRow("indicator")
            << QStringLiteral("klm000001") << QStringLiteral("inactive") << true;
        QTest::addRow("BA") << QStringLiteral("1000000001") << QStringLiteral("MarkedForDeletion")
                            << true;
        QTest::addRow("mobile, active")
            << QStringLiteral("9447000001") << QStringLiteral("active") << true;
        QTest::addRow("mobile, inactive")
            << QStringLiteral("9447000001") << QStringLiteral("inactive") << false;
        QTest::addRow("nothing") << QStringLiteral("kl9999999") << QStringLiteral("active")
                                 << false;
    }
    void searchFindsByIdIndicatorBaOrActiveMobile() {
        QFETCH(QString, text);
        QFETCH(QString, status);
        QFETCH(bool, found);
        fixture::subscriber(m_ctx->db(), {{QStringLiteral("status"), status}});
        open();
        search(text);
        // When a record is found, Text1 is overwritten with the stored id, even for a capitalised
        // id or a BA. When nothing is found, the typed text stays.
        QCOMPARE(textOf(form(), QStringLiteral("Text2")),
                 found ? QStringLiteral("Ravi Kumar") : QString());
        QCOMPARE(textOf(form(), QStringLiteral("Text1")),
                 found ? QStringLiteral("kl0000001") : text);
        // No message box appears in either case, so a failed search is silent.
        QVERIFY(m_ctx->dialogs().shown().isEmpty());
    }

    void searchShowsTheRecordAndWhatHangsOffIt() {
        fixture::subscriber(m_ctx->db(), {{QStringLiteral("SERVICE"), QStringLiteral(" FTTH ")},
                                          {QStringLiteral("BA"), QStringLiteral("BA-77 ")}});
        fixture::openComplaint(m_ctx->db());
        fixture::complaint(m_ctx->db(),
                           {{QStringLiteral("id"), QStringLiteral("3")},
                            {QStringLiteral("issue date"), QStringLiteral("2021-01-02 10:00:00")},
                            {QStringLiteral("status"), QStringLiteral("CLOSED")},
                            {QStringLiteral("user id"), QStringLiteral("kl0000001")}});
        m_ctx->db().exec(
            QStringLiteral("insert into OLT (ID, MAC) values ('kl0000001', ' AA:BB ')"));
        open();
        // The search text differs from the stored "BA-77 " only in case, and it still finds the
        // subscriber.
        search(QStringLiteral("ba-77 "));

        // Some controls show values trimmed, such as Text3 "BA-77" and Text12 "Biju". Others show
        // them as stored, such as Label22 " FTTH " and Text21 " AA:BB ". So every expected text
        // keeps its blanks exactly.
        const QMap<QString, QString> expected{
            {QStringLiteral("Text1"), QStringLiteral("kl0000001")},
            {QStringLiteral("Text2"), QStringLiteral("Ravi Kumar")},
            {QStringLiteral("Text4"), QStringLiteral("9447000001")},
            {QStringLiteral("Combo4"), QStringLiteral("KERALA")},
            {QStringLiteral("Combo5"), QStringLiteral("ERNAKULAM")},
            {QStringLiteral("Label22"), QStringLiteral(" FTTH ")},
            {QStringLiteral("Text3"), QStringLiteral("BA-77")},
            {QStringLiteral("Label27"), QStringLiteral("Vuva_FTTH_100M")},
            {QStringLiteral("Text16"), QStringLiteral("0")},
            {QStringLiteral("Text17"), QStringLiteral("ravi@mail.example.com")},
            {QStringLiteral("Combo6"), QStringLiteral("YES")},
            {QStringLiteral("Text18"), QStringLiteral("EKM-OLT-1")},
            {QStringLiteral("Text19"), QStringLiteral("GPON 0/1/2:3")},
            {QStringLiteral("Text20"), QStringLiteral("10.1.1.5")},
            // the last engineer of the subscriber's circle and SSA
            {QStringLiteral("Text12"), QStringLiteral("Biju")},
            {QStringLiteral("Text13"), QStringLiteral("9400000002")},
            // the open complaint, found by the id although the search was by BA
            {QStringLiteral("Text6"), QStringLiteral("7")},
            {QStringLiteral("Text21"), QStringLiteral(" AA:BB ")},
        };
        for (auto it = expected.begin(); it != expected.end(); ++it)
            QCOMPARE(textOf(form(), it.key()), it.value());
        // Combo7 keeps the stored blank in "Biju ", while Text12 above shows the same engineer
        // trimmed.
        QCOMPARE(support::entries(form(), QStringLiteral("Combo7")),
                 support::strings({"Anil", "Biju "}));
        // Green means the af_site row for the subscriber's AP counts as up in the fixture data.
        // theSiteStateColoursTheAp tests the rule.
        QCOMPARE(backgroundOf(form(), QStringLiteral("Text18")), QColor(0, 255, 0));

        auto* grid = support::find<ui::QueryGrid>(form(), QStringLiteral("MSHFlexGrid1"));
        // Both complaints of the id appear in the grid: the open complaint 7 in the first row and
        // the closed complaint 3 in the second.
        QCOMPARE(grid->gridModel().rowCount(), 2);
        QCOMPARE(grid->cellText(0, 0), QStringLiteral("7"));
        QCOMPARE(grid->cellText(1, 0), QStringLiteral("3"));
        QCOMPARE(grid->cellText(1, 1), QStringLiteral("2021-01-02 10:00:00"));
    }

    void theSiteStateColoursTheAp_data() {
        QTest::addColumn<QString>("live");
        QTest::addColumn<QString>("site");
        QTest::addColumn<QColor>("colour");
        // Only a LIVE value that reads "UP" once blanks are trimmed gives green. Small letters,
        // DOWN, or an AP with no af_site row all give red.
        QTest::addRow("up, blanks around")
            << QStringLiteral(" UP ") << QStringLiteral("EKM-OLT-1") << QColor(0, 255, 0);
        QTest::addRow("up in small letters")
            << QStringLiteral("up") << QStringLiteral("EKM-OLT-1") << QColor(255, 0, 0);
        QTest::addRow("down") << QStringLiteral("DOWN") << QStringLiteral("EKM-OLT-1")
                              << QColor(255, 0, 0);
        QTest::addRow("no site row")
            << QStringLiteral("UP") << QStringLiteral("NOWHERE") << QColor(255, 0, 0);
    }
    void theSiteStateColoursTheAp() {
        QFETCH(QString, live);
        QFETCH(QString, site);
        QFETCH(QColor, colour);
        // LIVE is set on every af_site row, so the AP stored on the subscriber decides which row
        // is read. NOWHERE matches no row at all.
        m_ctx->db().exec(QStringLiteral("update af_site set LIVE=?"), {live});
        fixture::subscriber(m_ctx->db(), {{QStringLiteral("AP"), site}});
        open();
        search(QStringLiteral("kl0000001"));
        QCOMPARE(backgroundOf(form(), QStringLiteral("Text18")), colour);
    }

    // The outage line follows the subscriber shown, found by search or by a
    // complaint's number; a line left from before goes when there is none.
    void theOutageLineShowsWhatHasTheSiteDown_data() {
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("service");
        QTest::addColumn<QString>("pairSite");
        QTest::addColumn<QString>("ap");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("line");
        // Every case is added twice: once reached by searching the subscriber, and once by looking
        // up open complaint 7.
        for (const QString event : {QStringLiteral("search"), QStringLiteral("lookup")}) {
            const QByteArray e = event.toLatin1();
            // For FTTH the down equipment is found through the OLT row that pairs the subscriber's
            // id with a SITE. The down_time '2024-03-05 09:05:00' shows as "5-Mar-24 9:05 AM", and
            // fault_id 41 shows as "OUTAGE 41".
            QTest::addRow("%s, down OLT", e.data())
                << event << "FTTH"
                << "EKM-OLT-1"
                << ""
                << "OPEN"
                << "OLT EKM-OLT-1 DOWN SINCE 5-Mar-24 9:05 AM (OUTAGE 41)";
            // The outage row exists but is not OPEN, so the line is emptied.
            QTest::addRow("%s, outage closed", e.data()) << event << "FTTH"
                                                         << "EKM-OLT-1"
                                                         << ""
                                                         << "CLOSED"
                                                         << "";
            // For AF service the subscriber's AP names the equipment, yet the line still starts
            // with "OLT".
            QTest::addRow("%s, down AP", e.data())
                << event << "AF"
                << ""
                << "EKM-AP-7"
                << "OPEN"
                << "OLT EKM-AP-7 DOWN SINCE 5-Mar-24 9:05 AM (OUTAGE 41)";
            // An OPEN outage for EKM-OLT-1 exists here, but no OLT row pairs it with the
            // subscriber, so nothing reaches it and the line is emptied.
            QTest::addRow("%s, maps to nothing", e.data()) << event << "FTTH"
                                                           << ""
                                                           << ""
                                                           << "OPEN"
                                                           << "";
        }
    }
    void theOutageLineShowsWhatHasTheSiteDown() {
        QFETCH(QString, event);
        QFETCH(QString, service);
        QFETCH(QString, pairSite);
        QFETCH(QString, ap);
        QFETCH(QString, status);
        QFETCH(QString, line);
        fixture::subscriber(m_ctx->db(),
                            {{QStringLiteral("SERVICE"), service}, {QStringLiteral("AP"), ap}});
        fixture::openComplaint(m_ctx->db());
        if (!pairSite.isEmpty())
            m_ctx->db().exec(QStringLiteral("insert into OLT (SITE, ID) values (?, 'kl0000001')"),
                             {pairSite});
        // An outage row is inserted in every case, for the AP under AF and for EKM-OLT-1
        // otherwise. So each case varies only the pairing and the status.
        const QString down = service == QLatin1String("AF") ? ap : QStringLiteral("EKM-OLT-1");
        m_ctx->db().exec(QStringLiteral("insert into olt_status (fault_id, equipment, down_time, "
                                        "status) values (41, ?, '2024-03-05 09:05:00', ?)"),
                         {down, status});
        open();
        // The form is shown and posted events are delivered so layout has placed the widgets
        // before their positions are recorded.
        m_form->show();
        auto* label = support::find<QLabel>(form(), QStringLiteral("Label35"));
        // An earlier outage line is put in first, so the rows expecting an empty line prove the
        // form removes it.
        label->setText(QStringLiteral("OLT OLD-OLT DOWN SINCE 1-Mar-24 8:00 AM (OUTAGE 1)"));
        QCoreApplication::sendPostedEvents();
        const QList<QWidget*> heading{support::findWidget(form(), QStringLiteral("Label13")),
                                      support::findWidget(form(), QStringLiteral("Text11")),
                                      support::findWidget(form(), QStringLiteral("Command6"))};
        // The heading widgets' positions are recorded so the checks below confirm that a change of
        // outage text does not move them.
        QList<QRect> placed;
        for (QWidget* w : heading)
            placed << w->geometry();

        if (event == QLatin1String("search"))
            search(QStringLiteral("kl0000001"));
        else
            lookUp(QStringLiteral("7"));
        QCoreApplication::sendPostedEvents();

        QCOMPARE(label->text(), line);
        // The line is red in every row, including the rows where it ends up empty.
        QCOMPARE(label->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        for (qsizetype i = 0; i < heading.size(); ++i)
            QCOMPARE(heading.at(i)->geometry(), placed.at(i));
        QVERIFY(m_ctx->dialogs().shown().isEmpty());
    }

    void severalMatchesLeaveTheLastRowShown() {
        fixture::subscriber(m_ctx->db());
        fixture::subscriber(m_ctx->db(), {{QStringLiteral("ID"), QStringLiteral("kl0000002")},
                                          {QStringLiteral("name"), QStringLiteral("Meera Nair")},
                                          {QStringLiteral("BA"), QStringLiteral("kl0000001")}});
        open();
        search(QStringLiteral("kl0000001"));
        // The same query, with no ORDER BY, is run here. So the expected name is whichever
        // matching row the database returns last, not a fixed one. The AND binds only to the
        // MOBILE test, so the id match and the BA match both count.
        const QStringList names = m_ctx->db().rows(
            QStringLiteral("select trim(name) from cdata where id = ? OR indicator=? OR BA=? OR "
                           "MOBILE=? and status='active'"),
            {QStringLiteral("kl0000001"), QStringLiteral("kl0000001"), QStringLiteral("kl0000001"),
             QStringLiteral("kl0000001")});
        QCOMPARE(names.size(), 2);
        QCOMPARE(textOf(form(), QStringLiteral("Text2")), names.last());
    }

    // Which column fills which control, trimmed or as stored, per event.
    void complaintFieldsPerEvent_data() {
        QTest::addColumn<int>("read");
        QTest::addColumn<QStringList>("expected"); // control=text
        // These controls show stored blanks after search and after a submit check. The lookup row
        // trims them.
        const QStringList asStored = support::strings(
            {"Text6=7", "Text7= Ravi Kumar ", "Text9= 9447000001 ", "Combo2= WIRE DOWN ",
             "Label7=SIGNAL WEAK", "Combo3= Anil ", "Text5= 9400000001 ", "Text8= 12 MG Road ",
             "Text14=2021-12-04 21:05:00"});
        QTest::addRow("search") << int(complaints::ComplaintRead::Search)
                                << asStored +
                                       support::strings({"Text15=kl0000001", "Label34= NEW "});
        QTest::addRow("submit check")
            << int(complaints::ComplaintRead::SubmitCheck)
            << asStored + support::strings({"Text15=", "Label34=Label34"});
        // Lookup trims the person fields but keeps Label34 untrimmed. It also fills Combo4 and
        // Combo5, with their blanks, which the other reads do not list.
        QTest::addRow("lookup") << int(complaints::ComplaintRead::Lookup)
                                << support::strings(
                                       {"Text6=7", "Text7=Ravi Kumar", "Text9=9447000001",
                                        "Combo2=WIRE DOWN", "Label7=SIGNAL WEAK", "Combo3=Anil",
                                        "Text5=9400000001", "Text8=12 MG Road",
                                        "Text14=2021-12-04 21:05:00", "Text15=kl0000001",
                                        "Label34= NEW ", "Combo4= KERALA ", "Combo5= ERNAKULAM "});
    }
    void complaintFieldsPerEvent() {
        QFETCH(int, read);
        QFETCH(QStringList, expected);
        fixture::openComplaint(m_ctx->db());
        open();
        switch (complaints::ComplaintRead(read)) {
        case complaints::ComplaintRead::Search:
            search(QStringLiteral("kl0000001"));
            break;
        case complaints::ComplaintRead::SubmitCheck:
            // Typing an id that has an open complaint and clicking Command1 shows the message and
            // fills the complaint fields checked below.
            type(form(), QStringLiteral("Text1"), QStringLiteral("kl0000001"));
            click(form(), QStringLiteral("Command1"));
            // The message text starts with a blank and is compared exactly.
            QCOMPARE(m_ctx->dialogs().texts(), support::strings({" HAS ALREADY AN OPEN COMPLAIN"}));
            break;
        case complaints::ComplaintRead::Lookup:
            lookUp(QStringLiteral("7"));
            break;
        }
        for (const QString& pair : expected) {
            const QString control = pair.section(QLatin1Char('='), 0, 0);
            // The check rebuilds "control=text", so a failure prints both the control and the text
            // it held.
            QCOMPARE(control + QLatin1Char('=') + textOf(form(), control), pair);
        }
    }

    void lookupSetsTheButtonsByTheShownStatus() {
        fixture::complaint(m_ctx->db(), {{QStringLiteral("id"), QStringLiteral("4")},
                                         {QStringLiteral("status"), QStringLiteral(" CLOSED ")},
                                         {QStringLiteral("user id"), QStringLiteral("kl0000001")},
                                         {QStringLiteral("circle"), QStringLiteral("KERALA")},
                                         {QStringLiteral("ssa"), QStringLiteral("ERNAKULAM")}});
        open();
        auto* update = support::find<QPushButton>(form(), QStringLiteral("Command2"));
        auto* close = support::find<QPushButton>(form(), QStringLiteral("Command3"));

        // An empty number finds nothing; the buttons follow the status shown.
        lookUp(QString());
        // With nothing looked up, Label34 keeps its initial text and both buttons stay enabled.
        QVERIFY(update->isEnabled() && close->isEnabled());
        QCOMPARE(textOf(form(), QStringLiteral("Label34")), QStringLiteral("Label34"));

        // The stored status has blanks around CLOSED and still disables both buttons. Combo3 is
        // filled from the complaint's circle and SSA, and the grid holds its one row.
        lookUp(QStringLiteral("4"));
        QVERIFY(!update->isEnabled() && !close->isEnabled());
        QCOMPARE(support::entries(form(), QStringLiteral("Combo3")),
                 support::strings({"Anil", "Biju "}));
        QCOMPARE(support::find<ui::QueryGrid>(form(), QStringLiteral("MSHFlexGrid1"))
                     ->gridModel()
                     .rowCount(),
                 1);

        // Nothing found: the closed status stays on screen, and so do the buttons.
        lookUp(QString());
        QVERIFY(!update->isEnabled() && !close->isEnabled());
        QCOMPARE(support::entries(form(), QStringLiteral("Combo3")),
                 support::strings({"Anil", "Biju "}));
        QVERIFY(m_ctx->dialogs().shown().isEmpty());
    }

    // Choosing a circle refills Combo5 with its SSAs and selects the first. Choosing an SSA fills
    // the engineer boxes from its office row, keeping stored blanks. Choosing from Combo7 replaces
    // them with that engineer's name and mobile.
    void selectionsCascade() {
        fixture::subscriber(m_ctx->db());
        open();
        search(QStringLiteral("kl0000001"));
        support::choose(form(), QStringLiteral("Combo4"), QStringLiteral("KERALA"));
        QCOMPARE(support::entries(form(), QStringLiteral("Combo5")),
                 support::strings({"ERNAKULAM", "KOTTAYAM"}));
        QCOMPARE(textOf(form(), QStringLiteral("Combo5")), QStringLiteral("ERNAKULAM"));

        support::choose(form(), QStringLiteral("Combo5"), QStringLiteral("ERNAKULAM"));
        QCOMPARE(textOf(form(), QStringLiteral("Text12")), QStringLiteral(" Suresh Menon"));
        QCOMPARE(textOf(form(), QStringLiteral("Text13")), QStringLiteral("0484 2345678 "));

        support::choose(form(), QStringLiteral("Combo7"), QStringLiteral("Anil"));
        QCOMPARE(textOf(form(), QStringLiteral("Text12")), QStringLiteral("Anil"));
        QCOMPARE(textOf(form(), QStringLiteral("Text13")), QStringLiteral("9400000001"));

        // An SSA without an office row empties the engineer boxes.
        support::choose(form(), QStringLiteral("Combo5"), QStringLiteral("KOTTAYAM"));
        QCOMPARE(textOf(form(), QStringLiteral("Text12")), QString());
        QCOMPARE(textOf(form(), QStringLiteral("Text13")), QString());
    }

    // Moving through the boxes or typing into them picks nothing: the shown
    // engineer stays (the next submit stores him), typed text stays as typed.
    void typingAndTabbingPicksNothing() {
        fixture::subscriber(m_ctx->db());
        open();
        m_form->show();
        search(QStringLiteral("kl0000001"));
        const QString engineer = textOf(form(), QStringLiteral("Text12"));
        const QString mobile = textOf(form(), QStringLiteral("Text13"));
        const QStringList ssas = support::entries(form(), QStringLiteral("Combo5"));

        // Tabbing through the boxes and typing "kerala" in small letters must not act as a choice.
        // A choice of KERALA would refill Combo5 and the engineer boxes.
        support::focusIn(form(), QStringLiteral("Combo4"));
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        support::focusIn(form(), QStringLiteral("Combo4"));
        support::type(form(), QStringLiteral("Combo4"), QString());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("kerala"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        support::focusIn(form(), QStringLiteral("Combo2"));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("WIRE"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);

        QCOMPARE(textOf(form(), QStringLiteral("Text12")), engineer);
        QCOMPARE(textOf(form(), QStringLiteral("Text13")), mobile);
        QCOMPARE(support::entries(form(), QStringLiteral("Combo5")), ssas);
        QCOMPARE(textOf(form(), QStringLiteral("Combo4")), QStringLiteral("kerala"));
        QCOMPARE(textOf(form(), QStringLiteral("Combo2")), QStringLiteral("WIRE"));
        QVERIFY(m_ctx->dialogs().shown().isEmpty());
    }

    // Choosing an engineer in Combo3 puts his mobile into Text5. Combo3 is filled by the lookup
    // from the complaint's circle and SSA.
    void theComplaintsEngineerBringsHisMobile() {
        fixture::complaint(m_ctx->db(), {{QStringLiteral("id"), QStringLiteral("5")},
                                         {QStringLiteral("status"), QStringLiteral("OPEN")},
                                         {QStringLiteral("circle"), QStringLiteral("KERALA")},
                                         {QStringLiteral("ssa"), QStringLiteral("ERNAKULAM")}});
        open();
        lookUp(QStringLiteral("5"));
        support::choose(form(), QStringLiteral("Combo3"), QStringLiteral("Anil"));
        QCOMPARE(textOf(form(), QStringLiteral("Text5")), QStringLiteral("9400000001"));
    }

    void clearEmptiesExactlyTheListedControls() {
        fixture::subscriber(m_ctx->db());
        fixture::openComplaint(m_ctx->db());
        m_ctx->db().exec(QStringLiteral("insert into OLT (SITE, ID, MAC) values ('EKM-OLT-1', "
                                        "'kl0000001', 'AA:BB')"));
        // The subscriber's OLT is down, so the outage line has something to clear.
        m_ctx->db().exec(QStringLiteral("insert into olt_status (fault_id, equipment, down_time, "
                                        "status) values (41, 'EKM-OLT-1', '2024-03-05 09:05:00', "
                                        "'OPEN')"));
        open();
        search(QStringLiteral("kl0000001"));
        // Combo1 and Text10 are given text so the clear can be seen to empty them as well.
        type(form(), QStringLiteral("Combo1"), QStringLiteral("DDOS"));
        support::find<QPlainTextEdit>(form(), QStringLiteral("Text10"))
            ->setPlainText(QStringLiteral("x"));
        click(form(), QStringLiteral("Command6"));

        // Every control named here must be empty after Command6, including the outage line
        // Label35.
        for (const char* name :
             {"Text1",  "Text2",  "Combo5", "Text4",  "Text12",  "Text13", "Combo1",
              "Text6",  "Text7",  "Combo2", "Text9",  "Combo3",  "Text5",  "Text8",
              "Label7", "Text14", "Text16", "Text17", "Label22", "Text3",  "Label27",
              "Combo6", "Text18", "Combo4", "Text20", "Text15",  "Label35"})
            QVERIFY2(textOf(form(), QLatin1String(name)).isEmpty(), name);
        QVERIFY(support::find<QPlainTextEdit>(form(), QStringLiteral("Text10"))
                    ->toPlainText()
                    .isEmpty());

        // These survive the clear: Text19, Text21, Label16, Label34, the Combo7 list, the grid and
        // the green Text18 background.
        QCOMPARE(textOf(form(), QStringLiteral("Text19")), QStringLiteral("GPON 0/1/2:3"));
        QCOMPARE(textOf(form(), QStringLiteral("Text21")), QStringLiteral("AA:BB"));
        QCOMPARE(textOf(form(), QStringLiteral("Label16")), QStringLiteral("5555"));
        QCOMPARE(textOf(form(), QStringLiteral("Label34")), QStringLiteral(" NEW "));
        QCOMPARE(support::entries(form(), QStringLiteral("Combo7")),
                 support::strings({"Anil", "Biju "}));
        QCOMPARE(support::find<ui::QueryGrid>(form(), QStringLiteral("MSHFlexGrid1"))
                     ->gridModel()
                     .rowCount(),
                 1);
        QCOMPARE(backgroundOf(form(), QStringLiteral("Text18")), QColor(0, 255, 0));
    }

    void enterMovesOnAndLeavingTheNumberLooksItUp() {
        fixture::openComplaint(m_ctx->db());
        open();
        // Enter in Text1 only moves focus to the search button, Command8. It does not search.
        support::pressEnter(form(), QStringLiteral("Text1"));
        QCOMPARE(QApplication::focusWidget(),
                 support::findWidget(form(), QStringLiteral("Command8")));

        type(form(), QStringLiteral("Text6"), QStringLiteral("7"));
        // Enter in Text6 moves focus to Text7. Leaving Text6 looks up complaint 7, which fills
        // Text7 and leaves the number as typed.
        support::pressEnter(form(), QStringLiteral("Text6"));
        QCOMPARE(QApplication::focusWidget(), support::findWidget(form(), QStringLiteral("Text7")));
        QCOMPARE(textOf(form(), QStringLiteral("Text7")), QStringLiteral("Ravi Kumar"));
        QCOMPARE(textOf(form(), QStringLiteral("Text6")), QStringLiteral("7"));
    }

    void aDoubleClickStampsTheUpdateText() {
        open();
        auto* text10 = support::find<QPlainTextEdit>(form(), QStringLiteral("Text10"));
        text10->setPlainText(QStringLiteral("Visited "));
        // A double click appends the clock's current time, in generalDateTime format, to the text
        // already there.
        QTest::mouseDClick(text10->viewport(), Qt::LeftButton);
        QCOMPARE(text10->toPlainText(),
                 QStringLiteral("Visited ") + complaints::generalDateTime(m_ctx->clock().now()));
    }

    void showOpenComplainHandsOverToTheBoard() {
        // The form is opened through the screen registry under the object name "Form3" checked in
        // the load test. Clicking Command7 then closes it and opens Form4.
        auto* screen = m_ctx->screens().open(QStringLiteral("Form3"), [this] {
            return new complaints::ComplaintRegisterForm(m_ctx->app());
        });
        QVERIFY(screen);
        click(screen, QStringLiteral("Command7"));
        QVERIFY(!m_ctx->screens().find(QStringLiteral("Form3")));
        QWidget* board = m_ctx->screens().find(QStringLiteral("Form4"));
        QVERIFY(board);
        m_ctx->screens().closeAll();
        // Delivers pending deferred deletions so the closed screens are destroyed before cleanup
        // resets the context.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

private:
    // Each call builds a new form, replacing and destroying any earlier one, so it should follow
    // the fixture rows the test needs.
    void open() { m_form = std::make_unique<complaints::ComplaintRegisterForm>(m_ctx->app()); }
    QWidget* form() { return m_form.get(); }
    void search(const QString& text) {
        type(form(), QStringLiteral("Text1"), text);
        click(form(), QStringLiteral("Command8"));
    }
    // Lookup has no button: it fires when focus leaves Text6. An empty number finds nothing and
    // leaves the screen as it was.
    void lookUp(const QString& number) {
        type(form(), QStringLiteral("Text6"), number);
        support::leave(form(), QStringLiteral("Text6"));
    }

    // Owns the context. cleanup resets m_form before this, so the form never outlives the app it
    // was built with.
    std::unique_ptr<support::TestContext> m_ctx;
    std::unique_ptr<complaints::ComplaintRegisterForm> m_form;
};

QTEST_MAIN(TestComplaintRegister)
#include "tst_complaint_register.moc"

/*
 * Tests for the main window: its menu, the screens it opens, display conventions checked over
 * every opened screen, the widths of lists and grid columns, the release done on closing, and the
 * way from sign-in to the main window. Each test gets a fresh TestContext from init(), whose
 * database, screen registry and recording dialog double are read back after the action. The
 * helpers walk a screen's child widgets and gather faults as strings, so one failing QVERIFY2
 * prints every fault at once.
 */
#include "app/login_form.h"
#include "app/main_window.h"
#include "app/navigator.h"
#include "app/password_change_form.h"
#include "support/strings.h"
#include "support/test_context.h"
#include "support/widgets.h"
#include "ui/query_grid.h"

#include <QAction>
#include <QComboBox>
#include <QCompleter>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTest>

namespace {

// A stand-in work screen: a window with one text box.
QWidget* scratchScreen(core::AppContext&) {
    // Named Text1 so a test can type into it and read it back; the widget has no parent, so the
    // caller takes it over.
    auto* w = new QWidget;
    auto* edit = new QLineEdit(w);
    edit->setObjectName(QStringLiteral("Text1"));
    return w;
}

// What a screen shows, a screen reader announces and an operator types, as
// every screen must have it: data shown as plain text, a value label
// announced by its value, a list box introduced by its caption or a
// description, and typed text left alone.
QStringList conventionFaults(QWidget* screen) {
    QStringList faults;
    // Each fault starts with the screen's name and a dot, so one list can hold faults from many
    // screens.
    const QString form = screen->objectName() + QLatin1Char('.');
    // Labels are scanned before list boxes because a label's buddy is what counts as a box's
    // caption in the next loop.
    QSet<const QWidget*> captioned;
    for (const QLabel* label : screen->findChildren<QLabel*>()) {
        if (label->buddy())
            captioned.insert(label->buddy());
        if (label->textFormat() != Qt::PlainText)
            faults << form + label->objectName() + QStringLiteral(" may render rich text");
        // A label with an accessible name is announced by that name rather than by the value it
        // shows.
        if (!label->accessibleName().isEmpty())
            faults << form + label->objectName() + QStringLiteral(" hides its value behind a name");
    }
    for (const QComboBox* box : screen->findChildren<QComboBox*>()) {
        if (!captioned.contains(box) && box->accessibleDescription().isEmpty())
            faults << form + box->objectName() + QStringLiteral(" has no caption or description");
        // Any completer at all is a fault, as completion changes what the operator typed.
        if (box->completer())
            faults << form + box->objectName() + QStringLiteral(" completes typed text");
    }
    if (screen->windowTitle().isEmpty())
        faults << form + QStringLiteral(" has no caption");
    return faults;
}

// Lets the layouts follow what just changed, as the event loop does.
void settle() {
    // Two passes because handling the first round of events can post more, such as a relayout
    // after a resize.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// The whole text of a list box is in sight: with the cursor at its end, its
// first character is still at the box's left edge.
bool showsWholeText(QComboBox* box) {
    // Needs an editable box; only those have a line edit.
    QLineEdit* edit = box->lineEdit();
    // Moves the cursor to the end without selecting, which scrolls a text too wide for the box to
    // the left.
    edit->end(false);
    edit->grab(); // the box scrolls its text as it paints
    // Asks which character sits one pixel inside the left edge at mid-height; anything but 0 means
    // the start of the text has scrolled out of sight.
    return edit->cursorPositionAt(QPoint(edit->contentsRect().left() + 1, edit->height() / 2)) == 0;
}

// Rectangles in the screen's coordinates, in child order, so two lists compare equal only if no
// box moved or changed size.
QList<QRect> listPlaces(QWidget* screen) {
    QList<QRect> places;
    for (const QComboBox* box : screen->findChildren<QComboBox*>())
        places << QRect(box->mapTo(screen, QPoint()), box->size());
    return places;
}

// Ties keep the first entry, as only a strictly longer text replaces it: for "A", "BBB", "CCC" the
// answer is 1; an empty box gives -1.
int longestEntry(const QComboBox* box) {
    int longest = -1;
    for (int i = 0; i < box->count(); ++i)
        if (longest < 0 || box->itemText(i).size() > box->itemText(longest).size())
            longest = i;
    return longest;
}

// The list boxes of a screen that cut what they show, or that cut their
// longest entry or move a list when it is picked; a box held at the widest a
// list may be cuts what is longer.
QStringList listFaults(QWidget* screen) {
    QStringList faults;
    for (QComboBox* box : screen->findChildren<QComboBox*>()) {
        const QString name = screen->objectName() + QLatin1Char('.') + box->objectName();
        const QString shown = box->currentText();
        // A box already as wide as its maximum cannot grow, so it passes even when its text is
        // cut.
        const auto showsWholeText = [box] {
            return box->width() == box->maximumWidth() || ::showsWholeText(box);
        };
        if (!showsWholeText())
            faults << name + QStringLiteral(" cuts ") + shown;
        const int longest = longestEntry(box);
        if (longest < 0)
            continue;
        // Taken before picking, so a layout that shifts because the longest entry is shown counts
        // as a moved list.
        const QList<QRect> places = listPlaces(screen);
        const int chosen = box->currentIndex();
        box->setCurrentIndex(longest);
        settle();
        if (!showsWholeText())
            faults << name + QStringLiteral(" cuts its entry ") + box->itemText(longest);
        if (listPlaces(screen) != places)
            faults << name + QStringLiteral(" moves the lists on picking ") +
                          box->itemText(longest);
        // The index is restored first and the edit text after it, because setting the index
        // replaces the text, and the text shown before may match no entry.
        box->setCurrentIndex(chosen);
        box->setEditText(shown);
        // Lets the screen settle back before the next box is measured against it.
        settle();
    }
    return faults;
}

// The grid's columns narrower than their header or a value, unless held at
// the widest a column may be.
QStringList columnFaults(ui::QueryGrid* grid) {
    QStringList faults;
    // The same cap and the same rounding the grid uses, so both agree at this resolution: at 96
    // dpi, (5760 × 96 + 720) / 1440 gives 384 pixels.
    const int widest = ui::twipsToPixels(ui::QueryGrid::widestColumnTwips, grid->logicalDpiX());
    for (int column = 0; column < grid->gridModel().columnCount(); ++column) {
        // Starting from the header's hint means a column with no rows must still fit its name.
        int needed = grid->horizontalHeader()->sectionSizeHint(column);
        // Every row is measured here, not only the rows the header samples when fitting a column.
        for (int row = 0; row < grid->gridModel().rowCount(); ++row)
            needed = std::max(needed,
                              grid->sizeHintForIndex(grid->gridModel().index(row, column)).width());
        // A column must reach the smaller of its need and the cap: at 96 dpi one needing 500
        // pixels passes at 384.
        if (grid->columnWidth(column) < std::min(needed, widest))
            faults
                << grid->gridModel().columns().at(column) +
                       QStringLiteral(": %1 px of %2").arg(grid->columnWidth(column)).arg(needed);
    }
    return faults;
}

// Seeds the lists of the site fault screen and the SLA board with one long site name and one long
// reason, and an open outage numbered 41 for the board to look up.
void addFaultDesk(const support::TestDb& db) {
    db.exec(QStringLiteral("INSERT INTO circle (circle) VALUES ('KERALA'), ('MAHARASHTRA')"));
    db.exec(QStringLiteral("INSERT INTO ssa (circle, SSA) VALUES ('KERALA', 'TRIVANDRUM')"));
    db.exec(QStringLiteral(
        "INSERT INTO af_site (circle, ssa, site, status, SERVICE, ip, VLAN, [user], LIVE) VALUES "
        "('KERALA', 'TRIVANDRUM', 'TVM-KAZHAKUTTAM-AP', 'ACTIVE', 'FTTH-BNG-TRIVANDRUM-CORE-02', "
        "'2001:db8:85a3::8a2e:370:7334', '3101', '117', 'UP'), "
        "('KERALA', 'TRIVANDRUM', 'KOVALAM', 'ACTIVE', 'AF', '10.2.1.1', '2100', '9', 'UP')"));
    const QString reason =
        QStringLiteral("FIBER CUT BY NATIONAL HIGHWAY WIDENING WORK NEAR KAZHAKUTTAM JUNCTION");
    // The long reason is bound as a parameter and reused below, so the reason list and the outage
    // hold the same text.
    db.exec(QStringLiteral("INSERT INTO AP_RFO (RFO) VALUES ('POWER'), (?)"), {reason});
    // The outage's circle is not the site's; the SLA test expects this circle in column 1 of the
    // grid's first row.
    db.exec(QStringLiteral(
                "INSERT INTO olt_status (fault_id, circle, SSA, SITE_NAME, equipment, down_time, "
                "up_time, TOTAL_TIME_DOWN, rfo, on_the_part_of, status, IP) VALUES "
                "(41, 'MAHARASHTRA', 'PUNE', 'TVM-KAZHAKUTTAM-AP', 'OLT-ZTE-C320-01', "
                "'2026-12-01 08:15:00', '2026-12-31 23:59:59', '735:44', ?, 'VUVA', 'OPEN', "
                "'2001:db8:85a3::8a2e:370:7334')"),
            {reason});
}

} // namespace

// QtTest runs each private slot as a test function, calling init() before each one.
class TestMainWindow : public QObject {
    Q_OBJECT

private slots:
    // A new context for every test, so no screen, row or shown message carries over from the test
    // before.
    void init() {
        m_ctx = std::make_unique<support::TestContext>();
        // Counts every row the release touches.
        m_ctx->db().recordUpdates(QStringLiteral("CRM"), QStringLiteral("MAC"),
                                  QStringLiteral("new.MAC='NA'"), QStringLiteral("CRM_ID"),
                                  QStringLiteral("released"));
        // Two rows share one MAC and the third has another; the closing test expects only the
        // first two to be released.
        m_ctx->db().exec(
            QStringLiteral("insert into CRM (NAME, CRM_ID, STATUS, PASSWORD, crm_ip, MAC) values "
                           "('Asha', '1', 'ACTIVE', 'a', '', '02:AB:CD:00:00:01'), "
                           "('Ravi', '2', 'ACTIVE', 'b', '', '02:AB:CD:00:00:01'), "
                           "('Mira', '3', 'ACTIVE', 'c', '', 'AA:AA:AA:AA:AA:AA')"));
    }

    // Items are compared as objectName=text, so both a renamed action and a reworded item fail, as
    // does any change of order.
    void theOpenMenuHasItsNineItemsInOrder() {
        app::MainWindow main(m_ctx->app(), app::standardMenu());
        QCOMPARE(main.objectName(), QStringLiteral("MDIForm1"));
        QCOMPARE(main.windowTitle(), QStringLiteral("VUVA BROADBAND SERVICE"));
        QCOMPARE(main.menuBar()->actions().size(), 1);
        QMenu* open = main.menuBar()->actions().first()->menu();
        QCOMPARE(open->title(), QStringLiteral("OPEN"));
        QStringList items;
        for (QAction* a : open->actions())
            items << a->objectName() + QLatin1Char('=') + a->text();
        QCOMPARE(items,
                 support::strings({"M3=COMPLAIN", "m5=ADD CUSTOMER", "m6=Add Engineer", "SLA=SLA",
                                   "m7=BTS FAULT", "M9=AP AND USER STATUS", "m8=ONU CONFIGURATION",
                                   "C3=OLT INNER VLAN", "C5=VOICE IP"}));
    }

    void everyScreenFollowsTheDisplayConventions() {
        app::MainWindow main(m_ctx->app(), app::standardMenu());
        main.show();
        // Disabled items are skipped, as triggering them would open nothing.
        for (QAction* item : main.menuBar()->actions().first()->menu()->actions())
            if (item->isEnabled())
                item->trigger();
        // The screens opened from other screens.
        if (QWidget* form3 = m_ctx->screens().find(QStringLiteral("Form3")))
            support::click(form3, QStringLiteral("Command7"));
        if (QWidget* form4 = m_ctx->screens().find(QStringLiteral("Form4")))
            support::click(form4, QStringLiteral("Command1"));
        if (QWidget* form8 = m_ctx->screens().find(QStringLiteral("Form8")))
            for (const char* link : {"Label5", "Label6", "Label8"})
                support::clickLabel(form8, QString::fromLatin1(link));
        QStringList faults;
        QStringList seen;
        // Screens are recognised only by object names of the form Form followed by digits.
        const QRegularExpression formName(QStringLiteral("^Form\\d+$"));
        for (QWidget* top : QApplication::topLevelWidgets()) {
            QList<QWidget*> screens = top->findChildren<QWidget*>(formName);
            // A screen opened as its own window is not among its own children, so it is added by
            // hand.
            if (formName.match(top->objectName()).hasMatch())
                screens << top;
            for (QWidget* screen : screens) {
                seen << screen->objectName();
                faults << conventionFaults(screen);
            }
        }
        for (const char* form :
             {"Form1", "Form3", "Form4", "Form5", "Form6", "Form7", "Form8", "Form9", "Form10",
              "Form11", "Form12", "Form15", "Form17", "Form18"})
            QVERIFY2(seen.contains(QString::fromLatin1(form)), qPrintable(seen.join(u' ')));
        // Run after the visited-screen check, so a missing screen is reported before the faults of
        // the others.
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }

    // The site fault screen and the SLA board as an operator meets them, in
    // the main window on a 1280 x 800 display: lists show their whole
    // entries and stay put while the values beside them grow, and the grid's
    // columns show their headers and values.
    void theFaultScreensShowWholeTexts() {
        addFaultDesk(m_ctx->db());
        app::MainWindow main(m_ctx->app(), app::standardMenu());
        // Widths are judged at a fixed window size, so the result does not depend on the display
        // the test runs on.
        main.resize(1280, 800);
        main.show();
        // Geometry is only final once the window is exposed; measuring before that would compare
        // sizes not yet laid out.
        QVERIFY(QTest::qWaitForWindowExposed(&main));

        main.menuAction(QStringLiteral("m7"))->trigger();
        QWidget* bts = m_ctx->screens().find(QStringLiteral("Form8"));
        QVERIFY(bts);
        support::choose(bts, QStringLiteral("Combo1"), QStringLiteral("KERALA"));
        support::choose(bts, QStringLiteral("Combo2"), QStringLiteral("TRIVANDRUM"));
        support::choose(bts, QStringLiteral("Combo3"), QStringLiteral("TVM-KAZHAKUTTAM-AP"));
        settle();
        auto* site = support::find<QComboBox>(bts, QStringLiteral("Combo3"));
        QCOMPARE(site->currentText(), QStringLiteral("TVM-KAZHAKUTTAM-AP"));
        QVERIFY(showsWholeText(site));
        // Taken before choosing in Combo4, which fills Label2 with the long address; the lists
        // must not move as that label grows.
        const QList<QRect> places = listPlaces(bts);
        support::choose(bts, QStringLiteral("Combo4"), QStringLiteral("TVM-KAZHAKUTTAM-AP"));
        settle();
        QCOMPARE(support::textOf(bts, QStringLiteral("Label2")),
                 QStringLiteral("IP: 2001:db8:85a3::8a2e:370:7334"));
        QCOMPARE(listPlaces(bts), places);
        QStringList faults = listFaults(bts);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));

        main.menuAction(QStringLiteral("SLA"))->trigger();
        QWidget* sla = m_ctx->screens().find(QStringLiteral("Form5"));
        QVERIFY(sla);
        settle();
        faults = listFaults(sla);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
        // The grid loads on a thread of its own, so its cells and widths are read only once the
        // load is done.
        support::waitForGrid(sla);
        auto* grid = support::find<ui::QueryGrid>(sla, QStringLiteral("MSHFlexGrid1"));
        QCOMPARE(grid->cellText(0, 1), QStringLiteral("MAHARASHTRA"));
        faults = columnFaults(grid);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));

        // The outage looked up: its reason and address beside the lists.
        const QList<QRect> board = listPlaces(sla);
        // The board's lists are measured again after typing the outage number and leaving the box,
        // since the texts beside them change then.
        support::type(sla, QStringLiteral("Text1"), QStringLiteral("41"));
        support::leave(sla, QStringLiteral("Text1"));
        settle();
        QCOMPARE(support::textOf(sla, QStringLiteral("Label2")),
                 QStringLiteral("2001:db8:85a3::8a2e:370:7334"));
        QCOMPARE(listPlaces(sla), board);
        faults = listFaults(sla);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
        // The dialog double recorded no message over the whole walk, so no load or lookup told of
        // a failure.
        QVERIFY(m_ctx->dialogs().shown().isEmpty());
    }

    // The menu's screens open by their names and captions, inside the main
    // window or beside it.
    void itemsOpenTheirScreens_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("inside");
        // Each row gives the menu item's name, the screen's object name, its caption, and whether
        // it opens as a window inside the main window.
        QTest::addRow("SLA") << "SLA"
                             << "Form5"
                             << "SLA" << true;
        QTest::addRow("AP AND USER STATUS") << "M9"
                                            << "Form15"
                                            << "USER AND AP STATUS" << true;
        QTest::addRow("Add Engineer") << "m6"
                                      << "Form7"
                                      << "ADD ENGINEER" << false;
    }
    void itemsOpenTheirScreens() {
        QFETCH(QString, item);
        QFETCH(QString, screen);
        QFETCH(QString, title);
        QFETCH(bool, inside);
        app::MainWindow main(m_ctx->app(), app::standardMenu());
        main.show();
        QAction* action = main.menuAction(item);
        QVERIFY(action->isEnabled());
        action->trigger();
        QWidget* opened = m_ctx->screens().find(screen);
        QVERIFY(opened);
        QCOMPARE(opened->objectName(), screen);
        QCOMPARE(opened->windowTitle(), title);
        // A screen opened beside the main window adds no subwindow to its MDI area.
        QCOMPARE(main.mdiArea()->subWindowList().size(), inside ? 1 : 0);
        QVERIFY(m_ctx->dialogs().shown().isEmpty());
        // Closed here so the screen does not outlive this row's main window, which goes when the
        // function returns.
        m_ctx->screens().closeAll();
    }

    void anItemChosenTwiceShowsOneWindowAsLeft() {
        // A one-item menu whose screen is the scratch window, so the test does not depend on any
        // real screen.
        app::MainWindow main(m_ctx->app(), {{"M3", "COMPLAIN", "Form3", true, scratchScreen}});
        main.show();
        main.menuAction(QStringLiteral("M3"))->trigger();
        QWidget* screen = m_ctx->screens().find(QStringLiteral("Form3"));
        QVERIFY(screen);
        support::type(screen, QStringLiteral("Text1"), QStringLiteral("typed"));
        // Choosing the item again must reuse the open screen: one subwindow, the same widget, the
        // typed text kept, the window still maximized.
        main.menuAction(QStringLiteral("M3"))->trigger();
        QCOMPARE(main.mdiArea()->subWindowList().size(), 1);
        QCOMPARE(m_ctx->screens().find(QStringLiteral("Form3")), screen);
        QCOMPARE(support::textOf(screen, QStringLiteral("Text1")), QStringLiteral("typed"));
        QVERIFY(main.mdiArea()->subWindowList().first()->isMaximized());
    }

    void closingReleasesThisWorkstationOnceAndClosesTheScreens() {
        // On the heap with WA_DeleteOnClose, so closing destroys the window as it would in use.
        auto* main =
            new app::MainWindow(m_ctx->app(), {{"M3", "COMPLAIN", "Form3", true, scratchScreen}});
        main->setAttribute(Qt::WA_DeleteOnClose);
        main->show();
        main->menuAction(QStringLiteral("M3"))->trigger();
        QPointer<QWidget> screen = m_ctx->screens().find(QStringLiteral("Form3"));
        QVERIFY(main->close());
        // Runs the deletion that close() posted, so the checks below see the window and its
        // screens gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The guarded pointer being null shows the screen was destroyed along with the main
        // window.
        QVERIFY(!screen);
        // The trigger from init() logs each released CRM_ID, so "1" and "2" once each show the
        // release ran once and touched only those rows.
        QCOMPARE(m_ctx->db().rows(QStringLiteral("select value from released order by 1")),
                 QStringList({QStringLiteral("1"), QStringLiteral("2")}));
        // Both released rows become INACTIVE with MAC NA; the third keeps its state and MAC.
        QCOMPARE(m_ctx->db().rows(QStringLiteral("select STATUS, MAC from CRM order by CRM_ID")),
                 QStringList({QStringLiteral("INACTIVE|NA"), QStringLiteral("INACTIVE|NA"),
                              QStringLiteral("ACTIVE|AA:AA:AA:AA:AA:AA")}));
        QVERIFY(m_ctx->dialogs().texts().isEmpty());
    }

    void aFailedReleaseIsShownAndTheWindowClosesAnyway() {
        app::MainWindow main(m_ctx->app(), app::standardMenu());
        main.show();
        // With the database lost before closing, the release fails; the window must still close
        // and show exactly one message holding the database's error.
        m_ctx->db().loseDatabase();
        QVERIFY(main.close());
        QCOMPARE(m_ctx->dialogs().texts().size(), 1);
        QVERIFY2(m_ctx->dialogs().last().contains(m_ctx->db().lostDatabaseMessage()),
                 qPrintable(m_ctx->dialogs().last()));
    }

    void signInLeadsToTheMainWindowAndPasswordChangeBackToLogin() {
        // Changes only the third row, the user who signs in later in this test.
        m_ctx->db().exec(QStringLiteral("update CRM set MAC='NA' where CRM_ID='3'"));
        app::Navigator nav(m_ctx->app(), app::standardMenu());
        nav.showLogin();
        QPointer<app::LoginForm> login = nav.login();
        // Command2 leaves the login for the password change; the login is deleted later, hence the
        // posted deletion is run before checking.
        support::click(login, QStringLiteral("Command2"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!login);
        QVERIFY(nav.passwordChange() && nav.passwordChange()->isVisible());
        // Closing the password change must lead back to a visible login.
        nav.passwordChange()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(nav.login() && nav.login()->isVisible());
        // Signs in with the third row's id and password; the login goes away and the main window
        // shows maximized.
        support::type(nav.login(), QStringLiteral("Text1"), QStringLiteral("3"));
        support::type(nav.login(), QStringLiteral("Text2"), QStringLiteral("c"));
        support::click(nav.login(), QStringLiteral("Command1"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!nav.login());
        QVERIFY(nav.mainWindow() && nav.mainWindow()->isVisible());
        QVERIFY(nav.mainWindow()->isMaximized());
    }

private:
    // Replaced by init() before each test, which destroys the previous context.
    std::unique_ptr<support::TestContext> m_ctx;
};

// Creates the application object and runs the test functions; the moc include is needed because
// this Q_OBJECT class lives in a source file.
QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"

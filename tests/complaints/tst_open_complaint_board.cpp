/*
 * Exercises the open-complaint board (Form4) on a fixture database. It checks the first listing
 * and column widths, the status, circle, SSA and service filters, the SSA list refilled from
 * engineers' clusters, what Enter does in each box, double-click times, export, the back button
 * and the two detail lookups. init builds a fresh context, loads the board fixture and waits for
 * the board's first answer to finish loading, so every case starts from the same four open
 * complaints. Helpers read the grid only after waitForGrid, because the grid can still be loading
 * after a filter.
 */
#include "complaints/open_complaint_board_form.h"
#include "support/strings.h"
#include "support/test_context.h"
#include "support/widgets.h"
#include "ui/query_grid.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>

namespace {

// Adds one complaint with the given id, status, pending value, circle, SSA and service. Everything
// else is the same for every row, issue and close dates included.
void addComplaint(const support::TestDb& db, int id, const char* status, int pending,
                  const char* circle, const char* ssa, const char* service) {
    db.exec(QStringLiteral("INSERT INTO complain (id, name, mobile, [issue date], description, "
                           "status, [close date], ssa, fe, [fe mob], pending, address, [user id], "
                           "circle, ap, ne, cat, srv) VALUES (?, 'SUNITA', '9800000001', "
                           "'2021-12-01 10:00:00', 'NO NET', ?, '1990-04-04 00:00:00', ?, 'RAJ', "
                           "'9811100000', ?, 'MG ROAD', 'sunita01', ?, 'AP1', 'ASHA', 'NA', ?)"),
            {id, QString::fromUtf8(status), QString::fromUtf8(ssa), pending,
             QString::fromUtf8(circle), QString::fromUtf8(service)});
}

// Open: 3 (pending 100), 2 (12), 1 (9), 5 (0); closed: 4 (50), 6 (7).
void addBoardFixture(const support::TestDb& db) {
    addComplaint(db, 1, "OPEN", 9, "NORTH", "SSA1", "FTTH");
    addComplaint(db, 2, "NEW", 12, "NORTH", "SSA2", "AF");
    addComplaint(db, 3, "OPEN-FE", 100, "SOUTH", "SSA1", "FTTH");
    addComplaint(db, 4, "CLOSED", 50, "NORTH", "SSA1", "FTTH");
    addComplaint(db, 5, "VOIP", 0, "SOUTH", "SSA3", "BBOWIFI");
    addComplaint(db, 6, "CLOSED", 7, "SOUTH", "SSA3", "AF");
    // ' NORTH ' is stored with blanks to show that the circle list trims its entries.
    db.exec(QStringLiteral("INSERT INTO circle (circle) VALUES (' NORTH '), ('SOUTH')"));
    // The SSA list comes from the engineers' clusters, never from the ssa table.
    db.exec(QStringLiteral("INSERT INTO fe (circle, ssa, CLUSTER, name, mobile) VALUES "
                           "('NORTH', 'X', ' SSA1 ', 'RAJ', '1'), ('NORTH', 'X', 'SSA1', 'AMIT', "
                           "'2'), ('NORTH', 'X', 'SSA2', 'VIJAY', '3'), ('SOUTH', 'X', 'SSA1', "
                           "'RAVI', '4'), ('SOUTH', 'X', 'SSA3', 'JOHN', '5')"));
    // SSA9 exists only in the ssa table, so it must never appear in the SSA list.
    db.exec(QStringLiteral("INSERT INTO ssa (circle, SSA) VALUES ('NORTH', 'SSA9')"));
}

// Complaint 21 for one subscriber, 22 and 23 (in that order) for another;
// blanks around the values show which reads trim.
void addLookupFixture(const support::TestDb& db) {
    const QString insert = QStringLiteral(
        "INSERT INTO complain (id, name, mobile, [issue date], description, status, "
        "[close date], ssa, fe, [fe mob], pending, address, [user id], circle, ap, ne, cat, "
        "srv) VALUES (?, ?, ?, '2021-12-01 10:00:00', ?, ?, '1990-04-04 00:00:00', 'SSA1', ?, "
        "?, ?, 'MG ROAD', ?, 'NORTH', 'AP1', 'ASHA', 'NA', 'FTTH')");
    db.exec(insert,
            {21, QStringLiteral(" ANIL "), QStringLiteral(" 98000 1 "),
             QStringLiteral(" NO NET@4-Dec-21 9:5 PM Update by: ASHA "), QStringLiteral(" OPEN "),
             QStringLiteral(" RAJ "), QStringLiteral(" 98111 "), 3, QStringLiteral(" anil01 ")});
    db.exec(insert, {22, QStringLiteral(" ANIL K "), QStringLiteral(" 98000 2 "),
                     QStringLiteral("SLOW"), QStringLiteral("NEW"), QStringLiteral(" SURESH "),
                     QStringLiteral(" 98222 "), 1, QStringLiteral("anil02")});
    db.exec(insert,
            {23, QStringLiteral("BINA"), QStringLiteral("98000 3"), QStringLiteral("NO DIAL TONE"),
             QStringLiteral("OPEN-FE"), QStringLiteral("MOHAN"), QStringLiteral("98333"), 2,
             QStringLiteral("anil02")});
}

ui::QueryGrid* gridOf(QWidget* form) {
    return support::find<ui::QueryGrid>(form, QStringLiteral("MSHFlexGrid1"));
}

// Reads column 0, the id, of every row once loading has finished.
QStringList gridIds(QWidget* form) {
    support::waitForGrid(form);
    const ui::QueryGrid* grid = gridOf(form);
    QStringList ids;
    for (int row = 0; row < grid->gridModel().rowCount(); ++row)
        ids << grid->cellText(row, 0);
    return ids;
}

// Label10 is read only after loading, so it reflects the final row count.
QString countOf(QWidget* form) {
    support::waitForGrid(form);
    return support::textOf(form, QStringLiteral("Label10"));
}

// Text6 is a plain-text box and is read directly; every other field goes through support::textOf.
QString shownText(QWidget* form, const QString& name) {
    if (auto* box = form->findChild<QPlainTextEdit*>(name))
        return box->toPlainText();
    return support::textOf(form, name);
}

} // namespace

class TestOpenComplaintBoard : public QObject {
    Q_OBJECT

private slots:
    void init() {
        m_ctx = std::make_unique<support::TestContext>();
        addBoardFixture(m_ctx->db());
        // The board fills its grid on construction, with no filter chosen.
        m_form = std::make_unique<complaints::OpenComplaintBoardForm>(m_ctx->app());
        // The board as the operator finds it: its first answer whole.
        support::waitForGrid(m_form.get());
    }
    void cleanup() {
        m_form.reset();
        m_ctx.reset();
    }

    void opensWithTheOpenComplaintsLongestPendingFirst() {
        QWidget* f = m_form.get();
        QCOMPARE(f->objectName(), QStringLiteral("Form4"));
        // The window title keeps its leading blank.
        QCOMPARE(f->windowTitle(), QStringLiteral(" OPEN COMPLAIN"));
        // Pending sorts as a number: 100 and 12 above 9.
        QCOMPARE(gridIds(f), support::strings({"3", "2", "1", "5"}));
        // Closed complaints 4 and 6 are left out of both the first listing and the count.
        QCOMPARE(countOf(f), QStringLiteral("OPEN FAULT: 4"));
        const db::GridModel& model = gridOf(f)->gridModel();
        // All 18 columns of complain are shown, from id to srv.
        QCOMPARE(model.columnCount(), 18);
        QCOMPARE(model.columns().first(), QStringLiteral("id"));
        QCOMPARE(model.columns().last(), QStringLiteral("srv"));

        // The status filter offers ALL and CLOSED besides the open statuses; Combo3, the status
        // box the lookups fill, has its own shorter list.
        QCOMPARE(support::entries(f, QStringLiteral("Combo2")),
                 support::strings({"ALL", "CLOSED", "OPEN", "NEW", "VOIP", "OPEN-FE"}));
        QCOMPARE(support::entries(f, QStringLiteral("Combo3")),
                 support::strings({"OPEN", "OPEN-FE", "SITE-DOWN"}));
        QCOMPARE(support::entries(f, QStringLiteral("Combo6")),
                 support::strings({"FTTH", "BBOWIFI", "AF", "MTNL"}));
        // Circles come from the circle table with blanks trimmed.
        QCOMPARE(support::entries(f, QStringLiteral("Combo1")),
                 support::strings({"NORTH", "SOUTH"}));
        const QStringList names = support::strings({"Combo2", "Combo1", "Combo5", "Combo6",
                                                    "Combo3", "Combo4", "Text4", "Text7", "Text5"});
        // Some boxes start with a caption, others with their own object name as text.
        const QStringList initial = support::strings({"SELECT STATUS", "SELECT CIRCLE", "Combo5",
                                                      "SERVICE", "SELECT STATUS", "SELECT ENGINEER",
                                                      "Text4", "START DATE", "END DATE"});
        for (int i = 0; i < names.size(); ++i)
            QCOMPARE(support::textOf(f, names[i]), initial[i]);

        // Column 6, left unset between its set neighbours, fits its values.
        const ui::QueryGrid* grid = gridOf(f);
        const int dpi = grid->logicalDpiX();
        // A column fits its value when it is at least as wide as the size hint of its first cell.
        const auto fitsValue = [grid](int column) {
            return grid->columnWidth(column) >=
                   grid->sizeHintForIndex(grid->model()->index(0, column)).width();
        };
        // Set widths are in twips and converted at the grid's logical DPI; at 96 DPI, 800 twips is
        // 800 / 1440 × 96 ≈ 53 pixels.
        QCOMPARE(grid->columnWidth(0), ui::twipsToPixels(800, dpi));
        QVERIFY(fitsValue(6));
        QCOMPARE(grid->columnWidth(11), ui::twipsToPixels(3000, dpi));
        QCOMPARE(grid->columnWidth(13), ui::twipsToPixels(2000, dpi));
        QVERIFY(fitsValue(14));
        QVERIFY(m_ctx->dialogs().shown().isEmpty());
    }

    // Each filter shows its own condition only; the SSA filter also takes the
    // circle shown.
    void filtersReplaceTheGridAndTheCount_data() {
        QTest::addColumn<QStringList>("choices"); // "Combo=entry", in order
        QTest::addColumn<QStringList>("ids");
        // Only NORTH's open complaints: 2 (pending 12) above 1 (pending 9).
        QTest::addRow("circle") << support::strings({"Combo1=NORTH"})
                                << support::strings({"2", "1"});
        // ALL means every status but CLOSED.
        QTest::addRow("status ALL is every open one")
            << support::strings({"Combo2=ALL"}) << support::strings({"3", "2", "1", "5"});
        // CLOSED lists 4 (pending 50) above 6 (pending 7), still sorted by pending.
        QTest::addRow("status CLOSED")
            << support::strings({"Combo2=CLOSED"}) << support::strings({"4", "6"});
        // OPEN-FE does not match OPEN.
        QTest::addRow("status OPEN is exact")
            << support::strings({"Combo2=OPEN"}) << support::strings({"1"});
        // The SSA filter keeps the chosen circle: SSA1 in SOUTH is only 3, while 1 and the closed
        // 4 are SSA1 in NORTH.
        QTest::addRow("SSA within the circle")
            << support::strings({"Combo1=SOUTH", "Combo5=SSA1"}) << support::strings({"3"});
        // The status filter drops the earlier circle choice, so NORTH no longer narrows the list.
        QTest::addRow("status after circle shows every circle")
            << support::strings({"Combo1=NORTH", "Combo2=ALL"})
            << support::strings({"3", "2", "1", "5"});
        // Closed 4 is also FTTH but stays out.
        QTest::addRow("service") << support::strings({"Combo6=FTTH"})
                                 << support::strings({"3", "1"});
        // MTNL is offered but matches no row, which gives an empty grid and a count of 0.
        QTest::addRow("service matching nothing")
            << support::strings({"Combo6=MTNL"}) << QStringList();
    }
    void filtersReplaceTheGridAndTheCount() {
        QFETCH(QStringList, choices);
        QFETCH(QStringList, ids);
        // Each choice is split at its first '=' into box name and entry, and choices are applied
        // in the listed order.
        for (const QString& choice : std::as_const(choices))
            support::choose(m_form.get(), choice.section(QLatin1Char('='), 0, 0),
                            choice.section(QLatin1Char('='), 1));
        QCOMPARE(gridIds(m_form.get()), ids);
        // The count text must always match the number of rows shown.
        QCOMPARE(countOf(m_form.get()), QStringLiteral("OPEN FAULT: %1").arg(ids.size()));
        QVERIFY(m_ctx->dialogs().shown().isEmpty());
    }

    void aCircleRefillsTheSsaListFromTheEngineers() {
        // The list is sorted before comparing, so its order is not checked.
        support::choose(m_form.get(), QStringLiteral("Combo1"), QStringLiteral("NORTH"));
        QStringList ssas = support::entries(m_form.get(), QStringLiteral("Combo5"));
        ssas.sort();
        // " SSA1 " trims to an entry of its own beside "SSA1", as the rows are.
        QCOMPARE(ssas, support::strings({"SSA1", "SSA1", "SSA2"}));
        support::choose(m_form.get(), QStringLiteral("Combo1"), QStringLiteral("SOUTH"));
        ssas = support::entries(m_form.get(), QStringLiteral("Combo5"));
        ssas.sort();
        // SOUTH replaces the NORTH entries rather than adding to them.
        QCOMPARE(ssas, support::strings({"SSA1", "SSA3"}));
    }

    // A lost database: the service filter goes on silently and recounts the
    // grid it kept; the other filters stop and say why.
    void onlyTheServiceFilterPassesOverAFailure() {
        // After the database is lost, FTTH leaves all four rows and their count in place and shows
        // no dialog.
        m_ctx->db().loseDatabase();
        support::choose(m_form.get(), QStringLiteral("Combo6"), QStringLiteral("FTTH"));
        QVERIFY(m_ctx->dialogs().shown().isEmpty());
        QCOMPARE(gridIds(m_form.get()), support::strings({"3", "2", "1", "5"}));
        QCOMPARE(countOf(m_form.get()), QStringLiteral("OPEN FAULT: 4"));

        support::choose(m_form.get(), QStringLiteral("Combo2"), QStringLiteral("ALL"));
        // The status filter reports the failure in exactly one dialog carrying the database's own
        // message, and the grid keeps what it had.
        QCOMPARE(m_ctx->dialogs().shown().size(), 1);
        QVERIFY2(m_ctx->dialogs().last().contains(m_ctx->db().lostDatabaseMessage()),
                 qPrintable(m_ctx->dialogs().last()));
        QCOMPARE(gridIds(m_form.get()), support::strings({"3", "2", "1", "5"}));
    }

    // Typing a filter value and pressing Enter never filters: it moves on
    // from the status box and does nothing in the others. Enter in the number
    // box leaves it, which looks the complaint up.
    void enterMovesOnWithoutFiltering() {
        QWidget* f = m_form.get();
        // Typing sets the box's text without choosing an entry, so no filter runs.
        support::type(f, QStringLiteral("Combo2"), QStringLiteral("CLOSED"));
        support::pressEnter(f, QStringLiteral("Combo2"));
        // Enter moves focus out of the status box.
        QVERIFY(!support::findWidget(f, QStringLiteral("Combo2"))->hasFocus());
        QCOMPARE(gridIds(f), support::strings({"3", "2", "1", "5"}));
        support::type(f, QStringLiteral("Combo1"), QStringLiteral("NORTH"));
        support::pressEnter(f, QStringLiteral("Combo1"));
        support::type(f, QStringLiteral("Combo6"), QStringLiteral("FTTH"));
        support::pressEnter(f, QStringLiteral("Combo6"));
        QCOMPARE(gridIds(f), support::strings({"3", "2", "1", "5"}));

        // Enter leaves Text1, and leaving it looks up complaint 4. Its status CLOSED appears in
        // Combo3, while the grid keeps its four rows.
        support::type(f, QStringLiteral("Text1"), QStringLiteral("4"));
        support::pressEnter(f, QStringLiteral("Text1"));
        QCOMPARE(support::textOf(f, QStringLiteral("Combo3")), QStringLiteral("CLOSED"));
        QCOMPARE(gridIds(f), support::strings({"3", "2", "1", "5"}));
    }

    void periodBoxesTakeTheTimeOnDoubleClick_data() {
        QTest::addColumn<QString>("box");
        QTest::addRow("start") << QStringLiteral("Text7");
        QTest::addRow("end") << QStringLiteral("Text5");
    }
    void periodBoxesTakeTheTimeOnDoubleClick() {
        QFETCH(QString, box);
        // The context's clock is fixed, so the time written is known.
        m_ctx->clock().set(QDateTime(QDate(2021, 12, 4), QTime(9, 5)));
        QTest::mouseDClick(support::find<QLineEdit>(m_form.get(), box), Qt::LeftButton);
        // The box takes the clock time in the screen format, with the minutes unpadded: 9:05 shows
        // as 9:5.
        QCOMPARE(support::textOf(m_form.get(), box), QStringLiteral("4-Dec-21 9:5 AM"));
    }

    void exportHandsTheGridToTheSpreadsheetProgram() {
        // Command11 starts one program on a new .xlsx file and puts the same cells on the
        // clipboard.
        support::click(m_form.get(), QStringLiteral("Command11"));
        QVERIFY(m_ctx->dialogs().shown().isEmpty());
        QCOMPARE(m_ctx->programs().started().size(), 1);
        const QString workbook = m_ctx->programs().started().first().url.toLocalFile();
        QVERIFY(workbook.endsWith(QLatin1String(".xlsx")));
        QVERIFY(QFile::exists(workbook));
        QFile::remove(workbook);
        const QStringList rows =
            QApplication::clipboard()->text().split(QLatin1Char('\r'), Qt::KeepEmptyParts);
        QCOMPARE(rows.size(), 5);
        QVERIFY(rows.first().startsWith(QLatin1String("id\tname\tmobile\tissue date\t")));
        // The first data row is complaint 3, the longest pending.
        QVERIFY(rows.at(1).startsWith(QLatin1String("3\tSUNITA\t9800000001\t")));
    }

    // An export asked for while the answer still loads waits for it: the
    // clipboard (and the workbook made from the same cells) has every row.
    void anExportWhileLoadingHasEveryRow() {
        // The recursive query inserts ids 100 to 40099, 40000 CLOSED rows, enough that the answer
        // is still loading when export is clicked.
        m_ctx->db().exec(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 100 UNION ALL SELECT i + 1 FROM n WHERE i < 40099) "
            "INSERT INTO complain (id, name, status, pending) SELECT i, 'SUB', 'CLOSED', 1 FROM n"));
        support::choose(m_form.get(), QStringLiteral("Combo2"), QStringLiteral("CLOSED"));
        // Checked here, so the case really exports during loading.
        QVERIFY(gridOf(m_form.get())->isLoading());
        support::click(m_form.get(), QStringLiteral("Command11"));
        QVERIFY(m_ctx->dialogs().shown().isEmpty());
        QCOMPARE(m_ctx->programs().started().size(), 1);
        QFile::remove(m_ctx->programs().started().first().url.toLocalFile());
        const QStringList rows =
            QApplication::clipboard()->text().split(QLatin1Char('\r'), Qt::KeepEmptyParts);
        // The heading, the 40000 new rows and closed complaints 4 and 6.
        QCOMPARE(rows.size(), 40000 + 2 + 1);
        // The count label reads OPEN FAULT even under the CLOSED filter.
        QCOMPARE(countOf(m_form.get()), QStringLiteral("OPEN FAULT: 40002"));
    }

    void backOpensAFreshRegisterInsteadOfTheBoard() {
        // The board is opened through the screens registry under Form4, so its removal can be seen
        // there.
        auto* board = m_ctx->screens().open<complaints::OpenComplaintBoardForm>(
            QStringLiteral("Form4"),
            [this] { return new complaints::OpenComplaintBoardForm(m_ctx->app()); });
        // Command2 closes the board and opens Form3; the deferred deletes run so the closed board
        // leaves the registry.
        support::click(board, QStringLiteral("Command2"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!m_ctx->screens().find(QStringLiteral("Form4")));
        QWidget* reg = m_ctx->screens().find(QStringLiteral("Form3"));
        QVERIFY(reg);
        // Form3 is closed and deleted, so it does not outlive this test.
        reg->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The lookups fill the detail fields from the last matching row and leave
    // the grid alone; one reads trimmed, the other mostly as stored.
    void lookups_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>(
            "shown"); // Label3 Combo3 Combo4 Text4 Text1 Text2 Label4 Text6 Text3
        // The number lookup trims every field it reads, puts the description into Text6 and clears
        // Text3.
        QTest::addRow("number, trimmed")
            << QStringLiteral("Text1") << QStringLiteral("21")
            << support::strings({"ANIL", "OPEN", "RAJ", "98111", "21", "anil01", "98000 1",
                                 "NO NET@4-Dec-21 9:5 PM Update by: ASHA", ""});
        // An unknown number leaves every field as it was; Text1 keeps what was typed.
        QTest::addRow("unknown number changes nothing")
            << QStringLiteral("Text1") << QStringLiteral("999")
            << support::strings({"", "SELECT STATUS", "SELECT ENGINEER", "Text4", "999", "", "",
                                 "earlier", "typed note"});
        // ANIL02 matches the stored anil02 despite the case, and of 22 and 23 the later row, 23,
        // is shown. Text2 keeps the text as typed, and Text6 and Text3 are left alone.
        QTest::addRow("subscriber, last row, as stored")
            << QStringLiteral("Text2") << QStringLiteral("ANIL02")
            << support::strings({"BINA", "OPEN-FE", "MOHAN", "98333", "23", "ANIL02", "98000 3",
                                 "earlier", "typed note"});
        // The typed blanks match the stored ' anil01 '. Name, engineer and both mobiles keep their
        // blanks, while the status is still trimmed.
        QTest::addRow("subscriber keeps blanks of name, engineer and mobiles")
            << QStringLiteral("Text2") << QStringLiteral(" anil01 ")
            << support::strings({" ANIL ", "OPEN", " RAJ ", " 98111 ", "21", " anil01 ",
                                 " 98000 1 ", "earlier", "typed note"});
    }
    void lookups() {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QStringList, shown);
        QWidget* f = m_form.get();
        // Rows 21 to 23 are added after the board has loaded and are all open, so they would
        // appear if a lookup requeried the grid; the four unchanged ids show that it does not.
        addLookupFixture(m_ctx->db());
        // Text6 and Text3 get known texts first, to show which lookups overwrite them.
        support::find<QPlainTextEdit>(f, QStringLiteral("Text6"))
            ->setPlainText(QStringLiteral("earlier"));
        support::type(f, QStringLiteral("Text3"), QStringLiteral("typed note"));
        support::type(f, box, typed);
        // Leaving the box runs the lookup.
        support::leave(f, box);
        const QStringList names = support::strings(
            {"Label3", "Combo3", "Combo4", "Text4", "Text1", "Text2", "Label4", "Text6", "Text3"});
        for (int i = 0; i < names.size(); ++i)
            QCOMPARE(shownText(f, names[i]), shown[i]);
        QCOMPARE(gridIds(f), support::strings({"3", "2", "1", "5"}));
        QCOMPARE(countOf(f), QStringLiteral("OPEN FAULT: 4"));
        QVERIFY(m_ctx->dialogs().shown().isEmpty());
    }

private:
    std::unique_ptr<support::TestContext> m_ctx;
    // Declared after the context, and reset before it in cleanup, because the form is built on the
    // context's application.
    std::unique_ptr<complaints::OpenComplaintBoardForm> m_form;
};

QTEST_MAIN(TestOpenComplaintBoard)
#include "tst_open_complaint_board.moc"

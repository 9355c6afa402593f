// The complaints behind each outage the SLA board shows: which outages are
// read together, the counts as the board shows them once the counting
// thread is done, and the list a double click opens.

#include "faults/complaints_behind.h"
#include "faults/complaints_behind_window.h"
#include "faults/sla_board_form.h"
#include "support/chart_series.h"
#include "support/test_context.h"
#include "support/widgets.h"
#include "ui/query_grid.h"

#include <QAbstractItemModel>
#include <QLabel>
#include <QTableView>
#include <QTest>

namespace {

db::OutageSpan span(const char* number, const char* down, const char* up) {
    return {QString::fromLatin1(number), QStringLiteral("OLT"), QString(),
            QString::fromLatin1(down), QString::fromLatin1(up)};
}

// Outages 2 and 3 of OLT-A (by name, then by address), 5 of AP-9, 6 of a
// site nobody hangs off. Complaints around them, at their ends, and from
// another site meanwhile.
void addNetwork(const support::TestDb& db) {
    db.exec(QStringLiteral("INSERT INTO af_site (site, ip) VALUES ('OLT-A', '10.1.1.1'), "
                           "('AP-9', 'NA'), ('OLT-B', '10.1.1.2')"));
    db.exec(QStringLiteral(
        "INSERT INTO olt_status (fault_id, equipment, down_time, up_time, status, IP) VALUES "
        "(2, 'OLT-A', '2021-12-01 08:00:00', '2021-12-01 09:00:00', 'RESOLVED', '10.1.1.1'), "
        "(3, 'OLT-A-CHASSIS', '2021-11-01 08:00:00', NULL, 'OPEN', '10.1.1.1'), "
        "(5, 'AP-9', '2021-12-04 07:00:00', NULL, 'open', 'NA'), "
        "(6, 'OLT-Z', '2021-12-04 07:00:00', NULL, 'OPEN', '10.9.9.9'), "
        "(7, 'OLT-A', '2021-10-01 07:00:00', '2021-10-01 08:00:00', 'CLOSED', '10.1.1.1')"));
    db.exec(QStringLiteral(
        "INSERT INTO cdata (ID, SERVICE, AP, status) VALUES ('anil', 'FTTH', '', 'active'), "
        "('meera', 'FTTH', 'OLT-A', 'active'), ('shyam', 'AF', 'AP-9', 'active'), ('joseph', "
        "'FTTH', 'OLT-B', 'active')"));
    // anil holds two pairs on OLT-A: his complaints still count once.
    db.exec(QStringLiteral(
        "INSERT INTO OLT (SITE, SERVICE, OUT_VLAN, IN_VLAN, ID) VALUES ('OLT-A', 'FTTH', '1101', "
        "'101', 'anil'), ('OLT-A', 'FTTH', '1101', '102', 'anil'), ('OLT-B', 'FTTH', '1102', "
        "'101', 'joseph')"));
    db.exec(
        QStringLiteral("INSERT INTO complain (id, name, [issue date], status, [user id]) VALUES "
                       "(1, 'a', '2021-12-01 08:00:00', 'OPEN', 'anil'), "
                       "(2, 'm', '2021-12-01 09:00:00', 'OPEN', 'meera'), "
                       "(3, 'a', '2021-12-01 07:59:59', 'OPEN', 'anil'), "
                       "(4, 'a', '2021-12-01 09:00:01', 'OPEN', 'anil'), "
                       "(5, 'j', '2021-12-01 08:30:00', 'OPEN', 'joseph'), "
                       "(6, 's', '2021-12-04 07:00:00', 'OPEN', 'shyam'), "
                       "(7, 's', '2021-12-05 10:00:01', 'OPEN', 'shyam'), "
                       "(8, 'm', '2021-10-31 23:59:59', 'OPEN', 'meera')"));
}

QString cell(const QAbstractItemModel* model, int row, int column) {
    return model->index(row, column).data().toString();
}

} // namespace

class TestComplaintsBehind : public QObject {
    Q_OBJECT

private slots:
    void passes_data();
    void passes();
    void theBoardCountsEachOutageItShows();
    void aDoubleClickListsTheComplaintsCounted();
    void aNewListReplacesTheCountsOfTheOld();
    void theSidePanelHidesAndShowsAgain();
    void theChartsFollowTheGrid();

private:
    QWidget* openBoard();
    std::unique_ptr<support::TestContext> m_ctx;
    std::unique_ptr<faults::SlaBoardForm> m_board;
};

void TestComplaintsBehind::passes_data() {
    QTest::addColumn<std::vector<db::OutageSpan>>("outages");
    QTest::addColumn<QStringList>("passes");
    const char* now = "2021-12-05 10:00:00";
    QTest::addRow("short ones alone, in order")
        << std::vector{span("9", "2021-12-05 08:00:00", ""),
                       span("8", "2021-12-01 08:00:00", "2021-12-01 09:00:00")}
        << QStringList{QStringLiteral("9: 2021-12-05 08:00:00 .. %1").arg(QLatin1String(now)),
                       QStringLiteral("8: 2021-12-01 08:00:00 .. 2021-12-01 09:00:00")};
    QTest::addRow("long ones together over their whole span, after the short")
        << std::vector{span("9", "2021-11-01 08:00:00", ""), span("8", "2021-12-05 09:00:00", ""),
                       span("7", "2021-10-01 08:00:00", "2021-10-20 09:00:00")}
        << QStringList{QStringLiteral("8: 2021-12-05 09:00:00 .. %1").arg(QLatin1String(now)),
                       QStringLiteral("9 7: 2021-10-01 08:00:00 .. %1").arg(QLatin1String(now))};
    QTest::addRow("up before down: nothing to read; a time that is no date: read as long")
        << std::vector{span("9", "2021-12-02 08:00:00", "2021-12-01 08:00:00"),
                       span("8", "2021-12-03 08:00:00", "SOON")}
        << QStringList{QStringLiteral("8: 2021-12-03 08:00:00 .. SOON")};
}

void TestComplaintsBehind::passes() {
    QFETCH(std::vector<db::OutageSpan>, outages);
    QFETCH(QStringList, passes);
    QStringList found;
    for (const faults::CountPass& pass :
         faults::countPasses(outages, QStringLiteral("2021-12-05 10:00:00"))) {
        QStringList numbers;
        for (int i : pass.outages)
            numbers << outages[size_t(i)].number;
        found << numbers.join(u' ') + QStringLiteral(": ") + pass.from + QStringLiteral(" .. ") +
                     pass.to;
    }
    QCOMPARE(found, passes);
}

QWidget* TestComplaintsBehind::openBoard() {
    m_ctx = std::make_unique<support::TestContext>();
    m_ctx->clock().set(QDateTime(QDate(2021, 12, 5), QTime(10, 0)));
    addNetwork(m_ctx->db());
    m_board = std::make_unique<faults::SlaBoardForm>(m_ctx->app());
    m_board->show();
    support::waitForGrid(m_board.get());
    return m_board.get();
}

// Not closed, newest first: 6, 5, 3, 2. Outage 2: its down and up times
// included, a second either side and another OLT's subscriber not; 3 (by
// address, still down): everything of OLT-A from its down time to now, the
// complaint of two pairs once; 5 (an AF subscriber's AP): up to now only.
void TestComplaintsBehind::theBoardCountsEachOutageItShows() {
    QWidget* board = openBoard();
    auto* table = support::find<QTableView>(board, QStringLiteral("GridBehind"));
    const QAbstractItemModel* model = table->model();
    QCOMPARE(model->rowCount(), 4);
    QTRY_VERIFY(!cell(model, 3, 4).isEmpty());
    QTRY_VERIFY(support::textOf(board, QStringLiteral("LabelBehind"))
                    .startsWith(QLatin1String("COMPLAINTS")));
    QStringList rows;
    for (int r = 0; r < model->rowCount(); ++r)
        rows << QStringList{cell(model, r, 0), cell(model, r, 1), cell(model, r, 2),
                            cell(model, r, 3), cell(model, r, 4)}
                    .join(u'|');
    QCOMPARE(rows, (QStringList{
                       QStringLiteral("6|OLT-Z|4-Dec-21 7:00 AM|STILL DOWN|0"),
                       QStringLiteral("5|AP-9|4-Dec-21 7:00 AM|STILL DOWN|1"),
                       QStringLiteral("3|OLT-A-CHASSIS|1-Nov-21 8:00 AM|STILL DOWN|4"),
                       QStringLiteral("2|OLT-A|1-Dec-21 8:00 AM|1-Dec-21 9:00 AM|2"),
                   }));
    QCOMPARE(support::textOf(board, QStringLiteral("LabelBehind")),
             QStringLiteral("COMPLAINTS LOGGED BY THE SUBSCRIBERS OF EACH OLT OR AP WHILE IT WAS "
                            "DOWN, UP TO 5-Dec-21 10:00 AM"));
}

void TestComplaintsBehind::aDoubleClickListsTheComplaintsCounted() {
    QWidget* board = openBoard();
    auto* table = support::find<QTableView>(board, QStringLiteral("GridBehind"));
    QTRY_VERIFY(!cell(table->model(), 2, 4).isEmpty());
    table->sortByColumn(4, Qt::DescendingOrder); // the busiest first
    QCOMPARE(cell(table->model(), 0, 0), QStringLiteral("3"));
    const QModelIndex first = table->model()->index(0, 1);
    // As a hand does it: a click, then the second press that makes it double.
    const QPoint where = table->visualRect(first).center();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, where);
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, where);
    auto* window = qobject_cast<faults::ComplaintsBehindWindow*>(
        m_ctx->screens().find(QStringLiteral("ComplaintsBehind3")));
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), QStringLiteral("COMPLAINTS BEHIND OUTAGE 3"));
    support::waitForGrid(window);
    QStringList ids;
    for (int r = 0; r < window->grid()->gridModel().rowCount(); ++r)
        ids << window->grid()->cellText(r, 0);
    QCOMPARE(ids, (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                               QStringLiteral("4")}));
    QCOMPARE(window->grid()->gridModel().columns().value(3), QStringLiteral("issue date"));
    QCOMPARE(support::textOf(window, QStringLiteral("Label1")), QStringLiteral("COMPLAINTS: 4"));
    // Enter on another row opens that one's, as the keyboard's double click.
    table->setCurrentIndex(table->model()->index(1, 0));
    QTest::keyClick(table, Qt::Key_Return);
    const QString second = cell(table->model(), 1, 0);
    QVERIFY(m_ctx->screens().find(QStringLiteral("ComplaintsBehind") + second));
    m_ctx->screens().closeAll();
}

// A status chosen while the counts are read: only the new list's rows and
// counts are shown, however the old count ends.
void TestComplaintsBehind::aNewListReplacesTheCountsOfTheOld() {
    QWidget* board = openBoard();
    support::choose(board, QStringLiteral("Combo3"), QStringLiteral("RESOLVED"));
    support::waitForGrid(board);
    auto* table = support::find<QTableView>(board, QStringLiteral("GridBehind"));
    QTRY_VERIFY(!cell(table->model(), 0, 4).isEmpty());
    QTRY_VERIFY(support::textOf(board, QStringLiteral("LabelBehind"))
                    .startsWith(QLatin1String("COMPLAINTS")));
    QCOMPARE(table->model()->rowCount(), 1);
    QCOMPARE(cell(table->model(), 0, 0), QStringLiteral("2"));
    QCOMPARE(cell(table->model(), 0, 4), QStringLiteral("2"));
    m_board.reset(); // closing the board stops its counter
}

// The grid keeps its place and its columns either way.
void TestComplaintsBehind::theSidePanelHidesAndShowsAgain() {
    QWidget* board = openBoard();
    QWidget* side = support::findWidget(board, QStringLiteral("TabSide"));
    QVERIFY(side->isVisible());
    support::click(board, QStringLiteral("CommandSide"));
    QVERIFY(!side->isVisible());
    QVERIFY(support::findWidget(board, QStringLiteral("MSHFlexGrid1"))->isVisible());
    support::click(board, QStringLiteral("CommandSide"));
    QVERIFY(side->isVisible());
}

// The charts beside the counts are drawn from whatever list the grid is
// given: here only outage 2 of OLT-A, an hour down.
void TestComplaintsBehind::theChartsFollowTheGrid() {
    QWidget* board = openBoard();
    auto* minutes = support::find<ui::ChartPanel>(board, QStringLiteral("outageMinutesChart"));
    QCOMPARE(support::barCategories(minutes).size(), 4); // OLT-A as named twice, AP-9, OLT-Z
    support::choose(board, QStringLiteral("Combo3"), QStringLiteral("RESOLVED"));
    support::waitForGrid(board);
    QCOMPARE(support::barCategories(minutes), QStringList{QStringLiteral("OLT-A")});
    QCOMPARE(support::barValues(minutes).value(QStringLiteral("MINUTES")), QList<double>{60});
    QVERIFY(support::find<ui::ChartPanel>(board, QStringLiteral("availabilityChart")));
}

QTEST_MAIN(TestComplaintsBehind)
#include "tst_complaints_behind.moc"

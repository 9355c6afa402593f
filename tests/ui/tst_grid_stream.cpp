#include "db/dialect.h"
#include "support/test_db.h"
#include "ui/query_grid.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

namespace {

// Complaints 1..rows, every one closed.
void addComplaints(const support::TestDb& data, int rows) {
    data.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                             "WHERE i < %1) INSERT INTO complain (id, name, status, pending) "
                             "SELECT i, 'SUB' || i, 'CLOSED', i FROM n")
                  .arg(rows));
}

bool waitLoaded(const ui::QueryGrid& grid) {
    return QTest::qWaitFor([&grid] { return !grid.isLoading(); }, 60000);
}

} // namespace

class TestGridStream : public QObject {
    Q_OBJECT

private slots:
    void theCountLeavesTheOrderOut_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("count");
        QTest::addRow("trailing order")
            << "select * from complain where Status<>'CLOSED'and CIRCLE= ?order by pending desc "
            << "SELECT COUNT(*) FROM (select * from complain where Status<>'CLOSED'and CIRCLE= "
               "?) t";
        QTest::addRow("no order") << "select id from complain"
                                  << "SELECT COUNT(*) FROM (select id from complain) t";
        QTest::addRow("order inside a subquery or a text stays")
            << "select id from (select top 5 id from complain order by id) x where name='order "
               "by' ORDER  BY id"
            << "SELECT COUNT(*) FROM (select id from (select top 5 id from complain order by id) "
               "x where name='order by') t";
        QTest::addRow("a name holding the words")
            << "select [order by] from complain"
            << "SELECT COUNT(*) FROM (select [order by] from complain) t";
    }
    void theCountLeavesTheOrderOut() {
        QFETCH(QString, sql);
        QFETCH(QString, count);
        QCOMPARE(db::countSql(sql), count);
    }

    // The first rows show at once; the caption gives the whole answer's
    // count as soon as it is counted, before the last row is in, and never
    // a count of the rows that happen to be in. From then on the row
    // numbers' column is as wide as the last row's number needs.
    void theCountIsRightBeforeTheLastRow() {
        support::TestDb data;
        const int total = 60000;
        addComplaints(data, total);
        ui::QueryGrid grid;
        QAbstractItemModelTester tester(&grid.gridModel(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QLabel label;
        QList<QPair<int, QString>> seen; // rows in, caption shown
        connect(&grid, &ui::QueryGrid::countChanged, &label, [&] {
            ui::setRowCountCaption(&label, &grid);
            seen.append({grid.gridModel().rowCount(), label.text()});
        });
        grid.resize(800, 400);
        grid.show();
        const auto numbersWidth = [&grid] { return grid.verticalHeader()->width(); };
        QList<int> widthsOnceCounted;
        connect(&grid.gridModel(), &QAbstractItemModel::rowsInserted, &grid, [&] {
            if (label.text().endsWith(QString::number(total)))
                widthsOnceCounted << numbersWidth();
        });
        grid.load(data.settings(), QStringLiteral("select * from complain where status=? order by id"),
                  {db::text(QStringLiteral("CLOSED"))});
        QVERIFY(waitLoaded(grid));
        QVERIFY(!widthsOnceCounted.isEmpty());
        for (int width : std::as_const(widthsOnceCounted))
            QCOMPARE(width, numbersWidth());
        QVERIFY(!seen.isEmpty());
        QVERIFY2(seen.first().first < total, "the first rows waited for the whole answer");
        const QString counted = QStringLiteral("OPEN FAULT: %1").arg(total);
        bool countedEarly = false;
        for (const auto& [rows, caption] : std::as_const(seen)) {
            QVERIFY2(caption == counted || caption == QStringLiteral("OPEN FAULT: \u2026"),
                     qPrintable(caption));
            countedEarly = countedEarly || (caption == counted && rows < total);
        }
        QVERIFY2(countedEarly, "the count came with the last row");
        QCOMPARE(grid.gridModel().rowCount(), total);
        QCOMPARE(label.text(), counted);
        QCOMPARE(grid.cellText(total - 1, 0), QString::number(total));
        QCOMPARE(grid.cellText(0, 1), QStringLiteral("SUB1"));
    }

    // A query chosen while another loads: none of the first answer's rows
    // appear once the second is asked for, whether the first had shown
    // rows yet or not.
    void aReplacedQueryShowsOnlyTheNewAnswer_data() {
        QTest::addColumn<bool>("afterFirstRows");
        QTest::addRow("at once") << false;
        QTest::addRow("after the first rows") << true;
    }
    void aReplacedQueryShowsOnlyTheNewAnswer() {
        QFETCH(bool, afterFirstRows);
        support::TestDb data;
        addComplaints(data, 60000);
        ui::QueryGrid grid;
        QAbstractItemModelTester tester(&grid.gridModel(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        grid.load(data.settings(), QStringLiteral("select id, 'OLD' from complain order by id"));
        if (afterFirstRows)
            QVERIFY(QTest::qWaitFor([&] { return grid.gridModel().rowCount() > 0; }, 60000));
        bool replaced = false;
        QStringList oldRows;
        connect(&grid.gridModel(), &QAbstractItemModel::rowsInserted, &grid,
                [&](const QModelIndex&, int first, int last) {
                    for (int row = first; replaced && row <= last; ++row)
                        if (grid.cellText(row, 1) != QLatin1String("NEW"))
                            oldRows << grid.cellText(row, 0);
                });
        replaced = true;
        grid.load(data.settings(),
                  QStringLiteral("select id, 'NEW' from complain where id <= ? order by id desc"),
                  {db::rowNumber(QStringLiteral("1000"))});
        QVERIFY(waitLoaded(grid));
        QVERIFY2(oldRows.isEmpty(), qPrintable(oldRows.mid(0, 5).join(QLatin1Char(','))));
        QCOMPARE(grid.gridModel().rowCount(), 1000);
        QCOMPARE(grid.answerRows(), 1000);
        QCOMPARE(grid.cellText(0, 0), QStringLiteral("1000"));
        for (int row = 0; row < 1000; ++row)
            QCOMPARE(grid.cellText(row, 1), QStringLiteral("NEW"));
    }

    // The database fails at row 3001 (read in the order the rows were
    // written: a sort would meet the failure before the first row): the
    // failure is told in the server's words, the 3,000 rows read before it
    // stay and the count says so.
    void aFailurePartWayIsToldAndTheRowsShownStay() {
        support::TestDb data;
        addComplaints(data, 5000);
        const QString failing =
            support::TestDb::onPostgreSql()
                ? QStringLiteral("1 / (id - 3001)")
                : QStringLiteral("case when id > 3000 then abs(-9223372036854775807 - 1) end");
        ui::QueryGrid grid;
        QSignalSpy failures(&grid, &ui::QueryGrid::loadFailed);
        grid.load(data.settings(),
                  QStringLiteral("select id, name, %1 from complain").arg(failing));
        QVERIFY(waitLoaded(grid));
        QCOMPARE(failures.size(), 1);
        const QString message = failures.first().first().toString();
        QVERIFY2(message.contains(QLatin1String("overflow")) ||
                     message.contains(QLatin1String("division by zero")),
                 qPrintable(message));
        QCOMPARE(grid.gridModel().rowCount(), 3000);
        QCOMPARE(grid.answerRows(), 3000);
        QCOMPARE(grid.cellText(2999, 0), QStringLiteral("3000"));

        // A failure before any row leaves the answer shown as it was.
        grid.load(data.settings(), QStringLiteral("select nothing from nowhere"));
        QVERIFY(waitLoaded(grid));
        QCOMPARE(failures.size(), 2);
        QCOMPARE(grid.gridModel().rowCount(), 3000);
    }

    // Closing the grid while the database still sorts (and counts) an
    // answer of billions of rows stops both at once.
    void aGridClosedWhileLoadingGoesAtOnce() {
        support::TestDb data;
        addComplaints(data, 60000);
        auto grid = std::make_unique<ui::QueryGrid>();
        grid->load(data.settings(),
                   QStringLiteral("select a.id, b.id from complain a, complain b order by 2, 1"));
        QTest::qWait(50);
        grid.reset();
    }

    // The same through ODBC, the way the client reads SQL Server: the
    // driver blocks while the server sorts, and only a cancel sent from
    // another thread ends the statement before its first row. The server
    // here is PostgreSQL, reached through its own ODBC driver.
    void aGridOnOdbcClosedWhileLoadingGoesAtOnce() {
        if (!support::TestDb::onPostgreSql())
            QSKIP("needs a server that takes a cancel through its ODBC driver");
        const QString driver = support::odbcDriver(QStringLiteral("psqlodbcw.so"));
        QVERIFY2(!driver.isEmpty(),
                 "PostgreSQL's ODBC driver is missing: scripts/setup installs odbc-postgresql");
        support::TestDb data;
        addComplaints(data, 60000);
        const QHash<QString, QString> server = data.configValues();
        db::DbSettings odbc;
        odbc.backend = db::Backend::SqlServer;
        odbc.primaryServer = QStringLiteral("local");
        odbc.odbcConnection =
            QStringLiteral("Driver=%1;Servername=%2;Database=%3;Username=postgres")
                .arg(driver, server.value(QStringLiteral("database/primary_server")),
                     server.value(QStringLiteral("database/pg_database")));

        ui::QueryGrid grid;
        grid.load(odbc, QStringLiteral("select id from complain where id <= ? order by id"),
                  {db::rowNumber(QStringLiteral("10"))});
        QVERIFY(waitLoaded(grid));
        QCOMPARE(grid.answerRows(), 10);

        auto sorting = std::make_unique<ui::QueryGrid>();
        sorting->load(odbc,
                      QStringLiteral("select a.id, b.id from complain a, complain b order by 2, 1"));
        QTest::qWait(300);
        sorting.reset();
        const QString running = data.scalar(
            QStringLiteral("select count(*) from pg_stat_activity where query like "
                           "'select a.id, b.id from complain a, complain b%' and state = 'active'"));
        QCOMPARE(running, QStringLiteral("0"));
    }
};

QTEST_MAIN(TestGridStream)
#include "tst_grid_stream.moc"

// The database layer as production runs it on SQL Server: QODBC, the
// connection string handed to an ODBC driver, parameters bound natively,
// the driver's rows-affected answer, driver transactions and native
// date-times. SQLite's ODBC driver stands in for the server, on a database
// made from the real schema.
#include "db/dialect.h"
#include "db/error.h"
#include "db/grid_model.h"
#include "db/screen_db.h"
#include "support/test_db.h"

#include <QTest>

using db::ScreenDb;

namespace {

// Debian's libsqliteodbc.
QString sqliteOdbcDriver() {
    // An empty result means the driver library was not found, which initTestCase turns into an
    // early failure.
    return support::odbcDriver(QStringLiteral("libsqlite3odbc.so"));
}

// One bound text parameter holding the first seeded row's CRM_ID, reused wherever a test targets
// that row.
const db::Params asha{db::text(QStringLiteral("9876500001"))};

} // namespace

class TestOdbcPath : public QObject {
    Q_OBJECT

private slots:
    // Stops the run with setup advice up front, rather than letting every test fail when it opens
    // a connection.
    void initTestCase() {
        QVERIFY2(!sqliteOdbcDriver().isEmpty(),
                 "SQLite's ODBC driver is missing: scripts/setup installs libsqliteodbc");
    }

    // Runs before each test function, so each one gets a fresh database with exactly these two
    // INACTIVE rows. The first NAME ends with a blank, which lets tests tell trimmed reads from
    // raw ones.
    void init() {
        m_db = std::make_unique<support::TestDb>();
        m_db->exec(
            QStringLiteral("insert into CRM (NAME, CRM_ID, STATUS, PASSWORD, crm_ip, MAC) "
                           "values ('Asha Verma ', '9876500001', 'INACTIVE', 'a', '', 'NA')"));
        m_db->exec(QStringLiteral("insert into CRM (NAME, CRM_ID, STATUS, PASSWORD, crm_ip, MAC) "
                                  "values ('Ravi', '9876500002', 'INACTIVE', 'b', '', 'NA')"));
    }

    void readsThroughTheDriverWithBoundValues() {
        ScreenDb s(settings());
        s.open();
        // The placeholder runs straight into AND with no blank between them, and both values must
        // still bind.
        auto row = s.query(QStringLiteral("select * from crm where crm_id=?AND status=?"),
                           {asha.first(), db::text(QStringLiteral("INACTIVE"))});
        QVERIFY(!row.atEnd());
        // trimmed() drops the stored trailing blank, while field() reads a column by its position
        // without trimming.
        QCOMPARE(row.trimmed(QStringLiteral("name")), QStringLiteral("Asha Verma"));
        QCOMPARE(row.field(5), QStringLiteral("NA"));
        row.next();
        QVERIFY(row.atEnd());

        // bindGrid fills the model from the query, so row 1 is the second id in order and column 1
        // is its name.
        db::GridModel grid;
        s.bindGrid(grid, QStringLiteral("select crm_id, name from crm order by crm_id"));
        QCOMPARE(grid.rowCount(), 2);
        QCOMPARE(grid.data(grid.index(1, 1)).toString(), QStringLiteral("Ravi"));
        s.close();
    }

    // Each value must go through binding unchanged. The rows cover quote-injection text,
    // backslashes with LIKE wildcards, characters outside Latin, CR LF with blanks, 5000
    // characters, and a null string.
    void valuesAreStoredVerbatim_data() {
        QTest::addColumn<QString>("value");
        QTest::addRow("quotes") << QStringLiteral("O'Brien' or '1'='1'; DROP TABLE cdata; --");
        QTest::addRow("backslash, wildcards") << QStringLiteral("C:\\temp\\ 100%_[x]");
        QTest::addRow("non-Latin and emoji") << QStringLiteral("नमस्ते — «ZEL» 😀");
        QTest::addRow("blanks and line ends") << QStringLiteral("  a\r\nb  ");
        QTest::addRow("long") << QString(5000, QLatin1Char('x'));
        QTest::addRow("empty") << QString();
    }
    void valuesAreStoredVerbatim() {
        QFETCH(QString, value);
        ScreenDb s(settings());
        s.open();
        QCOMPARE(s.execute(QStringLiteral("update CRM set NAME=? where CRM_ID=?"),
                           {db::text(value), asha.first()}),
                 1);
        auto row =
            s.query(QStringLiteral("select CRM_ID, NAME from CRM where NAME=?"), {db::text(value)});
        QVERIFY(!row.atEnd());
        QCOMPARE(row.field(0), QStringLiteral("9876500001"));
        // A null QString comes back as an empty string, so that row expects the empty literal.
        QCOMPARE(row.field(1), value.isNull() ? QStringLiteral("") : value);
        s.close();
        // Read through the test's own connection: the second row's untouched name shows the update
        // changed one row and the injection text ran no SQL.
        QCOMPARE(m_db->scalar(QStringLiteral("select NAME from CRM where CRM_ID='9876500002'")),
                 QStringLiteral("Ravi"));
    }

    // Screens tell "not found" from "updated" by this count; a driver that
    // answers -1 must not turn into either by accident.
    void rowsAffectedAreTheRowsChanged_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("rows");
        QTest::addRow("one matches")
            << QStringLiteral("update CRM set STATUS='ACTIVE' where CRM_ID=?")
            << QStringLiteral("9876500001") << 1;
        QTest::addRow("none matches")
            << QStringLiteral("update CRM set STATUS='ACTIVE' where CRM_ID=?")
            << QStringLiteral("1111111111") << 0;
        // Here the bound value is the new STATUS rather than an id, and both rows change, so the
        // count is 2.
        QTest::addRow("all match")
            << QStringLiteral("update CRM set STATUS=? ") << QStringLiteral("ACTIVE") << 2;
        QTest::addRow("delete") << QStringLiteral("delete from CRM where CRM_ID=?")
                                << QStringLiteral("9876500002") << 1;
        QTest::addRow("insert") << QStringLiteral("insert into engineer values (?, 'x', 'y')")
                                << QStringLiteral("e1") << 1;
    }
    void rowsAffectedAreTheRowsChanged() {
        QFETCH(QString, sql);
        QFETCH(QString, id);
        QFETCH(int, rows);
        ScreenDb s(settings());
        s.open();
        // A statement before it changed other rows: the count is this one's.
        s.execute(QStringLiteral("update CRM set MAC=MAC"));
        QCOMPARE(s.execute(sql, {db::text(id)}), rows);
        s.close();
    }

    // rowsChangedSql maps the DBMS name the driver reports to the statement that asks the database
    // for the last statement's count. An unknown or empty name gives an empty string, meaning
    // there is nothing to ask.
    void theRowsChangedQuestionFollowsTheDatabase_data() {
        QTest::addColumn<QString>("dbms");
        QTest::addColumn<QString>("sql");
        QTest::addRow("SQL Server")
            << QStringLiteral("Microsoft SQL Server") << QStringLiteral("SELECT @@ROWCOUNT");
        QTest::addRow("SQLite") << QStringLiteral("SQLite") << QStringLiteral("SELECT changes()");
        QTest::addRow("unknown") << QStringLiteral("Oracle") << QString();
        QTest::addRow("driver gave none") << QString() << QString();
    }
    void theRowsChangedQuestionFollowsTheDatabase() {
        QFETCH(QString, dbms);
        QFETCH(QString, sql);
        QCOMPARE(db::rowsChangedSql(dbms), sql);
    }

    void anUnknownCountIsAskedForNeverGuessed_data() {
        QTest::addColumn<int>("reported");
        QTest::addColumn<int>("asked"); // -1: the database cannot be asked
        QTest::addColumn<int>("rows");  // -1: an error
        QTest::addRow("driver counted") << 2 << 7 << 2;
        QTest::addRow("driver counted none") << 0 << 7 << 0;
        QTest::addRow("unknown, database says 1") << -1 << 1 << 1;
        QTest::addRow("unknown, database says 0") << -1 << 0 << 0;
        QTest::addRow("unknown, nobody to ask") << -1 << -1 << -1;
    }
    // The final check requires the fallback to run exactly when the driver reported a negative
    // count, so a known count, even 0, never costs a query. When the driver says -1 and the
    // database cannot be asked either, rowsChanged must throw rather than return any number.
    void anUnknownCountIsAskedForNeverGuessed() {
        QFETCH(int, reported);
        QFETCH(int, asked);
        QFETCH(int, rows);
        bool wasAsked = false;
        const auto ask = [&]() -> std::optional<int> {
            wasAsked = true;
            return asked < 0 ? std::nullopt : std::optional<int>(asked);
        };
        if (rows < 0)
            QVERIFY_THROWS_EXCEPTION(db::Error, db::rowsChanged(reported, ask));
        else
            QCOMPARE(db::rowsChanged(reported, ask), rows);
        QCOMPARE(wasAsked, reported < 0);
    }

    // What the layer asks when the driver's count is unknown, on the
    // connection itself, right after the statement.
    void theDatabaseAnswersTheRowsChangedQuestion() {
        ScreenDb s(settings());
        s.open();
        // The update changes both rows, so asking on the same connection must answer 2, read back
        // as text.
        s.execute(QStringLiteral("update CRM set STATUS='ACTIVE'"));
        QCOMPARE(s.query(db::rowsChangedSql(QStringLiteral("SQLite"))).field(0),
                 QStringLiteral("2"));
        s.close();
    }

    // There are three phases. An explicit rollback undoes an update and an insert. Closing with a
    // transaction still open discards it. Only the committed password change remains, so both rows
    // end INACTIVE, the first row's password is c, and engineer is empty.
    void transactionsCommitOrLeaveNoTrace() {
        ScreenDb s(settings());
        s.open();
        s.begin(true);
        s.execute(QStringLiteral("update CRM set STATUS='ACTIVE' where CRM_ID=?"), asha);
        s.execute(QStringLiteral("insert into engineer values ('e1', 'x', 'y')"));
        s.rollback();
        s.begin(true);
        s.execute(QStringLiteral("update CRM set STATUS='BARRED' where CRM_ID=?"), asha);
        s.close(); // left open: rolled back
        s.open();
        s.begin();
        s.execute(QStringLiteral("update CRM set PASSWORD='c' where CRM_ID=?"), asha);
        s.commit();
        s.close();
        QCOMPARE(m_db->rows(QStringLiteral("select STATUS, PASSWORD from CRM order by CRM_ID")),
                 QStringList({QStringLiteral("INACTIVE|c"), QStringLiteral("INACTIVE|b")}));
        QCOMPARE(m_db->scalar(QStringLiteral("select count(*) from engineer")),
                 QStringLiteral("0"));
    }

    // SQLite's driver stores a bound date-time as text with milliseconds
    // where the server keeps a datetime; the instant is what must survive.
    void dateTimesBindNativelyAndKeepTheirInstant() {
        ScreenDb s(settings());
        s.open();
        // Four different written shapes are used for the issue date. db::dateTime binds each one
        // natively, so the range query compares instants, not texts.
        const QStringList issued{QStringLiteral("4-Dec-21 9:5 PM"), QStringLiteral("12/5/2021"),
                                 QStringLiteral("2021-11-30 23:59:59"),
                                 QStringLiteral("10-Jan-22 1:0 AM")};
        for (const QString& when : issued)
            s.execute(QStringLiteral("insert into complain (name, [issue date], [close date], "
                                     "status, pending) values (?, ?, ?, 'NEW', 0)"),
                      {db::text(when), db::dateTime(when),
                       db::dateTime(QStringLiteral("4/4/1990 12:00:00 AM"))});
        QStringList found;
        // The bounds follow the periodStart/periodEnd shape. The row one second before the range
        // and the row after it fall outside, leaving two rows. left(19) cuts off the milliseconds
        // this driver stores.
        for (auto row = s.query(QStringLiteral("select name, [issue date] from complain where "
                                               "[issue date] between ? and ? order by [issue "
                                               "date]"),
                                {db::dateTime(QStringLiteral("2021-12-01 00:00:01")),
                                 db::dateTime(QStringLiteral("2021-12-31 23:59:59"))});
             !row.atEnd(); row.next())
            found << row.field(0) + QLatin1Char('=') + row.field(1).left(19);
        QCOMPARE(found, QStringList({QStringLiteral("4-Dec-21 9:5 PM=2021-12-04 21:05:00"),
                                     QStringLiteral("12/5/2021=2021-12-05 00:00:00")}));
        QCOMPARE(s.query(QStringLiteral("select [close date] from complain")).field(0).left(19),
                 QStringLiteral("1990-04-04 00:00:00"));
        s.close();
    }

    // A cursor the action still holds must not keep the connection open.
    void closingReleasesTheCursorsStillHeld() {
        // Every Qt message logged inside the block is collected, and any message at all fails the
        // test once the previous handler is back.
        QtMessageHandler previous = qInstallMessageHandler(failOnDriverWarning);
        {
            ScreenDb s(settings());
            s.open();
            auto first = s.query(QStringLiteral("select * from CRM"));
            auto read = s.query(QStringLiteral("select NAME from CRM where CRM_ID=?"), asha);
            QCOMPARE(read.field(0), QStringLiteral("Asha Verma "));
            s.close();
            // After close, the cursor still held is unusable: reading it throws instead of
            // returning stale data.
            QVERIFY_THROWS_EXCEPTION(db::Error, read.field(0));
            // The same object must reopen and execute while the old cursor objects still exist.
            s.open();
            QCOMPARE(
                s.execute(QStringLiteral("update CRM set STATUS='ACTIVE' where CRM_ID=?"), asha),
                1);
            s.close();
        }
        // The previous handler is restored before the comparison, so later output is logged
        // normally again.
        qInstallMessageHandler(previous);
        QCOMPARE(m_driverWarnings, QStringList());
    }

    void failuresCarryTheDriversMessage() {
        ScreenDb s(settings());
        s.open();
        try {
            s.execute(QStringLiteral("insert into nosuch values (?)"), asha);
            QFAIL("statement accepted");
        } catch (const db::Error& e) {
            QVERIFY2(e.message().contains(QStringLiteral("nosuch")), qPrintable(e.message()));
        }
        // The connection goes on serving the action.
        QCOMPARE(s.query(QStringLiteral("select NAME from CRM where CRM_ID=?"), asha).field(0),
                 QStringLiteral("Asha Verma "));
        s.close();

        // A copy of the settings points at a driver library that does not exist. open must throw
        // and leave the object closed.
        auto missing = settings();
        missing.odbcConnection.replace(QStringLiteral("libsqlite3odbc"),
                                       QStringLiteral("libnosuchodbc"));
        ScreenDb bad(missing);
        QVERIFY_THROWS_EXCEPTION(db::Error, bad.open());
        QVERIFY(!bad.isOpen());
    }

private:
    // qInstallMessageHandler needs a plain function pointer that cannot capture this, so both the
    // handler and its list are static and shared by every test.
    static void failOnDriverWarning(QtMsgType, const QMessageLogContext&, const QString& text) {
        m_driverWarnings << text;
    }
    static inline QStringList m_driverWarnings;
    // Every ScreenDb here takes the SqlServer backend path, with an ODBC string naming the SQLite
    // driver and this test's database file.
    db::DbSettings settings() const {
        db::DbSettings s;
        s.backend = db::Backend::SqlServer;
        s.primaryServer = QStringLiteral("local");
        s.odbcConnection = QStringLiteral("Driver=%1;Database=%2;Timeout=5000")
                               .arg(sqliteOdbcDriver(), m_db->path());
        return s;
    }
    // Replaced in init, so each test's database starts from the two seeded rows.
    std::unique_ptr<support::TestDb> m_db;
};

QTEST_GUILESS_MAIN(TestOdbcPath)
#include "tst_odbc_path.moc"

/*
 * Checks that app::loadStartup reads the INI file named after --config, starts on an existing
 * SQLite database, and refuses unusable settings with the expected message. Each test writes its
 * INI into a temporary directory through args(), which returns the argument list naming that file.
 * The value returned by loadStartup reports success through ok() and carries its message in error.
 */
#include "app/startup.h"
#include "db/schema.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sqlite3.h>

class TestStartup : public QObject {
    Q_OBJECT

private slots:
    void startsOnAConfiguredSqliteDatabase() {
        const QString dbPath = m_dir.filePath(QStringLiteral("a.db"));
        // The database file is created before loading, because a sqlite_path naming a file that
        // does not exist is refused, as the first data row below shows.
        db::createSqliteDatabase(dbPath);
        const auto s = app::loadStartup(args(QStringLiteral("[database]\nbackend=sqlite\n"
                                                            "sqlite_path=") +
                                             dbPath));
        QVERIFY2(s.ok(), qPrintable(s.error));
        QCOMPARE(s.database.sqlitePath, dbPath);
        // The INI sets no title, so this pins the title reported when none is configured.
        QCOMPARE(s.config.appTitle(), QStringLiteral("ZEL CRM"));
    }

    // Each row pairs an INI text with the start of the message expected for it. Messages ending in
    // " in " go on with text this table does not fix, and the check below compares only the start.
    void refusesWhatItCannotUse_data() {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<QString>("error");
        QTest::addRow("no database file")
            << QStringLiteral("[database]\nbackend=sqlite\nsqlite_path=/nonexistent/x.db")
            << QStringLiteral("Database file /nonexistent/x.db not found");
        QTest::addRow("sqlite without its path")
            << QStringLiteral("[database]\nbackend=sqlite")
            << QStringLiteral("Missing setting [database] sqlite_path in ");
        QTest::addRow("sqlserver without its server")
            << QStringLiteral("[database]\nbackend=sqlserver\nconnection=\"User ID=sa\"")
            << QStringLiteral("Missing setting [database] primary_server in ");
        QTest::addRow("unknown backend") << QStringLiteral("[database]\nbackend=oracle")
                                         << QStringLiteral("Setting [database] backend in ");
        // sqlite_path names an existing directory, and the message expected is the one about the
        // percent sign in availability_target.
        QTest::addRow("availability target no percent")
            << QStringLiteral("[database]\nbackend=sqlite\nsqlite_path=/tmp\n[sla]\n"
                              "availability_target=99.5%")
            << QStringLiteral("Setting [sla] availability_target in ");
    }
    void refusesWhatItCannotUse() {
        QFETCH(QString, ini);
        QFETCH(QString, error);
        const auto s = app::loadStartup(args(ini));
        QVERIFY(!s.ok());
        // startsWith lets the message go on past the prefix from the data row. The whole message
        // is printed when the check fails.
        QVERIFY2(s.error.startsWith(error), qPrintable(s.error));
    }

    void refusesADatabaseOfANewerClient() {
        const QString dbPath = m_dir.filePath(QStringLiteral("newer.db"));
        db::createSqliteDatabase(dbPath);
        sqlite3* raw = nullptr;
        sqlite3_open(dbPath.toUtf8().constData(), &raw);
        // Raises the file's user_version above the value that db::createSqliteDatabase wrote, and
        // expects startup to refuse it with a message that mentions "newer".
        sqlite3_exec(raw, "PRAGMA user_version=99", nullptr, nullptr, nullptr);
        sqlite3_close(raw);
        const auto s = app::loadStartup(
            args(QStringLiteral("[database]\nbackend=sqlite\nsqlite_path=") + dbPath));
        QVERIFY(!s.ok());
        QVERIFY2(s.error.contains(QStringLiteral("newer")), qPrintable(s.error));
    }

    void aMissingConfigurationFileIsNamed() {
        // This call is built by hand rather than with args(), so the configuration file really is
        // missing. The message is compared whole.
        const auto s = app::loadStartup({QStringLiteral("zelcrm"), QStringLiteral("--config"),
                                         QStringLiteral("/nonexistent/zel.ini")});
        QCOMPARE(s.error, QStringLiteral("Configuration file /nonexistent/zel.ini not found"));
    }

private:
    // Writes the INI to the same file on every call. Truncate keeps a shorter text from leaving
    // the tail of an earlier one. The list returned is argv-like: program name, --config, then the
    // path.
    QStringList args(const QString& ini) {
        const QString path = m_dir.filePath(QStringLiteral("zelcrm.ini"));
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(ini.toUtf8());
        f.close();
        return {QStringLiteral("zelcrm"), QStringLiteral("--config"), path};
    }
    // One temporary directory serves every test function of this object. It is removed when the
    // object is destroyed.
    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"

/*
 * Tests core::Config by writing an INI text into a temporary directory, loading it, and checking
 * what the accessors return or throw as core::ConfigError. Every case goes through the private
 * write helper, which overwrites the same zelcrm.ini in m_dir and calls Config::load, so each test
 * sees only its own text. Keys are named as "section/key", and settings the file leaves out fall
 * back to built-in defaults. The data-driven cases pair a raw value with its expected result and
 * use 0 or a negative number to mean the value must be refused. Path resolution, a missing file
 * and file permissions are checked through Config's static functions and core's free functions.
 */
#include "core/config.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestConfig : public QObject {
    Q_OBJECT

private slots:
    // The file and the lookups differ in case on both sides: "Backend" is read as "backend", and
    // "sqlite_path" is read as "SQLITE_PATH". A match therefore shows that case is ignored in
    // section and key names.
    void readsKeysOfEverySectionCaseInsensitively() {
        const auto c = write("[database]\nBackend=sqlite\nsqlite_path=/tmp/x.db\n"
                             "[app]\ntitle=VUVA DESK\nwait_limit_seconds=7\n");
        QCOMPARE(c.value(QStringLiteral("database/backend")), QStringLiteral("sqlite"));
        QCOMPARE(c.value(QStringLiteral("DATABASE/SQLITE_PATH")), QStringLiteral("/tmp/x.db"));
        QCOMPARE(c.appTitle(), QStringLiteral("VUVA DESK"));
        QCOMPARE(c.waitLimitSeconds(), 7);
    }

    // The file has only a [database] section, so the title and the wait limit must come from
    // defaults. The default wait limit is 20 seconds.
    void defaultsWhereTheFileIsSilent() {
        const auto c = write("[database]\nbackend=sqlite\n");
        QCOMPARE(c.appTitle(), QStringLiteral("ZEL CRM"));
        QCOMPARE(c.waitLimitSeconds(), 20);
    }

    // An empty value counts as missing for required(). The message must name the section in
    // brackets, the key, and the full path of the loaded file, which is why m_dir's path is part
    // of the expected text.
    void aMissingRequiredKeyNamesKeyAndFile() {
        const auto c = write("[services]\nsms_gateway=\n");
        try {
            c.required(QStringLiteral("services/sms_gateway"));
            QFAIL("no error for a missing key");
        } catch (const core::ConfigError& e) {
            QCOMPARE(e.message(), QStringLiteral("Missing setting [services] sms_gateway in ") +
                                      m_dir.filePath(QStringLiteral("zelcrm.ini")));
        }
    }

    // A reader that split values on commas or treated semicolons as comment starts would break
    // both of these values. The expected strings show each one comes back whole, and the
    // connection string loses its surrounding double quotes.
    void valuesWithCommasAndSemicolonsStayWhole() {
        const auto c = write("[mail]\nfixed_cc=a@example.com,b@example.com\n[database]\n"
                             "connection=\"Provider=SQLOLEDB.1;User ID=sa;Data Source = "
                             "\xc2\xabserver\xc2\xbb;Packet Size=4096\"\n");
        QCOMPARE(c.value(QStringLiteral("mail/fixed_cc")),
                 QStringLiteral("a@example.com,b@example.com"));
        QCOMPARE(c.value(QStringLiteral("database/connection")),
                 QStringLiteral("Provider=SQLOLEDB.1;User ID=sa;Data Source = «server»;"
                                "Packet Size=4096"));
    }

    // Bad values are not replaced by defaults. A non-number for the wait limit throws, and so does
    // an unrecognised flag word, even when flag() is given false as its default.
    void badNumbersAndFlagsAreErrors() {
        const auto c = write("[app]\nwait_limit_seconds=soon\n[database]\nencrypt=maybe\n");
        QVERIFY_THROWS_EXCEPTION(core::ConfigError, c.waitLimitSeconds());
        QVERIFY_THROWS_EXCEPTION(core::ConfigError,
                                 c.flag(QStringLiteral("database/encrypt"), false));
    }

    // A limit outside 1 s to an hour would make every wait endless (a
    // negative timer) or overflow the milliseconds.
    void theWaitLimitHasARange_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("seconds"); // 0: refused
        // An empty value behaves like an unset key and yields the default of 20.
        QTest::addRow("unset") << QString() << 20;
        QTest::addRow("one second") << QStringLiteral("1") << 1;
        QTest::addRow("an hour") << QStringLiteral("3600") << 3600;
        QTest::addRow("zero") << QStringLiteral("0") << 0;
        QTest::addRow("negative") << QStringLiteral("-1") << 0;
        QTest::addRow("past an hour") << QStringLiteral("3601") << 0;
        // 2147484 s is 2,147,484,000 ms, just past the largest 32-bit signed int (2,147,483,647).
        // This row sits right at the overflow the range guards against.
        QTest::addRow("past the timer") << QStringLiteral("2147484") << 0;
    }
    void theWaitLimitHasARange() {
        QFETCH(QString, value);
        QFETCH(int, seconds);
        // The file text is built from the row's value, so the "unset" row writes the key with
        // nothing after the equals sign.
        const QByteArray text = "[app]\nwait_limit_seconds=" + value.toUtf8() + "\n";
        const auto c = write(text.constData());
        // A nonzero seconds value means the text must be accepted and returned as is. Zero means
        // the accessor must throw.
        if (seconds) {
            QCOMPARE(c.waitLimitSeconds(), seconds);
            return;
        }
        try {
            c.waitLimitSeconds();
            QFAIL("accepted");
        } catch (const core::ConfigError& e) {
            // The error must name both the key and the accepted range, so the user can correct the
            // file from the message alone.
            QVERIFY(e.message().contains(QStringLiteral("[app] wait_limit_seconds")));
            QVERIFY(e.message().contains(QStringLiteral("from 1 to 3600")));
        }
    }

    // The SLA chart's target line: a percent, decimals allowed.
    void theAvailabilityTargetIsAPercent_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<double>("percent"); // negative: refused
        QTest::addRow("unset") << QString() << 99.5;
        QTest::addRow("whole") << "98" << 98.0;
        QTest::addRow("decimals") << "99.95" << 99.95;
        QTest::addRow("bounds") << "100" << 100.0;
        QTest::addRow("above 100") << "100.5" << -1.0;
        QTest::addRow("negative") << "-1" << -1.0;
        // A comma as the decimal separator is refused, even though some locales write decimals
        // that way.
        QTest::addRow("decimal comma") << "99,5" << -1.0;
        QTest::addRow("words") << "high" << -1.0;
    }
    void theAvailabilityTargetIsAPercent() {
        QFETCH(QString, value);
        QFETCH(double, percent);
        const auto c = write(("[sla]\navailability_target=" + value.toUtf8() + "\n").constData());
        // 100 is accepted as an inclusive upper bound, while 100.5 and -1 fall outside the range
        // and must throw.
        if (percent >= 0) {
            QCOMPARE(c.availabilityTarget(), percent);
            return;
        }
        try {
            c.availabilityTarget();
            QFAIL("accepted");
        } catch (const core::ConfigError& e) {
            QVERIFY(e.message().contains(QStringLiteral("[sla] availability_target")));
        }
    }

    // Precedence is a --config argument first, then the ZELCRM_CONFIG environment variable, then
    // the per-user file under .config in the home directory. The variable is unset before the last
    // check so the home fallback is reached, and it stays unset afterwards.
    void pathFromArgumentThenEnvironmentThenHome() {
        qputenv("ZELCRM_CONFIG", "/etc/from-env.ini");
        QCOMPARE(core::Config::resolvePath({QStringLiteral("zelcrm"), QStringLiteral("--config"),
                                            QStringLiteral("/x/a.ini")}),
                 QStringLiteral("/x/a.ini"));
        QCOMPARE(core::Config::resolvePath({QStringLiteral("zelcrm")}),
                 QStringLiteral("/etc/from-env.ini"));
        qunsetenv("ZELCRM_CONFIG");
        QVERIFY(core::Config::resolvePath({QStringLiteral("zelcrm")})
                    .endsWith(QStringLiteral("/.config/zelcrm/zelcrm.ini")));
    }

    // load throws for a file that does not exist instead of returning an empty Config.
    void aMissingFileIsAnError() {
        QVERIFY_THROWS_EXCEPTION(core::ConfigError,
                                 core::Config::load(m_dir.filePath(QStringLiteral("none.ini"))));
    }

    // With owner read and write only, readableByOthers must report false. Once ReadOther is added,
    // it must report true.
    void aFileOthersCanReadIsNoticed() {
        write("[app]\ntitle=x\n");
        const QString path = m_dir.filePath(QStringLiteral("zelcrm.ini"));
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QVERIFY(!core::readableByOthers(path));
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadOther);
        QVERIFY(core::readableByOthers(path));
    }

private:
    // Truncate matters because every test writes the same file: without it, a text shorter than
    // the previous test's would leave that test's tail behind.
    core::Config write(const char* text) {
        const QString path = m_dir.filePath(QStringLiteral("zelcrm.ini"));
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(text);
        f.close();
        return core::Config::load(path);
    }
    // The directory is created with the test object and shared by all its test functions.
    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(TestConfig)
#include "tst_config.moc"

/*
 * Checks the complaint rules that need no window or database: the history text added to a
 * description, clock-hour counts of pending time, which texts pass as mobile numbers or AP names,
 * the encoded page addresses, outage lines and the per-day list behind the charts. Most checks are
 * data-driven. Each _data slot adds named rows, and Qt Test feeds them one at a time through
 * QFETCH into the slot of the same name. A row fails on its own without stopping the others.
 */
#include "complaints/complaint_rules.h"
#include "complaints/noc_charts.h"

#include <QTest>

class TestComplaintRules : public QObject {
    Q_OBJECT

private slots:
    void historyEntries() {
        // The time goes in as text and comes out unchanged in both entries, unpadded minutes
        // included.
        const QString time = QStringLiteral("4-Dec-21 9:5 PM");
        // updateEntry's result joins straight onto the old description: '@', the time, 'Update
        // by:' and the operator, then a second '@' before 'Update:' and the text.
        QCOMPARE(
            QStringLiteral("SIGNAL WEAK") + complaints::updateEntry(time, QStringLiteral("NOC1"),
                                                                    QStringLiteral("ONU replaced")),
            QStringLiteral("SIGNAL WEAK@4-Dec-21 9:5 PM Update by: NOC1@Update: ONU replaced"));
        // The closing entry also begins with '@', so it too can be appended to a description.
        QCOMPARE(complaints::closingEntry(time, QStringLiteral("Asha Verma")),
                 QStringLiteral("@4-Dec-21 9:5 PM Closed by: Asha Verma"));
    }

    // The expected counts are clock hours crossed, not elapsed time: 23:30 to 00:10 is only 40
    // minutes yet gives 1, 23:30 to 23:59:59 gives 0, and 10:59 to 11:01 gives 1.
    void hoursPending_data() {
        QTest::addColumn<QString>("issued");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<qint64>("hours");
        const QDate day(2021, 12, 4);
        QTest::addRow("across midnight") << QStringLiteral("2021-12-04 23:30:00")
                                         << QDateTime(day.addDays(1), QTime(0, 10)) << qint64(1);
        QTest::addRow("same hour late") << QStringLiteral("2021-12-04 23:30:00")
                                        << QDateTime(day, QTime(23, 59, 59)) << qint64(0);
        QTest::addRow("two minutes over the hour")
            << QStringLiteral("2021-12-04 10:59:00") << QDateTime(day, QTime(11, 1)) << qint64(1);
        // Blanks around the screen's own format are accepted; 9:05 PM on the 4th to 9:05 AM on the
        // 6th is 12 + 24 = 36 hours.
        QTest::addRow("as written by the screen")
            << QStringLiteral(" 4-Dec-21 9:5 PM ") << QDateTime(day.addDays(2), QTime(9, 5))
            << qint64(36);
        // An issue time after now is not clamped to zero: 13:00 against 11:59 crosses two hour
        // marks backwards and gives -2.
        QTest::addRow("issue time ahead")
            << QStringLiteral("2021-12-04 13:00:00") << QDateTime(day, QTime(11, 59)) << qint64(-2);
    }
    void hoursPending() {
        QFETCH(QString, issued);
        QFETCH(QDateTime, now);
        QFETCH(qint64, hours);
        const auto pending = complaints::hoursPending(issued, now);
        // Every readable issue time must give a value, even zero or a negative one; only
        // unreadable text gives none.
        QVERIFY(pending);
        QCOMPARE(*pending, hours);
    }

    void anIssueTimeThatIsNoDateGivesNoHours() {
        const QDateTime now(QDate(2021, 12, 4), QTime(10, 0));
        // Empty text and a date followed by a stray character both give no value rather than zero.
        QVERIFY(!complaints::hoursPending(QString(), now));
        QVERIFY(!complaints::hoursPending(QStringLiteral("4/4/1970x"), now));
    }

    // Only unbroken digits count: empty text, a blank, a plus sign, a dash, digits of another
    // script and a 19-digit string are all refused.
    void mobileNumbers_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("number");
        QTest::addRow("digits") << QStringLiteral("9447000001") << true;
        QTest::addRow("empty") << QString() << false;
        QTest::addRow("blank inside") << QStringLiteral("94470 00001") << false;
        QTest::addRow("country code sign") << QStringLiteral("+919447000001") << false;
        QTest::addRow("dash") << QStringLiteral("9447-000001") << false;
        QTest::addRow("other script digits") << QStringLiteral("\u0669\u0664") << false;
        QTest::addRow("too long for a number") << QStringLiteral("1234567890123456789") << false;
    }
    void mobileNumbers() {
        QFETCH(QString, text);
        QFETCH(bool, number);
        QCOMPARE(complaints::isMobileNumber(text), number);
    }

    // Values are percent-encoded in the query: a blank, '&', '=' and '#' in the mobile become %20,
    // %26, %3D and %23, so they cannot split or end the query, and '/' in the ip becomes %2F.
    // Empty values still keep their keys, as 'bb=&ip='.
    void pageAddressesCarryValuesEncoded_data() {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<QByteArray>("expected");
        QTest::addRow("closing notice")
            << complaints::closingNoticeUrl(QStringLiteral("portal.example:8080"),
                                            QStringLiteral("94 47&cn=5#"), QStringLiteral("12"))
            << QByteArray("http://portal.example:8080/waba_complaint_closed.php?"
                          "mobile=94%2047%26cn%3D5%23&cn=12");
        QTest::addRow("policy page")
            << complaints::policyServerUrl(QStringLiteral("10.0.0.9"), QStringLiteral("policy.php"),
                                           QStringLiteral("kl0000001"),
                                           QStringLiteral("ims.kl.example.net/201"))
            << QByteArray("http://10.0.0.9/policy.php?bb=kl0000001&ip=ims.kl.example.net%2F201");
        QTest::addRow("AP page, nothing known")
            << complaints::policyServerUrl(QStringLiteral("10.0.0.9"), QStringLiteral("ap.php"),
                                           QString(), QString())
            << QByteArray("http://10.0.0.9/ap.php?bb=&ip=");
    }
    void pageAddressesCarryValuesEncoded() {
        QFETCH(QUrl, url);
        QFETCH(QByteArray, expected);
        QCOMPARE(url.toEncoded(), expected);
    }

    // A name is stored only if it is not empty, shorter than 50 characters and has no replacement
    // character: 49 'A's pass, 50 fail.
    void apNames_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("stored");
        QTest::addRow("offline") << QString() << false;
        QTest::addRow("a name") << QStringLiteral("EKM-AP-9") << true;
        QTest::addRow("49 characters") << QString(49, QLatin1Char('A')) << true;
        QTest::addRow("50 characters, an error page") << QString(50, QLatin1Char('A')) << false;
        // Bytes that were not text come out as replacement characters.
        QTest::addRow("not text") << QStringLiteral("EKM-AP-\uFFFD9") << false;
    }
    void apNames() {
        QFETCH(QString, text);
        QFETCH(bool, stored);
        QCOMPARE(complaints::isApName(text), stored);
    }

    // The down time is read in ISO form and written with two-digit minutes, unlike the '9:5'
    // history times. Seconds are dropped, so 00:00:59 shows as 12:00 AM, and an empty time leaves
    // two blanks before the bracket.
    void outageLines_data() {
        QTest::addColumn<QString>("downTime");
        QTest::addColumn<QString>("line");
        QTest::addRow("evening") << "2021-12-04 21:05:00"
                                 << "OLT EKM-OLT DOWN SINCE 4-Dec-21 9:05 PM (OUTAGE 101)";
        QTest::addRow("midnight") << "2024-03-01 00:00:59"
                                  << "OLT EKM-OLT DOWN SINCE 1-Mar-24 12:00 AM (OUTAGE 101)";
        QTest::addRow("no date") << ""
                                 << "OLT EKM-OLT DOWN SINCE  (OUTAGE 101)";
    }
    void outageLines() {
        QFETCH(QString, downTime);
        QFETCH(QString, line);
        QCOMPARE(complaints::outageLine(QStringLiteral("EKM-OLT"), downTime, QStringLiteral("101")),
                 line);
    }

    // The per-day bars: every day of the period in order, quiet days at 0;
    // counts outside the period left out; a period beyond a year narrowed
    // to the days that have complaints.
    void everyDayOfThePeriod_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("days"); // "day:logged/closed ..."
        // Only the 2nd and 4th have counts; the 1st and 3rd are filled in at 0/0, in date order.
        QTest::addRow("gaps filled") << "2026-12-01"
                                     << "2026-12-04"
                                     << "2026-12-01:0/0 2026-12-02:5/1 2026-12-03:0/0 "
                                        "2026-12-04:0/2";
        QTest::addRow("outside left out") << "2026-12-02"
                                          << "2026-12-02"
                                          << "2026-12-02:5/1";
        QTest::addRow("end before start") << "2026-12-04"
                                          << "2026-12-01"
                                          << "";
        // 2000 to 2026 is longer than a year, so the days narrow to the first and last complaint
        // day: 365 days from 1 June 2025 to 1 June 2026, 188 more to 6 December, plus the first
        // day, 554.
        QTest::addRow("years narrowed to the complaints") << "2000-01-01"
                                                          << "2026-12-31"
                                                          << "554 days"; // 1-Jun-25 to 6-Dec-26
        // One year keeps every day, quiet or not, though only three counted days fall inside it.
        QTest::addRow("one year kept whole") << "2026-01-01"
                                             << "2026-12-31"
                                             << "365 days";
    }
    void everyDayOfThePeriod() {
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(QString, days);
        const auto d = [](const char* iso) {
            return QDate::fromString(QLatin1String(iso), Qt::ISODate);
        };
        // The 2025 entry falls outside every period but the long one, which is why that period
        // reaches back to it.
        const QList<complaints::DayCounts> counted = {{d("2026-12-02"), 5, 1},
                                                      {d("2026-12-04"), 0, 2},
                                                      {d("2026-12-06"), 1, 1},
                                                      {d("2025-06-01"), 9, 9}};
        const QList<complaints::DayCounts> all = complaints::everyDay(
            counted, QDate::fromString(first, Qt::ISODate), QDate::fromString(last, Qt::ISODate));
        QStringList shown;
        for (const complaints::DayCounts& day : all)
            shown << QStringLiteral("%1:%2/%3")
                         .arg(day.day.toString(Qt::ISODate))
                         .arg(day.logged)
                         .arg(day.closed);
        // Rows whose expectation ends in ' days' check only how many days come back, not each one.
        if (days.endsWith(QLatin1String(" days")))
            QCOMPARE(QString::number(all.size()) + QStringLiteral(" days"), days);
        else
            QCOMPARE(shown.join(QLatin1Char(' ')), days);
    }
};

// No application object is built, which is enough because only free functions are called.
QTEST_APPLESS_MAIN(TestComplaintRules)
#include "tst_complaint_rules.moc"

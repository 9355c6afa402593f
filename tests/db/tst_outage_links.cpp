// Which outage has a subscriber's site down now: the subscriber's site from
// its inner-VLAN pair or, for a wireless subscriber, its AP; the outage by
// the equipment's name or address; over only when closed or back up.

#include "db/outage_links.h"
#include "support/test_db.h"

#include <QTest>

// Runs every lookup against one database that initTestCase fills once, and no test function writes
// to it, so the test functions can run in any order. Each currentOutage row names a subscriber id
// and the outage number, equipment and down time expected, and an empty number means no outage.
// Each complaintsBehind row names an outage and the complaint ids expected, in the order the query
// returns them.
class TestOutageLinks : public QObject {
    Q_OBJECT

private slots:
    // Must run before the other slots, because m_db is created here and every helper dereferences
    // it.
    void initTestCase();
    void currentOutage_data();
    void currentOutage();
    // The lookup must find its rows through indexes rather than by reading whole tables.
    void theOutageLookupSeeksIndexes();
    void complaintsBehindAnOutage_data();
    void complaintsBehindAnOutage();

private:
    // Every subscriber is inserted with status 'active', so no case depends on a subscriber's
    // status.
    void subscriber(const QString& id, const QString& service, const QString& ap);
    // Every pair gets the same service and VLAN numbers, so two pairs differ only by site and
    // subscriber id.
    void pair(const QString& site, const QString& id);
    // Every site is marked LIVE 'DOWN', so that column alone never decides a case: the subscriber
    // whose site's outages are all closed or back up still finds none.
    void site(const QString& name, const QString& ip);
    void complaint(int id, const QString& subscriber, const QString& issued);
    void outage(int number, const QString& equipment, const QString& ip, const QString& down,
                const QString& up, const QString& status);
    // Owned for the whole test case; each test opens its own db::ScreenDb from these settings.
    std::unique_ptr<support::TestDb> m_db;
};

void TestOutageLinks::subscriber(const QString& id, const QString& service, const QString& ap) {
    m_db->exec(QStringLiteral("INSERT INTO cdata (ID, SERVICE, AP, status) VALUES (?, ?, ?, "
                              "'active')"),
               {id, service, ap});
}

void TestOutageLinks::pair(const QString& site, const QString& id) {
    m_db->exec(QStringLiteral("INSERT INTO OLT (SITE, SERVICE, OUT_VLAN, IN_VLAN, ID) VALUES (?, "
                              "'FTTH', '1101', '101', ?)"),
               {site, id});
}

void TestOutageLinks::site(const QString& name, const QString& ip) {
    m_db->exec(QStringLiteral("INSERT INTO af_site (site, ip, LIVE) VALUES (?, ?, 'DOWN')"),
               {name, ip});
}

void TestOutageLinks::outage(int number, const QString& equipment, const QString& ip,
                             const QString& down, const QString& up, const QString& status) {
    // The equipment name fills both SITE_NAME and equipment. An empty up time is bound as a null
    // QVariant, so up_time is SQL NULL and the outage counts as still down unless its status is
    // closed.
    m_db->exec(
        QStringLiteral("INSERT INTO olt_status (fault_id, SITE_NAME, equipment, down_time, "
                       "up_time, status, IP) VALUES (?, ?, ?, ?, ?, ?, ?)"),
        {number, equipment, equipment, down, up.isEmpty() ? QVariant() : QVariant(up), status, ip});
}

void TestOutageLinks::complaint(int id, const QString& subscriber, const QString& issued) {
    // The column names with spaces need brackets. Every complaint has status 'NEW'.
    m_db->exec(QStringLiteral("INSERT INTO complain (id, [user id], [issue date], status) VALUES "
                              "(?, ?, ?, 'NEW')"),
               {id, subscriber, issued});
}

// One network for every case: each subscriber below meets one rule.
void TestOutageLinks::initTestCase() {
    m_db = std::make_unique<support::TestDb>();
    site(QStringLiteral("KKD-OLT"), QStringLiteral("192.0.2.11"));
    site(QStringLiteral("EDP-OLT"), QStringLiteral("192.0.2.12"));
    site(QStringLiteral("PTM-OLT"), QStringLiteral("192.0.2.13"));
    site(QStringLiteral("VYT-AP"), QStringLiteral("198.51.100.11"));
    // This site's address is the placeholder "NA", the same as outage 15's. The rows for its
    // subscriber expect no outage, so the placeholder must never match an address.
    site(QStringLiteral("BNR-AP"), QStringLiteral("NA"));
    // No outage names this site or carries its address, so a subscriber resolved to it finds
    // nothing.
    site(QStringLiteral("CDC-OLT"), QStringLiteral("192.0.2.14"));
    // KKD-OLT down now, by name; an older outage of it long over.
    outage(7, QStringLiteral("KKD-OLT"), QStringLiteral("192.0.2.11"),
           QStringLiteral("2024-03-01 08:00:00"), QStringLiteral("2024-03-01 09:00:00"),
           QStringLiteral("CLOSED"));
    // Open with a null up time, and newer than outage 7, which has ended.
    outage(9, QStringLiteral("KKD-OLT"), QStringLiteral("192.0.2.11"),
           QStringLiteral("2024-03-05 10:00:00"), {}, QStringLiteral("OPEN"));
    // EDP-OLT: closed on the board without an up time; then resolved, back up.
    outage(10, QStringLiteral("EDP-OLT"), QStringLiteral("192.0.2.12"),
           QStringLiteral("2024-03-05 10:00:00"), {}, QStringLiteral("CLOSED"));
    // With outage 10 closed and outage 11 back up, this site has no current outage, even though
    // outage 10 has no up time.
    outage(11, QStringLiteral("EDP-OLT"), QStringLiteral("192.0.2.12"),
           QStringLiteral("2024-03-05 11:00:00"), QStringLiteral("2024-03-05 12:00:00"),
           QStringLiteral("RESOLVED"));
    // PTM-OLT down under another name: its address tells; the status in
    // another letter case.
    outage(12, QStringLiteral("PTM-OLT-CHASSIS"), QStringLiteral("192.0.2.13"),
           QStringLiteral("2024-03-05 10:00:00"), {}, QStringLiteral("open"));
    // VYT-AP down twice over: the newer outage is the one shown.
    outage(13, QStringLiteral("VYT-AP"), QStringLiteral("198.51.100.11"),
           QStringLiteral("2024-03-04 10:00:00"), {}, QStringLiteral("OPEN"));
    // This outage is RESOLVED but has no up time, and it is still the expected current outage. A
    // RESOLVED status ends an outage only once an up time is present, as outage 11 shows. It also
    // wins over outage 13 because its down time is a day later.
    outage(14, QStringLiteral("VYT-AP"), QStringLiteral("198.51.100.11"),
           QStringLiteral("2024-03-05 10:00:00"), {}, QStringLiteral("RESOLVED"));
    // Equipment of no site, whose address is the placeholder BNR-AP has too.
    outage(15, QStringLiteral("UNKNOWN-AP"), QStringLiteral("NA"),
           QStringLiteral("2024-03-05 10:00:00"), {}, QStringLiteral("OPEN"));

    // The AP column names the site with no outage, but the pair is on KKD-OLT, and outage 9 is
    // expected: for FTTH the pair decides.
    subscriber(QStringLiteral("anil"), QStringLiteral("FTTH"), QStringLiteral("CDC-OLT"));
    pair(QStringLiteral("KKD-OLT"), QStringLiteral("anil"));
    // The reverse: the AP column names the down KKD-OLT, but the pair on CDC-OLT wins and no
    // outage is expected.
    subscriber(QStringLiteral("meera"), QStringLiteral("FTTH"), QStringLiteral("KKD-OLT"));
    pair(QStringLiteral("CDC-OLT"), QStringLiteral("meera"));
    subscriber(QStringLiteral("joseph"), QStringLiteral("FTTH"), QStringLiteral(""));
    pair(QStringLiteral("EDP-OLT"), QStringLiteral("joseph"));
    // Not a wireless service, so the pair decides. PTM-OLT is found through outage 12, which is
    // recorded under another equipment name with the same address and the status in lower case.
    subscriber(QStringLiteral("lekha"), QStringLiteral("MTNL"), QStringLiteral(""));
    pair(QStringLiteral("PTM-OLT"), QStringLiteral("lekha"));
    // An AF subscriber resolves by its AP and not by its pair on CDC-OLT, and it expects outage
    // 14.
    subscriber(QStringLiteral("shyam"), QStringLiteral("AF"), QStringLiteral("VYT-AP"));
    pair(QStringLiteral("CDC-OLT"), QStringLiteral("shyam"));
    // Has no pair at all; BBOWIFI is resolved by AP like AF.
    subscriber(QStringLiteral("farida"), QStringLiteral("BBOWIFI"), QStringLiteral("VYT-AP"));
    // Its AP has the placeholder address, and the open outage 15 with that address must not be
    // returned.
    subscriber(QStringLiteral("rohan"), QStringLiteral("AF"), QStringLiteral("BNR-AP"));
    // With no pair, an FTTH subscriber falls back to the AP column and finds outage 9. The same
    // fallback makes complaint 2 count toward outage 7.
    subscriber(QStringLiteral("priya"), QStringLiteral("FTTH"), QStringLiteral("KKD-OLT"));
    // The AP column holds the placeholder itself, and no outage is expected.
    subscriber(QStringLiteral("sneha"), QStringLiteral("AF"), QStringLiteral("NA"));
    // With no pair and an empty AP there is nothing to look up, and the result is empty.
    subscriber(QStringLiteral("sunil"), QStringLiteral("FTTH"), QStringLiteral(""));

    // Around outage 7 of KKD-OLT (8:00 to 9:00 on 1 March): at its down and
    // up times, a minute before and after, and from another OLT meanwhile.
    complaint(1, QStringLiteral("anil"), QStringLiteral("2024-03-01 08:00:00"));
    // Issued exactly at the up time, and expected, so the end of the window is inclusive like the
    // start.
    complaint(2, QStringLiteral("priya"), QStringLiteral("2024-03-01 09:00:00"));
    // One minute before the down time, and excluded.
    complaint(3, QStringLiteral("anil"), QStringLiteral("2024-03-01 07:59:00"));
    // One minute after the up time, and excluded.
    complaint(4, QStringLiteral("anil"), QStringLiteral("2024-03-01 09:01:00"));
    // Issued inside the window, but this subscriber's pair is on another site, so it is not
    // counted.
    complaint(5, QStringLiteral("meera"), QStringLiteral("2024-03-01 08:30:00"));
    // Outage 9 of KKD-OLT is still down: up to now, not after.
    complaint(6, QStringLiteral("anil"), QStringLiteral("2024-03-06 12:00:00"));
    // One second after the moment complaintsBehindAnOutage passes as now, so a still-down outage
    // counts only up to that moment.
    complaint(7, QStringLiteral("anil"), QStringLiteral("2024-03-07 00:00:01"));
    // Counted toward outage 12 only through the address match.
    complaint(8, QStringLiteral("lekha"), QStringLiteral("2024-03-05 11:00:00"));
}

void TestOutageLinks::currentOutage_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("equipment");
    QTest::addColumn<QString>("downTime");
    QTest::addRow("on a down OLT") << "anil"
                                   << "9"
                                   << "KKD-OLT"
                                   << "2024-03-05 10:00:00";
    // Expects the same outage as the lower-case id, so the id lookup ignores letter case.
    QTest::addRow("id in another case") << "ANIL"
                                        << "9"
                                        << "KKD-OLT"
                                        << "2024-03-05 10:00:00";
    QTest::addRow("pair wins over the AP column") << "meera"
                                                  << ""
                                                  << ""
                                                  << "";
    QTest::addRow("outage closed or back up") << "joseph"
                                              << ""
                                              << ""
                                              << "";
    QTest::addRow("matched by address") << "lekha"
                                        << "12"
                                        << "PTM-OLT-CHASSIS"
                                        << "2024-03-05 10:00:00";
    QTest::addRow("AF on a down AP") << "shyam"
                                     << "14"
                                     << "VYT-AP"
                                     << "2024-03-05 10:00:00";
    QTest::addRow("BBOWIFI on a down AP") << "farida"
                                          << "14"
                                          << "VYT-AP"
                                          << "2024-03-05 10:00:00";
    QTest::addRow("placeholder address matches nothing") << "rohan"
                                                         << ""
                                                         << ""
                                                         << "";
    QTest::addRow("no pair: the AP column") << "priya"
                                            << "9"
                                            << "KKD-OLT"
                                            << "2024-03-05 10:00:00";
    QTest::addRow("no pair, no AP") << "sunil"
                                    << ""
                                    << ""
                                    << "";
    QTest::addRow("AP NA") << "sneha"
                           << ""
                           << ""
                           << "";
    // An unknown id gives an empty optional, not an error.
    QTest::addRow("no such subscriber") << "nobody"
                                        << ""
                                        << ""
                                        << "";
}

// The ScreenDb is closed before any QCOMPARE, because a failing QCOMPARE returns from the function
// and would otherwise leave it open. The outage number is compared as a string.
void TestOutageLinks::currentOutage() {
    QFETCH(QString, id);
    QFETCH(QString, number);
    QFETCH(QString, equipment);
    QFETCH(QString, downTime);
    db::ScreenDb screen(m_db->settings());
    screen.open();
    const std::optional<db::Outage> found = db::currentOutage(screen, id);
    screen.close();
    QCOMPARE(found.has_value(), !number.isEmpty());
    if (!found)
        return;
    QCOMPARE(found->number, number);
    QCOMPARE(found->equipment, equipment);
    QCOMPARE(found->downTime, downTime);
}

// The register asks on every search; a scan of the outages or subscribers
// would grow with the tables.
void TestOutageLinks::theOutageLookupSeeksIndexes() {
    if (m_db->backend() != db::Backend::Sqlite)
        QSKIP("PostgreSQL plans a table this small with a sequential scan whatever its indexes");
    // Prefixes SQLite's EXPLAIN QUERY PLAN to the lookup SQL and binds one subscriber id. Each
    // plan row containing "SCAN " is a full-table read, while index use shows as SEARCH, and the
    // message prints the whole plan when the check fails.
    const QStringList plan = m_db->rows(
        QStringLiteral("EXPLAIN QUERY PLAN ") + db::currentOutagesSql(), {QStringLiteral("anil")});
    QVERIFY2(!plan.join(u'\n').contains(QLatin1String("SCAN ")), qPrintable(plan.join(u'\n')));
}

void TestOutageLinks::complaintsBehindAnOutage_data() {
    QTest::addColumn<int>("outage");
    QTest::addColumn<QStringList>("ids");
    QTest::addRow("down and up times included, outside and elsewhere not")
        << 7 << QStringList{QStringLiteral("1"), QStringLiteral("2")};
    QTest::addRow("still down: up to now") << 9 << QStringList{QStringLiteral("6")};
    QTest::addRow("matched by address") << 12 << QStringList{QStringLiteral("8")};
    // An outage number that does not exist gives an empty list and a count of 0.
    QTest::addRow("no such outage") << 99 << QStringList{};
}

void TestOutageLinks::complaintsBehindAnOutage() {
    QFETCH(int, outage);
    QFETCH(QStringList, ids);
    // The fixed now is the end of the window for outages with no up time, and the outage number
    // selects the outage. The same params are passed to both the list query and the count query.
    const db::Params params{db::dateTime(QStringLiteral("2024-03-07 00:00:00")),
                            db::number(QString::number(outage))};
    db::ScreenDb screen(m_db->settings());
    screen.open();
    QStringList found;
    // Ids are collected in the order the rows arrive, so each expected list also fixes that order.
    for (auto row = screen.query(db::complaintsBehindSql(), params); !row.atEnd(); row.next())
        found << row.field(QStringLiteral("id"));
    // Field 0 of the count query's first row must equal the number of listed rows, so the list and
    // the count cannot disagree.
    const QString count = screen.query(db::complaintsBehindCountSql(), params).field(0);
    screen.close();
    QCOMPARE(found, ids);
    QCOMPARE(count, QString::number(ids.size()));
}

// No widgets are involved, so no GUI application is created.
QTEST_GUILESS_MAIN(TestOutageLinks)
#include "tst_outage_links.moc"

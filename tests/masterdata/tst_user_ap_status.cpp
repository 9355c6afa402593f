/*
 * Tests the user and AP status form and its StatusTally counter against a seeded test database.
 * Before every test, init builds a fresh TestContext, seeds the bts, circle and ssa tables and the
 * cdata subscribers, and only then constructs the form, so the form's lists and counts always
 * start from the same data. The tally cases feed one status and policy pair to a new StatusTally
 * and compare its six counts. The choice cases drive the combo boxes in a given order, then check
 * the site grid, the count labels, the chart and the SSA list. The remaining cases cover the
 * export to a workbook and the clipboard, and which server settings the site grid uses.
 */
#include "db/db_settings.h"
#include "db/error.h"
#include "masterdata/status_tally.h"
#include "masterdata/user_ap_status_form.h"
#include "support/chart_series.h"
#include "support/strings.h"
#include "support/test_context.h"
#include "support/widgets.h"
#include "ui/query_grid.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QTest>

namespace {

// Active named sites: NORTH has AIRPORT (SSA1), MALL (SSA2, an OLT) and PARK
// (SSA1); SOUTH has BEACH (an OLT). A free slot and an inactive site are
// never listed.
void addSites(const support::TestDb& db) {
    // The rows with site name NA (ID 3) and the INACTIVE ZOO (ID 4) are the two that every
    // expected site list leaves out; only the OLT rows MALL and BEACH show up once FTTH is chosen
    // network-wide.
    db.exec(QStringLiteral(
        "INSERT INTO bts (ID, CIRCLE, SSA, SITE_NAME, EQUIPMENT_TYPE, STATUS) VALUES "
        "('1', 'NORTH', 'SSA1', 'PARK', 'AP SECTOR', 'ACTIVE'), "
        "('2', 'NORTH', 'SSA2', 'MALL', 'OLT', 'ACTIVE'), "
        "('3', 'NORTH', 'SSA1', 'NA', 'OLT', 'ACTIVE'), "
        "('4', 'NORTH', 'SSA1', 'ZOO', 'ROUTER', 'INACTIVE'), "
        "('5', 'SOUTH', 'SSA3', 'BEACH', 'OLT', 'ACTIVE'), "
        "('6', 'NORTH', 'SSA1', 'AIRPORT', 'P2P', 'ACTIVE')"));
    // The blanks around NORTH here and around SSA1 below are deliberate: the combo lists are
    // expected to show "NORTH" and "SSA1", so the form must trim them.
    db.exec(QStringLiteral("INSERT INTO circle (circle) VALUES (' NORTH '), ('SOUTH')"));
    db.exec(QStringLiteral(
        "INSERT INTO ssa (circle, SSA) VALUES ('NORTH', ' SSA1 '), ('NORTH', 'SSA2')"));
}

// FTTH in NORTH: one of each state, one "Active" and one without a status;
// one more FTTH subscriber in SOUTH without a policy; two not on FTTH.
void addSubscribers(const support::TestDb& db) {
    // Tracing FTTH in NORTH through the tally gives 7 total: a1 active, a2 suspended (policy
    // trimmed), a4 inactive, a5 MFD and a6 deleted, while a3 ("Active") and a7 (no status) add to
    // the total only; c1 raises the network-wide total to 8. BBOWIFI counts both b1 and the AF row
    // b2.
    db.exec(QStringLiteral("INSERT INTO cdata (ID, circle, ssa, SERVICE, status, policy) VALUES "
                           "('a1', 'NORTH', 'SSA1', 'FTTH', 'active', 'Vuva_Active'), "
                           "('a2', 'NORTH', 'SSA1', 'FTTH', 'active', 'Vuva_Susp '), "
                           "('a3', 'NORTH', 'SSA2', 'FTTH', 'Active', 'Vuva_Active'), "
                           "('a4', 'NORTH', 'SSA2', 'FTTH', 'inactive', NULL), "
                           "('a5', 'NORTH', 'SSA1', 'FTTH', 'MarkedForDeletion', 'x'), "
                           "('a6', 'NORTH', 'SSA1', 'FTTH', 'DELETED', 'x'), "
                           "('a7', 'NORTH', 'SSA1', 'FTTH', NULL, 'x'), "
                           "('b1', 'NORTH', 'SSA1', 'BBOWIFI', 'active', 'Vuva_Active'), "
                           "('b2', 'SOUTH', 'SSA3', 'AF', 'active', 'Vuva_Active'), "
                           "('c1', 'SOUTH', 'SSA3', 'FTTH', 'active', NULL)"));
}

// A NULL column becomes nullopt, while an empty string stays an empty string; the tally treats the
// two differently (an empty policy still counts as active, a missing one does not).
std::optional<QString> value(const QVariant& v) {
    return v.isNull() ? std::nullopt : std::optional<QString>(v.toString());
}

// "total active inactive suspended mfd deleted"
QString counts(const masterdata::StatusTally& t) {
    // The order matches the expected strings in tally_data, e.g. "1 0 0 1 0 0" is one subscriber,
    // counted as suspended.
    return QStringLiteral("%1 %2 %3 %4 %5 %6")
        .arg(t.total)
        .arg(t.active)
        .arg(t.inactive)
        .arg(t.suspended)
        .arg(t.markedForDeletion)
        .arg(t.deleted);
}

} // namespace

class TestUserApStatus : public QObject {
    Q_OBJECT

private slots:
    // Seeding comes before the form is built because the form fills its combo lists when it is
    // constructed; opensWithCirclesAndServices reads them without any further action.
    void init() {
        m_ctx = std::make_unique<support::TestContext>();
        addSites(m_ctx->db());
        addSubscribers(m_ctx->db());
        m_form = std::make_unique<masterdata::UserApStatusForm>(m_ctx->app());
    }
    void cleanup() {
        // Releases the form before the context whose app it was given, so the form never outlives
        // it.
        m_form.reset();
        m_ctx.reset();
    }

    void opensWithCirclesAndServices() {
        // Each combo's shown text is its placeholder until something is picked, and each count
        // label shows only its word before any counts are made.
        QCOMPARE(m_form->windowTitle(), QStringLiteral("USER AND AP STATUS"));
        QCOMPARE(support::entries(form(), QStringLiteral("Combo1")),
                 support::strings({"NORTH", "SOUTH"}));
        QCOMPARE(support::entries(form(), QStringLiteral("Combo3")),
                 support::strings({"FTTH", "BBOWIFI"}));
        QCOMPARE(texts({"Combo1", "Combo2", "Combo3", "Label3", "Label4", "Label5", "Label6",
                        "Label7", "Label8"}),
                 support::strings({"SELECT CIRCLE", "SELECT SSA", "SERVICE", "ALL USER", "ACTIVE",
                                   "INACTIVE", "SUSPENDED", "MFD", "DELETED"}));
    }

    // Each test of a row stands alone and compares exactly; the policy is
    // read without blanks at its ends, and a missing value passes no test
    // that looks at it.
    void tally_data() {
        QTest::addColumn<QVariant>("status");
        QTest::addColumn<QVariant>("policy");
        QTest::addColumn<QString>("counts");
        // A default QVariant is null, so value() turns it into nullopt, unlike t(""), which gives
        // an empty string.
        const QVariant null;
        const auto t = [](const char* s) { return QVariant(QString::fromUtf8(s)); };
        QTest::addRow("active") << t("active") << t("Vuva_Active") << "1 1 0 0 0 0";
        QTest::addRow("suspended, blank after") << t("active") << t("Vuva_Susp ") << "1 0 0 1 0 0";
        QTest::addRow("suspended, blank before") << t("active") << t(" Vuva_Susp") << "1 0 0 1 0 0";
        // The policy is compared case-sensitively, so "vuva_susp" is not the suspend policy and
        // the subscriber counts as active.
        QTest::addRow("policy in another case") << t("active") << t("vuva_susp") << "1 1 0 0 0 0";
        // The status is compared exactly too: "Active", "deleted", "active " and a missing status
        // each add to the total only.
        QTest::addRow("Active") << t("Active") << t("Vuva_Active") << "1 0 0 0 0 0";
        QTest::addRow("active without policy") << t("active") << null << "1 0 0 0 0 0";
        QTest::addRow("active, empty policy") << t("active") << t("") << "1 1 0 0 0 0";
        QTest::addRow("inactive without policy") << t("inactive") << null << "1 0 1 0 0 0";
        QTest::addRow("DELETED") << t("DELETED") << t("x") << "1 0 0 0 0 1";
        QTest::addRow("deleted") << t("deleted") << t("x") << "1 0 0 0 0 0";
        QTest::addRow("MarkedForDeletion") << t("MarkedForDeletion") << null << "1 0 0 0 1 0";
        QTest::addRow("status with a blank") << t("active ") << t("x") << "1 0 0 0 0 0";
        QTest::addRow("no status") << null << t("Vuva_Susp") << "1 0 0 0 0 0";
    }
    void tally() {
        QFETCH(QVariant, status);
        QFETCH(QVariant, policy);
        masterdata::StatusTally t;
        // A single add on a fresh tally, so the total is always 1 and at most one other count is
        // set.
        t.add(value(status), value(policy));
        QTEST(counts(t), "counts");
    }

    // Sites come in name order for a circle or SSA; the service lists leave
    // the order open. The counts follow the scope of the latest choice.
    void choices_data() {
        QTest::addColumn<QStringList>("picks");
        QTest::addColumn<QStringList>("sites");
        QTest::addColumn<bool>("ordered");
        QTest::addColumn<QStringList>("labels");
        const auto labels = [](int all, int active, int inactive, int susp, int mfd, int del) {
            return QStringList{QStringLiteral("ALL USER: %1").arg(all),
                               QStringLiteral("ACTIVE: %1").arg(active),
                               QStringLiteral("INACTIVE: %1").arg(inactive),
                               QStringLiteral("SUSPENDED: %1").arg(susp),
                               QStringLiteral("MFD: %1").arg(mfd),
                               QStringLiteral("DELETED: %1").arg(del)};
        };
        // With no service chosen yet, the grid already lists the circle's sites but every count
        // stays at zero.
        QTest::addRow("circle before a service")
            << support::strings({"Combo1=NORTH"}) << support::strings({"AIRPORT", "MALL", "PARK"})
            << true << labels(0, 0, 0, 0, 0, 0);
        QTest::addRow("service, then circle")
            << support::strings({"Combo3=FTTH", "Combo1=NORTH"})
            << support::strings({"AIRPORT", "MALL", "PARK"}) << true << labels(7, 1, 1, 1, 1, 1);
        QTest::addRow("then SSA") << support::strings(
                                         {"Combo3=FTTH", "Combo1=NORTH", "Combo2=SSA1"})
                                  << support::strings({"AIRPORT", "PARK"}) << true
                                  << labels(5, 1, 0, 1, 1, 1);
        // The service was picked last, so the counts cover the whole network (8) rather than NORTH
        // (7), and the sites are the OLTs only.
        QTest::addRow("FTTH network-wide")
            << support::strings({"Combo1=NORTH", "Combo3=FTTH"})
            << support::strings({"BEACH", "MALL"}) << false << labels(8, 1, 1, 1, 1, 1);
        QTest::addRow("BBOWIFI network-wide")
            << support::strings({"Combo3=BBOWIFI"})
            << support::strings({"AIRPORT", "BEACH", "MALL", "PARK"}) << false
            << labels(2, 2, 0, 0, 0, 0);
        // Picking the circle again after switching to BBOWIFI counts only b1, the NORTH BBOWIFI
        // subscriber.
        QTest::addRow("circle again after another service")
            << support::strings({"Combo3=FTTH", "Combo1=NORTH", "Combo3=BBOWIFI", "Combo1=NORTH"})
            << support::strings({"AIRPORT", "MALL", "PARK"}) << true << labels(1, 1, 0, 0, 0, 0);
    }
    void choices() {
        QFETCH(QStringList, picks);
        QFETCH(QStringList, sites);
        QFETCH(bool, ordered);
        QFETCH(QStringList, labels);
        // Each pick is "objectName=entry": section 0 names the combo and section 1 is the entry to
        // choose, applied in list order.
        for (const QString& pick : picks)
            support::choose(form(), pick.section(QLatin1Char('='), 0, 0),
                            pick.section(QLatin1Char('='), 1));
        const auto* grid = support::find<ui::QueryGrid>(form(), QStringLiteral("MSHFlexGrid1"));
        // Guards the column index read below, so a change to the grid's column order fails here
        // rather than comparing the wrong cells.
        QCOMPARE(grid->gridModel().columns().value(6), QStringLiteral("SITE_NAME"));
        QStringList shown;
        for (int row = 0; row < grid->gridModel().rowCount(); ++row)
            shown << grid->cellText(row, 6);
        // Sorting only the unordered cases lets their expected lists be written alphabetically.
        if (!ordered)
            shown.sort();
        QCOMPARE(shown, sites);
        QCOMPARE(texts({"Label3", "Label4", "Label5", "Label6", "Label7", "Label8"}), labels);
        // The bars are the labels' figures, under the labels' words, and the
        // chart says them.
        QStringList states;
        QList<double> counts;
        // Splits each label at ": ", e.g. "ACTIVE: 1" gives the category "ACTIVE" and the value
        // 1.0.
        for (const QString& label : labels) {
            states << label.section(QStringLiteral(": "), 0, 0);
            counts << label.section(QStringLiteral(": "), 1).toDouble();
        }
        const ui::ChartPanel* chart = m_form->tallyChart();
        QCOMPARE(support::barCategories(chart), states);
        QCOMPARE(support::barValues(chart).value(QStringLiteral("SUBSCRIBERS")), counts);
        // The copy is needed because replace modifies its string in place; "ACTIVE: 1" must appear
        // in the description as "ACTIVE 1".
        QVERIFY2(chart->description().contains(
                     QString(labels.at(1)).replace(QStringLiteral(": "), QStringLiteral(" "))),
                 qPrintable(chart->description()));
        // Only rows whose first pick is circle NORTH check the SSA list, which then holds NORTH's
        // two SSAs, trimmed.
        if (picks.first() == QLatin1String("Combo1=NORTH"))
            QCOMPARE(support::entries(form(), QStringLiteral("Combo2")),
                     support::strings({"SSA1", "SSA2"}));
        QVERIFY(m_ctx->dialogs().shown().isEmpty());
    }

    // Exports the FTTH network-wide grid: exactly one program is started on a workbook file, which
    // is then deleted, and the clipboard must hold a header and the two OLT sites.
    void exportHandsTheSitesOver() {
        support::choose(form(), QStringLiteral("Combo3"), QStringLiteral("FTTH"));
        support::click(form(), QStringLiteral("Command1"));
        QVERIFY(m_ctx->dialogs().shown().isEmpty());
        QCOMPARE(m_ctx->programs().started().size(), 1);
        const QString workbook = m_ctx->programs().started().first().url.toLocalFile();
        QVERIFY(QFile::exists(workbook));
        QFile::remove(workbook);
        // Splitting at carriage returns must give exactly three pieces, the first of them the
        // tab-separated header.
        const QStringList rows = QGuiApplication::clipboard()->text().split(QLatin1Char('\r'));
        QCOMPARE(rows.size(), 3);
        QVERIFY(rows.first().startsWith(QStringLiteral("ID\tCIRCLE\tSSA\t")));
    }

    // The site grid's own server: the configured database with SQLite, the
    // third server with SQL Server, which has no default.
    void statusServer() {
        // With the SQLite backend the status server settings keep the configured database path.
        db::DbSettings sqlite = m_ctx->db().settings();
        QCOMPARE(db::statusServerSettings(sqlite).sqlitePath, sqlite.sqlitePath);

        db::DbSettings server;
        server.backend = db::Backend::SqlServer;
        server.primaryServer = QStringLiteral("10.0.0.1");
        server.secondaryServer = QStringLiteral("10.0.0.2");
        server.statusServer = QStringLiteral("10.0.0.3");
        server.configPath = QStringLiteral("/etc/zelcrm.ini");
        // With SQL Server the status server becomes the primary server of the returned settings.
        QCOMPARE(db::statusServerSettings(server).primaryServer, QStringLiteral("10.0.0.3"));

        // Without a status server the call must throw a db::Error whose message names the
        // status_server key and the config file; QFAIL is reached only if nothing is thrown.
        server.statusServer.clear();
        try {
            db::statusServerSettings(server);
            QFAIL("a missing status server was accepted");
        } catch (const db::Error& e) {
            QVERIFY2(e.message().contains(QLatin1String("status_server")) &&
                         e.message().contains(QLatin1String("/etc/zelcrm.ini")),
                     qPrintable(e.message()));
        }
    }

private:
    QWidget* form() { return m_form.get(); }
    // Returns the texts of the named widgets in the order given, so they can be compared with a
    // single list.
    QStringList texts(std::initializer_list<const char*> names) {
        QStringList out;
        for (const char* name : names)
            out << support::textOf(form(), QString::fromUtf8(name));
        return out;
    }

    std::unique_ptr<support::TestContext> m_ctx;
    std::unique_ptr<masterdata::UserApStatusForm> m_form;
};

QTEST_MAIN(TestUserApStatus)
#include "tst_user_ap_status.moc"

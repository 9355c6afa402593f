// The SLA board's charts: outage minutes per OLT and availability per day,
// from the outages the board's grid shows.
#include "db/grid_model.h"
#include "db/screen_db.h"
#include "faults/sla_charts.h"
#include "support/chart_series.h"
#include "support/strings.h"
#include "support/test_context.h"

#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>

namespace {

const QDateTime now(QDate(2026, 12, 10), QTime(12, 0));

// Rows "equipment|down_time|up_time", as the board's grid holds them.
void fill(db::GridModel& grid, const QStringList& rows) {
    grid.beginFill({QStringLiteral("fault_id"), QStringLiteral("equipment"),
                    QStringLiteral("down_time"), QStringLiteral("up_time")});
    int id = 0;
    for (const QString& row : rows) {
        grid.appendCell(QString::number(++id));
        for (const QString& cell : row.split(QLatin1Char('|')))
            grid.appendCell(cell);
    }
    grid.endFill();
}

QString stamp(const QDateTime& t) {
    return t.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// Shown by all three tables: A down across midnight from the 8th to the
// 9th, B down twice on the 9th with an overlap, C still down since 11:00 of
// the 10th, D down only on the 1st.
const QStringList outages =
    support::strings({"OLT-A|2026-12-08 23:30:00|2026-12-09 00:45:00",
                      "OLT-B|2026-12-09 10:00:00|2026-12-09 11:00:00",
                      "OLT-B|2026-12-09 10:30:00|2026-12-09 11:30:00", "OLT-C|2026-12-10 11:00:00|",
                      "OLT-D|2026-12-01 08:00:00|2026-12-01 09:00:00"});

} // namespace

class TestSlaCharts : public QObject {
    Q_OBJECT

private slots:
    // The boxes when both hold dates; else the span of the outages shown,
    // from the midnight before the first, never more than 366 days back.
    void thePeriod_data() {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("period"); // "start .. end, N days"
        QTest::addRow("the boxes") << outages << "2026-12-09 00:00:01"
                                   << "2026-12-09 23:59:59"
                                   << "2026-12-09 00:00:01 .. 2026-12-09 23:59:59, 1 days";
        QTest::addRow("the boxes, ending at midnight")
            << outages << "2026-12-08"
            << "2026-12-10"
            << "2026-12-08 00:00:00 .. 2026-12-10 00:00:00, 2 days";
        QTest::addRow("a box without a date")
            << outages << "2026-12-09"
            << "END"
            << "2026-12-01 00:00:00 .. 2026-12-10 12:00:00, 10 days";
        QTest::addRow("down for years") << support::strings({"OLT-A|2020-01-01 10:00:00|"}) << ""
                                        << ""
                                        << "2025-12-10 00:00:00 .. 2026-12-10 12:00:00, 366 days";
        QTest::addRow("typed years back") << QStringList() << "2001-01-01"
                                          << "2026-12-10 23:59:59"
                                          << "2025-12-10 00:00:00 .. 2026-12-10 23:59:59, 366 days";
        QTest::addRow("nothing shown") << QStringList() << ""
                                       << ""
                                       << "none";
    }
    void thePeriod() {
        QFETCH(QStringList, rows);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, period);
        db::GridModel grid;
        fill(grid, rows);
        const faults::ChartPeriod p = faults::slaChartPeriod(grid, start, end, now);
        QCOMPARE(p.isEmpty() ? QStringLiteral("none")
                             : QStringLiteral("%1 .. %2, %3 days")
                                   .arg(stamp(p.start), stamp(p.end))
                                   .arg(p.days().size()),
                 period);
    }

    // Cut to the period; overlapping outages of one OLT count once; one
    // still down runs to now; the longest first, at most 20.
    void outageMinutes_data() {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("minutes");
        QTest::addRow("the 9th") << outages << "2026-12-09 00:00:00"
                                 << "2026-12-10 00:00:00"
                                 << "OLT-B:90 OLT-A:45";
        QTest::addRow("crossing midnight into the period") << outages << "2026-12-08 00:00:00"
                                                           << "2026-12-08 23:59:59"
                                                           << "OLT-A:29.98";
        QTest::addRow("still down") << outages << "2026-12-10 00:00:00"
                                    << "2026-12-10 23:59:59"
                                    << "OLT-C:60";
        QTest::addRow("outside the period") << outages << "2026-12-02 00:00:00"
                                            << "2026-12-07 23:59:59"
                                            << "";
        QStringList many;
        QStringList top;
        for (int i = 1; i <= 21; ++i)
            many << QStringLiteral("OLT-%1|2026-12-09 00:00:00|2026-12-09 00:%2:00")
                        .arg(i, 2, 10, QLatin1Char('0'))
                        .arg(i, 2, 10, QLatin1Char('0'));
        for (int i = 21; i >= 2; --i)
            top << QStringLiteral("OLT-%1:%2").arg(i, 2, 10, QLatin1Char('0')).arg(i);
        QTest::addRow("top 20") << many << "2026-12-09"
                                << "2026-12-10" << top.join(QLatin1Char(' '));
    }
    void outageMinutes() {
        QFETCH(QStringList, rows);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, minutes);
        db::GridModel grid;
        fill(grid, rows);
        QStringList shown;
        for (const faults::OltMinutes& olt :
             faults::outageMinutesPerOlt(grid, faults::slaChartPeriod(grid, start, end, now), now))
            shown << olt.equipment + QLatin1Char(':') +
                         QString::number(olt.minutes, 'f', 2)
                             .remove(QRegularExpression(QStringLiteral("\\.?0+$")));
        QCOMPARE(shown.join(QLatin1Char(' ')), minutes);
    }

    // Of the OLTs shown (four here), the share of the day's minutes none was
    // down; each outage cut to each day it touches.
    void availability_data() {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("days");
        // 4 OLTs x 1440 = 5760 minutes a day.
        QTest::addRow("crossing midnight, two on one OLT, still down")
            << outages << "2026-12-08 00:00:00"
            << "2026-12-10 23:59:59"
            << "2026-12-08:99.4792 2026-12-09:97.6563 2026-12-10:98.9583";
        QTest::addRow("outside the period") << outages << "2026-12-05 00:00:00"
                                            << "2026-12-05 23:59:59"
                                            << "2026-12-05:100.0000";
        QTest::addRow("nothing shown") << QStringList() << "2026-12-05"
                                       << "2026-12-05 23:59:59"
                                       << "2026-12-05:100.0000";
    }
    void availability() {
        QFETCH(QStringList, rows);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, days);
        db::GridModel grid;
        fill(grid, rows);
        QStringList shown;
        for (const faults::DayAvailability& day :
             faults::availabilityPerDay(grid, faults::slaChartPeriod(grid, start, end, now), now))
            shown << day.day.toString(Qt::ISODate) + QLatin1Char(':') +
                         QString::number(day.percent, 'f', 4);
        QCOMPARE(shown.join(QLatin1Char(' ')), days);
    }

    // On the board's own statement over a real database: the bars and the
    // line are the grid's figures, the target line the configured one, and
    // the descriptions say them.
    void theChartsDrawWhatTheGridShows() {
        support::TestContext ctx(
            {{QStringLiteral("sla/availability_target"), QStringLiteral("98")}});
        int id = 0;
        for (const QString& row : outages) {
            const QStringList cells = row.split(QLatin1Char('|'));
            ctx.db().exec(
                QStringLiteral("INSERT INTO olt_status (fault_id, circle, SSA, equipment, "
                               "down_time, up_time, status) VALUES (?, 'KERALA', "
                               "'ERNAKULAM', ?, ?, ?, 'OPEN')"),
                {++id, cells.at(0), cells.at(1),
                 cells.at(2).isEmpty() ? QVariant() : QVariant(cells.at(2))});
        }
        db::GridModel grid;
        db::ScreenDb screen(ctx.app().database);
        screen.open();
        screen.bindGrid(grid,
                        QStringLiteral("select * from olt_status where Status <>? order by "
                                       "fault_id desc"),
                        {db::text(QStringLiteral("CLOSED"))});
        screen.close();

        QTabWidget tabs;
        const faults::SlaCharts charts = faults::addSlaCharts(&tabs, ctx.app());
        QCOMPARE(tabs.count(), 2);
        const QString start = QStringLiteral("2026-12-08 00:00:00");
        const QString end = QStringLiteral("2026-12-10 23:59:59");
        faults::refreshSlaCharts(charts, grid, start, end, now);

        const faults::ChartPeriod period = faults::slaChartPeriod(grid, start, end, now);
        QStringList olts;
        QList<double> minutes;
        for (const faults::OltMinutes& olt : faults::outageMinutesPerOlt(grid, period, now)) {
            olts << olt.equipment;
            minutes << olt.minutes;
        }
        QCOMPARE(olts, support::strings({"OLT-B", "OLT-A", "OLT-C"}));
        QCOMPARE(support::barCategories(charts.outageMinutes), olts);
        QCOMPARE(support::barValues(charts.outageMinutes).value(QStringLiteral("MINUTES")),
                 minutes);
        QList<double> percent;
        for (const faults::DayAvailability& day : faults::availabilityPerDay(grid, period, now))
            percent << day.percent;
        const auto lines = support::lineValues(charts.availability);
        QCOMPARE(lines.value(QStringLiteral("AVAILABILITY")), percent);
        QCOMPARE(lines.value(QStringLiteral("TARGET")), QList<double>(3, 98));
        QVERIFY2(charts.outageMinutes->description().contains(QStringLiteral("OLT-B 90")),
                 qPrintable(charts.outageMinutes->description()));
        QVERIFY2(charts.availability->description().contains(QStringLiteral("9-Dec-26 97.66")),
                 qPrintable(charts.availability->description()));
        QVERIFY(charts.availability->title().contains(QStringLiteral("target of 98%")));

        // An empty grid and no period: nothing to draw.
        grid.clear();
        faults::refreshSlaCharts(charts, grid, QString(), QString(), now);
        QVERIFY(charts.outageMinutes->chart()->series().isEmpty());
        QVERIFY(charts.availability->chart()->series().isEmpty());
    }
};

QTEST_MAIN(TestSlaCharts)
#include "tst_sla_charts.moc"

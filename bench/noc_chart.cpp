// Draws the NOC report's per-day chart for a period on a database, the way
// the report window does: the one aggregate, the bars, and a paint of the
// view (offscreen). Prints the median time of several runs after a warm-up.
// With --sql it prints the aggregate with the period's values written in,
// for the sqlite3 shell to run alone. bench/noc_chart.sh compares the two.
#include "bench_context.h"
#include "complaints/noc_charts.h"
#include "core/text_formats.h"
#include "db/dialect.h"
#include "db/screen_db.h"
#include "median.h"
#include "ui/chart_panel.h"

#include <QApplication>
#include <QChartView>
#include <QElapsedTimer>
#include <cstdio>

namespace {

// The statement as the shell gets it: each ? replaced by its value as bound.
QString inlined(const QString& start, const QString& end) {
    QString sql = db::complaintsPerDaySql(db::Backend::Sqlite);
    for (const QString& value : {start, end, start, end}) {
        const QString bound = db::dateTime(value).bound(false).toString();
        sql.replace(sql.indexOf(QLatin1Char('?')), 1,
                    QLatin1Char('\'') + bound + QLatin1Char('\''));
    }
    return sql + QLatin1Char(';');
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: noc_chart DATABASE START END [RUNS | --sql]\n");
        return 2;
    }
    const QString start = QString::fromLocal8Bit(argv[2]);
    const QString end = QString::fromLocal8Bit(argv[3]);
    if (argc > 4 && qstrcmp(argv[4], "--sql") == 0) {
        std::printf("%s\n", qPrintable(inlined(start, end)));
        return 0;
    }
    const int runs = argc > 4 ? std::max(1, std::atoi(argv[4])) : 7;
    bench::SqliteContext run(QString::fromLocal8Bit(argv[1]));
    db::ScreenDb screenDb(run.settings);
    ui::ChartPanel panel(run.dialogs, QStringLiteral("complaints-per-day"));
    panel.resize(1000, 600);
    panel.show();
    QApplication::processEvents();

    const auto from = core::formats::parseDateTime(start);
    const auto to = core::formats::parseDateTime(end);
    if (!from || !to) {
        std::fprintf(stderr, "noc_chart: the period is no date\n");
        return 2;
    }
    QList<double> ms;
    qint64 logged = 0;
    int days = 0;
    for (int i = 0; i <= runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        screenDb.open();
        const auto counted = complaints::countPerDay(screenDb, start, end);
        screenDb.close();
        const auto all = complaints::everyDay(counted, from->date(), to->date());
        panel.showBars(complaints::perDayBars(all, from->date(), to->date()));
        // The chart lays itself out on the event loop, as on a desktop.
        QApplication::processEvents();
        panel.view()->grab();
        const double taken = timer.nsecsElapsed() / 1e6;
        if (i > 0)
            ms << taken;
        logged = 0;
        for (const complaints::DayCounts& d : all)
            logged += d.logged;
        days = int(all.size());
    }
    if (run.dialogs.failed)
        return 1;
    std::printf("days %d logged %lld median_ms %.3f\n", days, logged, bench::median(ms));
    return 0;
}

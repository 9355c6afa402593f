// The SLA board's opening as it is, against the same opening followed by
// the count of complaints behind every outage it shows (one count per
// outage, as a table beside the grid would read them).
// bench/complaints_behind.sh runs it on 1,000,000 complaints and 10,000
// outages.
#include "bench_context.h"
#include "db/outage_links.h"
#include "db/screen_db.h"
#include "faults/sla_board_form.h"
#include "median.h"
#include "ui/query_grid.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <cstdio>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: complaints_behind DATABASE [RUNS]\n");
        return 2;
    }
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    bench::SqliteContext setup(QString::fromLocal8Bit(argv[1]));
    setup.session.setSignedInUser(QStringLiteral("BENCH"));
    int outages = 0;
    qint64 behind = 0;
    double slowest = 0;
    QElapsedTimer timer;
    // Target 0: the opening alone; 1: the opening and the counts.
    const auto one = [&](int target, int) {
        timer.start();
        faults::SlaBoardForm board(setup.context);
        if (target == 1) {
            const db::GridModel& grid =
                board.findChild<ui::QueryGrid*>(QStringLiteral("MSHFlexGrid1"))->gridModel();
            db::ScreenDb counts(setup.settings);
            counts.open();
            const db::Value now = db::Value::dateTime(QDateTime::currentDateTime());
            outages = grid.rowCount();
            behind = 0;
            for (int r = 0; r < grid.rowCount(); ++r) {
                QElapsedTimer each;
                each.start();
                behind +=
                    counts.query(db::complaintsBehindCountSql(), {now, db::number(grid.cell(r, 0))})
                        .field(0)
                        .toLongLong();
                slowest = std::max(slowest, each.nsecsElapsed() / 1e6);
            }
            counts.close();
        }
        return timer.nsecsElapsed() / 1e6;
    };
    const std::array<double, 2> ms = bench::alternatingMedians(1, runs, one);
    if (setup.dialogs.failed)
        return 1;
    std::printf("outages shown %d complaints behind them %lld slowest count %.1f ms\n", outages,
                behind, slowest);
    std::printf("opening: %.1f ms   with the counts: %.1f ms   ratio: %.2f (target <= 1.5)\n",
                ms[0], ms[1], ms[1] / ms[0]);
    return 0;
}

// The SLA board's opening with its table of the complaints behind each
// outage it shows, on a database with 1,000,000 complaints against the same
// network with none (the counts then cost nothing, so its opening is the
// board's opening without them). The counts are read on a thread of their
// own; the time until the last one is in is printed beside.
// bench/complaints_behind.sh seeds both databases.
#include "bench_context.h"
#include "faults/sla_board_form.h"
#include "median.h"
#include "ui/query_grid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QTableView>
#include <QTimer>
#include <cstdio>

namespace {

struct Opening {
    double shown = 0;   // the board up, its grid and table filled
    double counted = 0; // every count in
    int outages = 0;
    qint64 complaints = 0;
};

Opening openBoard(bench::SqliteContext& setup) {
    Opening took;
    QElapsedTimer timer;
    timer.start();
    faults::SlaBoardForm board(setup.context);
    board.show();
    QCoreApplication::processEvents();
    ui::waitForWholeAnswer(board.findChild<ui::QueryGrid*>(QStringLiteral("MSHFlexGrid1")));
    took.shown = timer.nsecsElapsed() / 1e6;
    auto* caption = board.findChild<QLabel*>(QStringLiteral("LabelBehind"));
    // Looked at every 20 ms from an idle event loop, so the wait takes no
    // core from the counting thread.
    QEventLoop loop;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (caption->text().startsWith(QLatin1String("COMPLAINTS LOGGED")) ||
            caption->text().startsWith(QLatin1String("THE COUNTS")))
            loop.quit();
    });
    look.start(20);
    loop.exec();
    took.counted = timer.nsecsElapsed() / 1e6;
    const QAbstractItemModel* table =
        board.findChild<QTableView*>(QStringLiteral("GridBehind"))->model();
    took.outages = table->rowCount();
    for (int r = 0; r < table->rowCount(); ++r)
        took.complaints += table->index(r, 4).data().toLongLong();
    return took;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: complaints_behind DATABASE DATABASE_WITHOUT_COMPLAINTS "
                             "[RUNS]\n");
        return 2;
    }
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
    bench::SqliteContext busy(QString::fromLocal8Bit(argv[1]));
    bench::SqliteContext quiet(QString::fromLocal8Bit(argv[2]));
    for (bench::SqliteContext* setup : {&busy, &quiet})
        setup->session.setSignedInUser(QStringLiteral("BENCH"));
    Opening last;
    QList<double> countedMs;
    // Target 0: no complaints behind; 1: the busy desk.
    const auto one = [&](int target, int) {
        const Opening took = openBoard(target == 1 ? busy : quiet);
        if (target == 1) {
            last = took;
            countedMs << took.counted;
        }
        return took.shown;
    };
    const std::array<double, 2> ms = bench::alternatingMedians(1, runs, one);
    if (busy.dialogs.failed || quiet.dialogs.failed)
        return 1;
    std::printf("outages shown %d, complaints behind them %lld, every count in after %.0f ms "
                "(median, the board live meanwhile)\n",
                last.outages, last.complaints, bench::median(countedMs));
    std::printf("opening without complaints: %.1f ms   at 1,000,000 complaints: %.1f ms   "
                "ratio: %.2f (target <= 1.5)\n",
                ms[0], ms[1], ms[1] / ms[0]);
    return 0;
}

// The complaint register's subscriber search with its outage line, against
// the same search without the line: the search through the screen itself,
// and the line's own look-up on its own, for subscribers spread over the
// table. The search without the line is the first less the second.
// bench/outage_line.sh runs it on a million subscribers.
#include "bench_context.h"
#include "complaints/complaint_register_form.h"
#include "db/outage_links.h"
#include "db/screen_db.h"
#include "median.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <cstdio>

namespace {

// The ids of `count` subscribers spread evenly over the table.
QStringList subscriberIds(const db::DbSettings& settings, int count) {
    db::ScreenDb screen(settings);
    screen.open();
    const qint64 rows =
        screen.query(QStringLiteral("select max(rowid) from cdata")).field(0).toLongLong();
    QStringList ids;
    for (int k = 0; k < count && rows > 0; ++k) {
        const auto row = screen.query(QStringLiteral("select ID from cdata where rowid=?"),
                                      {db::number(QString::number(1 + rows * k / count))});
        if (!row.atEnd())
            ids << row.field(0);
    }
    screen.close();
    return ids;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: outage_line DATABASE [SEARCHES]\n");
        return 2;
    }
    const int searches = argc > 2 ? std::max(4, std::atoi(argv[2])) : 400;
    bench::SqliteContext setup(QString::fromLocal8Bit(argv[1]));
    setup.session.setSignedInUser(QStringLiteral("BENCH"));

    const QStringList ids = subscriberIds(setup.settings, searches);
    complaints::ComplaintRegisterForm form(setup.context);
    auto* text1 = form.findChild<QLineEdit*>(QStringLiteral("Text1"));
    auto* search = form.findChild<QPushButton*>(QStringLiteral("Command8"));
    auto* line = form.findChild<QLabel*>(QStringLiteral("Label35"));
    db::ScreenDb alone(setup.settings);
    constexpr int warmUp = 20;
    int shown = 0;
    alone.open();
    QElapsedTimer timer;
    // Target 0: the search as the operator runs it; 1: the line's look-up
    // alone, on a connection already open, as the search runs it.
    const auto one = [&](int target, int i) {
        const QString& id = ids.at(i % ids.size());
        timer.start();
        if (target == 0) {
            text1->setText(id);
            search->click();
            if (i >= warmUp)
                shown += line->text().isEmpty() ? 0 : 1;
        } else {
            db::currentOutage(alone, id);
        }
        return timer.nsecsElapsed() / 1e6;
    };
    const std::array<double, 2> ms = bench::alternatingMedians(warmUp, int(ids.size()), one);
    alone.close();
    if (setup.dialogs.failed)
        return 1;
    const double without = ms[0] - ms[1];
    std::printf("searches %d with an outage line %d\n", int(ids.size()), shown);
    std::printf("search with the line: %.3f ms   the line's look-up: %.3f ms   without the line: "
                "%.3f ms   ratio: %.2f (target <= 1.2)\n",
                ms[0], ms[1], without, ms[0] / without);
    return 0;
}

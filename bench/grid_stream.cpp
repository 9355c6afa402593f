// Chooses a status on the open-complaint board, as an operator does, once
// the board has opened, and reports what the operator feels of the answer:
// the milliseconds until its first rows are painted and until the caption
// gives their count, the longest the UI thread stood still while the rest
// loaded, the seconds until the whole answer was in, and the process's
// peak memory. bench/grid_stream.sh
// compares a large database with a small one and with `sqlite3 -csv`.
//   grid_stream DATABASE STATUS
#include "bench_context.h"
#include "list_pick.h"
#include "complaints/open_complaint_board_form.h"
#include "ui/query_grid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QTimer>
#include <cstdio>
#include <sys/resource.h>

namespace {

// The first paint of the grid's rows of the chosen status.
class FirstPaint : public QObject {
public:
    FirstPaint(ui::QueryGrid* grid, QString status, const QElapsedTimer& clock)
        : m_grid(grid)
        , m_status(std::move(status))
        , m_clock(clock) {
        grid->viewport()->installEventFilter(this);
    }
    void arm() { m_armed = true; }
    // Runs the event loop until the first paint, or for at most the limit.
    void wait(int milliseconds) {
        if (m_nsecs >= 0)
            return;
        QTimer::singleShot(milliseconds, &m_loop, &QEventLoop::quit);
        m_loop.exec();
    }
    qint64 nsecs() const { return m_nsecs; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (m_armed && m_nsecs < 0 && event->type() == QEvent::Paint &&
            m_grid->gridModel().rowCount() > 0 &&
            m_grid->gridModel().cell(0, m_grid->gridModel().columnIndex(QLatin1String("status"))) ==
                m_status)
        {
            m_nsecs = m_clock.nsecsElapsed();
            m_loop.quit();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    ui::QueryGrid* m_grid;
    QString m_status;
    const QElapsedTimer& m_clock;
    QEventLoop m_loop;
    bool m_armed = false;
    qint64 m_nsecs = -1;
};

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: grid_stream DATABASE STATUS\n");
        return 2;
    }
    bench::SqliteContext run(QString::fromLocal8Bit(argv[1]));
    complaints::OpenComplaintBoardForm screen(run.context);
    screen.resize(1280, 800);
    screen.show();
    auto* grid = screen.findChild<ui::QueryGrid*>(QStringLiteral("MSHFlexGrid1"));
    if (!ui::waitForWholeAnswer(grid))
        return 1;
    QCoreApplication::processEvents();

    QElapsedTimer clock;
    const QString status = QString::fromLocal8Bit(argv[2]);
    FirstPaint painted(grid, status, clock);
    // A heartbeat on the UI thread: the longest gap between its turns is
    // the longest the UI stood still.
    qint64 lastTurn = 0;
    qint64 longestStill = 0;
    QTimer heartbeat;
    heartbeat.setInterval(2);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (painted.nsecs() >= 0)
            longestStill = std::max(longestStill, now - std::max(lastTurn, painted.nsecs()));
        lastTurn = now;
    });

    // The caption's count: the first count the grid gives of the new answer.
    qint64 counted = -1;
    QObject::connect(grid, &ui::QueryGrid::countChanged, grid, [&] {
        if (counted < 0 && clock.isValid() && grid->isLoading() && grid->answerRows())
            counted = clock.nsecsElapsed();
    });

    clock.start();
    painted.arm();
    heartbeat.start();
    if (!bench::choose(&screen, "Combo2", status))
        return 1;
    // Waits in a running event loop, as the client does: a test's wait loop
    // sleeps between its rounds and would add its naps to what is measured.
    if (!ui::waitForWholeAnswer(grid))
        return 1;
    const qint64 whole = clock.nsecsElapsed();
    painted.wait(5000);
    heartbeat.stop();

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto* count = screen.findChild<QLabel*>(QStringLiteral("Label10"));
    if (counted < 0)
        counted = whole;
    std::printf(
        "first_ms %.1f count_ms %.1f still_ms %.1f whole_s %.3f rows %d peak_mb %.1f count %s\n",
        painted.nsecs() / 1e6, counted / 1e6, longestStill / 1e6, whole / 1e9,
                grid->gridModel().rowCount(), usage.ru_maxrss / 1024.0,
                qPrintable(count->text().section(QLatin1Char(' '), -1)));
    return run.dialogs.failed || painted.nsecs() < 0 ? 1 : 0;
}

// The first page on the ONU configuration screen after the program starts:
// opens the screen on a database, shows it, and loads the address given in
// its browser (WebBrowser1) with the screen's own wait. Prints how long that
// first navigateAndWait took and, when the launcher put its clock reading
// (seconds since the epoch, as bash's EPOCHREALTIME) in ZEL_BENCH_LAUNCHED,
// the time from the launch until the page was in.
//   first_page DATABASE URL
#include "bench_context.h"
#include "integrations/web_browser.h"
#include "onu/onu_configuration_form.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <cstdio>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: first_page DATABASE URL\n");
        return 2;
    }
    bench::SqliteContext run(QString::fromLocal8Bit(argv[1]));
    onu::OnuConfigurationForm screen(run.context);
    screen.resize(1000, 700);
    screen.show();
    auto* browser = screen.findChild<integrations::WebBrowser*>(QStringLiteral("WebBrowser1"));
    if (!browser) {
        std::fprintf(stderr, "first_page: the screen has no WebBrowser1\n");
        return 2;
    }
    browser->setWaitLimitSeconds(60);
    QElapsedTimer timer;
    timer.start();
    const bool loaded = browser->navigateAndWait(QUrl(QString::fromLocal8Bit(argv[2])));
    const double pageMs = timer.nsecsElapsed() / 1e6;
    const double nowMs = QDateTime::currentMSecsSinceEpoch();
    if (!loaded) {
        std::fprintf(stderr, "first_page: the page did not load\n");
        return 1;
    }
    std::printf("page_ms %.1f\n", pageMs);
    const QByteArray launched = qgetenv("ZEL_BENCH_LAUNCHED");
    if (!launched.isEmpty())
        std::printf("since_launch_ms %.1f\n", nowMs - launched.toDouble() * 1000);
    return run.dialogs.failed ? 1 : 0;
}

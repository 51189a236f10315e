// Many private senders at once: N people each send one PRIVMSG to the user, then the server sends a
// PING. Measures the time until the PONG goes out, the peak memory, the number of tabs, and the
// shutdown (the settings saved, every window torn down), through the Qt main window (offscreen).
//
//   private_flood_bench [senders] [--unbounded]     (default 10000)
//
// --unbounded lets every sender have a tab (the bound on new private windows a minute is lifted by
// a clock that moves a minute per window), which is how the client behaved before that bound.
#include "app/client.h"
#include "app/ui/main_window.h"
#include "display/window_manager.h"
#include "protocol/dispatcher.h"
#include "protocol/server_link.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/resource.h>

namespace {

long PeakRssMb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

} // namespace

int main(int argc, char** argv) {
    setvbuf(stdout, nullptr, _IOLBF, 0);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    if (qEnvironmentVariableIsEmpty("QUORVEL_HOME"))
        qputenv("QUORVEL_HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    int senders = 10000;
    bool unbounded = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--unbounded") == 0)
            unbounded = true;
        else
            senders = std::atoi(argv[i]);
    }

    auto* window = new TMainWindow;
    window->show();
    TClient& client = window->Client();
    if (unbounded)
        client.WindowManager().PrivateWindowClock = [t = qint64(0)]() mutable { return t += 60000; };
    bool ponged = false;
    client.Link().SetTestSink([&ponged](const std::string& line) {
        ponged = ponged || line.rfind("PONG", 0) == 0;
        return true;
    });
    client.Settings().SaveLog = false;
    client.Dispatcher().HandleServerLine(":irc.bench.test 001 ann :Welcome ann!ann@127.0.0.1");
    QApplication::processEvents();

    QElapsedTimer t;
    t.start();
    for (int i = 0; i < senders; ++i) {
        const std::string nick = "p" + std::to_string(i);
        client.Dispatcher().HandleServerLine(":" + nick + "!~" + nick + "@h.example PRIVMSG ann :hello " +
                                             std::to_string(i));
        if (i % 100 == 0)
            QApplication::processEvents();
    }
    client.Dispatcher().HandleServerLine("PING :bench-end");
    QApplication::processEvents();
    const double toPong = t.elapsed() / 1000.0;
    std::printf("senders: %d, tabs: %d\n", senders, client.Windows().Count());
    std::printf("PING answered after: %8.3f s%s\n", toPong, ponged ? "" : " (no PONG!)");
    std::printf("peak memory:         %8ld MB\n", PeakRssMb());

    t.restart();
    window->close();
    const double closed = t.elapsed() / 1000.0;
    delete window;
    std::printf("close (save + teardown): %8.3f s, all: %8.3f s\n", closed, t.elapsed() / 1000.0);
    return ponged ? 0 : 1;
}

// Resident memory of the client while channel lines flow into a shown channel view. Starts its own
// Xvfb and runs the client's main window on it; the loopback server lives in a child process (so its
// buffers are not counted) and sends a welcome, a JOIN, a 2000-nick NAMES, then channel lines with
// colour codes and a final PING.
//
//   memory_bench [lines] [--fast] [--unicode] [--smaps] [--save-smaps DIR]
//
// Prints the memory after start-up, after the join, every 10,000 lines, at the peak (VmHWM) and
// after the flood, next to the goal: a peak below irssi's 57 MB on the same stream, and flat after.
// --fast sends at full speed instead of 10,000 lines a second; --unicode puts emoji, Chinese and
// Korean into every tenth line (the colour emoji and CJK fonts come in through Qt's fallback);
// --smaps adds where the resident memory lies (heap, thread arenas, libraries, fonts, X shared
// memory) at each step; --save-smaps also keeps a copy of /proc/self/smaps of each step in DIR.
#include "app/client.h"
#include "app/memory_use.h"
#include "app/ui/main_window.h"
#include "protocol/server_link.h"

#include "bench_stream.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <netinet/in.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using bench::SendAll;
using bench::StatusKb;
using Clock = std::chrono::steady_clock;

bool g_unicode = false; // --unicode: every tenth line carries emoji and CJK

std::string ChannelLine(int i) {
    return bench::ChannelLine(i, g_unicode && i % 10 == 0
                                     ? " \xF0\x9F\x98\x80\xF0\x9F\x8E\x89 \xE6\xBC\xA2\xE5\xAD\x97 "
                                       "\xED\x95\x9C\xEA\xB8\x80"
                                     : "");
}

// The child's whole life: one connection, the header, a pause, the lines, the PING; exits on the
// PONG with 0. `go` is read once before the flood starts (the parent writes a byte when it has
// taken its figures after the join).
[[noreturn]] void ServeChild(int listenFd, int go, int lines, int rate) {
    int c = ::accept(listenFd, nullptr, nullptr);
    if (c < 0)
        _exit(1);
    std::string in;
    char buf[65536];
    while (in.find("USER ") == std::string::npos || in.find('\n', in.find("USER ")) == std::string::npos) {
        ssize_t n = ::recv(c, buf, sizeof buf, 0);
        if (n <= 0)
            _exit(1);
        in.append(buf, static_cast<size_t>(n));
    }
    SendAll(c, bench::ChannelHeader());
    char b;
    if (::read(go, &b, 1) != 1)
        _exit(1);
    const auto start = Clock::now();
    std::string chunk;
    const int perTick = rate > 0 ? std::max(1, rate / 200) : 500; // 5 ms ticks when paced
    for (int i = 0; i < lines;) {
        chunk.clear();
        for (int k = 0; k < perTick && i < lines; ++k, ++i)
            chunk += ChannelLine(i);
        if (!SendAll(c, chunk))
            _exit(1);
        if (rate > 0)
            std::this_thread::sleep_until(start +
                                          std::chrono::duration<double>(static_cast<double>(i) / rate));
    }
    SendAll(c, "PING :bench-end\r\n");
    in.clear();
    for (;;) {
        ssize_t n = ::recv(c, buf, sizeof buf, 0);
        if (n <= 0)
            _exit(1);
        in.append(buf, static_cast<size_t>(n));
        if (in.find("bench-end") != std::string::npos)
            break;
        if (in.size() > 4096)
            in.erase(0, in.size() - 64);
    }
    // Stays connected until the parent has taken its last figures.
    ::read(go, &b, 1);
    ::close(c);
    _exit(0);
}

double Mb(long kb) {
    return static_cast<double>(kb) / 1024.0;
}

// Resident kB per kind of mapping, from /proc/self/smaps.
std::map<std::string, long> ResidentByKind() {
    std::map<std::string, long> out;
    std::ifstream f("/proc/self/smaps");
    std::string line, kind;
    while (std::getline(f, line)) {
        if (!line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) && line.find('-') < 17 &&
            line.find(' ') > line.find('-')) {
            std::istringstream is(line);
            std::string range, perms, offset, dev, inode, path;
            is >> range >> perms >> offset >> dev >> inode;
            std::getline(is, path);
            path.erase(0, path.find_first_not_of(' '));
            if (path == "[heap]")
                kind = "heap (brk)";
            else if (path.empty())
                kind = "anonymous (thread arenas, mmap'd blocks, stacks)";
            else if (path.rfind("[stack", 0) == 0)
                kind = "main stack";
            else if (path.find(".ttf") != std::string::npos || path.find(".otf") != std::string::npos ||
                     path.find(".ttc") != std::string::npos || path.find("fontconfig") != std::string::npos)
                kind = "font files and caches";
            else if (path.rfind("/SYSV", 0) == 0 || path.find("(deleted)") != std::string::npos ||
                     path.rfind("/memfd:", 0) == 0 || path.rfind("/dev/shm", 0) == 0)
                kind = "shared memory (X images)";
            else if (path.find(".so") != std::string::npos)
                kind = path.find("libQt6") != std::string::npos ? "Qt libraries" : "other libraries";
            else if (path.find("memory_bench") != std::string::npos)
                kind = "program";
            else
                kind = "other files: " + path.substr(path.rfind('/') + 1);
        } else if (line.rfind("Rss:", 0) == 0) {
            out[kind] += std::atol(line.c_str() + 4);
        }
    }
    return out;
}

std::string g_saveDir; // --save-smaps DIR: a copy of /proc/self/smaps at each step

void PrintKinds(const char* when) {
    if (!g_saveDir.empty()) {
        std::ifstream in("/proc/self/smaps");
        std::string name(when);
        std::replace(name.begin(), name.end(), ' ', '-');
        std::ofstream(g_saveDir + "/smaps-" + name + ".txt") << in.rdbuf();
    }
    std::printf("  where the resident memory lies %s:\n", when);
    std::vector<std::pair<long, std::string>> rows;
    for (const auto& [k, kb] : ResidentByKind())
        rows.emplace_back(kb, k);
    std::sort(rows.rbegin(), rows.rend());
    for (const auto& [kb, k] : rows)
        if (kb >= 256)
            std::printf("    %7.1f MB  %s\n", Mb(kb), k.c_str());
}

void Wait(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char** argv) {
    setvbuf(stdout, nullptr, _IOLBF, 0);
    int lines = 100000;
    bool fast = false, smaps = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--fast") == 0)
            fast = true;
        else if (std::strcmp(argv[i], "--smaps") == 0)
            smaps = true;
        else if (std::strcmp(argv[i], "--unicode") == 0)
            g_unicode = true;
        else if (std::strcmp(argv[i], "--save-smaps") == 0 && i + 1 < argc)
            smaps = true, g_saveDir = argv[++i];
        else
            lines = std::max(10000, std::atoi(argv[i]));
    }
    const int rate = fast ? 0 : 10000;

    // The server child is forked first, while this process is still small and has no threads.
    int port = 0;
    const int listenFd = bench::ListenLoopback(port, 1);
    if (listenFd < 0)
        return 1;
    int goPipe[2];
    if (pipe(goPipe) != 0)
        return 1;
    const pid_t server = fork();
    if (server == 0) {
        ::close(goPipe[1]);
        ServeChild(listenFd, goPipe[0], lines, rate);
    }
    ::close(listenFd);
    ::close(goPipe[0]);

    const pid_t xvfb = bench::StartXvfbForQt();
    QTemporaryDir home;
    if (qEnvironmentVariableIsEmpty("QUORVEL_HOME"))
        qputenv("QUORVEL_HOME", home.path().toUtf8());

    // As the client's main() does before its application object.
    SetUpProcessMemory();
    const long before = StatusKb(getpid(), "VmRSS:");
    int rc = 0;
    {
        QApplication app(argc, argv);
        const long withApp = StatusKb(getpid(), "VmRSS:");
        if (!g_saveDir.empty()) {
            std::ifstream in("/proc/self/smaps");
            std::ofstream(g_saveDir + "/smaps-with-QApplication.txt") << in.rdbuf();
        }
        TMainWindow window;
        window.resize(1000, 700);
        window.show();
        window.FinishStartup();
        Wait(500);
        const long started = StatusKb(getpid(), "VmRSS:");
        std::printf("memory (MB, resident): before the application %.1f, with QApplication %.1f, main "
                    "window shown %.1f\n",
                    Mb(before), Mb(withApp), Mb(started));
        if (smaps) {
            PrintKinds("after start-up");
            std::printf("  %lld widgets; top-level:",
                        static_cast<long long>(QApplication::allWidgets().size()));
            for (QWidget* w : QApplication::topLevelWidgets())
                std::printf(" %s%s", w->metaObject()->className(), w->isVisible() ? "" : " (hidden)");
            std::printf("\n");
        }

        TClient& client = window.Client();
        auto& s = client.Settings();
        bench::UseLoopbackServer(s, port);
        s.Timestamp = true;
        client.Link().Connect1Click();
        QElapsedTimer limit;
        limit.start();
        while (client.Windows().Find("#bench") < 0 && limit.elapsed() < 20000)
            Wait(10);
        if (client.Windows().Find("#bench") < 0) {
            std::printf("no channel window: the client did not join\n");
            rc = 1;
        } else {
            client.Windows().SetActive(client.Windows().Find("#bench"));
            client.ActiveWindowName = "#bench";
            Wait(1000);
            const long joined = StatusKb(getpid(), "VmRSS:");
            std::printf("  after the join of a 2000-nick channel, shown: %.1f\n", Mb(joined));
            if (smaps)
                PrintKinds("after the join");

            const unsigned base = client.Link().LinesReceived();
            std::vector<long> rss;
            int status = 0;
            bool ended = false;
            const auto t0 = Clock::now();
            [[maybe_unused]] auto w = ::write(goPipe[1], "g", 1);
            QTimer tick;
            QEventLoop loop;
            QObject::connect(&tick, &QTimer::timeout, [&] {
                const unsigned got = client.Link().LinesReceived() - base;
                while (rss.size() < got / 10000 && rss.size() < static_cast<size_t>(lines / 10000))
                    rss.push_back(StatusKb(getpid(), "VmRSS:"));
                if (got >= static_cast<unsigned>(lines) + 1 || limit.elapsed() > 600000 ||
                    waitpid(server, &status, WNOHANG) == server) {
                    ended = waitpid(server, &status, WNOHANG) == server;
                    loop.quit();
                }
            });
            tick.start(5);
            loop.exec();
            const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
            const long peak = StatusKb(getpid(), "VmHWM:");
            const long atEnd = StatusKb(getpid(), "VmRSS:");
            Wait(11000);
            const long settled = StatusKb(getpid(), "VmRSS:");
            ReturnFreedMemory();
            const long trimmed = StatusKb(getpid(), "VmRSS:");
            const int at = client.Windows().Find("#bench");
            std::printf("%d lines %s: %.1f s; the channel view holds %d characters, %s\n", lines,
                        fast ? "at full speed" : "at 10,000 a second", seconds,
                        at >= 0 ? client.Windows().At(at).OutputView->Length() : -1,
                        client.Windows().ActiveIndex() == at ? "shown" : "NOT SHOWN");
            std::printf("  memory every 10,000 lines:");
            for (long kb : rss)
                std::printf(" %.1f", Mb(kb));
            std::printf("\n  at the end %.1f, 11 s later %.1f (past the window's 10 s hand-back of freed "
                        "heap), after "
                        "ReturnFreedMemory() %.1f\n",
                        Mb(atEnd), Mb(settled), Mb(trimmed));
            if (smaps)
                PrintKinds("after the flood");
            long lo = rss.empty()
                          ? 0
                          : *std::min_element(rss.begin() + static_cast<long>(rss.size() / 2), rss.end());
            long hi = rss.empty()
                          ? 0
                          : *std::max_element(rss.begin() + static_cast<long>(rss.size() / 2), rss.end());
            std::printf("  second half of the flood: %.1f .. %.1f (flat: within 4 MB)%s\n", Mb(lo), Mb(hi),
                        hi - lo <= 4096 ? "" : "  MISSED");
            std::printf("  peak (VmHWM) %.1f MB   (goal: below irssi's 57 MB)%s\n", Mb(peak),
                        peak < 57 * 1024 ? "" : "  MISSED");
            (void)ended;
            client.Link().Disconnect();
        }
    }
    ::close(goPipe[1]);
    kill(server, SIGTERM);
    int status = 0;
    waitpid(server, &status, 0);
    kill(xvfb, SIGTERM);
    waitpid(xvfb, &status, 0);
    return rc;
}

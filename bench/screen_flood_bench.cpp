// Lines that really reach the screen. Starts its own Xvfb and runs the client's main window on it,
// connected to a loopback server that sends a welcome, a JOIN, a 2000-nick NAMES, then channel lines
// with colour codes and a final PING whose PONG marks "all processed".
//
//   screen_flood_bench [paced-lines] [--no-irssi] [--no-flood] [--no-paced]
//
// 1. Freshness: 100,000 lines at full speed; every paint of the channel view is noted with the
//    newest line it shows. Goal: a newer line is painted at least every 250 ms.
// 2. Paced: 10,000 lines a second (default 100,000 lines); CPU of the client and of Xvfb from the
//    first flood line to the PONG, per line; memory every 10,000 lines.
// 3. The same paced stream into irssi in tmux (an attached tmux client on a pseudo terminal), CPU of
//    irssi, the tmux server, the attached tmux client and the pseudo terminal's reader. Goal: client + X at
//    most a fifth of irssi + terminal; the client's peak memory below irssi's.
// Each client run is a fresh process of this program; every run checks that all lines were shown
// and that the newest one is on screen at the end.
#include "app/client.h"
#include "app/ui/main_window.h"
#include "display/output_pipeline.h"
#include "display/ui/rich_output_view.h"

#include "bench_stream.h"
#include "protocol/server_link.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <signal.h>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

using bench::ChannelLine;
using bench::SendAll;
using bench::StatusKb;
using Clock = std::chrono::steady_clock;
const char* kEndToken = "bench-end";

double Since(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

// CPU seconds (user + system) of a process, from /proc.
double ProcessCpu(pid_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    std::string s((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    size_t p = s.rfind(')');
    if (p == std::string::npos)
        return 0;
    std::vector<std::string> fields;
    size_t i = p + 2;
    while (i < s.size()) {
        size_t j = s.find(' ', i);
        if (j == std::string::npos)
            j = s.size();
        fields.push_back(s.substr(i, j - i));
        i = j + 1;
    }
    if (fields.size() < 13)
        return 0;
    const double tck = static_cast<double>(sysconf(_SC_CLK_TCK));
    return (std::stod(fields[11]) + std::stod(fields[12])) / tck;
}

double SelfCpu() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_utime.tv_sec + ru.ru_utime.tv_usec / 1e6 + ru.ru_stime.tv_sec + ru.ru_stime.tv_usec / 1e6;
}

double ThreadCpu() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

// One connection: waits for USER, sends the header, waits `settle` seconds, sends the lines
// (paced at `rate` a second, or at full speed when rate is 0), then the PING, and waits for the PONG.
class FloodServer {
public:
    FloodServer() { m_fd = bench::ListenLoopback(m_port); }
    ~FloodServer() { ::close(m_fd); }
    int Port() const { return m_port; }

    int Lines = 100000;
    int Rate = 10000;
    double Settle = 2.0;
    // Called on the server thread after every 10,000 lines sent (line count).
    std::function<void(int)> OnTenThousand;
    std::function<void()> OnFloodStart;

    std::atomic<bool> FloodStarted{false};
    // The connection stays up after the PONG until this is set (or a few seconds passed), so the
    // client's windows can still be read.
    std::atomic<bool> Release{false};
    std::atomic<int> Sent{0};
    Clock::time_point Start;
    double Seconds = -1; // first flood line to the PONG
    double OwnCpu = 0;   // the server threads' CPU over the same time (to take off the client's)

    void ServeOne() {
        int c = ::accept(m_fd, nullptr, nullptr);
        if (c < 0)
            return;
        std::string in;
        char buf[65536];
        bool capAnswered = false;
        while (in.find("USER ") == std::string::npos ||
               in.find('\n', in.find("USER ")) == std::string::npos) {
            ssize_t n = ::recv(c, buf, sizeof buf, 0);
            if (n <= 0) {
                ::close(c);
                return;
            }
            in.append(buf, static_cast<size_t>(n));
            // irssi asks for capabilities first and waits for the answer: there are none.
            if (!capAnswered && in.find("CAP LS") != std::string::npos) {
                capAnswered = true;
                SendAll(c, ":irc.bench.test CAP * LS :\r\n");
            }
        }
        std::string header = bench::ChannelHeader();
        SendAll(c, header);
        std::this_thread::sleep_for(std::chrono::duration<double>(Settle));
        if (OnFloodStart)
            OnFloodStart();
        const double cpu0 = ThreadCpu();
        Start = Clock::now();
        FloodStarted = true;
        std::atomic<double> writerCpu{0};
        std::thread writer([&] {
            const double w0 = ThreadCpu();
            struct Note {
                std::atomic<double>& To;
                double From;
                ~Note() { To = ThreadCpu() - From; }
            } note{writerCpu, w0};
            std::string chunk;
            const int perTick = Rate > 0 ? std::max(1, Rate / 200) : 500; // 5 ms ticks when paced
            for (int i = 0; i < Lines;) {
                chunk.clear();
                for (int k = 0; k < perTick && i < Lines; ++k, ++i) {
                    chunk += ChannelLine(i);
                    if ((i + 1) % 10000 == 0 && OnTenThousand) {
                        if (!SendAll(c, chunk))
                            return;
                        chunk.clear();
                        OnTenThousand(i + 1);
                    }
                }
                if (!SendAll(c, chunk))
                    return;
                Sent = i;
                if (Rate > 0) {
                    auto due = Start + std::chrono::duration<double>(static_cast<double>(i) / Rate);
                    std::this_thread::sleep_until(due);
                }
            }
            SendAll(c, std::string("PING :") + kEndToken + "\r\n");
        });
        for (;;) {
            ssize_t n = ::recv(c, buf, sizeof buf, 0);
            if (n <= 0)
                break;
            in.append(buf, static_cast<size_t>(n));
            if (in.find(std::string("PONG :") + kEndToken) != std::string::npos ||
                in.find(std::string("PONG ") + kEndToken) != std::string::npos) {
                Seconds = Since(Start);
                break;
            }
            if (in.size() > 4096)
                in.erase(0, in.size() - 64);
        }
        for (int i = 0; i < 100 && !Release; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ::shutdown(c, SHUT_RDWR);
        writer.join();
        // The server's reader and writer run in the client's process: their CPU is taken off.
        OwnCpu = ThreadCpu() - cpu0 + writerCpu;
        ::close(c);
    }

private:
    int m_fd = -1;
    int m_port = 0;
};

int RunShell(const std::string& cmd) {
    return std::system(cmd.c_str());
}

std::string ShellOut(const std::string& cmd) {
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p)
        return out;
    char buf[256];
    while (fgets(buf, sizeof buf, p))
        out += buf;
    pclose(p);
    while (!out.empty() && (out.back() == '\n' || out.back() == ' '))
        out.pop_back();
    return out;
}

TRichOutputView* ChannelView(TClient& client) {
    const int i = client.Windows().Find("#bench");
    if (i < 0)
        return nullptr;
    return dynamic_cast<TRichOutputView*>(client.Windows().At(i).OutputView.get());
}

// The number after "line " in the newest line of the view; -1 when none.
int NewestLine(const TRichOutputView* view) {
    for (int k = view->LineCount() - 1; k >= 0 && k >= view->LineCount() - 2; --k) {
        const QString t = view->LineText(k);
        const int at = t.indexOf(QLatin1String("line "));
        if (at >= 0)
            return t.mid(at + 5, t.indexOf(QLatin1Char(' '), at + 5) - at - 5).toInt();
    }
    return -1;
}

class PaintWatch : public QObject {
public:
    std::vector<std::pair<double, int>> Paints; // seconds since the flood start, newest line shown
    TRichOutputView* View = nullptr;
    FloodServer* Server = nullptr;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint && Server && Server->FloodStarted && View)
            Paints.emplace_back(Since(Server->Start), NewestLine(View));
        return QObject::eventFilter(o, e);
    }
};

struct TClientRun {
    double Seconds = -1;
    double ClientCpu = 0;
    double XCpu = 0;
    long PeakKb = 0;
    std::vector<long> RssKb; // every 10,000 lines
    double MaxFreshGap = -1;
    int FreshPaints = 0;
    int Shown = 0;      // flood lines that went to the channel window
    int LastShown = -1; // the number of the newest line in the view at the end
};

TClientRun RunClient(int lines, int rate, pid_t xvfb, bool watchPaints) {
    TClientRun run;
    FloodServer server;
    server.Lines = lines;
    server.Rate = rate;
    double cpu0 = 0, x0 = 0;
    std::atomic<bool> sampleCpu{false};
    server.OnFloodStart = [&] { sampleCpu = true; };
    std::vector<long> rss;
    server.OnTenThousand = [&](int) {};
    std::thread serve([&] { server.ServeOne(); });

    TMainWindow window;
    window.resize(1000, 700);
    window.show();
    TClient& client = window.Client();
    auto& s = client.Settings();
    bench::UseLoopbackServer(s, server.Port());
    s.Timestamp = true;
    client.Output().ShowLineTap = [&run](const std::string& window, const std::string& text) {
        if (window == "#bench" && text.find("line ") != std::string::npos)
            ++run.Shown;
    };
    client.Link().Connect1Click();

    PaintWatch watch;
    watch.Server = &server;
    bool hooked = false, started = false;
    unsigned base = 0;
    QElapsedTimer limit;
    limit.start();
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (!hooked) {
            if (TRichOutputView* v = ChannelView(client)) {
                client.Windows().SetActive(client.Windows().Find("#bench"));
                client.ActiveWindowName = "#bench";
                if (watchPaints) {
                    watch.View = v;
                    v->viewport()->installEventFilter(&watch);
                }
                hooked = true;
            }
        }
        if (sampleCpu && !started) {
            started = true;
            cpu0 = SelfCpu();
            x0 = ProcessCpu(xvfb);
            base = client.Link().LinesReceived();
        }
        if (started) {
            const unsigned got = client.Link().LinesReceived() - base;
            while (rss.size() < got / 10000)
                rss.push_back(StatusKb(getpid(), "VmRSS:"));
        }
    });
    // A real event loop that sleeps while nothing happens, as the client's own does.
    QEventLoop loop;
    QTimer done;
    QObject::connect(&done, &QTimer::timeout, [&] {
        if (server.Seconds >= 0 || limit.elapsed() > 600000 ||
            (server.FloodStarted &&
             Since(server.Start) > static_cast<double>(lines) / std::max(rate, 1) + 120))
            loop.quit();
    });
    done.start(50);
    // Often until the view is there, then at a pace that costs the client little.
    tick.start(5);
    QTimer slower;
    slower.setSingleShot(true);
    QObject::connect(&slower, &QTimer::timeout, [&] { tick.setInterval(50); });
    slower.start(static_cast<int>(server.Settle * 1000) - 200);
    loop.exec();
    // Settle the last paint, then take the figures.
    QTimer::singleShot(300, &loop, [&] { loop.quit(); });
    loop.exec();
    run.Seconds = server.Seconds;
    if (TRichOutputView* v = ChannelView(client)) {
        run.LastShown = NewestLine(v);
    }
    server.Release = true;
    client.Link().Disconnect();
    serve.join();
    run.ClientCpu = SelfCpu() - cpu0 - server.OwnCpu;
    run.XCpu = ProcessCpu(xvfb) - x0;
    run.PeakKb = StatusKb(getpid(), "VmHWM:");
    run.RssKb = rss;
    if (watchPaints && run.Seconds > 0) {
        // The longest time without a paint of a newer line, from the flood's start to its end.
        double last = 0;
        int newest = -1;
        double gap = 0;
        for (auto [t, n] : watch.Paints) {
            if (t > run.Seconds)
                break;
            if (n > newest) {
                gap = std::max(gap, t - last);
                last = t;
                newest = n;
                ++run.FreshPaints;
            }
        }
        gap = std::max(gap, run.Seconds - last);
        run.MaxFreshGap = gap;
    }
    if (TRichOutputView* v = ChannelView(client))
        v->viewport()->removeEventFilter(&watch);
    return run;
}

struct TIrssiRun {
    double Seconds = -1;
    double IrssiCpu = 0;
    double TermCpu = 0;
    long PeakKb = 0;
    std::vector<long> RssKb;
    bool Ok = false;
};

TIrssiRun RunIrssi(int lines, int rate) {
    TIrssiRun run;
    QTemporaryDir home;
    {
        std::ofstream cfg(home.filePath("config").toStdString());
        cfg << "settings = { core = { real_name = \"bench\"; user_name = \"ann\"; nick = \"ann\"; };\n"
               "  \"fe-common/core\" = { autolog = \"no\"; };\n"
               "  \"fe-text\" = { actlist_sort = \"refnum\"; }; };\n";
    }
    FloodServer server;
    server.Lines = lines;
    server.Rate = rate;
    server.Settle = 3.0;
    server.Release = true;
    const std::string sock = home.filePath("tmux.sock").toStdString();
    const std::string tmux = "tmux -S " + sock + " -f /dev/null";
    pid_t irssi = 0, tmuxServer = 0, tmuxClient = 0, tmuxAttached = 0;
    double irssi0 = 0, term0 = 0;
    std::vector<long> rss;
    server.OnFloodStart = [&] {
        RunShell(tmux + " send-keys -t bench '/window goto #bench' Enter");
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        irssi0 = ProcessCpu(irssi);
        term0 = ProcessCpu(tmuxServer) + ProcessCpu(tmuxClient) + ProcessCpu(tmuxAttached);
    };
    server.OnTenThousand = [&](int) { rss.push_back(StatusKb(irssi, "VmRSS:")); };
    std::thread serve([&] { server.ServeOne(); });
    RunShell(tmux + " new-session -d -s bench -x 160 -y 50 'irssi --home=" + home.path().toStdString() +
             " -c 127.0.0.1 -p " + std::to_string(server.Port()) + " -n ann'");
    // An attached client on a pseudo terminal, so tmux really draws the screen.
    tmuxClient = fork();
    if (tmuxClient == 0) {
        setsid();
        // The terminal's output goes nowhere; tmux still draws every change into it.
        const int devnull = ::open("/dev/null", O_WRONLY);
        dup2(devnull, 1);
        dup2(devnull, 2);
        const std::string attach = "stty cols 160 rows 50; exec " + tmux + " attach -t bench";
        execlp("script", "script", "-qfc", attach.c_str(), "/dev/null", static_cast<char*>(nullptr));
        _exit(127);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    irssi = std::atoi(ShellOut(tmux + " list-panes -t bench -F '#{pane_pid}'").c_str());
    tmuxServer = std::atoi(ShellOut(tmux + " display -p -t bench '#{pid}'").c_str());
    tmuxAttached = std::atoi(ShellOut(tmux + " list-clients -F '#{client_pid}'").c_str());
    QElapsedTimer limit;
    limit.start();
    while (
        server.Seconds < 0 && limit.elapsed() < 600000 &&
        !(server.FloodStarted && Since(server.Start) > static_cast<double>(lines) / std::max(rate, 1) + 120))
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    run.Seconds = server.Seconds;
    run.IrssiCpu = ProcessCpu(irssi) - irssi0;
    run.TermCpu = ProcessCpu(tmuxServer) + ProcessCpu(tmuxClient) + ProcessCpu(tmuxAttached) - term0;
    run.PeakKb = StatusKb(irssi, "VmHWM:");
    run.RssKb = rss;
    run.Ok = irssi > 0 && run.Seconds > 0;
    RunShell(tmux + " kill-server 2>/dev/null");
    serve.join();
    int status = 0;
    kill(tmuxClient, SIGTERM);
    waitpid(tmuxClient, &status, 0);
    return run;
}

// The child side of a client run: runs the client and writes its figures to `fd`.
int ChildRun(int argc, char** argv, int fd, int lines, int rate, pid_t xvfb, bool watchPaints) {
    TClientRun r;
    {
        QApplication app(argc, argv);
        r = RunClient(lines, rate, xvfb, watchPaints);
    }
    std::string out;
    auto put = [&out](const void* p, size_t n) { out.append(static_cast<const char*>(p), n); };
    put(&r.Seconds, sizeof r.Seconds);
    put(&r.ClientCpu, sizeof r.ClientCpu);
    put(&r.XCpu, sizeof r.XCpu);
    put(&r.PeakKb, sizeof r.PeakKb);
    put(&r.MaxFreshGap, sizeof r.MaxFreshGap);
    put(&r.FreshPaints, sizeof r.FreshPaints);
    put(&r.Shown, sizeof r.Shown);
    put(&r.LastShown, sizeof r.LastShown);
    const size_t n = r.RssKb.size();
    put(&n, sizeof n);
    put(r.RssKb.data(), n * sizeof(long));
    size_t done = 0;
    while (done < out.size()) {
        const ssize_t w = ::write(fd, out.data() + done, out.size() - done);
        if (w <= 0)
            break;
        done += static_cast<size_t>(w);
    }
    ::close(fd);
    return 0;
}

// Each client run is a fresh process of this program (started again, not only forked), so its
// memory is its own, as the client's is when it starts.
TClientRun RunClientInChild(char** argv, int lines, int rate, pid_t xvfb, bool watchPaints) {
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    const pid_t child = fork();
    if (child == 0) {
        ::close(fds[0]);
        const std::string fd = std::to_string(fds[1]), l = std::to_string(lines), r = std::to_string(rate),
                          x = std::to_string(xvfb), w = watchPaints ? "1" : "0";
        execl("/proc/self/exe", argv[0], "--child-run", fd.c_str(), l.c_str(), r.c_str(), x.c_str(),
              w.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    ::close(fds[1]);
    std::string in;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n <= 0)
            break;
        in.append(buf, static_cast<size_t>(n));
    }
    ::close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    TClientRun r;
    size_t at = 0;
    auto get = [&](void* p, size_t n) {
        if (at + n > in.size())
            return false;
        std::memcpy(p, in.data() + at, n);
        at += n;
        return true;
    };
    size_t n = 0;
    if (!get(&r.Seconds, sizeof r.Seconds) || !get(&r.ClientCpu, sizeof r.ClientCpu) ||
        !get(&r.XCpu, sizeof r.XCpu) || !get(&r.PeakKb, sizeof r.PeakKb) ||
        !get(&r.MaxFreshGap, sizeof r.MaxFreshGap) || !get(&r.FreshPaints, sizeof r.FreshPaints) ||
        !get(&r.Shown, sizeof r.Shown) || !get(&r.LastShown, sizeof r.LastShown) || !get(&n, sizeof n))
        return TClientRun{};
    r.RssKb.resize(n);
    if (!get(r.RssKb.data(), n * sizeof(long)))
        r.RssKb.clear();
    return r;
}

void PrintRss(const char* who, const std::vector<long>& rss) {
    std::printf("  %s memory every 10,000 lines (MB):", who);
    for (long kb : rss)
        std::printf(" %ld", kb / 1024);
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv) {
    setvbuf(stdout, nullptr, _IOLBF, 0);
    if (argc == 7 && std::strcmp(argv[1], "--child-run") == 0) {
        int one = 1;
        return ChildRun(one, argv, std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]),
                        static_cast<pid_t>(std::atoi(argv[5])), std::strcmp(argv[6], "1") == 0);
    }
    int paced = 100000;
    bool irssi = true, flood = true, pacedRun = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-irssi") == 0)
            irssi = false;
        else if (std::strcmp(argv[i], "--no-flood") == 0)
            flood = false;
        else if (std::strcmp(argv[i], "--no-paced") == 0)
            pacedRun = false;
        else
            paced = std::atoi(argv[i]);
    }
    const pid_t xvfb = bench::StartXvfbForQt();
    QTemporaryDir home;
    if (qEnvironmentVariableIsEmpty("QUORVEL_HOME"))
        qputenv("QUORVEL_HOME", home.path().toUtf8());
    int rc = 0;
    {
        if (flood) {
            TClientRun r = RunClientInChild(argv, 100000, 0, xvfb, true);
            std::printf("full-speed flood, 100,000 lines: %.3f s to the PONG, %d paints with newer lines\n",
                        r.Seconds, r.FreshPaints);
            std::printf("  lines shown %d, newest on screen line %d%s\n", r.Shown, r.LastShown,
                        r.Shown == 100000 && r.LastShown == 99999 ? "" : "  LINES MISSING");
            std::printf("  longest time without newer lines on screen: %6.0f ms   (goal <= 250 ms)%s\n",
                        r.MaxFreshGap * 1000, r.MaxFreshGap >= 0 && r.MaxFreshGap <= 0.25 ? "" : "  MISSED");
        }
        if (pacedRun) {
            TClientRun r = RunClientInChild(argv, paced, 10000, xvfb, false);
            const double us = (r.ClientCpu + r.XCpu) * 1e6 / paced;
            std::printf("paced 10,000 lines/s, %d lines: %.2f s to the PONG\n", paced, r.Seconds);
            std::printf("  lines shown %d, newest on screen line %d%s\n", r.Shown, r.LastShown,
                        r.Shown == paced && r.LastShown == paced - 1 ? "" : "  LINES MISSING");
            std::printf("  client %.2f s + Xvfb %.2f s CPU = %.1f us a line   (goal <= 13 us, and <= 1/5 of "
                        "irssi+terminal)\n",
                        r.ClientCpu, r.XCpu, us);
            std::printf("  client peak memory %ld MB\n", r.PeakKb / 1024);
            PrintRss("client", r.RssKb);
            if (irssi) {
                TIrssiRun ir = RunIrssi(paced, 10000);
                if (!ir.Ok) {
                    std::printf("irssi run failed (no PONG)\n");
                } else {
                    const double ius = (ir.IrssiCpu + ir.TermCpu) * 1e6 / paced;
                    std::printf("irssi in tmux, same stream: %.2f s to the PONG\n", ir.Seconds);
                    std::printf("  irssi %.2f s + tmux %.2f s CPU = %.1f us a line\n", ir.IrssiCpu,
                                ir.TermCpu, ius);
                    std::printf("  irssi peak memory %ld MB\n", ir.PeakKb / 1024);
                    PrintRss("irssi", ir.RssKb);
                    std::printf("  ratio client+X / irssi+terminal: %.2f   (goal <= 0.20)%s\n", us / ius,
                                us / ius <= 0.2 ? "" : "  MISSED");
                    std::printf("  peak memory client %ld MB vs irssi %ld MB   (goal: below irssi's)%s\n",
                                r.PeakKb / 1024, ir.PeakKb / 1024, r.PeakKb < ir.PeakKb ? "" : "  MISSED");
                }
            }
        }
    }
    kill(xvfb, SIGTERM);
    int status = 0;
    waitpid(xvfb, &status, 0);
    return rc;
}

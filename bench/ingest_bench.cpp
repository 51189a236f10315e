// Ingest of a server flood, end to end: a loopback server sends a welcome, a 2000-nick NAMES,
// 100,000 channel PRIVMSG lines with colour codes, a 50,000-line channel list and a final PING,
// and measures the time from its first flood byte to the PONG that answers it. The same stream
// goes once to a raw reader (read and look for the PING: the limit) and once to the client,
// through the real connection, reader thread, hand-off, dispatcher, output pipeline and views.
//
//   ingest_bench [privmsg-lines] [list-lines] [--headless | --null-views] [--paced=lines-per-second]
//
// --paced sends the client the stream one line at a time at that rate, so the CPU per line shows
// what a busy channel costs when lines come one by one rather than in big reads.
// --headless runs the client over in-memory views instead of the Qt main window (offscreen);
// --null-views over views that keep nothing, which leaves the connection, hand-off and dispatch.
#include "app/client.h"
#include "app/host.h"
#include "app/ui/main_window.h"
#include "display/memory_output_view.h"
#include "protocol/server_link.h"

#include "bench_stream.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <time.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

const char* kEndToken = "bench-end";

std::string BuildFlood(int privmsgs, int listLines) {
    std::string s;
    s.reserve(static_cast<size_t>(privmsgs) * 140 + static_cast<size_t>(listLines) * 70 + 100000);
    s += bench::ChannelHeader();
    for (int i = 0; i < privmsgs; ++i)
        s += bench::ChannelLine(i);
    s += ":irc.bench.test 321 ann Channel :Users  Name\r\n";
    for (int i = 0; i < listLines; ++i)
        s += ":irc.bench.test 322 ann #chan" + std::to_string(i) + " " + std::to_string(i % 300) +
             " :topic of channel number " + std::to_string(i) + "\r\n";
    s += ":irc.bench.test 323 ann :End of /LIST\r\n";
    s += std::string("PING :") + kEndToken + "\r\n";
    return s;
}

double CpuSeconds(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

long PeakRssKb() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_maxrss;
}

// Serves one connection: waits for the USER line, sends the flood, waits for the PONG.
class FloodServer {
public:
    explicit FloodServer(const std::string& flood) : m_flood(flood) { m_fd = bench::ListenLoopback(m_port); }
    ~FloodServer() { ::close(m_fd); }
    int Port() const { return m_port; }

    // Blocks: returns seconds from the first flood byte to the PONG, or -1.
    double ServeOne() {
        int c = ::accept(m_fd, nullptr, nullptr);
        if (c < 0)
            return -1;
        std::string in;
        char buf[65536];
        while (in.find("USER ") == std::string::npos ||
               in.find('\n', in.find("USER ")) == std::string::npos) {
            ssize_t n = ::recv(c, buf, sizeof buf, 0);
            if (n <= 0) {
                ::close(c);
                return -1;
            }
            in.append(buf, static_cast<size_t>(n));
        }
        in.clear();
        auto t0 = Clock::now();
        Started = t0;
        StartedFlag = true;
        std::thread writer([&] {
            if (PacedLinesPerSecond > 0) {
                SendPaced(c);
                AddServerCpu(CpuSeconds(CLOCK_THREAD_CPUTIME_ID));
                return;
            }
            size_t done = 0;
            while (done < m_flood.size()) {
                ssize_t n = ::send(c, m_flood.data() + done, m_flood.size() - done, MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                done += static_cast<size_t>(n);
            }
            AddServerCpu(CpuSeconds(CLOCK_THREAD_CPUTIME_ID));
        });
        double result = -1;
        for (;;) {
            ssize_t n = ::recv(c, buf, sizeof buf, 0);
            if (n <= 0)
                break;
            in.append(buf, static_cast<size_t>(n));
            size_t p = in.find(std::string("PONG :") + kEndToken);
            if (p == std::string::npos)
                p = in.find(std::string("PONG ") + kEndToken);
            if (p != std::string::npos) {
                result = std::chrono::duration<double>(Clock::now() - t0).count();
                break;
            }
            if (in.size() > 4096)
                in.erase(0, in.size() - 64);
        }
        ::shutdown(c, SHUT_RDWR);
        writer.join();
        ::close(c);
        AddServerCpu(CpuSeconds(CLOCK_THREAD_CPUTIME_ID));
        return result;
    }

    Clock::time_point Started;
    std::atomic<bool> StartedFlag{false};
    // CPU seconds the server's own threads used (ServeOne runs on a thread of its own).
    std::atomic<double> ServerCpu{0};
    // Above 0: the lines go out one by one at this rate, as from a busy channel, instead of at once.
    int PacedLinesPerSecond = 0;

private:
    void SendPaced(int c) {
        const auto start = Clock::now();
        const auto step = std::chrono::nanoseconds(1000000000LL / PacedLinesPerSecond);
        size_t from = 0;
        for (long i = 0; from < m_flood.size(); ++i) {
            size_t end = m_flood.find('\n', from);
            end = end == std::string::npos ? m_flood.size() : end + 1;
            std::this_thread::sleep_until(start + i * step);
            for (size_t done = from; done < end;) {
                ssize_t n = ::send(c, m_flood.data() + done, end - done, MSG_NOSIGNAL);
                if (n <= 0)
                    return;
                done += static_cast<size_t>(n);
            }
            from = end;
        }
    }

    void AddServerCpu(double seconds) {
        double old = ServerCpu.load();
        while (!ServerCpu.compare_exchange_weak(old, old + seconds)) {
        }
    }

    std::string m_flood;
    int m_fd = -1;
    int m_port = 0;
};

// The limit: read the stream, find the PING, answer it.
void RawReader(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
        return;
    std::string reg = "NICK ann\r\nUSER ann x y :raw\r\n";
    ::send(fd, reg.data(), reg.size(), MSG_NOSIGNAL);
    std::string window;
    std::string needle = std::string("PING :") + kEndToken;
    char buf[65536];
    for (;;) {
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0)
            break;
        window.append(buf, static_cast<size_t>(n));
        if (window.find(needle) != std::string::npos) {
            std::string pong = std::string("PONG :") + kEndToken + "\r\n";
            ::send(fd, pong.data(), pong.size(), MSG_NOSIGNAL);
            break;
        }
        if (window.size() > needle.size())
            window.erase(0, window.size() - needle.size());
    }
    char tail[256];
    while (::recv(fd, tail, sizeof tail, 0) > 0) {
    }
    ::close(fd);
}

// A view that keeps only its length: isolates the connection, hand-off and dispatch cost.
class NullOutputView : public IOutputView {
public:
    int Length() const override { return m_length; }
    void AppendLine(const std::string& text, const TCharFormat&) override {
        m_length += int(text.size()) + 1;
    }
    void FormatRange(int, int, const TCharFormat&) override {}
    void Clear() override { m_length = 0; }
    std::string Text() const override { return {}; }
    void SetFont(const TViewFont&) override {}
    void SetColors(TRgb, TRgb) override {}
    TRgb BackgroundColor() const override { return 0; }
    void SetWordWrap(bool) override {}
    bool CaretAtEnd() const override { return true; }
    void MoveCaretToEnd() override {}
    void MoveCaretBack(int) override {}
    void ScrollToBottom() override {}

private:
    int m_length = 0;
};

class BenchHost : public IHost {
public:
    bool NullViews = false;
    std::unique_ptr<IOutputView> CreateOutputView() override {
        if (NullViews)
            return std::make_unique<NullOutputView>();
        return std::make_unique<MemoryOutputView>();
    }
    bool IsForeground() const override { return true; }
    void ProcessEvents() override { QApplication::processEvents(); }
    TAnswer Ask(const std::string&, const std::string&, TQuestionKind) override { return TAnswer::No; }
};

int CountLines(const std::string& flood) {
    int n = 0;
    for (char ch : flood)
        n += ch == '\n';
    return n;
}

// Runs the client against the server until the PONG (or the time limit); seconds or -1.
// dispatched: seconds until the last line of the flood had been dispatched.
double RunClient(TClient& client, FloodServer& server, int floodLines, double& dispatched) {
    std::atomic<double> result{-2};
    std::thread serve([&] { result = server.ServeOne(); });
    auto& s = client.Settings();
    bench::UseLoopbackServer(s, server.Port());
    client.Link().Connect1Click();
    QElapsedTimer limit;
    limit.start();
    unsigned base = client.Link().LinesReceived();
    dispatched = -1;
    // The count is checked between hand-offs, so a full count means the PING has been handled.
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (dispatched < 0 && server.StartedFlag &&
            client.Link().LinesReceived() - base >= unsigned(floodLines))
            dispatched = std::chrono::duration<double>(Clock::now() - server.Started).count();
    });
    // Paced, a check every millisecond would be a wake-up of its own beside almost every line.
    check.start(server.PacedLinesPerSecond > 0 ? 20 : 1);
    while (result.load() == -2 && limit.elapsed() < 300000) {
        // Waits for the next event: a loop that only polls would count its own spinning as the
        // client's CPU.
        QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        // Without an answer to the PING two seconds after the last line, stop waiting.
        if (dispatched > 0 &&
            std::chrono::duration<double>(Clock::now() - server.Started).count() > dispatched + 2)
            break;
    }
    client.Link().Disconnect();
    serve.join();
    double r = result.load();
    return r == -2 ? -1 : r;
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
    int privmsgs = 100000, listLines = 50000;
    bool headless = false, nullViews = false;
    int paced = 0;
    int positional = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--headless") == 0)
            headless = true;
        else if (std::strcmp(argv[i], "--null-views") == 0)
            headless = nullViews = true;
        else if (std::strncmp(argv[i], "--paced=", 8) == 0)
            paced = std::atoi(argv[i] + 8);
        else if (positional++ == 0)
            privmsgs = std::atoi(argv[i]);
        else
            listLines = std::atoi(argv[i]);
    }
    std::string flood = BuildFlood(privmsgs, listLines);
    int lines = privmsgs + listLines;
    std::printf("flood: %d PRIVMSG + %d channel-list lines (+ welcome, 2000-nick NAMES, PING), %.1f MB\n",
                privmsgs, listLines, static_cast<double>(flood.size()) / 1e6);
    if (paced > 0)
        std::printf("paced: %d lines a second, one line per send (the raw reader gets the flood at once)\n",
                    paced);

    double raw = -1;
    {
        FloodServer server(flood);
        std::thread reader([&] { RawReader(server.Port()); });
        raw = server.ServeOne();
        reader.join();
    }
    std::printf("raw reader:        %8.3f s\n", raw);

    double client = -1, dispatched = -1;
    int floodLines = CountLines(flood);
    // CPU of the client: the whole process less the server's threads; and of its main thread.
    double clientCpu = 0, mainCpu = 0;
    {
        FloodServer server(flood);
        server.PacedLinesPerSecond = paced;
        if (headless) {
            BenchHost host;
            host.NullViews = nullViews;
            TClient c(host);
            c.CreateServerWindow();
            const double p0 = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID), m0 = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
            client = RunClient(c, server, floodLines, dispatched);
            clientCpu = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - p0 - server.ServerCpu.load();
            mainCpu = CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - m0;
        } else {
            TMainWindow window;
            window.show();
            const double p0 = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID), m0 = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
            client = RunClient(window.Client(), server, floodLines, dispatched);
            clientCpu = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - p0 - server.ServerCpu.load();
            mainCpu = CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - m0;
        }
    }
    const char* mode = nullViews ? "null views" : headless ? "memory views" : "Qt window";
    if (dispatched > 0)
        std::printf("client (%s): last line dispatched after %8.3f s\n", mode, dispatched);
    if (client < 0) {
        std::printf("client (%s): no PONG to the final PING (is the PING handler in?)\n", mode);
        if (raw > 0 && dispatched > 0)
            std::printf("ratio dispatched/raw: %8.1f\n", dispatched / raw);
        std::printf("peak memory:       %8ld MB\n", PeakRssKb() / 1024);
        return 1;
    }
    std::printf("client (%s): %8.3f s  (%.1f us a line)\n", mode, client, client * 1e6 / lines);
    std::printf("client CPU:        %8.3f s  (%.2f us a line; main thread %.2f us a line)\n", clientCpu,
                clientCpu * 1e6 / lines, mainCpu * 1e6 / lines);
    if (raw > 0)
        std::printf("ratio client/raw:  %8.1f\n", client / raw);
    std::printf("peak memory:       %8ld MB\n", PeakRssKb() / 1024);
    return 0;
}

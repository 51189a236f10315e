// Moves one file over loopback from a sending client to a receiving client at each packet size,
// through the real send loop and the real receive path, and prints the throughput beside a plain
// socket copy of the same file (the limit), then each side of the client against the plain
// lockstep exchange. Usage: dcc_bench [megabytes, default 200] [8192] [rounds, default 7] [--unpinned]
//
// A lockstep exchange over loopback is bound by how fast one thread wakes the other, and on a
// machine of many processors that swings by a factor of two or three from one run to the next
// with the processors the threads land on. So by default everything runs on the same two
// processors, plain exchange and client alike; --unpinned leaves the choice to the scheduler.
#include "app/client.h"
#include "app/host.h"
#include "display/memory_output_view.h"
#include "protocol/server_link.h"
#include "transfer/receive_window.h"
#include "transfer/send_window.h"
#include "transfer/transfers.h"

#include "bench_stream.h"
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sched.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

class BenchHost : public IHost {
public:
    std::unique_ptr<IOutputView> CreateOutputView() override { return std::make_unique<MemoryOutputView>(); }
    bool IsForeground() const override { return true; }
    TAnswer Ask(const std::string&, const std::string&, TQuestionKind) override { return TAnswer::Yes; }
};

int FreePort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    socklen_t len = sizeof sa;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
    ::close(fd);
    return ntohs(sa.sin_port);
}

QByteArray Md5(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash h(QCryptographicHash::Md5);
    h.addData(&f);
    return h.result();
}

// A plain copy: one thread reads the file and writes 64 KB pieces, the other reads and writes them.
double PlainCopy(const QString& from, const QString& to, int64_t size) {
    int port = 0;
    const int lfd = bench::ListenLoopback(port, 1);
    QElapsedTimer t;
    t.start();
    std::thread sender([&] {
        int c = ::accept(lfd, nullptr, nullptr);
        int in = ::open(QFile::encodeName(from).constData(), O_RDONLY);
        char buf[65536];
        ssize_t n;
        while ((n = ::read(in, buf, sizeof buf)) > 0)
            for (ssize_t off = 0; off < n;) {
                ssize_t w = ::send(c, buf + off, static_cast<size_t>(n - off), MSG_NOSIGNAL);
                if (w <= 0)
                    break;
                off += w;
            }
        ::close(in);
        ::close(c);
    });
    int fd = bench::ConnectLoopback(port);
    int out = ::open(QFile::encodeName(to).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    char buf[65536];
    ssize_t n;
    int64_t got = 0;
    while ((n = ::recv(fd, buf, sizeof buf, 0)) > 0) {
        [[maybe_unused]] ssize_t w = ::write(out, buf, static_cast<size_t>(n));
        got += n;
    }
    ::close(out);
    ::close(fd);
    sender.join();
    ::close(lfd);
    double s = t.elapsed() / 1000.0;
    return got == size ? size / 1e6 / s : 0;
}

// The protocol's own limit at a block size: the same lockstep (one block per acknowledgement) between
// two plain threads, without files, event loop or hand-off.
double Lockstep(int block, int64_t size) {
    int sv[2];
    int port = 0;
    const int lfd = bench::ListenLoopback(port, 1);
    int one = 1;
    sv[0] = bench::ConnectLoopback(port);
    ::setsockopt(sv[0], IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sv[1] = ::accept(lfd, nullptr, nullptr);
    ::setsockopt(sv[1], IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    QElapsedTimer t;
    t.start();
    std::thread sender([&] {
        std::vector<char> buf(static_cast<size_t>(block), 'x');
        char ack[4];
        for (int64_t sent = 0; sent < size;) {
            size_t n = static_cast<size_t>(std::min<int64_t>(block, size - sent));
            if (::send(sv[1], buf.data(), n, MSG_NOSIGNAL) <= 0)
                break;
            sent += static_cast<int64_t>(n);
            if (sent < size && ::recv(sv[1], ack, 4, MSG_WAITALL) != 4)
                break;
        }
    });
    char buf[65536];
    int64_t got = 0;
    while (got < size) {
        ssize_t n = ::recv(sv[0], buf, sizeof buf, 0);
        if (n <= 0)
            break;
        got += n;
        uint32_t v = htonl(static_cast<uint32_t>(got));
        ::send(sv[0], &v, 4, MSG_NOSIGNAL);
    }
    sender.join();
    ::close(sv[0]);
    ::close(sv[1]);
    ::close(lfd);
    return size / 1e6 / (t.elapsed() / 1000.0);
}

// The plain lockstep sender of Lockstep on a listening port, for the client's receive side; in
// seconds the time from the connection to the receiver's close after the last acknowledgement.
void PlainSendOne(int lfd, int block, int64_t size, double& seconds) {
    int c = ::accept(lfd, nullptr, nullptr);
    QElapsedTimer t;
    t.start();
    int one = 1;
    ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    std::vector<char> buf(static_cast<size_t>(block), 'x');
    char ack[4];
    for (int64_t sent = 0; sent < size;) {
        size_t n = static_cast<size_t>(std::min<int64_t>(block, size - sent));
        if (::send(c, buf.data(), n, MSG_NOSIGNAL) <= 0)
            break;
        sent += static_cast<int64_t>(n);
        if (sent < size && ::recv(c, ack, 4, MSG_WAITALL) != 4)
            break;
    }
    while (::recv(c, ack, 4, 0) > 0) {
    }
    seconds = t.nsecsElapsed() / 1e9;
    ::close(c);
}

// The plain lockstep receiver of Lockstep, connecting to the client's send side; bytes received,
// and in seconds the time from the connection to the last byte.
int64_t PlainReceive(int port, int64_t size, double& seconds) {
    int fd = -1;
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<uint16_t>(port));
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (int i = 0; i < 200; ++i) {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0)
            break;
        ::close(fd);
        fd = -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (fd < 0)
        return 0;
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    QElapsedTimer t;
    t.start();
    char buf[65536];
    int64_t got = 0;
    while (got < size) {
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0)
            break;
        got += n;
        uint32_t v = htonl(static_cast<uint32_t>(got));
        ::send(fd, &v, 4, MSG_NOSIGNAL);
    }
    seconds = t.nsecsElapsed() / 1e9;
    ::close(fd);
    return got;
}

// The client sends to the plain receiver: MB/s over the connection's lifetime as the receiver
// sees it. The event loop runs as in the client and is left by a call the receiver posts, so the
// bench itself wakes the main thread no more than the transfer does.
double ClientSendsToPlain(const QString& source, int packetIndex, int64_t size) {
    BenchHost host;
    TClient a(host);
    a.State().Connected = true;
    a.Transfers().LocalAddresses = [] { return std::vector<std::string>{"127.0.0.1"}; };
    a.Link().SetTestSink([](const std::string&) { return true; });
    const int port = FreePort();
    a.Transfers().OpenSendWindow();
    TSendWindow& w = *a.Transfers().SendWindow();
    w.ChooseFile(source);
    w.Nick.assign(1, 'b');
    w.Port = std::to_string(port);
    w.PacketIndex = packetIndex;
    w.SendClicked();
    QEventLoop loop;
    int64_t got = 0;
    double seconds = 0;
    std::thread receiver([&] {
        got = PlainReceive(port, size, seconds);
        QMetaObject::invokeMethod(
            &loop, [&] { loop.quit(); }, Qt::QueuedConnection);
    });
    QTimer::singleShot(600000, &loop, [&] { loop.quit(); });
    loop.exec();
    receiver.join();
    w.Close(true);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return got == size && seconds > 0 ? size / 1e6 / seconds : 0;
}

// The plain sender sends to the client: MB/s over the connection's lifetime as the sender sees
// it (until the client closes after the last acknowledgement).
double PlainSendsToClient(const QTemporaryDir& dir, int block, int64_t size) {
    BenchHost host;
    TClient b(host);
    b.State().Connected = true;
    b.Settings().AutoGet = true;
    b.Link().SetTestSink([](const std::string&) { return true; });
    int port = 0;
    const int lfd = bench::ListenLoopback(port, 1);
    QEventLoop loop;
    double seconds = 0;
    std::thread sender([&] {
        PlainSendOne(lfd, block, size, seconds);
        QMetaObject::invokeMethod(
            &loop, [&] { loop.quit(); }, Qt::QueuedConnection);
    });
    b.Transfers().DccOffer = {"plain.bin", "2130706433", std::to_string(port), std::to_string(size), "a"};
    b.Transfers().OpenReceiveWindow();
    QTimer::singleShot(600000, &loop, [&] { loop.quit(); });
    loop.exec();
    // The window closes itself once the file is complete; wait for that before measuring the file.
    for (int i = 0; i < 10000 && b.Transfers().ReceiveWindowExists(); ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    ::shutdown(lfd, SHUT_RDWR);
    sender.join();
    ::close(lfd);
    const QString received = dir.filePath("plain.bin");
    const int64_t got = QFileInfo(received).size();
    QFile::remove(received);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return got == size && seconds > 0 ? size / 1e6 / seconds : 0;
}

// Keeps this thread, and every thread it starts from now on, to the last two processors it may
// use (the first is the likeliest to serve interrupts); the processors, or "" when not pinned.
std::string PinToTwoProcessors() {
    cpu_set_t allowed;
    if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0 || CPU_COUNT(&allowed) < 3)
        return {};
    std::vector<int> cpus;
    for (int c = CPU_SETSIZE - 1; c >= 0 && cpus.size() < 2; --c)
        if (CPU_ISSET(c, &allowed))
            cpus.push_back(c);
    cpu_set_t two;
    CPU_ZERO(&two);
    for (int c : cpus)
        CPU_SET(c, &two);
    if (::sched_setaffinity(0, sizeof two, &two) != 0)
        return {};
    return std::to_string(cpus[1]) + "," + std::to_string(cpus[0]);
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    // Before any thread exists, so that all of them, Qt's own included, inherit it.
    std::vector<char*> args;
    bool pin = true;
    for (int i = 0; i < argc; ++i) {
        if (std::string(argv[i]) == "--unpinned")
            pin = false;
        else
            args.push_back(argv[i]);
    }
    argc = static_cast<int>(args.size());
    argv = args.data();
    const std::string pinned = pin ? PinToTwoProcessors() : std::string();
    QCoreApplication app(argc, argv);
    const int64_t megabytes = argc > 1 ? std::atoll(argv[1]) : 200;
    const int64_t size = megabytes * 1000 * 1000;
    QTemporaryDir dir;
    qputenv("QUORVEL_HOME", dir.path().toLocal8Bit());
    const QString source = dir.filePath("source.bin");
    {
        QFile f(source);
        f.open(QIODevice::WriteOnly);
        QByteArray chunk(1 << 20, '\0');
        uint32_t x = 1;
        for (int64_t written = 0; written < size;) {
            for (char& c : chunk) {
                x = x * 1103515245u + 12345u;
                c = static_cast<char>(x >> 16);
            }
            int64_t n = std::min<int64_t>(chunk.size(), size - written);
            f.write(chunk.constData(), n);
            written += n;
        }
    }
    const QByteArray sourceMd5 = Md5(source);
    // The side-by-side rounds move the first 100 MB (at most) of the same data: long enough that
    // the plain lockstep's first fast moments (both threads still on one processor) do not
    // decide its figure.
    const int64_t side = std::min<int64_t>(size, 100 * 1000 * 1000);
    const QString sideSource = dir.filePath("side.bin");
    {
        QFile from(source), to(sideSource);
        from.open(QIODevice::ReadOnly);
        to.open(QIODevice::WriteOnly);
        to.write(from.read(side));
    }
    std::printf("DCC over loopback, %lld MB file, %s\n", static_cast<long long>(megabytes),
                pinned.empty() ? "on the processors the scheduler picks"
                               : ("on processors " + pinned).c_str());

    const double limit = PlainCopy(source, dir.filePath("plain.bin"), size);
    QFile::remove(dir.filePath("plain.bin"));
    std::printf("%-12s %10.1f MB/s (64 KB pieces, no acknowledgements)\n", "plain copy", limit);

    const int packets[5] = {512, 1024, 2048, 4096, 8192};
    // A second argument "8192" measures that packet size only.
    const int first = argc > 2 && std::atoi(argv[2]) == 8192 ? 4 : 0;
    // A third argument sets the rounds of the side-by-side measurement (default 7).
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 7;
    for (int i = first; i < 5; ++i) {
        BenchHost hostA, hostB;
        TClient a(hostA), b(hostB);
        a.State().Connected = b.State().Connected = true;
        b.Settings().AutoGet = true;
        a.Transfers().LocalAddresses = [] { return std::vector<std::string>{"127.0.0.1"}; };
        const int port = FreePort();
        a.Link().SetTestSink([&](const std::string& line) {
            if (line.find("\x01"
                          "DCC SEND ") != std::string::npos) {
                b.Transfers().DccOffer = {"received.bin", "2130706433", std::to_string(port),
                                          std::to_string(size), "a"};
                QTimer::singleShot(0, [&] { b.Transfers().OpenReceiveWindow(); });
            }
            return true;
        });
        b.Link().SetTestSink([](const std::string&) { return true; });
        a.Transfers().OpenSendWindow();
        TSendWindow& w = *a.Transfers().SendWindow();
        w.ChooseFile(source);
        w.Nick.assign(1, 'b');
        w.Port = std::to_string(port);
        w.PacketIndex = i;
        QElapsedTimer t;
        t.start();
        w.SendClicked();
        // A real event loop (as in the client), left when the receive window has closed itself.
        QEventLoop loop;
        bool started = false;
        QTimer check;
        QObject::connect(&check, &QTimer::timeout, [&] {
            if (b.Transfers().ReceiveWindowExists())
                started = true;
            if ((started && !b.Transfers().ReceiveWindowExists()) || t.elapsed() > 600000)
                loop.quit();
        });
        check.start(10);
        loop.exec();
        const double s = t.elapsed() / 1000.0;
        const QString received = dir.filePath("received.bin");
        const bool intact = Md5(received) == sourceMd5;
        const double lockstep = Lockstep(packets[i], std::min<int64_t>(size, 20 * 1000 * 1000));
        std::printf("%-12d %10.1f MB/s  %5.1f%% of the plain copy; plain lockstep at this size %.1f MB/s%s\n",
                    packets[i], size / 1e6 / s, limit > 0 ? 100.0 * (size / 1e6 / s) / limit : 0.0, lockstep,
                    intact ? "" : "  (file differs!)");
        std::fflush(stdout);
        w.Close(true);
        QFile::remove(received);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Each side of the client against the plain lockstep, measured in turn on the same machine,
        // round after round: the best of each over the rounds, and the median of the rounds' own
        // ratios, so a busy moment does not decide a figure.
        double plainBest = 0, sendsBest = 0, receivesBest = 0;
        std::vector<double> sendRatios, receiveRatios;
        // Each client figure is set against the plain lockstep measured just before and just after
        // it, so a machine that gets busier or quieter meanwhile does not tilt a ratio.
        double plainBefore = Lockstep(packets[i], side);
        plainBest = plainBefore;
        for (int run = 0; run < rounds; ++run) {
            const double sends = ClientSendsToPlain(sideSource, i, side);
            const double plainBetween = Lockstep(packets[i], side);
            const double receives = PlainSendsToClient(dir, packets[i], side);
            const double plainAfter = Lockstep(packets[i], side);
            plainBest = std::max({plainBest, plainBetween, plainAfter});
            sendsBest = std::max(sendsBest, sends);
            receivesBest = std::max(receivesBest, receives);
            sendRatios.push_back(200 * sends / (plainBefore + plainBetween));
            receiveRatios.push_back(200 * receives / (plainBetween + plainAfter));
            if (qEnvironmentVariableIsSet("DCC_BENCH_ROUNDS"))
                std::printf(
                    "  round %d: plain %.1f, sends %.1f, plain %.1f, receives %.1f, plain %.1f MB/s\n", run,
                    plainBefore, sends, plainBetween, receives, plainAfter);
            plainBefore = plainAfter;
        }
        const bool goal = packets[i] == 8192;
        std::printf(
            "%-12s best of %d: client sends %.1f MB/s (%.0f%%), client receives %.1f MB/s (%.0f%%) of the "
            "plain lockstep %.1f MB/s%s\n",
            "", rounds, sendsBest, 100 * sendsBest / plainBest, receivesBest, 100 * receivesBest / plainBest,
            plainBest, goal ? "   (goal >= 90% both)" : "");
        std::printf(
            "%-12s median of the rounds, each against the plain lockstep around it: client sends %.0f%%, "
            "client receives %.0f%%%s\n",
            "", Median(sendRatios), Median(receiveRatios), goal ? "   (goal >= 90% both)" : "");
        std::fflush(stdout);
    }
    return 0;
}

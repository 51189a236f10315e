// 100,000 channel lines with colour codes through the dispatcher and the output pipeline into a
// real (offscreen) output view. Prints lines per second, the time of every 10,000 lines (which
// must not grow with what the view already holds) and the peak memory. BENCH_HIDDEN=1 keeps the
// views unshown, which leaves out painting. The first argument overrides the number of lines.
#include "app/client.h"
#include "app/host.h"
#include "display/output_pipeline.h"
#include "display/ui/rich_output_view.h"
#include "protocol/dispatcher.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <string>
#include <sys/resource.h>
#include <time.h>
#include <vector>

namespace {

class BenchHost : public IHost {
public:
    std::vector<TRichOutputView*> views;
    std::unique_ptr<IOutputView> CreateOutputView() override {
        auto v = std::make_unique<TRichOutputView>();
        v->resize(800, 600);
        if (qEnvironmentVariableIsEmpty("BENCH_HIDDEN"))
            v->show();
        views.push_back(v.get());
        return v;
    }
    bool IsForeground() const override { return true; }
    void ProcessEvents() override { QApplication::processEvents(); }
    TAnswer Ask(const std::string&, const std::string&, TQuestionKind) override { return TAnswer::No; }
};

// CPU seconds of this thread: on a loaded machine the wall clock also counts other programs.
double ThreadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

long PeakRssKb() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_maxrss;
}

std::string ChannelLine(int i) {
    static const char* nicks[] = {"alice", "bob", "carol", "dave", "erin", "frank", "grace", "heidi"};
    std::string n = nicks[i % 8];
    return ":" + n + "!~" + n + "@host" + std::to_string(i % 97) + ".example PRIVMSG #bench :line " +
           std::to_string(i) +
           " \x03"
           "04red\x03 and \x02"
           "bold\x02 \x03"
           "12,08blue on yellow\x03 " +
           "\x1funderlined\x1f plain text to make the line about as long as chat lines are";
}

// One flood through a fresh client. With flushEveryRead the views move their collected lines into
// the document after every read, so every line is inserted and the visible ones laid out and
// painted; without it they batch as in use, and lines that the 1 MiB rule empties away before the
// next batch never reach the document at all.
void Flood(const std::vector<std::string>& lines, bool flushEveryRead) {
    const int total = static_cast<int>(lines.size());
    const int batch = 10000;
    // Lines arrive in reads of many lines; the event loop runs (and paints) between reads.
    const int perRead = 50;

    BenchHost host;
    TClient client(host);
    client.Settings().Timestamp = true;
    client.CreateServerWindow();
    client.Windows().Create("#bench");
    client.Windows().SetActive(1);
    client.ActiveWindowName = "#bench";
    QApplication::processEvents();
    auto& dispatcher = client.Dispatcher();

    std::printf("\n%s\n",
                flushEveryRead
                    ? "every read flushed into the document (each line inserted, visible ones painted)"
                    : "batched as in use (view updated at most every 40..200 ms)");
    std::printf("%10s %12s %14s %12s\n", "lines", "batch ms", "us per line", "peak RSS KB");
    QElapsedTimer all;
    all.start();
    const double cpu0 = ThreadCpuSeconds();
    QElapsedTimer t;
    t.start();
    double first = 0, worst = 0;
    for (int i = 0; i < total; ++i) {
        dispatcher.HandleServerLine(lines[static_cast<size_t>(i)]);
        if ((i + 1) % perRead == 0) {
            if (flushEveryRead)
                for (auto* v : host.views)
                    v->Flush();
            QApplication::processEvents();
        }
        if ((i + 1) % batch == 0) {
            double ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
            if (first == 0)
                first = ms;
            worst = std::max(worst, ms);
            std::printf("%10d %12.1f %14.2f %12ld\n", i + 1, ms, ms * 1000.0 / batch, PeakRssKb());
            std::fflush(stdout);
            t.restart();
        }
    }
    // Whatever is still collected goes into the documents and is painted before the clock stops.
    for (auto* v : host.views)
        v->Flush();
    QApplication::processEvents();
    const double secs = static_cast<double>(all.nsecsElapsed()) / 1e9;
    const double cpu = ThreadCpuSeconds() - cpu0;
    std::printf(
        "total %.2f s, %.0f lines/s, %.1f us/line, slowest batch / first batch %.2f, peak RSS %ld KB\n", secs,
        total / secs, secs * 1e6 / total, first > 0 ? worst / first : 0.0, PeakRssKb());
    std::printf("CPU of the main thread: %.2f s, %.1f us/line\n", cpu, cpu * 1e6 / total);
    long chars = 0;
    for (auto* v : host.views)
        chars += v->Length();
    std::printf("characters left in the views: %ld\n", chars);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int total = argc > 1 ? std::atoi(argv[1]) : 100000;
    std::vector<std::string> lines;
    lines.reserve(static_cast<size_t>(total));
    for (int i = 0; i < total; ++i)
        lines.push_back(ChannelLine(i));
    std::printf("display_bench: %d channel lines with colour codes, offscreen TRichOutputView%s\n", total,
                qEnvironmentVariableIsEmpty("BENCH_HIDDEN") ? "" : " (views not shown)");
    Flood(lines, true);
    Flood(lines, false);
    return 0;
}

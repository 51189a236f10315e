// Dispatcher figures: a NAMES burst into a big channel, a long channel list, and a flood of channel
// messages, each through HandleServerLine into in-memory views. Prints lines per second for the
// first and second half of each run (the cost of a line must not grow with what came before) and
// the peak resident memory.
#include "app/client.h"
#include "app/host.h"
#include "display/chat_windows.h"
#include "display/memory_output_view.h"
#include "protocol/dispatcher.h"
#include "protocol/server_link.h"

#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <string>
#include <sys/resource.h>
#include <time.h>
#include <vector>

namespace {

// Stands in for the user interface: views live in memory, the program counts as in the foreground,
// and each question is answered No, so no run waits for a person. ProcessEvents counts its calls
// before running the Qt event loop, which lets main report the turns taken during one run.
class BenchHost : public IHost {
public:
    std::unique_ptr<IOutputView> CreateOutputView() override { return std::make_unique<MemoryOutputView>(); }
    bool IsForeground() const override { return true; }
    void ProcessEvents() override {
        ++processed;
        QCoreApplication::processEvents();
    }
    TAnswer Ask(const std::string&, const std::string&, TQuestionKind) override { return TAnswer::No; }
    long processed = 0;
};

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// CPU seconds of this thread: on a loaded machine the wall clock also counts other programs.
double ThreadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// Feeds the lines in order on the calling thread and times the two halves separately. The lines
// must not be empty, since the averages divide by their number.
void Run(const char* name, TClient& client, const std::vector<std::string>& lines) {
    auto& d = client.Dispatcher();
    // An odd count puts the extra line in the second half: the 201 NAMES lines split into 100 and
    // 101.
    size_t half = lines.size() / 2;
    const double cpu0 = ThreadCpuSeconds();
    auto t0 = std::chrono::steady_clock::now();
    for (size_t i = 0; i < half; ++i)
        d.HandleServerLine(lines[i]);
    auto t1 = std::chrono::steady_clock::now();
    for (size_t i = half; i < lines.size(); ++i)
        d.HandleServerLine(lines[i]);
    auto t2 = std::chrono::steady_clock::now();
    const double cpu = ThreadCpuSeconds() - cpu0;
    // The printed ratio compares times, not rates: 1.00 means equal cost, 2.00 that the second
    // half took twice as long.
    double first = Seconds(t0, t1), second = Seconds(t1, t2);
    std::printf("%-28s %8zu lines  %7.3f s  %9.0f lines/s  %6.2f us/line  second/first half %.2f  "
                "CPU %6.2f us/line\n",
                name, lines.size(), first + second, lines.size() / (first + second),
                1e6 * (first + second) / lines.size(), first > 0 ? second / first : 0.0,
                1e6 * cpu / static_cast<double>(lines.size()));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    BenchHost host;
    // The host is declared first, so it outlives the client built on it.
    TClient client(host);
    client.Settings().Nickname = "me";
    client.CreateServerWindow();
    client.Link().SetTestSink([](const std::string&) { return true; });
    auto& d = client.Dispatcher();
    d.HandleServerLine(":irc.bench 001 me :Welcome");
    // The prefix carries the nickname set above, so this is the client's own join. The later
    // counts read the window at index 1 for this channel.
    d.HandleServerLine(":me!u@h JOIN :#big");

    // 10,000 names, 50 to a line, a few with status characters.
    std::vector<std::string> names;
    for (int i = 0; i < 200; ++i) {
        std::string line = ":irc.bench 353 me = #big :";
        for (int k = 0; k < 50; ++k) {
            // n runs from 0 to 9999. As 7919 shares no factor with 100000, the numbers are all
            // different but out of order: n = 1 gives user7919, n = 13 gives user2947. The test
            // for 17 comes first, so n = 85 gets @ and not +.
            int n = i * 50 + k;
            line += (n % 17 == 0  ? "@"
                     : n % 5 == 0 ? "+"
                                  : "") +
                    std::string("user") + std::to_string((n * 7919) % 100000) + " ";
        }
        names.push_back(line);
    }
    names.push_back(":irc.bench 366 me #big :End of NAMES list");
    Run("NAMES burst (10,000 names)", client, names);
    std::printf("  user list now holds %d items\n", client.Windows().At(1).UserList->Count());

    std::vector<std::string> joins;
    // Each newcomer parts before the next joins, so the list should end at its earlier size. Half
    // of the 6000 lines is 1000 whole rounds.
    for (int i = 0; i < 2000; ++i) {
        joins.push_back(":new" + std::to_string(i) + "!u@h JOIN :#big");
        joins.push_back(":op!o@h MODE #big +v new" + std::to_string(i));
        joins.push_back(":new" + std::to_string(i) + "!u@h PART #big :bye");
    }
    Run("JOIN/MODE/PART in big channel", client, joins);
    std::printf("  user list now holds %d items\n", client.Windows().At(1).UserList->Count());

    std::vector<std::string> list{":irc.bench 321 me Channel :Users  Name"};
    // The literal is split after \x03 because a hex escape takes in all hex digits that follow,
    // and 04 would become part of it.
    for (int i = 0; i < 50000; ++i)
        list.push_back(":irc.bench 322 me #chan" + std::to_string(i) + " " + std::to_string(i % 300) +
                       " :\x03"
                       "04topic\x03 number " +
                       std::to_string(i));
    list.push_back(":irc.bench 323 me :End of LIST");
    // The counter runs from the start of the program, so only the difference belongs to the list.
    long before = host.processed;
    Run("LIST (50,000 entries)", client, list);
    std::printf("  event loop turns during the list: %ld\n", host.processed - before);

    std::vector<std::string> flood;
    // 500 senders take turns, so each speaks 100 times in either half.
    for (int i = 0; i < 100000; ++i)
        flood.push_back(":user" + std::to_string(i % 500) +
                        "!u@h PRIVMSG #big :\x03"
                        "04,01colour\x03 line " +
                        std::to_string(i) + " with some more text in it");
    Run("PRIVMSG flood (100,000)", client, flood);

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux gives ru_maxrss in KiB. It is the peak of the whole process, not of the last run.
    std::printf("peak resident memory: %ld MiB\n", usage.ru_maxrss / 1024);
    return 0;
}

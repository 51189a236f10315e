// Membership churn in a big channel: a 10,000-nick NAMES reply, then 1,000 membership events
// (JOIN, PART, QUIT, NICK and MODE of members spread over the whole list) through HandleServerLine
// into in-memory views. Prints the cost of one event next to the goal of 26 us.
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
#include <vector>

namespace {

constexpr double kGoalMicros = 26.0;

class BenchHost : public IHost {
public:
    std::unique_ptr<IOutputView> CreateOutputView() override { return std::make_unique<MemoryOutputView>(); }
    bool IsForeground() const override { return true; }
    TAnswer Ask(const std::string&, const std::string&, TQuestionKind) override { return TAnswer::No; }
};

std::string Member(int n) {
    return "user" + std::to_string((n * 7919) % 100000);
}

double RunMicros(TDispatcher& d, const std::vector<std::string>& lines) {
    auto t0 = std::chrono::steady_clock::now();
    for (const auto& line : lines)
        d.HandleServerLine(line);
    auto t1 = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::micro>(t1 - t0).count() / static_cast<double>(lines.size());
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    BenchHost host;
    TClient client(host);
    client.Settings().Nickname = "me";
    client.CreateServerWindow();
    client.Link().SetTestSink([](const std::string&) { return true; });
    auto& d = client.Dispatcher();
    d.HandleServerLine(":irc.bench 001 me :Welcome");
    d.HandleServerLine(":me!u@h JOIN :#big");
    d.HandleServerLine(":me!u@h JOIN :#other");

    for (int i = 0; i < 200; ++i) {
        std::string line = ":irc.bench 353 me = #big :";
        for (int k = 0; k < 50; ++k) {
            int n = i * 50 + k;
            line += (n % 17 == 0 ? "@" : n % 5 == 0 ? "+" : "") + Member(n) + " ";
        }
        d.HandleServerLine(line);
    }
    d.HandleServerLine(":irc.bench 366 me #big :End of NAMES list");
    const int listed = client.Windows().At(client.Windows().Find("#big")).UserList->Count();

    // 1,000 events: 250 rounds of a newcomer's JOIN, a MODE on an old member, a PART of another
    // old member and the QUIT of a third (old members spread over the whole list, so the index is
    // what finds them).
    std::vector<std::string> events;
    for (int i = 0; i < 250; ++i) {
        const std::string fresh = "new" + std::to_string(i);
        events.push_back(":" + fresh + "!u@h JOIN :#big");
        events.push_back(":op!o@h MODE #big +v " + Member(i * 37 + 1));
        events.push_back(":" + Member(i * 37 + 2) + "!u@h PART #big :bye");
        events.push_back(":" + Member(i * 37 + 3) + "!u@h QUIT :gone");
    }
    const double micros = RunMicros(d, events);
    std::printf("membership: %d nicks listed, %zu events: %.2f us/event (goal <= %.0f us: %s)\n", listed,
                events.size(), micros, kGoalMicros, micros <= kGoalMicros ? "met" : "missed");

    std::vector<std::string> renames;
    for (int i = 0; i < 1000; ++i)
        renames.push_back(":" + Member(i * 7 + 5000) + "!u@h NICK :renamed" + std::to_string(i));
    const double nickMicros = RunMicros(d, renames);
    std::printf("nick changes: %zu events: %.2f us/event (goal <= %.0f us: %s)\n", renames.size(), nickMicros,
                kGoalMicros, nickMicros <= kGoalMicros ? "met" : "missed");
    return 0;
}

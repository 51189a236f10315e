// Arbitrary server lines through the dispatcher and every handler: nothing may crash, and the
// server window stays.
#include "app/client.h"
#include "app/host.h"
#include "display/memory_output_view.h"
#include "protocol/dispatcher.h"
#include "protocol/server_link.h"

#include <QCoreApplication>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// Output goes into memory views and a question gets the answer No at once, so the handlers run
// without a screen or a person.
class FuzzHost : public IHost {
public:
    std::unique_ptr<IOutputView> CreateOutputView() override { return std::make_unique<MemoryOutputView>(); }
    bool IsForeground() const override { return true; }
    TAnswer Ask(const std::string&, const std::string&, TQuestionKind) override { return TAnswer::No; }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // Qt allows one application object per process; the static keeps it alive across the many
    // calls of LLVMFuzzerTestOneInput.
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    FuzzHost host;
    TClient client(host);
    // The first byte picks the settings the handlers branch on.
    uint8_t flags = data[0];
    auto& s = client.Settings();
    s.Nickname = "me";
    s.Tabbed = flags & 1;
    s.ShowJoinQuit = flags & 2;
    s.ShowAddress = flags & 4;
    s.Rejoin = flags & 8;
    s.DisableCTCP = flags & 16;
    // Bits 5 to 7 give 0 to 7, reduced to 0, 1 or 2. Bit 7 also switches AutoJoin: 0xE0 gives 7 %
    // 3 = 1 with AutoJoin on.
    s.HighlightType = (flags >> 5) % 3;
    s.Highlight = "me, a";
    s.Ignore = "ig";
    s.AutoJoin = flags & 128;
    s.Channels = {"#a", "#b k"};
    s.HotChannels = {1, 0, 7};
    s.Perform = {"/MODE me +i %DELAY%", "//x"};
    s.RebuildDerivedLists();
    client.CreateServerWindow();
    client.Link().SetTestSink([](const std::string& line) {
        // The length 3 keeps the NUL in the searched set; built from the bare literal, the string
        // would end before it.
        if (line.find_first_of(std::string("\r\n\0", 3)) != std::string::npos)
            std::abort(); // a second command smuggled into a line
        return true;
    });
    client.Dispatcher().PauseHook = [](int) {};

    std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
    size_t start = 0;
    // The <= lets empty lines through too: "a\n" is handled as "a" and then "", and a one-byte
    // input as a single empty line.
    while (start <= input.size()) {
        size_t end = input.find('\n', start);
        std::string line = input.substr(start, end == std::string::npos ? std::string::npos : end - start);
        client.Dispatcher().HandleServerLine(line);
        if (client.Windows().Count() < 1)
            std::abort();
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return 0;
}

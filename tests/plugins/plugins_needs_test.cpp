// The plugin host on its own, over a recording double of what it needs: the switch messages and
// the answers go through the interface, to the active window.
#include "display/memory_output_view.h"
#include "plugins/plugins.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// Runs the plugin host against a recorder that stores each shown or sent line instead of acting on
// it, so the test reads the host's effects from two vectors. The fixture puts the probe library
// into a temporary home before a host exists and creates two windows, so the active one is not the
// first. The test then scans, switches the plugin on, ticks the timer by hand and switches the
// plugin off again.
struct RecordingPluginsNeeds : IPluginsNeeds {
    bool dccOpen = false;
    std::vector<std::pair<std::string, std::string>> shown;
    std::vector<std::pair<IOutputView*, std::string>> sent;
    void ShowLine(const std::string& window, const std::string& text) override {
        shown.push_back({window, text});
    }
    void SendLine(IOutputView& view, const std::string& line) override { sent.push_back({&view, line}); }
    bool DccWindowOpen() override { return dccOpen; }
};

class PluginsNeeds : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        qputenv("QUORVEL_HOME", home.path().toLocal8Bit());
        ASSERT_TRUE(QDir(home.path()).mkpath("Plugins"));
        // The copy gets another file name, so the "ticker.so" in the switch messages must come
        // from the file found by the scan.
        ASSERT_TRUE(QFile::copy(QStringLiteral(QUORVEL_BINARY_DIR "/plugins/test_probe.so"),
                                home.path() + "/Plugins/ticker.so"));
        settings.PluginPath = "Plugins\\";
        windows.Create("Server");
        // Created second, so the channel has index 1, which the test uses to find the view that
        // must receive the answer.
        windows.SetActive(windows.Create("#chan"));
    }
    void TearDown() override { qunsetenv("QUORVEL_HOME"); }

    QTemporaryDir home;
    RecordingPluginsNeeds needs;
    TSettings settings;
    TConnectionState state;
    TChatWindows windows{[] { return std::make_unique<MemoryOutputView>(); }};
    TLanguageTexts language;
};

} // namespace

TEST_F(PluginsNeeds, SwitchMessageAndAnswersGoToTheActiveWindow) {
    // A local, so the host is destroyed before the fixture members it works on and before the
    // directory its library lies in.
    TPlugins plugins(needs, settings, state, windows, language);
    plugins.ScanPlugins();
    ASSERT_EQ(plugins.ItemCount(), 1);
    plugins.BotClick(0);
    ASSERT_TRUE(plugins.ItemTicked(0));
    ASSERT_EQ(needs.shown.size(), 1u);
    EXPECT_EQ(needs.shown[0].first, "#chan");
    EXPECT_EQ(needs.shown[0].second,
              ":" + settings.ActiveColors[SlotNotice] + ":* Plugin 'ticker.so' is enabled (Ctrl+1)");

    // The first tick polls; its answer is sent on the next one, as a line the user entered.
    plugins.PluginTimerTick();
    EXPECT_TRUE(needs.sent.empty());
    // Cleared so that the true checked below can only come from the second tick.
    state.OwnLineEntered = false;
    plugins.PluginTimerTick();
    ASSERT_EQ(needs.sent.size(), 1u);
    EXPECT_EQ(needs.sent[0].first, windows.At(1).OutputView.get());
    EXPECT_EQ(needs.sent[0].second, "PRIVMSG #a :tick");
    EXPECT_TRUE(state.OwnLineEntered);

    plugins.BotClick(0);
    ASSERT_EQ(needs.shown.size(), 2u);
    EXPECT_EQ(needs.shown[1].second,
              ":" + settings.ActiveColors[SlotNotice] + ":* Plugin 'ticker.so' is disabled");
}

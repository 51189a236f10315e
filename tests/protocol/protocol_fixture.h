/*
 * Gives protocol tests a client whose visible effects can be read back as plain data. SetUp marks
 * the client connected and hooks ShowLineTap and PauseHook, so what a server line passed to
 * Receive causes ends up in shown and pauses, where the tests look for it. The tab helpers prepare
 * and inspect channel windows through the client's own window list. Both hooks capture this, so
 * they are good only as long as the fixture lives.
 */
#pragma once
// A client over FakeHost that records every (window, text) pair ShowLine receives.
#include "app/client.h"
#include "display/output_pipeline.h"
#include "notify/sound_events.h"
#include "plugins/plugins.h"
#include "protocol/handlers.h"
#include "support/test_client.h"
#include "transfer/transfers.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

struct Shown {
    std::string Window, Text;
    bool operator==(const Shown& o) const { return Window == o.Window && Text == o.Text; }
};
// Found by GoogleTest through the type's namespace, so a failed comparison prints the window and
// text instead of raw bytes.
inline std::ostream& operator<<(std::ostream& os, const Shown& s) {
    return os << "(" << s.Window << ", " << s.Text << ")";
}

class ProtocolTest : public ::testing::Test {
protected:
    void SetUp() override {
        client().Settings().Servers = {"irc.test:6667"};
        client().Settings().Nickname = "me";
        // Server lines arrive only over a standing connection; typed and performed lines need it.
        state().Connected = true;
        // Lines for tab 0 are recorded under this caption, which is why tests expect "irc.test" as
        // the server window.
        t.client.Windows().SetCaption(0, "irc.test");
        client().Output().ShowLineTap = [this](const std::string& w, const std::string& text) {
            shown.push_back({w, text});
        };
        client().Dispatcher().PauseHook = [this](int ms) { pauses.push_back(ms); };
    }

    TClient& client() { return t.client; }
    TSettings& settings() { return t.client.Settings(); }
    TConnectionState& state() { return t.client.State(); }
    void Receive(const std::string& line) { t.Receive(line); }
    std::string Tag(int slot) { return ColorTag(t.client.Settings(), slot); }
    bool Sound(int event) { return t.client.Sounds().Pending(event); }
    void ClearSounds() {
        for (int i = 0; i < kSoundEventCount; ++i)
            t.client.Sounds().ClearSoundEvent(i);
    }
    // An event must have been recorded before this is called, since back() on an empty container
    // is undefined.
    const TPluginEvent& LastPlugin() { return t.client.Plugins().RecentEvents.back(); }

    // Creates a channel tab with the given members (item texts as a names reply gives them).
    TUserList& Channel(const std::string& name, const std::vector<std::string>& members = {}) {
        int i = t.client.Windows().Find(name, 1);
        if (i < 0)
            i = t.client.Windows().Create(name);
        auto& list = *t.client.Windows().At(i).UserList;
        for (const auto& m : members)
            AddUserListItem(list, m);
        return list;
    }
    // Null when there is no such tab and also when the tab has no user list.
    TUserList* List(const std::string& name) {
        int i = t.client.Windows().Find(name, 1);
        return i < 0 ? nullptr : t.client.Windows().At(i).UserList.get();
    }
    std::vector<std::string> Members(const std::string& name) {
        std::vector<std::string> out;
        if (auto* l = List(name))
            for (const auto& item : l->Items())
                out.push_back(item.Text);
        return out;
    }
    void Private(const std::string& name) { t.client.Windows().Create(name); }
    // An empty pair stands in when nothing was shown, so the comparison fails instead of reading
    // past an empty vector.
    Shown Last() { return shown.empty() ? Shown{} : shown.back(); }

    TestClient t;
    std::vector<Shown> shown;
    std::vector<int> pauses;
};

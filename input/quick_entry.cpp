/*
 * Applies the typed server address or target name to the client, and works out which status bar
 * panel an x coordinate falls in.
 */
#include "input/quick_entry.h"

#include "config/settings.h"
#include "protocol/connection_state.h"
#include "text/text_util.h"

int ApplyQuickServerEntry(const TInputContext& input, const std::string& text) {
    const std::string address = NormalizeServerAddress(text);
    // A refused address leaves the server list and the caption untouched.
    if (address.empty())
        return 0;
    auto& settings = input.Settings;
    int found = -1;
    for (size_t i = 0; i < settings.Servers.size(); ++i)
        if (SameText(settings.Servers[i], address)) {
            found = static_cast<int>(i);
            break;
        }
    if (found >= 0) {
        settings.ActiveServer = found;
    } else {
        settings.Servers.push_back(address);
        settings.ActiveServer = static_cast<int>(settings.Servers.size()) - 1;
        settings.ServerCount += 1;
    }
    input.Needs.RenameServerWindow();
    return input.State.Connected || input.State.Connecting ? 2 : 1;
}

void ApplyQuickTargetEntry(const TInputContext& input, const std::string& text) {
    input.Needs.SetActiveWindowName(text);
}

int StatusPanelAt(int x, const std::array<int, 3>& rightEdges) {
    // An edge belongs to the panel on its left: with edges 27, 177 and 327, x = 27 gives 0 and x =
    // 28 gives 1.
    for (int i = 0; i < 3; ++i)
        if (x <= rightEdges[static_cast<size_t>(i)])
            return i;
    return 3;
}

std::array<int, 3> FixedPanelRightEdges(int left) {
    constexpr int w0 = 27, w1 = 150, w2 = 150;
    // Running sums: left = 100 gives 127, 277 and 427.
    return {left + w0, left + w0 + w1, left + w0 + w1 + w2};
}

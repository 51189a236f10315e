#include "input/quick_entry.h"

#include "app/client.h"
#include "config/settings.h"
#include "display/window_manager.h"
#include "text/text_util.h"

int ApplyQuickServerEntry(TClient& client, const std::string& text) {
    std::string a = NormalizeServerAddress(text);
    if (a.empty())
        return 0;
    auto& s = client.Settings();
    int found = -1;
    for (size_t i = 0; i < s.Servers.size(); ++i)
        if (SameText(s.Servers[i], a)) {
            found = static_cast<int>(i);
            break;
        }
    if (found >= 0) {
        s.ActiveServer = found;
    } else {
        s.Servers.push_back(a);
        s.ActiveServer = static_cast<int>(s.Servers.size()) - 1;
        s.ServerCount += 1;
    }
    client.WindowManager().RenameServerWindow();
    return client.State().Connected || client.State().Connecting ? 2 : 1;
}

void ApplyQuickTargetEntry(TClient& client, const std::string& text) {
    client.ActiveWindowName = text;
}

int StatusPanelAt(int x, const std::array<int, 3>& rightEdges) {
    for (int i = 0; i < 3; ++i)
        if (x <= rightEdges[static_cast<size_t>(i)])
            return i;
    return 3;
}

std::array<int, 3> FixedPanelRightEdges(int left) {
    constexpr int w0 = 27, w1 = 150, w2 = 150;
    return {left + w0, left + w0 + w1, left + w0 + w1 + w2};
}

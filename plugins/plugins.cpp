#include "plugins/plugins.h"

void TPlugins::NotifyPlugins(const std::string& text, const std::string& target, const std::string& sender,
                             const std::string& ownNick, const std::string& command, const std::string& prefix) {
    if (RecentEvents.size() >= 256)
        RecentEvents.pop_front();
    RecentEvents.push_back({text, target, sender, ownNick, command, prefix});
}

#include "input/menu_commands.h"

#include "app/client.h"
#include "config/settings.h"
#include "display/window_manager.h"
#include "input/command_processor.h"
#include "protocol/server_link.h"
#include "text/text_util.h"

namespace {

void Run(TClient& client, const std::string& line) {
    client.Commands().ExecuteCommandLine(line);
}

// Items that need N: "/WHOIS " + N and the like.
void WithNick(TClient& client, const std::string& prefix) {
    if (client.MenuNick.empty())
        return;
    Run(client, prefix + client.MenuNick);
    client.MenuNick.clear();
}

// Items that need N and C: "/MODE " + C + " +o " + N and the like.
void WithNickInChannel(TClient& client, const std::string& command, const std::string& between) {
    if (client.MenuNick.empty() || client.ActiveWindowName.empty())
        return;
    Run(client, "/" + command + client.ActiveWindowName + between + client.MenuNick);
    client.MenuNick.clear();
}

void BanByAddress(TClient& client, bool kick) {
    const std::string nick = client.MenuNick;
    if (nick.empty() || client.ActiveWindowName.empty())
        return;
    auto& state = client.State();
    state.PendingBan = TBanStru{};
    state.BanByAddressPending = true;
    state.PendingBan.BanChannel = client.ActiveWindowName;
    state.PendingBan.BanNick = nick;
    state.PendingBan.BanAndKick = kick;
    client.Link().WriteLine(CleanProtocolLine("WHOIS " + nick));
    client.MenuNick.clear();
}

std::string ActiveCaption(TClient& client) {
    return client.Windows().Active().WindowName;
}

} // namespace

void WhoisClick(TClient& client) {
    WithNick(client, "/WHOIS ");
}
void WhowasClick(TClient& client) {
    WithNick(client, "/WHOWAS ");
}

void QueryClick(TClient& client) {
    if (client.MenuNick.empty())
        return;
    client.WindowManager().OpenPrivateWindow(client.MenuNick);
    client.MenuNick.clear();
}

void OpClick(TClient& client) {
    WithNickInChannel(client, "MODE ", " +o ");
}
void DeopClick(TClient& client) {
    WithNickInChannel(client, "MODE ", " -o ");
}
void VoiceClick(TClient& client) {
    WithNickInChannel(client, "MODE ", " +v ");
}
void DevoiceClick(TClient& client) {
    WithNickInChannel(client, "MODE ", " -v ");
}
void KickClick(TClient& client) {
    WithNickInChannel(client, "KICK ", " ");
}
void BanClick(TClient& client) {
    WithNickInChannel(client, "MODE ", " +b ");
}

void BanKickClick(TClient& client) {
    if (client.MenuNick.empty() || client.ActiveWindowName.empty())
        return;
    const std::string n = client.MenuNick;
    const std::string c = client.ActiveWindowName;
    Run(client, "/MODE " + c + " +b " + n);
    Run(client, "/KICK " + c + " " + n);
    client.MenuNick.clear();
}

void BanAddressClick(TClient& client) {
    BanByAddress(client, false);
}
void BanKickAddressClick(TClient& client) {
    BanByAddress(client, true);
}

void CtcpFingerClick(TClient& client) {
    WithNick(client, "/F ");
}
void CtcpPingClick(TClient& client) {
    WithNick(client, "/P ");
}
void CtcpTimeClick(TClient& client) {
    WithNick(client, "/T ");
}
void CtcpVersionClick(TClient& client) {
    WithNick(client, "/V ");
}
void CtcpClientInfoClick(TClient& client) {
    WithNick(client, "/C ");
}
void CtcpSoundClick(TClient& client) {
    WithNick(client, "/S ");
}

void IgnoreClick(TClient& client) {
    auto& s = client.Settings();
    const std::string& n = client.MenuNick;
    for (const auto& mask : s.IgnoreMasks)
        if (SameText(mask, n))
            return;
    s.Ignore = s.Ignore.empty() ? n : s.Ignore + "," + n;
    s.IgnoreMasks = SplitSettingList(s.Ignore);
}

void UnignoreClick(TClient& client) {
    auto& s = client.Settings();
    const std::string& n = client.MenuNick;
    std::string kept;
    for (const auto& mask : s.IgnoreMasks) {
        if (mask.empty() || SameText(mask, n))
            continue;
        kept += kept.empty() ? mask : "," + mask;
    }
    s.Ignore = kept;
    s.IgnoreMasks = SplitSettingList(s.Ignore);
}

void ChannelJoinClick(TClient& client) {
    WithNick(client, "/JOIN ");
}
void ChannelPartClick(TClient& client) {
    WithNick(client, "/PART ");
}
void ChannelNamesClick(TClient& client) {
    WithNick(client, "/NAMES ");
}
void ChannelModeClick(TClient& client) {
    WithNick(client, "/MODE ");
}
void ChannelTopicClick(TClient& client) {
    WithNick(client, "/TOPIC ");
}

void NamesClick(TClient& client) {
    Run(client, "/NAMES " + ActiveCaption(client));
}
void TopicClick(TClient& client) {
    Run(client, "/TOPIC " + ActiveCaption(client));
}
void ShowBansClick(TClient& client) {
    Run(client, "/MODE " + ActiveCaption(client) + " +b");
}
void InfoClick(TClient& client) {
    Run(client, "/INFO");
}
void LusersClick(TClient& client) {
    Run(client, "/LUSERS");
}
void MotdClick(TClient& client) {
    Run(client, "/MOTD");
}
void TimeClick(TClient& client) {
    Run(client, "/TIME");
}
void JoinMenuEntryClick(TClient& client, const std::string& caption) {
    Run(client, "/JOIN " + caption);
}

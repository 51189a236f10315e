#include "input/menu_commands.h"

#include "app/client.h"
#include "config/settings.h"
#include "config/text_util.h"
#include "display/window_manager.h"
#include "input/command_processor.h"
#include "protocol/server_link.h"

namespace {

void Run(TClient& client, const std::string& line) { client.Commands().ExecuteCommandLine(line); }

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

std::string ActiveCaption(TClient& client) { return client.Windows().Active().WindowName; }

} // namespace

void Whois1Click(TClient& client) { WithNick(client, "/WHOIS "); }
void Whowas2Click(TClient& client) { WithNick(client, "/WHOWAS "); }

void Query1Click(TClient& client) {
    if (client.MenuNick.empty())
        return;
    client.WindowManager().OpenPrivateWindow(client.MenuNick);
    client.MenuNick.clear();
}

void Op2Click(TClient& client) { WithNickInChannel(client, "MODE ", " +o "); }
void Deop1Click(TClient& client) { WithNickInChannel(client, "MODE ", " -o "); }
void Voice1Click(TClient& client) { WithNickInChannel(client, "MODE ", " +v "); }
void Devoice1Click(TClient& client) { WithNickInChannel(client, "MODE ", " -v "); }
void Kick2Click(TClient& client) { WithNickInChannel(client, "KICK ", " "); }
void Ban1Click(TClient& client) { WithNickInChannel(client, "MODE ", " +b "); }

void BanKick1Click(TClient& client) {
    if (client.MenuNick.empty() || client.ActiveWindowName.empty())
        return;
    const std::string n = client.MenuNick;
    const std::string c = client.ActiveWindowName;
    Run(client, "/MODE " + c + " +b " + n);
    Run(client, "/KICK " + c + " " + n);
    client.MenuNick.clear();
}

void Banadderss1Click(TClient& client) { BanByAddress(client, false); }
void BanKickaddress1Click(TClient& client) { BanByAddress(client, true); }

void Finger2Click(TClient& client) { WithNick(client, "/F "); }
void Ping2Click(TClient& client) { WithNick(client, "/P "); }
void ime2Click(TClient& client) { WithNick(client, "/T "); }
void Version2Click(TClient& client) { WithNick(client, "/V "); }
void Client1Click(TClient& client) { WithNick(client, "/C "); }
void Sound2Click(TClient& client) { WithNick(client, "/S "); }

void Ignore1Click(TClient& client) {
    auto& s = client.Settings();
    const std::string& n = client.MenuNick;
    for (const auto& mask : s.IgnoreMasks)
        if (SameText(mask, n))
            return;
    s.Ignore = s.Ignore.empty() ? n : s.Ignore + "," + n;
    s.IgnoreMasks = SplitSettingList(s.Ignore);
}

void Unignore1Click(TClient& client) {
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

void Join2Click(TClient& client) { WithNick(client, "/JOIN "); }
void Part2Click(TClient& client) { WithNick(client, "/PART "); }
void Names2Click(TClient& client) { WithNick(client, "/NAMES "); }
void Mode3Click(TClient& client) { WithNick(client, "/MODE "); }
void opic3Click(TClient& client) { WithNick(client, "/TOPIC "); }

void Names3Click(TClient& client) { Run(client, "/NAMES " + ActiveCaption(client)); }
void opic1Click(TClient& client) { Run(client, "/TOPIC " + ActiveCaption(client)); }
void ShowBans1Click(TClient& client) { Run(client, "/MODE " + ActiveCaption(client) + " +b"); }
void Info1Click(TClient& client) { Run(client, "/INFO"); }
void Lusers1Click(TClient& client) { Run(client, "/LUSERS"); }
void MessageoftheDay1Click(TClient& client) { Run(client, "/MOTD"); }
void ime3Click(TClient& client) { Run(client, "/TIME"); }
void JoinMenuEntryClick(TClient& client, const std::string& caption) { Run(client, "/JOIN " + caption); }

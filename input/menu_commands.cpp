/*
 * Turns menu clicks into command lines, mostly through two helpers that fetch the names, build the
 * line, run it and then empty MenuNick. The items for the active tab take its caption instead and
 * leave MenuNick alone. Two groups do not go through the command processor: the bans by address
 * note a request in the connection state and send a WHOIS themselves, and the ignore items edit
 * the settings directly.
 */
#include "input/menu_commands.h"

#include "config/settings.h"
#include "display/chat_windows.h"
#include "protocol/connection_state.h"
#include "text/casemap.h"
#include "text/protocol_line.h"
#include "text/text_util.h"

namespace {

void Run(const TInputContext& input, const std::string& line) {
    input.Needs.RunCommandLine(line);
}

// Items that need N: "/WHOIS " + N and the like.
void WithNick(const TInputContext& input, const std::string& prefix) {
    const std::string nick = input.Needs.MenuNick();
    if (nick.empty())
        return;
    // MenuNick is emptied only after the command has run, so it still holds the name while the
    // command is carried out.
    Run(input, prefix + nick);
    input.Needs.ClearMenuNick();
}

// Items that need N and C: "/MODE " + C + " +o " + N and the like.
void WithNickInChannel(const TInputContext& input, const std::string& command, const std::string& between) {
    const std::string nick = input.Needs.MenuNick();
    const std::string channel = input.Needs.ActiveWindowName();
    if (nick.empty() || channel.empty())
        return;
    // The callers supply the blanks: "MODE ", "#a", " +o " and "bob" become "/MODE #a +o bob".
    Run(input, "/" + command + channel + between + nick);
    input.Needs.ClearMenuNick();
}

// A ban by address needs the user's host, which the client has to ask the server for. This only
// records what is wanted and sends the question; no MODE or KICK leaves from here.
void BanByAddress(const TInputContext& input, bool kick) {
    const std::string nick = input.Needs.MenuNick();
    const std::string channel = input.Needs.ActiveWindowName();
    if (nick.empty() || channel.empty())
        return;
    auto& state = input.State;
    // A fresh record drops what an earlier request left behind. There is room for one request, so
    // a second click before the first is finished replaces it.
    state.PendingBan = TBanStru{};
    state.BanByAddressPending = true;
    state.PendingBan.BanChannel = channel;
    state.PendingBan.BanNick = nick;
    state.PendingBan.BanAndKick = kick;
    // The request is complete before the WHOIS goes out, so a reply can't meet a half-filled
    // record. The line skips the command processor and is not echoed.
    input.Needs.WriteServerLine(CleanProtocolLine("WHOIS " + nick));
    input.Needs.ClearMenuNick();
}

std::string ActiveCaption(const TInputContext& input) {
    return input.Windows.Active().WindowName;
}

} // namespace

void WhoisClick(const TInputContext& input) {
    WithNick(input, "/WHOIS ");
}
void WhowasClick(const TInputContext& input) {
    WithNick(input, "/WHOWAS ");
}

// Opens a window and runs no command, so the click itself sends nothing.
void QueryClick(const TInputContext& input) {
    const std::string nick = input.Needs.MenuNick();
    if (nick.empty())
        return;
    input.Needs.OpenPrivateWindow(nick);
    input.Needs.ClearMenuNick();
}

void OpClick(const TInputContext& input) {
    WithNickInChannel(input, "MODE ", " +o ");
}
void DeopClick(const TInputContext& input) {
    WithNickInChannel(input, "MODE ", " -o ");
}
void VoiceClick(const TInputContext& input) {
    WithNickInChannel(input, "MODE ", " +v ");
}
void DevoiceClick(const TInputContext& input) {
    WithNickInChannel(input, "MODE ", " -v ");
}
void KickClick(const TInputContext& input) {
    WithNickInChannel(input, "KICK ", " ");
}
// The nickname itself is the ban mask here, so no lookup is needed, unlike in BanAddressClick.
void BanClick(const TInputContext& input) {
    WithNickInChannel(input, "MODE ", " +b ");
}

void BanKickClick(const TInputContext& input) {
    const std::string nick = input.Needs.MenuNick();
    const std::string channel = input.Needs.ActiveWindowName();
    if (nick.empty() || channel.empty())
        return;
    // The ban goes first: after a kick alone the user could rejoin before the ban is set. Both
    // lines use the names read above, even if the first command changes the active window.
    Run(input, "/MODE " + channel + " +b " + nick);
    Run(input, "/KICK " + channel + " " + nick);
    input.Needs.ClearMenuNick();
}

void BanAddressClick(const TInputContext& input) {
    BanByAddress(input, false);
}
void BanKickAddressClick(const TInputContext& input) {
    BanByAddress(input, true);
}

void CtcpFingerClick(const TInputContext& input) {
    WithNick(input, "/F ");
}
void CtcpPingClick(const TInputContext& input) {
    WithNick(input, "/P ");
}
void CtcpTimeClick(const TInputContext& input) {
    WithNick(input, "/T ");
}
void CtcpVersionClick(const TInputContext& input) {
    WithNick(input, "/V ");
}
void CtcpClientInfoClick(const TInputContext& input) {
    WithNick(input, "/C ");
}
void CtcpSoundClick(const TInputContext& input) {
    WithNick(input, "/S ");
}

// Adds the name to the ignore list unless an entry already equals it under the server's case
// mapping. MenuNick stays, so Unignore can follow for the same name.
void IgnoreClick(const TInputContext& input) {
    auto& settings = input.Settings;
    const std::string nick = input.Needs.MenuNick();
    for (const auto& mask : settings.IgnoreMasks)
        if (SameName(mask, nick, input.State.CaseMapping))
            return;
    // Ignore is the comma-separated text, IgnoreMasks its split form; both must change together.
    // "bob" plus "al" gives "bob,al".
    settings.Ignore = settings.Ignore.empty() ? nick : settings.Ignore + "," + nick;
    settings.IgnoreMasks = SplitSettingList(settings.Ignore);
}

// Rebuilds the list without the name, which removes duplicates of it as well: "bob,al,bob" without
// "bob" leaves "al". Empty entries vanish on the way, and a name not listed changes nothing else.
void UnignoreClick(const TInputContext& input) {
    auto& settings = input.Settings;
    const std::string nick = input.Needs.MenuNick();
    std::string kept;
    for (const auto& mask : settings.IgnoreMasks) {
        if (mask.empty() || SameName(mask, nick, input.State.CaseMapping))
            continue;
        kept += kept.empty() ? mask : "," + mask;
    }
    settings.Ignore = kept;
    settings.IgnoreMasks = SplitSettingList(settings.Ignore);
}

void ChannelJoinClick(const TInputContext& input) {
    WithNick(input, "/JOIN ");
}
void ChannelPartClick(const TInputContext& input) {
    WithNick(input, "/PART ");
}
void ChannelNamesClick(const TInputContext& input) {
    WithNick(input, "/NAMES ");
}
// With a channel and no mode letters, MODE asks for the current modes and changes nothing; TOPIC
// without a text likewise only asks.
void ChannelModeClick(const TInputContext& input) {
    WithNick(input, "/MODE ");
}
void ChannelTopicClick(const TInputContext& input) {
    WithNick(input, "/TOPIC ");
}

void NamesClick(const TInputContext& input) {
    Run(input, "/NAMES " + ActiveCaption(input));
}
void TopicClick(const TInputContext& input) {
    Run(input, "/TOPIC " + ActiveCaption(input));
}
// "+b" without a mask makes the server list the bans instead of setting one.
void ShowBansClick(const TInputContext& input) {
    Run(input, "/MODE " + ActiveCaption(input) + " +b");
}
void InfoClick(const TInputContext& input) {
    Run(input, "/INFO");
}
void LusersClick(const TInputContext& input) {
    Run(input, "/LUSERS");
}
void MotdClick(const TInputContext& input) {
    Run(input, "/MOTD");
}
void TimeClick(const TInputContext& input) {
    Run(input, "/TIME");
}
// The caption is used as the channel name as it stands, so the submenu's entries must be plain
// channel names.
void JoinMenuEntryClick(const TInputContext& input, const std::string& caption) {
    Run(input, "/JOIN " + caption);
}

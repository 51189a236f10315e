// JOIN, NICK, MODE, QUIT, PART, KICK, TOPIC and INVITE: the membership events and the upkeep of the
// channel user lists.
#include "app/client.h"
#include "display/chat_windows.h"
#include "display/window_manager.h"
#include "notify/sound_events.h"
#include "plugins/plugins.h"
#include "protocol/handlers.h"
#include "protocol/server_link.h"
#include "text/text_util.h"

namespace {

std::string Word(TClient& client, int k, const char* builtin) {
    return client.Text("Text", k, builtin);
}

// " (host)" from "nick!user@host", " (prefix)" when there is no "@"; empty with ShowAddress off.
std::string AddressPart(TClient& client, const std::string& prefix) {
    if (!client.Settings().ShowAddress)
        return {};
    size_t at = prefix.find('@');
    return " (" + (at == std::string::npos ? prefix : prefix.substr(at + 1)) + ")";
}

bool IsOwn(TClient& client, const std::string& nick) {
    return SameText(nick, client.Settings().Nickname);
}

TUserList* ChannelList(TClient& client, const std::string& channel) {
    int i = client.Windows().Find(channel, 1);
    return i < 0 ? nullptr : client.Windows().At(i).UserList.get();
}

// Removes the first member matching nick; true when one was there.
bool RemoveMember(TUserList* list, const std::string& nick) {
    if (!list)
        return false;
    int i = FindUserEntry(*list, nick);
    if (i < 0)
        return false;
    list->Delete(i);
    return true;
}

// The user left a channel: its tab goes, the tab before it becomes the active one.
void CloseOwnChannel(TClient& client, int index) {
    auto& w = client.Windows();
    if (w.At(index).UserList)
        client.WindowManager().ReleaseUserListData(*w.At(index).UserList);
    client.WindowManager().DestroyChatWindow(index);
    int before = index - 1;
    if (before >= 0 && before < w.Count()) {
        w.SetActive(before);
        if (before != 0)
            client.ActiveWindowName = w.At(before).WindowName;
    }
    int active = w.ActiveIndex();
    if (active != 0 && active < w.Count()) {
        w.SetTabImage(active, 2);
        client.ActiveWindowName = w.At(active).WindowName;
    }
}

bool RawIfNoParams(TDispatchContext& c) {
    if (!c.Msg.Params.empty())
        return false;
    c.Text = c.Msg.Raw;
    return true;
}

} // namespace

// "+ov" -> "+o+v", "-ooo" -> "-o-o-o", "+o-v" unchanged: a sign before every letter, so the k-th
// argument pairs with the sign and letter at 1-based positions 2k-3 and 2k-2.
std::string SignModeString(std::string s) {
    char sign = 0;
    size_t i = 1;
    while (i < s.size()) {
        char ch = s[i - 1];
        if (ch == '+' || ch == '-')
            sign = ch;
        if (i % 2 == 1) {
            ++i;
            continue;
        }
        char after = s[i];
        if (after != '+' && after != '-') {
            if (sign)
                s.insert(i, 1, sign);
            i += 2;
        } else {
            ++i;
        }
    }
    return s;
}

void HandleJoin(TDispatchContext& c) {
    auto& client = c.Client;
    client.Sounds().RaiseSoundEvent(SndJoin);
    if (RawIfNoParams(c))
        return;
    std::string nick = CleanNick(c.Msg.Nick);
    const std::string own = client.Settings().Nickname;
    std::string channel = RemoveLeadingColon(Trim(c.Msg.Params));
    c.Text = ColorTag(client, SlotJoin) + "* " + nick + AddressPart(client, c.Msg.Prefix) + " " +
             Word(client, 1, "joins") + " " + channel;
    client.Plugins().NotifyPlugins("", channel, nick, own, "JOIN", c.Msg.Prefix);

    auto& w = client.Windows();
    if (w.Find(channel) < 0) {
        if (client.Settings().Tabbed) {
            int i = client.WindowManager().CreateChatWindow(channel);
            if (i >= 0) {
                w.SetActive(i);
                client.ActiveWindowName = w.At(i).WindowName;
            }
        } else {
            w.SetActive(0);
        }
    }
    if (!channel.empty())
        c.Window = channel;
    if (!IsOwn(client, nick)) {
        // The user's own JOIN adds nothing: the names replies that follow fill the list.
        TUserList* list = ChannelList(client, channel);
        if (list && !nick.empty() && list->IndexOf(nick) < 0) {
            AddUserListItem(*list, nick);
            RefreshUserPrefixes(*list);
        }
    }
    if (client.Settings().ShowJoinQuit)
        c.Window = client.ServerWindowName();
}

void HandleNick(TDispatchContext& c) {
    auto& client = c.Client;
    client.Sounds().RaiseSoundEvent(SndNick);
    if (RawIfNoParams(c))
        return;
    std::string nick = CleanNick(c.Msg.Nick);
    std::string fresh = RemoveLeadingColon(Trim(c.Msg.Params));
    c.Text =
        ColorTag(client, SlotNick) + "* " + nick + " " + Word(client, 2, "is now known as") + " " + fresh;
    client.Plugins().NotifyPlugins("", fresh, nick, client.Settings().Nickname, "NICK", c.Msg.Prefix);
    if (fresh.empty() || nick.empty()) {
        // No name to rename from or to: shown, but no tab, member or nickname becomes nameless.
        client.State().AwayNickPending = false;
        return;
    }
    if (SameText(nick, client.Settings().Nickname))
        client.Settings().Nickname = fresh;
    if (SameText(client.ActiveWindowName, nick))
        client.ActiveWindowName = fresh;
    if (!client.ActiveWindowName.empty()) {
        c.Window = client.ActiveWindowName;
        if (!StartsWithChannelChar(c.Window))
            c.Window = client.ServerWindowName();
    }
    auto& w = client.Windows();
    for (int i = 1; i < w.Count(); ++i) {
        TChatWindow& tab = w.At(i);
        if (!StartsWithChannelChar(tab.WindowName)) {
            if (SameText(tab.WindowName, nick)) {
                w.SetCaption(i, fresh);
                c.Pairs.push_back({fresh, c.Text});
            }
            continue;
        }
        if (!tab.UserList)
            continue;
        TUserList& list = *tab.UserList;
        int k = FindUserEntry(list, nick);
        if (k < 0)
            continue;
        TUserItem item = list.Item(k);
        std::string text = SameText(item.Text, nick) ? fresh : item.Text.substr(0, 1) + fresh;
        list.Delete(k);
        int at = list.Add(text);
        list.Item(at).Modes = item.Modes; // the member keeps its status marks
        c.Pairs.push_back({tab.WindowName, c.Text});
        RefreshUserPrefixes(list);
    }
    client.State().AwayNickPending = false;
}

void HandleMode(TDispatchContext& c) {
    auto& client = c.Client;
    client.Sounds().RaiseSoundEvent(SndMode);
    if (RawIfNoParams(c))
        return;
    std::string nick = CleanNick(c.Msg.Nick);
    std::string params = RemoveLeadingColon(Trim(RemoveLeadingColon(Trim(c.Msg.Params))));
    std::string target = params.find(' ') != std::string::npos ? FirstWord(params) : std::string();
    client.Plugins().NotifyPlugins(params.substr(0, 255), target, nick, client.Settings().Nickname, "MODE",
                                   c.Msg.Prefix);

    std::vector<std::string> words;
    {
        size_t start = 0;
        while (true) {
            size_t p = params.find(' ', start);
            words.push_back(
                Trim(params.substr(start, p == std::string::npos ? std::string::npos : p - start)));
            if (p == std::string::npos)
                break;
            start = p + 1;
        }
    }
    if (words.size() >= 2)
        words[1] = Trim(RemoveLeadingColon(words[1]));

    if (StartsWithChannelChar(target) && client.Settings().Tabbed && words.size() >= 3) {
        TUserList* list = ChannelList(client, target);
        if (list) {
            std::string modes = SignModeString(words[1]);
            for (size_t k = 2; k < words.size(); ++k) {
                size_t signPos = 2 * k - 3, letterPos = 2 * k - 2; // 1-based
                if (letterPos > modes.size())
                    continue;
                char sign = modes[signPos - 1];
                char letter = static_cast<char>(UpperChar(static_cast<unsigned char>(modes[letterPos - 1])));
                int mark = letter == 'V' ? 0 : letter == 'H' ? 1 : letter == 'O' ? 2 : -1;
                if ((sign != '+' && sign != '-') || mark < 0)
                    continue;
                // Some servers put a colon before the last argument ("MODE #t +o :bob").
                std::string arg = RemoveLeadingColon(words[k]);
                if (arg.empty())
                    continue;
                const char markChar = mark == 0 ? '+' : mark == 1 ? '%' : '@';
                const std::string upperArg = UpperCase(arg);
                for (int i = 0; i < list->Count(); ++i)
                    if (UserKeyMatches(list->Item(i).Key, upperArg))
                        list->Item(i).Modes[static_cast<size_t>(mark)] = sign == '+' ? markChar : 0;
            }
            RefreshUserPrefixes(*list);
        }
    }

    c.Text = ColorTag(client, SlotMode) + "* " + nick + " " + Word(client, 3, "sets mode") + " " + params;
    if (!client.ActiveWindowName.empty())
        c.Window = client.ActiveWindowName;
    if (!target.empty() && client.Windows().Find(target, 1) >= 0)
        c.Window = target;
}

void HandleQuit(TDispatchContext& c) {
    auto& client = c.Client;
    client.Sounds().RaiseSoundEvent(SndQuit);
    if (RawIfNoParams(c))
        return;
    std::string nick = CleanNick(c.Msg.Nick);
    // The appended colour code ends any colour the reason opened.
    std::string reason = RemoveLeadingColon(TrimLeft(TrimRight(c.Msg.Params) + "\x03"));
    client.Plugins().NotifyPlugins(reason.substr(0, 255), "", nick, client.Settings().Nickname, "QUIT",
                                   c.Msg.Prefix);
    c.Text = ColorTag(client, SlotQuit) + "* " + nick + AddressPart(client, c.Msg.Prefix) + " " +
             Word(client, 4, "quits") + " (" + reason + ")";
    auto& w = client.Windows();
    for (int i = 1; i < w.Count(); ++i) {
        TChatWindow& tab = w.At(i);
        if (!StartsWithChannelChar(tab.WindowName)) {
            if (SameText(tab.WindowName, nick))
                c.Pairs.push_back({tab.WindowName, c.Text});
        } else if (RemoveMember(tab.UserList.get(), nick)) {
            c.Pairs.push_back({tab.WindowName, c.Text});
        }
    }
    if (!client.ActiveWindowName.empty())
        c.Window = client.ActiveWindowName;
    if (client.Settings().ShowJoinQuit) {
        c.Window = client.ServerWindowName();
        c.Pairs.clear();
    }
}

void HandlePart(TDispatchContext& c) {
    auto& client = c.Client;
    client.Sounds().RaiseSoundEvent(SndPart);
    if (RawIfNoParams(c))
        return;
    std::string nick = CleanNick(c.Msg.Nick);
    std::string params = TrimLeft(TrimRight(c.Msg.Params) + "\x03");
    // "PART #c" and "PART :#c" (no reason) name the same channel as "PART #c :bye".
    std::string channel = RemoveLeadingColon(Trim(FirstWord(params)));
    std::string reason = RemoveLeadingColon(TrimLeft(AfterFirstWord(params)));
    client.Plugins().NotifyPlugins(reason.substr(0, 255), channel, nick, client.Settings().Nickname, "PART",
                                   c.Msg.Prefix);
    c.Text = ColorTag(client, SlotPart) + "* " + nick + AddressPart(client, c.Msg.Prefix) + " " +
             Word(client, 5, "parts channel") + " " + channel + " (" + reason + ")";
    if (!IsOwn(client, nick)) {
        if (!channel.empty())
            c.Window = channel;
        RemoveMember(ChannelList(client, channel), nick);
    } else {
        // The server window is never closed, even if it carries the channel's name.
        int i = client.Windows().Find(channel, 1);
        if (i > 0)
            CloseOwnChannel(client, i);
    }
    if (client.Settings().ShowJoinQuit)
        c.Window = client.ServerWindowName();
}

void HandleKick(TDispatchContext& c) {
    auto& client = c.Client;
    client.Sounds().RaiseSoundEvent(SndKick);
    if (RawIfNoParams(c))
        return;
    std::string kicker = CleanNick(c.Msg.Nick);
    std::string params = RemoveLeadingColon(Trim(c.Msg.Params));
    std::string channel, rest = params;
    if (params.find(' ') != std::string::npos) {
        channel = FirstWord(params);
        rest = AfterFirstWord(params);
    }
    if (!channel.empty())
        c.Window = channel;
    rest = RemoveLeadingColon(Trim(rest));
    std::string victim = FirstWord(rest);
    std::string reason = RemoveLeadingColon(Trim(AfterFirstWord(rest)));
    std::string reasonPart = reason.empty() ? std::string() : " (" + reason + "\x03" + ")";
    std::string wording = "* " + kicker + " " + Word(client, 6, "kicks") + " " + victim + " " +
                          Word(client, 13, "from channel") + " " + c.Window + reasonPart;
    client.Plugins().NotifyPlugins(params.substr(0, 255), c.Window, kicker, client.Settings().Nickname,
                                   "KICK", c.Msg.Prefix);
    c.Text = ColorTag(client, SlotKick) + wording;
    int tab = client.Windows().Find(c.Window, 1);
    if (!IsOwn(client, victim) || tab < 0) {
        RemoveMember(ChannelList(client, c.Window), victim);
        return;
    }
    CloseOwnChannel(client, tab);
    if (client.Settings().Rejoin)
        client.Link().WriteLine("JOIN " + channel);
    c.Window = client.ServerWindowName();
}

void HandleTopic(TDispatchContext& c) {
    auto& client = c.Client;
    client.Sounds().RaiseSoundEvent(SndTopic);
    if (RawIfNoParams(c))
        return;
    std::string nick = CleanNick(c.Msg.Nick);
    std::string params = Trim(c.Msg.Params);
    std::string channel = FirstWord(params);
    std::string topic = RemoveLeadingColon(Trim(AfterFirstWord(params)));
    client.Plugins().NotifyPlugins(topic.substr(0, 255), channel, nick, client.Settings().Nickname, "TOPIC",
                                   c.Msg.Prefix);
    c.Text = ColorTag(client, SlotTopic) + "* " + nick + " " + Word(client, 7, "changes") + " " + channel +
             " " + Word(client, 8, "topic:") + " " + topic;
    if (!channel.empty())
        c.Window = channel;
    else if (!client.ActiveWindowName.empty())
        c.Window = client.ActiveWindowName;
}

void HandleInvite(TDispatchContext& c) {
    auto& client = c.Client;
    client.Sounds().RaiseSoundEvent(SndInvite);
    if (RawIfNoParams(c))
        return;
    std::string nick = CleanNick(c.Msg.Nick);
    std::string params = Trim(c.Msg.Params);
    std::string invited = FirstWord(params);
    std::string channel = RemoveLeadingColon(Trim(AfterFirstWord(params)));
    client.Plugins().NotifyPlugins(invited.substr(0, 255), channel, nick, client.Settings().Nickname,
                                   "INVITE", c.Msg.Prefix);
    c.Text = ColorTag(client, SlotInvite) + "* " + nick + " " + Word(client, 9, "invites") + " " + invited +
             " " + Word(client, 10, "to join") + " " + channel;
    if (!client.ActiveWindowName.empty())
        c.Window = client.ActiveWindowName;
}

void HandlePing(TDispatchContext& c) {
    c.Client.Sounds().RaiseSoundEvent(SndPingPong);
    c.Client.Link().WriteLine("PONG " + c.Msg.Params);
}

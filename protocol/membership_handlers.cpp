// JOIN, NICK, MODE, QUIT, PART, KICK, TOPIC and INVITE: the membership events and the upkeep of the
// channel user lists.
#include "display/chat_windows.h"
#include "protocol/handlers.h"
#include "text/text_util.h"
#include "text/utf8.h"

namespace {

std::string Word(const TProtocolEnv& env, int k, const char* builtin) {
    // The phrase number k picks the wording from the "Text" group and the builtin English goes
    // along with it, so a new phrase here needs both a number and a builtin.
    return env.Text("Text", k, builtin);
}

// " (host)" from "nick!user@host", " (prefix)" when there is no "@"; empty with ShowAddress off.
std::string AddressPart(const TProtocolEnv& env, const std::string& prefix) {
    if (!env.Settings().ShowAddress)
        return {};
    size_t at = prefix.find('@');
    // The blank in front belongs to the result, so callers join it straight onto the nick: "bob"
    // and "bob!b@host" give "bob (host)", and with ShowAddress off just "bob".
    return " (" + (at == std::string::npos ? prefix : prefix.substr(at + 1)) + ")";
}

bool IsOwn(const TProtocolEnv& env, const std::string& nick) {
    return SameText(nick, env.Settings().Nickname);
}

// The list still belongs to its window: the pointer must not be kept past the closing of that tab.
// The search starts at tab 1, so the server window never answers for a channel. A missing tab and
// a tab without a list both give nullptr.
TUserList* ChannelList(const TProtocolEnv& env, const std::string& channel) {
    int i = env.Windows().Find(channel, 1);
    return i < 0 ? nullptr : env.Windows().At(i).UserList.get();
}

// Removes the first member matching nick; true when one was there.
bool RemoveMember(TUserList* list, const std::string& nick) {
    // A null list counts as "not there", which lets HandlePart and HandleKick pass the result of
    // ChannelList without a test of their own.
    if (!list)
        return false;
    int i = FindUserEntry(*list, nick);
    if (i < 0)
        return false;
    list->Delete(i);
    return true;
}

// The user left a channel: its tab goes, the tab before it becomes the active one.
void CloseOwnChannel(const TProtocolEnv& env, int index) {
    // The list data is released first, while the window that owns the list still exists; after
    // DestroyChatWindow, index no longer names this tab. Callers pass an index of at least 1.
    auto& w = env.Windows();
    if (w.At(index).UserList)
        env.Needs().ReleaseUserListData(*w.At(index).UserList);
    env.Needs().DestroyChatWindow(index);
    // Closing tab 3 makes tab 2 active and takes over its name. Closing tab 1 leads to the server
    // window at 0, which is made active without its name being set here.
    int before = index - 1;
    if (before >= 0 && before < w.Count()) {
        w.SetActive(before);
        if (before != 0)
            env.SetActiveWindowName(w.At(before).WindowName);
    }
    // The active index is read back rather than taken from before, so the tab image and name go to
    // whichever tab is really active now; the server window is left out.
    int active = w.ActiveIndex();
    if (active != 0 && active < w.Count()) {
        w.SetTabImage(active, 2);
        env.SetActiveWindowName(w.At(active).WindowName);
    }
}

} // namespace

// Common start of the handlers here, except for PING. The sound is raised even for a line without
// parameters; such a line is shown raw, and false tells the handler to stop before it touches
// windows or lists. Otherwise "#c bob :bye" gives Target "#c" and Rest "bob :bye". Colons stay in
// both, so each handler strips them where it needs to.
bool StartHandler(TDispatchContext& c, int soundEvent, THandlerStart& start) {
    c.Env.Needs().RaiseSoundEvent(soundEvent);
    if (c.Msg.Params.empty()) {
        c.Text = c.Msg.Raw;
        return false;
    }
    start.Nick = CleanNick(c.Msg.Nick);
    std::string params = Trim(c.Msg.Params);
    start.Target = FirstWord(params);
    start.Rest = AfterFirstWord(params);
    return true;
}

// "+ov" -> "+o+v", "-ooo" -> "-o-o-o", "+o-v" unchanged: a sign before every letter, so the k-th
// argument pairs with the sign and letter at 1-based positions 2k-3 and 2k-2.
std::string SignModeString(std::string s) {
    // Zero means that no sign has been seen yet; i counts positions from 1, so s[i - 1] is the
    // current character and s[i] the one after it.
    char sign = 0;
    size_t i = 1;
    while (i < s.size()) {
        char ch = s[i - 1];
        if (ch == '+' || ch == '-')
            sign = ch;
        // Odd positions are the places for signs and even ones for letters, so a sign is only ever
        // inserted behind an even position. "+ov": i=1 notes "+", i=2 stands on "o", sees "v" next
        // and inserts "+", giving "+o+v"; i=4 then ends the loop.
        if (i % 2 == 1) {
            ++i;
            continue;
        }
        char after = s[i];
        if (after != '+' && after != '-') {
            // Without a leading sign nothing is inserted; HandleMode later skips a pair whose
            // first character is not a sign.
            if (sign)
                s.insert(i, 1, sign);
            // Steps over the sign just inserted to the letter behind it, which is again an even
            // position.
            i += 2;
        } else {
            ++i;
        }
    }
    return s;
}

// The tab is created before the member list is looked up, so a join to a channel without a tab can
// still find the new tab's list. The choice of display window comes last and does not affect the
// list.
void HandleJoin(TDispatchContext& c) {
    auto& env = c.Env;
    THandlerStart start;
    if (!StartHandler(c, SndJoin, start))
        return;
    const std::string nick = start.Nick;
    const std::string own = env.Settings().Nickname;
    std::string channel = RemoveLeadingColon(Trim(c.Msg.Params));
    std::string account;
    if (CapEnabled(env.State(), "extended-join") && c.Msg.ParamList.size() >= 2) {
        // "JOIN #c account :Real Name": the channel alone is what the text rules see.
        channel = c.Msg.ParamList[0];
        // In extended-join "*" stands for a user who is not logged in, so it is stored as an empty
        // account.
        account = c.Msg.ParamList[1] == "*" ? std::string() : c.Msg.ParamList[1];
    }
    c.Text = ColorTag(env.Settings(), SlotJoin) + "* " + nick + AddressPart(env, c.Msg.Prefix) + " " +
             Word(env, 1, "joins") + " " + channel;
    env.Needs().NotifyPlugins("", channel, nick, own, "JOIN", c.Msg.Prefix);

    auto& w = env.Windows();
    if (w.Find(channel) < 0) {
        if (env.Settings().Tabbed) {
            // A negative index means that no tab was made; the active tab then stays as it was.
            int i = env.Needs().CreateChatWindow(channel);
            if (i >= 0) {
                w.SetActive(i);
                env.SetActiveWindowName(w.At(i).WindowName);
            }
        } else {
            w.SetActive(0);
        }
    }
    if (!channel.empty())
        c.Window = channel;
    if (!IsOwn(env, nick)) {
        // The user's own JOIN adds nothing: the names replies that follow fill the list.
        TUserList* list = ChannelList(env, channel);
        // The IndexOf test keeps a repeated JOIN from listing the same nick twice.
        if (list && !nick.empty() && list->IndexOf(nick) < 0) {
            TUserItem item = MakeMemberItem(nick, env.State().PrefixMarks);
            if (!c.Msg.User.empty() || !c.Msg.Host.empty())
                item.Address = c.Msg.User + "@" + c.Msg.Host;
            item.Account = account;
            list->Add(std::move(item));
        }
    }
    // Placed last so that it overrides the channel chosen above: only the place of the line
    // changes, the tab and the member have been dealt with already.
    if (env.Settings().ShowJoinQuit)
        c.Window = env.ServerWindowName();
}

void HandleNick(TDispatchContext& c) {
    auto& env = c.Env;
    THandlerStart start;
    if (!StartHandler(c, SndNick, start))
        return;
    const std::string nick = start.Nick;
    std::string fresh = RemoveLeadingColon(Trim(c.Msg.Params));
    c.Text = ColorTag(env.Settings(), SlotNick) + "* " + nick + " " + Word(env, 2, "is now known as") + " " +
             fresh;
    // Plugins are told before the Nickname setting changes, so for the user's own rename they
    // still get the old name as the own nickname.
    env.Needs().NotifyPlugins("", fresh, nick, env.Settings().Nickname, "NICK", c.Msg.Prefix);
    if (fresh.empty() || nick.empty()) {
        // No name to rename from or to: shown, but no tab, member or nickname becomes nameless.
        env.State().AwayNickPending = false;
        return;
    }
    if (SameText(nick, env.Settings().Nickname))
        env.Settings().Nickname = fresh;
    if (SameText(env.ActiveWindowName(), nick))
        env.SetActiveWindowName(fresh);
    // This window is the active channel, or the server window when a private chat is active. The
    // tabs concerned are collected in Pairs below.
    if (!env.ActiveWindowName().empty()) {
        c.Window = env.ActiveWindowName();
        if (!IsChannelName(env.State(), c.Window))
            c.Window = env.ServerWindowName();
    }
    auto& w = env.Windows();
    // A private chat tab is renamed along with its partner, while a channel tab gets the line only
    // if the nick is in its list. Tab 0, the server window, is skipped.
    for (int i = 1; i < w.Count(); ++i) {
        TChatWindow& tab = w.At(i);
        if (!IsChannelName(env.State(), tab.WindowName)) {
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
        // A reference into the list entry, so the new text has to be built before SetText replaces
        // it.
        const std::string& old = list.Item(k).Text;
        // An entry may carry one status mark in front of the name: with "rob" as the new name,
        // "bob" becomes "rob" and "@bob" becomes "@rob".
        std::string text = SameText(old, nick) ? fresh : old.substr(0, 1) + fresh;
        // The member keeps its status marks and details; only its text and place change.
        int at = list.SetText(k, text);
        c.Pairs.push_back({tab.WindowName, c.Text});
        // Uses the index SetText returned, not k, because the renamed entry may now stand
        // elsewhere in the list.
        RefreshUserPrefix(list, at, env.State().PrefixMarks);
    }
    env.State().AwayNickPending = false;
}

void HandleMode(TDispatchContext& c) {
    auto& env = c.Env;
    THandlerStart start;
    if (!StartHandler(c, SndMode, start))
        return;
    const std::string nick = start.Nick;
    std::string params = RemoveLeadingColon(Trim(RemoveLeadingColon(Trim(c.Msg.Params))));
    // A line with a single word has no target, so the channel part below is skipped and the line
    // goes to the active window, if there is one.
    std::string target = params.find(' ') != std::string::npos ? FirstWord(params) : std::string();
    env.Needs().NotifyPlugins(Utf8FitBytes(params, 255), target, nick, env.Settings().Nickname, "MODE",
                              c.Msg.Prefix);

    // "#c +ov bob al" becomes ("#c", "+ov", "bob", "al"): target, mode letters, then the arguments
    // from index 2 on.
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
    // The mode word may be the last parameter and carry a colon, as in "bob :+i"; left in, it
    // would shift every sign and letter position.
    if (words.size() >= 2)
        words[1] = Trim(RemoveLeadingColon(words[1]));

    if (IsChannelName(env.State(), target) && env.Settings().Tabbed && words.size() >= 3) {
        TUserList* list = ChannelList(env, target);
        if (list) {
            const TConnectionState& st = env.State();
            std::vector<const TUserItem*> touched;
            std::string modes = SignModeString(words[1]);
            for (size_t k = 2; k < words.size(); ++k) {
                // For "+ov bob al" the signed string is "+o+v": k=2 reads positions 1 and 2, "+o"
                // for bob, and k=3 reads 3 and 4, "+v" for al.
                size_t signPos = 2 * k - 3, letterPos = 2 * k - 2; // 1-based
                // There are more arguments than letters; the surplus ones change nothing.
                if (letterPos > modes.size())
                    continue;
                char sign = modes[signPos - 1];
                const char raw = modes[letterPos - 1];
                char letter = static_cast<char>(UpperChar(static_cast<unsigned char>(raw)));
                // v, h and o in any case; the other status modes the server's PREFIX names as sent.
                char markChar = letter == 'V' ? '+' : letter == 'H' ? '%' : letter == 'O' ? '@' : 0;
                // The two strings run in parallel: with PrefixModes "qaohv" and PrefixMarks
                // "~&@%+", "q" is found at 0 and gives "~". The size test covers a marks string
                // that is shorter than the modes.
                size_t prefixAt = st.PrefixModes.find(raw);
                if (!markChar && prefixAt != std::string::npos && prefixAt < st.PrefixMarks.size())
                    markChar = st.PrefixMarks[prefixAt];
                if ((sign != '+' && sign != '-') || !markChar)
                    continue;
                // Some servers put a colon before the last argument ("MODE #t +o :bob").
                std::string arg = RemoveLeadingColon(words[k]);
                if (arg.empty())
                    continue;
                // Marks are set first and the entries remembered by address, not by index, because
                // a refresh may move entries and make stored indexes wrong.
                for (int i : list->FindMembers(arg)) {
                    SetUserMark(list->Item(i), markChar, sign == '+');
                    touched.push_back(&list->Item(i));
                }
            }
            // Each entry's place is looked up just before its refresh, since an earlier refresh in
            // this loop may have shifted it.
            for (const TUserItem* item : touched)
                RefreshUserPrefix(*list, list->IndexOfItem(item), st.PrefixMarks);
            list->NotifyChanged();
        }
    }

    c.Text =
        ColorTag(env.Settings(), SlotMode) + "* " + nick + " " + Word(env, 3, "sets mode") + " " + params;
    if (!env.ActiveWindowName().empty())
        c.Window = env.ActiveWindowName();
    // A channel or chat with its own tab wins over the active window chosen above.
    if (!target.empty() && env.Windows().Find(target, 1) >= 0)
        c.Window = target;
}

void HandleQuit(TDispatchContext& c) {
    auto& env = c.Env;
    THandlerStart start;
    if (!StartHandler(c, SndQuit, start))
        return;
    const std::string nick = start.Nick;
    // The appended colour code ends any colour the reason opened.
    std::string reason = RemoveLeadingColon(TrimLeft(TrimRight(c.Msg.Params) + "\x03"));
    env.Needs().NotifyPlugins(Utf8FitBytes(reason, 255), "", nick, env.Settings().Nickname, "QUIT",
                              c.Msg.Prefix);
    c.Text = ColorTag(env.Settings(), SlotQuit) + "* " + nick + AddressPart(env, c.Msg.Prefix) + " " +
             Word(env, 4, "quits") + " (" + reason + ")";
    auto& w = env.Windows();
    // RemoveMember both updates the list and decides where the line appears: only channels that
    // held the nick get it, plus a private chat tab with that name.
    for (int i = 1; i < w.Count(); ++i) {
        TChatWindow& tab = w.At(i);
        if (!IsChannelName(env.State(), tab.WindowName)) {
            if (SameText(tab.WindowName, nick))
                c.Pairs.push_back({tab.WindowName, c.Text});
        } else if (RemoveMember(tab.UserList.get(), nick)) {
            c.Pairs.push_back({tab.WindowName, c.Text});
        }
    }
    if (!env.ActiveWindowName().empty())
        c.Window = env.ActiveWindowName();
    // Has to follow the loop: the pairs are dropped so that the line shows in the server window
    // alone, but the member is already gone from every list.
    if (env.Settings().ShowJoinQuit) {
        c.Window = env.ServerWindowName();
        c.Pairs.clear();
    }
}

void HandlePart(TDispatchContext& c) {
    auto& env = c.Env;
    THandlerStart start;
    if (!StartHandler(c, SndPart, start))
        return;
    const std::string nick = start.Nick;
    // Without a reason the colour code sticks to the channel, "#c\x03"; the Trim around the first
    // word is there to take it off again, otherwise no tab would match.
    std::string params = TrimLeft(TrimRight(c.Msg.Params) + "\x03");
    // "PART #c" and "PART :#c" (no reason) name the same channel as "PART #c :bye".
    std::string channel = RemoveLeadingColon(Trim(FirstWord(params)));
    // "#c :bye" gives "bye" followed by the colour code, which closes any colour before the
    // bracket in the text below.
    std::string reason = RemoveLeadingColon(TrimLeft(AfterFirstWord(params)));
    env.Needs().NotifyPlugins(Utf8FitBytes(reason, 255), channel, nick, env.Settings().Nickname, "PART",
                              c.Msg.Prefix);
    c.Text = ColorTag(env.Settings(), SlotPart) + "* " + nick + AddressPart(env, c.Msg.Prefix) + " " +
             Word(env, 5, "parts channel") + " " + channel + " (" + reason + ")";
    if (!IsOwn(env, nick)) {
        if (!channel.empty())
            c.Window = channel;
        // Another user's PART only takes the member out; the user's own closes the whole tab and
        // its list, so c.Window is not pointed at the channel there.
        RemoveMember(ChannelList(env, channel), nick);
    } else {
        // The server window is never closed, even if it carries the channel's name.
        int i = env.Windows().Find(channel, 1);
        if (i > 0)
            CloseOwnChannel(env, i);
    }
    if (env.Settings().ShowJoinQuit)
        c.Window = env.ServerWindowName();
}

// "#c bob :bye now" splits into channel "#c", victim "bob" and reason "bye now". If the victim is
// the user and the channel has a tab, the tab is closed; otherwise just the member is removed.
void HandleKick(TDispatchContext& c) {
    auto& env = c.Env;
    THandlerStart start;
    if (!StartHandler(c, SndKick, start))
        return;
    const std::string kicker = start.Nick;
    std::string params = RemoveLeadingColon(Trim(c.Msg.Params));
    // Without a blank there is no channel, the single word is taken as the victim and c.Window
    // keeps the value it came with.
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
    // An empty reason leaves out the brackets altogether; otherwise the colour code keeps a colour
    // in the reason from running into the closing one.
    std::string reasonPart = reason.empty() ? std::string() : " (" + reason + "\x03" + ")";
    // The channel is named through c.Window, so c.Window has to be set before this line.
    std::string wording = "* " + kicker + " " + Word(env, 6, "kicks") + " " + victim + " " +
                          Word(env, 13, "from channel") + " " + c.Window + reasonPart;
    env.Needs().NotifyPlugins(Utf8FitBytes(params, 255), c.Window, kicker, env.Settings().Nickname, "KICK",
                              c.Msg.Prefix);
    c.Text = ColorTag(env.Settings(), SlotKick) + wording;
    int tab = env.Windows().Find(c.Window, 1);
    if (!IsOwn(env, victim) || tab < 0) {
        RemoveMember(ChannelList(env, c.Window), victim);
        return;
    }
    CloseOwnChannel(env, tab);
    if (env.Settings().Rejoin)
        env.Needs().SendLine("JOIN " + channel);
    // The channel's tab has just been destroyed, so the line about the kick goes to the server
    // window.
    c.Window = env.ServerWindowName();
}

void HandleTopic(TDispatchContext& c) {
    auto& env = c.Env;
    THandlerStart start;
    if (!StartHandler(c, SndTopic, start))
        return;
    const std::string nick = start.Nick;
    const std::string& channel = start.Target;
    // For "#c :New topic" the start leaves Rest as ":New topic"; a cleared topic simply ends up
    // empty here.
    std::string topic = RemoveLeadingColon(Trim(start.Rest));
    env.Needs().NotifyPlugins(Utf8FitBytes(topic, 255), channel, nick, env.Settings().Nickname, "TOPIC",
                              c.Msg.Prefix);
    c.Text = ColorTag(env.Settings(), SlotTopic) + "* " + nick + " " + Word(env, 7, "changes") + " " +
             channel + " " + Word(env, 8, "topic:") + " " + topic;
    if (!channel.empty())
        c.Window = channel;
    else if (!env.ActiveWindowName().empty())
        c.Window = env.ActiveWindowName();
}

void HandleInvite(TDispatchContext& c) {
    auto& env = c.Env;
    THandlerStart start;
    if (!StartHandler(c, SndInvite, start))
        return;
    const std::string nick = start.Nick;
    const std::string& invited = start.Target;
    // "bob :#c" gives invited "bob" and channel "#c". An invitation is only shown: no tab is
    // opened and nothing is sent.
    std::string channel = RemoveLeadingColon(Trim(start.Rest));
    env.Needs().NotifyPlugins(Utf8FitBytes(invited, 255), channel, nick, env.Settings().Nickname, "INVITE",
                              c.Msg.Prefix);
    c.Text = ColorTag(env.Settings(), SlotInvite) + "* " + nick + " " + Word(env, 9, "invites") + " " +
             invited + " " + Word(env, 10, "to join") + " " + channel;
    if (!env.ActiveWindowName().empty())
        c.Window = env.ActiveWindowName();
    // invite-notify: another member invited into a channel the user is in is told in that channel.
    if (!IsOwn(env, invited) && env.Windows().Find(channel, 1) >= 0)
        c.Window = channel;
}

// Does without StartHandler, so a PING with no parameters is answered too.
void HandlePing(TDispatchContext& c) {
    c.Env.Needs().RaiseSoundEvent(SndPingPong);
    // Params goes back unchanged with its colon, "PING :x" giving "PONG :x", so a token with
    // blanks stays one parameter.
    c.Env.Needs().SendLine("PONG " + c.Msg.Params);
}

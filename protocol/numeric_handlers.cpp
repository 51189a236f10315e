// Numeric replies: the welcome actions of the first reply, the clean-up of the reply text, its
// colour by code range, and the replies that change state (topic, list, names, ban, nick in use).
#include "display/chat_windows.h"
#include "protocol/dispatcher.h"
#include "protocol/handlers.h"
#include "protocol/whois_replies.h"
#include "text/text_util.h"
#include "text/utf8.h"

namespace {

constexpr int kPerformDelayMs = 500;
constexpr size_t kMaxNickLength = 30;

std::string Word(const TProtocolEnv& env, int k, const char* builtin) {
    return env.Text("Text", k, builtin);
}

// ISUPPORT values escape bytes as "\xHH": "Example\x20Net" -> "Example Net".
std::string UnescapeIsupport(const std::string& v) {
    std::string out;
    auto hex = [](char ch) {
        return ch >= '0' && ch <= '9'   ? ch - '0'
               : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10
               : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10
                                        : -1;
    };
    for (size_t i = 0; i < v.size(); ++i) {
        if (v[i] == '\\' && i + 3 < v.size() && v[i + 1] == 'x' && hex(v[i + 2]) >= 0 && hex(v[i + 3]) >= 0) {
            out.push_back(static_cast<char>(hex(v[i + 2]) * 16 + hex(v[i + 3])));
            i += 3;
        } else {
            out.push_back(v[i]);
        }
    }
    return out;
}

std::string ThreeDigits(int n) {
    if (n < 0)
        return std::to_string(n);
    std::string s = std::to_string(n);
    return s.size() < 3 ? std::string(3 - s.size(), '0') + s : s;
}

// Each "%DELAY%" (any case) is cut out of the line; returns how many there were.
int CutDelayTokens(std::string& line) {
    static const std::string token = "%DELAY%";
    int count = 0;
    size_t p;
    while ((p = UpperCase(line).find(token)) != std::string::npos) {
        line.erase(p, token.size());
        ++count;
    }
    return count;
}

void RunPerformLines(TDispatchContext& c) {
    auto& env = c.Env;
    // A copy: a perform command may change the settings it came from.
    const std::vector<std::string> lines = env.Settings().Perform;
    for (std::string line : lines) {
        int delays = CutDelayTokens(line);
        if (StartsWith(line, "//"))
            continue;
        env.Needs().RunInputLine(line);
        for (int i = 0; i < delays; ++i)
            c.Dispatcher.Pause(kPerformDelayMs);
    }
}

void WelcomeActions(TDispatchContext& c) {
    auto& env = c.Env;
    auto& s = env.Settings();
    if (!s.LastBots.empty() && s.EnablePlugin)
        env.Needs().ReenablePlugins();
    if (!s.Pass.empty() && s.NickServerPass)
        env.Needs().SendLine("NICKSERV IDENTIFY " + s.Pass);
    if (s.ExecuteBefore)
        RunPerformLines(c);
    if (s.AutoJoin && !s.HotChannels.empty()) {
        // The first hot channel is joined last, so it ends as the conversation.
        std::vector<int> order(s.HotChannels.begin() + 1, s.HotChannels.end());
        order.push_back(s.HotChannels.front());
        for (int index : order) {
            const auto& channels = env.Settings().Channels;
            if (index < 0 || index >= static_cast<int>(channels.size()))
                return; // a stale index ends the welcome actions here
            std::string entry = channels[static_cast<size_t>(index)];
            env.Needs().RunInputLine("/JOIN " + entry);
            env.SetActiveWindowName(FirstWord(entry));
        }
    }
    if (!s.ExecuteBefore)
        RunPerformLines(c);
}

// The window of 332 and 333: the channel's tab, else the active tab.
std::string TopicWindow(const TProtocolEnv& env, const std::string& channel) {
    auto& w = env.Windows();
    if (w.Find(channel, 1) >= 0)
        return channel;
    return w.Count() > 0 ? w.Active().WindowName : env.ServerWindowName();
}

// "= #chan :@a b +c" -> the names @a, b, +c of #chan, added to its list in one step.
void NamesReply(TDispatchContext& c, std::string line) {
    auto& env = c.Env;
    auto& state = env.State();
    line = Trim(line.substr(1));
    std::string channel = FirstWord(line);
    std::string names = RemoveLeadingColon(TrimLeft(AfterFirstWord(line)));
    state.NamesReset = !SameText(state.NamesChannel, channel);
    state.NamesChannel = channel;

    std::vector<std::string> list;
    size_t start = 0;
    while (start <= names.size()) {
        size_t p = names.find(' ', start);
        std::string name = names.substr(start, p == std::string::npos ? std::string::npos : p - start);
        if (!name.empty())
            list.push_back(name);
        if (p == std::string::npos)
            break;
        start = p + 1;
    }
    // With userhost-in-names an entry is "@nick!user@host": the text shows the nick with its marks.
    std::string text =
        ColorTag(env.Settings(), SlotCode300) + "* " + Word(env, 16, "Users on") + " " + channel + ": ";
    for (const auto& n : list)
        text += n.substr(0, n.find('!')) + " ";
    c.Text = text;

    int i = env.Windows().Find(channel, 1);
    TUserList* users = i < 0 ? nullptr : env.Windows().At(i).UserList.get();
    if (!users)
        return;
    if (state.NamesReset) {
        env.Needs().ReleaseUserListData(*users);
        users->Clear();
    }
    std::vector<TUserItem> items;
    items.reserve(list.size());
    for (const auto& n : list)
        items.push_back(MakeMemberItem(n, state.PrefixMarks));
    users->AddItems(std::move(items));
}

// "(qaohv)~&@%+" -> modes "qaohv", marks "~&@%+"; an empty value means no status marks. A value
// whose two halves differ in length, or that is not in that form, keeps what was there.
void ReadPrefix(TConnectionState& state, const std::string& value) {
    if (value.empty()) {
        state.PrefixModes.clear();
        state.PrefixMarks.clear();
        return;
    }
    size_t close = value.find(')');
    if (value[0] != '(' || close == std::string::npos)
        return;
    std::string modes = value.substr(1, close - 1), marks = value.substr(close + 1);
    if (modes.size() != marks.size() || marks.find_first_of(" ,!") != std::string::npos)
        return;
    state.PrefixModes = modes;
    state.PrefixMarks = marks;
}

// Window-name characters stay printable ASCII; "#&" is kept for a value with none of them.
std::string ReadChanTypes(const std::string& value) {
    std::string types;
    for (char ch : value)
        if (ch > 32 && ch < 127 && ch != ',' && types.find(ch) == std::string::npos)
            types.push_back(ch);
    return types.empty() ? "#&" : types;
}

// "me CHANTYPES=# PREFIX=(ov)@+ NETWORK=Example :are supported by this server": the tokens that
// change what the client does are stored; a "-TOKEN" brings its default back.
void ServerSupport(TDispatchContext& c) {
    auto& env = c.Env;
    auto& state = env.State();
    const auto& params = c.Msg.ParamList;
    bool networkChanged = false;
    for (size_t i = 1; i + 1 < params.size(); ++i) {
        const std::string& token = params[i];
        bool negated = !token.empty() && token[0] == '-';
        size_t eq = token.find('=');
        std::string key = UpperCase(token.substr(
            negated ? 1 : 0, eq == std::string::npos ? std::string::npos : eq - (negated ? 1 : 0)));
        std::string value = eq == std::string::npos ? std::string() : UnescapeIsupport(token.substr(eq + 1));
        if (key == "PREFIX") {
            if (negated) {
                state.PrefixModes = "ohv";
                state.PrefixMarks = "@%+";
            } else {
                ReadPrefix(state, value);
            }
        } else if (key == "CHANTYPES") {
            state.ChanTypes = negated ? "#&" : ReadChanTypes(value);
            env.Windows().SetChannelTypes(state.ChanTypes);
        } else if (key == "CASEMAPPING") {
            state.CaseMapping = negated || value.empty() ? "rfc1459" : value;
        } else if (key == "NETWORK") {
            std::string name;
            for (char ch : negated ? std::string() : value)
                if (static_cast<unsigned char>(ch) >= 32)
                    name.push_back(ch);
            networkChanged = networkChanged || name != state.Network;
            state.Network = name.substr(0, 64);
        } else if (key == "UTF8ONLY") {
            state.Utf8Only = !negated;
            env.Needs().SetUtf8Only(state.Utf8Only);
            if (state.Utf8Only && !state.Utf8OnlyNoted && env.Settings().Encoding != 0 &&
                env.Settings().Encoding != 5) {
                state.Utf8OnlyNoted = true;
                env.Needs().ShowLine(env.ServerWindowName(),
                                     ColorTag(env.Settings(), SlotCode000) +
                                         "* The server accepts UTF-8 only: lines are sent in UTF-8 "
                                         "whatever the encoding option says");
            }
        }
    }
    if (networkChanged)
        env.Needs().SetNetworkName(state.Network);
}

void NickInUse(const TProtocolEnv& env) {
    std::string own = env.Settings().Nickname;
    std::string fresh = Utf8Left("[" + own + "]", kMaxNickLength);
    // Once the bracketing no longer changes the name, asking again would loop with the server.
    if (fresh == own)
        return;
    env.Needs().SendLine("NICK " + fresh);
    env.Settings().Nickname = fresh;
}

} // namespace

void HandleNumeric(TDispatchContext& c, const std::string& rebuilt) {
    auto& env = c.Env;
    auto& state = env.State();
    const int code = c.Msg.Numeric;

    if (state.Registration != TRegistration::Registered) {
        if (code >= 0 && code <= 100) {
            // Marked first: a perform line's echo may come back through here.
            state.Registration = TRegistration::Registered;
            // A new connection: what an earlier server announced in its 005 no longer holds.
            ResetServerSupport(state);
            env.Windows().SetChannelTypes(state.ChanTypes);
            env.Needs().SetNetworkName({});
            env.Needs().SetUtf8Only(false);
            c.Dispatcher.Batches.clear();
            WelcomeActions(c);
        } else if (code == 433) {
            state.NickRejected = true;
        }
    }

    const std::string own = env.Settings().Nickname;
    std::string line = rebuilt;
    if (line.find(' ') != std::string::npos) {
        line = Trim(AfterFirstWord(line));
        if (!own.empty() && StartsWith(line, own) && line.find(' ') != std::string::npos)
            line = AfterFirstWord(line);
    }
    line = RemoveLeadingColon(line);
    env.Needs().NotifyPlugins(Utf8FitBytes(line, 255), "", own, own, ThreeDigits(code), "");

    if (code == 5)
        ServerSupport(c);
    if (code < 199) {
        c.Text = ColorTag(env.Settings(), SlotCode000) + line;
    } else if (code == 199 || code == 400) {
        c.Text = line;
    } else if (code < 300) {
        c.Text = ColorTag(env.Settings(), SlotCode200) + line;
    } else if (code < 400) {
        c.Text = ColorTag(env.Settings(), SlotCode300) + line;
        if (line.empty())
            return;
        switch (code) {
        case 311:
            if (state.BanByAddressPending) {
                std::string nick = FirstWord(line);
                std::string host = FirstWord(AfterFirstWord(AfterFirstWord(line)));
                const TBanStru& ban = state.PendingBan;
                if (SameText(nick, ban.BanNick)) {
                    env.Needs().RunCommandLine("/MODE " + ban.BanChannel + " +b *!*@" + host);
                    if (ban.BanAndKick)
                        env.Needs().RunCommandLine("/KICK " + ban.BanChannel + " " + ban.BanNick);
                    state.BanByAddressPending = false;
                }
            }
            break;
        case 332: {
            std::string channel = FirstWord(line);
            std::string topic = RemoveLeadingColon(AfterFirstWord(line));
            if (!topic.empty()) {
                c.Window = TopicWindow(env, channel);
                c.Text = ColorTag(env.Settings(), SlotTopic) + "* " + Word(env, 11, "Topic") + " " + channel +
                         ": " + topic;
            }
            break;
        }
        case 333: {
            std::string channel = FirstWord(line);
            std::string rest = AfterFirstWord(line);
            std::string setter = FirstWord(rest);
            long long seconds;
            if (!TryStrToInt64(Trim(AfterFirstWord(rest)), seconds)) {
                c.Text.clear();
                return;
            }
            // Unix time, shown in the local time zone (not three hours ahead of it, as the old day
            // count 25569.125 did).
            QDateTime at = QDateTime::fromSecsSinceEpoch(seconds);
            if (!at.isValid()) {
                c.Text.clear();
                return;
            }
            c.Window = TopicWindow(env, channel);
            c.Text = ColorTag(env.Settings(), SlotTopic) + "* " + Word(env, 12, "Set by") + " " + setter +
                     " (" + FormatDateTime(at) + ")";
            break;
        }
        case 321:
            c.Text = ColorTag(env.Settings(), SlotCode300) + "* " +
                     Word(env, 14,
                          "Channel list (point to the channel name and press CTRL+Right Mouse Button to "
                          "popup menu):");
            state.ReaderPriority = TReaderPriority::Lowest;
            state.ChannelListActive = true;
            break;
        case 322: {
            std::string text = ColorTag(env.Settings(), SlotCode300) + "* ";
            if (line.find(' ') != std::string::npos) {
                text += FirstWord(line) + " ";
                std::string rest = AfterFirstWord(line);
                std::string count = rest, topic;
                if (rest.find(' ') != std::string::npos) {
                    count = FirstWord(rest);
                    topic = RemoveLeadingColon(Trim(AfterFirstWord(rest)));
                }
                if (!count.empty())
                    text += "(" + count + ") ";
                if (!topic.empty())
                    text += "- " + topic;
            }
            c.Text = text;
            break;
        }
        case 323:
            c.Text = ColorTag(env.Settings(), SlotCode300) + "* " + Word(env, 15, "End of channel list");
            state.ReaderPriority = TReaderPriority::Lower;
            state.ChannelListActive = false;
            break;
        case 353:
            NamesReply(c, line);
            break;
        case 366:
            state.NamesChannel.clear();
            state.NamesReset = false;
            c.Text.clear();
            break;
        default:
            break;
        }
    } else {
        if (code == 401 && env.Windows().Count() > 0)
            c.Window = env.Windows().Active().WindowName;
        if (code == 433)
            NickInUse(env);
        c.Text = ColorTag(env.Settings(), SlotCode400) + line;
    }
    WordReply(c);
}

// Numeric replies: the welcome actions of the first reply, the clean-up of the reply text, its
// colour by code range, and the replies that change state (topic, list, names, ban, nick in use).
#include "display/chat_windows.h"
#include "protocol/dispatcher.h"
#include "protocol/handlers.h"
#include "text/text_util.h"
#include "text/utf8.h"

namespace {

constexpr int kPerformDelayMs = 500;
constexpr size_t kMaxNickLength = 30;

std::string Word(const TProtocolEnv& env, int k, const char* builtin) {
    return env.Text("Text", k, builtin);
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

TUserItem MakeUserItem(const std::string& text) {
    TUserItem item;
    item.Text = text;
    item.Key = UpperCase(text);
    if (!text.empty()) {
        if (text[0] == '+')
            item.Modes[0] = '+';
        else if (text[0] == '%')
            item.Modes[1] = '%';
        else if (text[0] == '@')
            item.Modes[2] = '@';
    }
    return item;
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
    std::string text =
        ColorTag(env.Settings(), SlotCode300) + "* " + Word(env, 16, "Users on") + " " + channel + ": ";
    for (const auto& n : list)
        text += n + " ";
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
        items.push_back(MakeUserItem(n));
    users->AddItems(std::move(items));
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
    env.Needs().NotifyPlugins(line.substr(0, 255), "", own, own, ThreeDigits(code), "");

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
            // Shown as the day count seconds / 86400 + 25569.125, i.e. three hours after the time
            // the number gives, as wall-clock time.
            QDateTime at = QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC).addSecs(seconds + 3 * 3600);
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
}

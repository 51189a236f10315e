#include "protocol/whois_replies.h"

#include "display/chat_windows.h"
#include "text/text_util.h"

namespace {

// The reply's parameters after the target; the target is the own nickname (or "*" before it is
// known), so it is dropped whatever it says.
std::vector<std::string> AfterTarget(const TIrcMessage& msg) {
    if (msg.ParamList.size() <= 1)
        return {};
    return std::vector<std::string>(msg.ParamList.begin() + 1, msg.ParamList.end());
}

std::string Plural(long long n, const char* unit) {
    return std::to_string(n) + " " + unit + (n == 1 ? "" : "s");
}

bool IsWhoisCode(int code) {
    switch (code) {
    case 311:
    case 312:
    case 313:
    case 317:
    case 318:
    case 319:
    case 330:
    case 338:
    case 671:
    case 314:
    case 369:
    case 406:
        return true;
    default:
        return false;
    }
}

bool IsLusersCode(int code) {
    return (code >= 251 && code <= 255) || code == 265 || code == 266;
}

// Whether the text holds the number as a word of its own: "Current local users 4, max 9" holds 4.
bool HoldsNumber(const std::string& text, const std::string& number) {
    if (number.empty())
        return false;
    for (size_t p = text.find(number); p != std::string::npos; p = text.find(number, p + 1)) {
        auto digit = [](char ch) { return ch >= '0' && ch <= '9'; };
        bool before = p > 0 && digit(text[p - 1]);
        bool after = p + number.size() < text.size() && digit(text[p + number.size()]);
        if (!before && !after)
            return true;
    }
    return false;
}

// The server's words, as the other server replies are shown: "I have 3 clients" stays; a text of
// words after counts gets the counts in front ("2" "operator(s) online" -> "2 operator(s) online").
std::string CountsAndText(const std::vector<std::string>& p) {
    std::string text = p.back();
    std::string counts;
    for (size_t i = 0; i + 1 < p.size(); ++i)
        if (!HoldsNumber(text, p[i]))
            counts += (counts.empty() ? "" : ", ") + p[i];
    return counts.empty() ? text : counts + " " + text;
}

} // namespace

void NoteRequestWindow(TConnectionState& state, const std::string& line, const std::string& window) {
    const std::string word = UpperCase(FirstWord(TrimLeft(line)));
    if (word == "WHOIS" || word == "WHOWAS")
        state.WhoisWindow = window;
    else if (word == "LUSERS")
        state.LusersWindow = window;
}

std::string IdleText(long long seconds) {
    if (seconds <= 0)
        return "0 seconds";
    const struct {
        long long size;
        const char* unit;
    } units[] = {{86400, "day"}, {3600, "hour"}, {60, "minute"}, {1, "second"}};
    std::string out;
    for (const auto& u : units) {
        long long n = seconds / u.size;
        seconds %= u.size;
        if (n > 0)
            out += (out.empty() ? "" : " ") + Plural(n, u.unit);
    }
    return out;
}

std::optional<std::string> ReplySentence(int code, const std::vector<std::string>& p) {
    auto has = [&](size_t n) { return p.size() >= n; };
    // What a server says after the nickname, for the replies whose words it chooses itself.
    auto said = [&](size_t i, const char* fallback) {
        return p.size() > i && !Trim(p[i]).empty() ? p[i] : std::string(fallback);
    };
    switch (code) {
    case 311: // nick user host * :real name
        if (!has(3))
            return std::nullopt;
        return "* " + p[0] + " is " + p[1] + "@" + p[2] + (has(5) && !p[4].empty() ? " (" + p[4] + ")" : "");
    case 314: // nick user host * :real name
        if (!has(3))
            return std::nullopt;
        return "* " + p[0] + " was " + p[1] + "@" + p[2] + (has(5) && !p[4].empty() ? " (" + p[4] + ")" : "");
    case 312: // nick server :server info
        if (!has(2))
            return std::nullopt;
        return "* " + p[0] + " is on " + p[1] + (has(3) && !p[2].empty() ? " (" + p[2] + ")" : "");
    case 313: // nick :is an IRC operator
        if (!has(1))
            return std::nullopt;
        return "* " + p[0] + " " + said(1, "is an IRC operator");
    case 671: // nick :is using a secure connection
        if (!has(1))
            return std::nullopt;
        return "* " + p[0] + " " + said(1, "is using a secure connection");
    case 317: { // nick idle [signon] :seconds idle, signon time
        long long idle;
        if (!has(2) || !TryStrToInt64(p[1], idle))
            return std::nullopt;
        std::string text = "* " + p[0] + " has been idle " + IdleText(idle);
        long long signon;
        if (has(4) && TryStrToInt64(p[2], signon) && signon > 0)
            text += ", signed on " + FormatDateTime(QDateTime::fromSecsSinceEpoch(signon));
        return text;
    }
    case 318: // nick :End of WHOIS list
        if (!has(1))
            return std::nullopt;
        return "* End of WHOIS for " + p[0];
    case 369: // nick :End of WHOWAS
        if (!has(1))
            return std::nullopt;
        return "* End of WHOWAS for " + p[0];
    case 319: // nick :@#a +#b #c
        if (!has(2))
            return std::nullopt;
        return "* " + p[0] + " is on " + Trim(p[1]);
    case 330: // nick account :is logged in as
        if (!has(2))
            return std::nullopt;
        return "* " + p[0] + " is logged in as " + p[1];
    case 338: // nick host :actually using host  |  nick user@host ip :actually using host
        if (!has(2))
            return std::nullopt;
        if (has(4))
            return "* " + p[0] + " is actually " + p[1] + " (" + p[2] + ")";
        return "* " + p[0] + " is actually using " + p[1];
    case 406: // nick :There was no such nickname
        if (!has(1))
            return std::nullopt;
        return "* " + said(1, "There was no such nickname") + ": " + p[0];
    case 251: // :There are 3 users and 0 invisible on 1 servers
    case 255: // :I have 3 clients and 1 servers
    case 252: // 2 :operator(s) online
    case 253: // 1 :unknown connection(s)
    case 254: // 4 :channels formed
    case 265: // [4 9] :Current local users 4, max 9
    case 266: // [4 9] :Current global users 4, max 9
        if (!has(1))
            return std::nullopt;
        return CountsAndText(p);
    default:
        return std::nullopt;
    }
}

void WordReply(TDispatchContext& c) {
    const int code = c.Msg.Numeric;
    auto& env = c.Env;
    auto& state = env.State();
    if (code == 1) {
        // A new session: nothing is asked yet, the LUSERS replies of the welcome go to the server.
        state.WhoisWindow.clear();
        state.LusersWindow.clear();
        return;
    }
    const bool whois = IsWhoisCode(code);
    if (c.Text.empty() || (!whois && !IsLusersCode(code)))
        return;
    std::optional<std::string> sentence = ReplySentence(code, AfterTarget(c.Msg));
    if (!sentence)
        return;
    const int slot = code < 300 ? SlotCode200 : code < 400 ? SlotCode300 : SlotCode400;
    c.Text = ColorTag(env.Settings(), slot) + *sentence;
    const std::string& asked = whois ? state.WhoisWindow : state.LusersWindow;
    c.Window = !asked.empty() && env.Windows().Find(asked) >= 0 ? asked : env.ServerWindowName();
}

#include "protocol/dispatcher.h"

#include "config/charset.h"
#include "protocol/irc_line.h"
#include "text/text_util.h"

#include <QEventLoop>
#include <QThread>
#include <QTimer>

namespace {

// A command word is accepted only where the text before it, trimmed, holds no blank, i.e. no later
// than where the second word starts. The search looks that far only, which finds the same words
// without walking a long reply eleven times.
size_t CommandSearchEnd(std::string_view body) {
    auto trimmed = [](char ch) { return static_cast<unsigned char>(ch) <= 32; };
    size_t i = 0;
    while (i < body.size() && trimmed(body[i]))
        ++i;
    size_t blank = body.find(' ', i);
    if (blank == std::string_view::npos)
        return body.size();
    while (blank < body.size() && trimmed(body[blank]))
        ++blank;
    return blank;
}

// The text without the bytes up to a blank at its start (and at its end unless `right` is false),
// as Trim and TrimLeft cut it, without a copy.
std::string_view TrimmedView(std::string_view s, bool right = true) {
    size_t from = 0, to = s.size();
    while (from < to && static_cast<unsigned char>(s[from]) <= 32)
        ++from;
    while (right && to > from && static_cast<unsigned char>(s[to - 1]) <= 32)
        --to;
    return s.substr(from, to - from);
}

std::string_view WithoutLeadingColon(std::string_view s) {
    return !s.empty() && s[0] == ':' ? s.substr(1) : s;
}

// The IRCv3 commands, found by the parsed command word (they carry no text of their own).
struct TIrcv3Command {
    const char* Word;
    THandler Handler;
};
constexpr std::array<TIrcv3Command, 4> kIrcv3Commands = {{
    {"AWAY", HandleAway},
    {"ACCOUNT", HandleAccount},
    {"CHGHOST", HandleChghost},
    {"BATCH", HandleBatch},
}};

// The server's time tag in milliseconds since the epoch: "2026-12-20T10:00:00.123Z"; false when
// the line has none or it is not such a time.
bool ServerTime(const TIrcMessage& msg, int64_t& msecs) {
    const std::string* value = FindTag(msg, "time");
    if (!value || value->empty())
        return false;
    QDateTime at = QDateTime::fromString(QString::fromLatin1(value->data(), static_cast<int>(value->size())),
                                         Qt::ISODateWithMs);
    if (!at.isValid())
        return false;
    msecs = at.toMSecsSinceEpoch();
    return true;
}

bool ContainsBlank(const std::string& s) {
    return s.find(' ') != std::string::npos;
}

// The numeric path: "irc.x 001 me :Welcome" -> Command "001", rest "me :Welcome".
void DispatchNumeric(TDispatchContext& c, std::string_view line) {
    size_t blank = line.find(' ');
    if (blank == std::string::npos) {
        c.Text = std::string(line);
        return;
    }
    std::string rest = Trim(line.substr(blank + 1));
    if (ContainsBlank(rest) && UpperCase(Trim(FirstWord(rest))) == "PONG")
        return; // answers to our own keep-alive pings
    c.Msg.Command = rest.substr(0, 3);
    rest.erase(0, c.Msg.Command.size());
    size_t next = rest.find(' ');
    if (next != std::string::npos)
        rest.erase(0, next + 1);
    rest = RemoveLeadingColon(Trim(rest));
    c.Msg.Params = rest;
    int code;
    if (!TryStrToInt(c.Msg.Command, code)) {
        size_t colon = rest.find(':');
        if (colon != std::string::npos)
            rest.erase(0, colon + 1);
        c.Text = ColorTag(c.Env.Settings(), SlotCode000) + rest;
        return;
    }
    c.Msg.Numeric = code;
    HandleNumeric(c, c.Msg.Command + " " + rest);
}

} // namespace

void TDispatcher::HandleServerLine(const std::string& line) {
    std::string window, text;
    try {
        // A UTF8ONLY server sends UTF-8 whatever Encoding says.
        const int encoding = m_env.State().Utf8Only ? 5 : m_env.Settings().Encoding;
        DispatchServerLine(DecodeIncomingLine(line, encoding), window, text);
    } catch (...) {
        // A line a handler cannot use is dropped; the next one is handled as usual.
        return;
    }
    auto& needs = m_env.Needs();
    const bool tabbed = m_env.Settings().Tabbed;
    if (!Batches.empty() && GatherBatchLine(*this, Message, window, DispatchPairs, tabbed))
        return;
    int64_t at = 0;
    const bool timed = ServerTime(Message, at);
    auto show = [&](const std::string& w, const std::string& t) {
        if (timed)
            needs.ShowLineAt(w, t, at);
        else
            needs.ShowLine(w, t);
    };
    if (tabbed && !DispatchPairs.empty()) {
        TDispatchPairs pairs = DispatchPairs; // ShowLine may echo through the dispatcher
        for (const auto& p : pairs)
            if (!p.Text.empty())
                show(p.Window, p.Text);
    } else if (!text.empty()) {
        show(window, text);
    }
}

void TDispatcher::DispatchServerLine(const std::string& line, std::string& window, std::string& text) {
    // Handlers may send lines whose echo comes back through here, so the split line and the pairs
    // of this dispatch are local until it ends.
    TDispatchPairs pairs;
    text.clear();
    window = m_env.ServerWindowName();

    if (m_env.Settings().HackerMode) {
        text = line;
        Message = TIrcMessage();
        Message.Raw = line;
        DispatchPairs.clear();
        return;
    }

    // A nested dispatch (an echo) finds the spare taken and starts from an empty message.
    TIrcMessage msg = std::move(m_spare);
    ParseIrcLine(line, msg);
    {
        for (const TIrcv3Command& command : kIrcv3Commands)
            if (SameText(msg.Command, command.Word)) {
                msg.Command = command.Word;
                msg.Raw = std::string(LineAfterTags(line));
                TDispatchContext c{m_env, *this, Echoing, msg, window, text, pairs};
                command.Handler(c);
                m_spare = std::move(Message);
                Message = std::move(msg);
                DispatchPairs = std::move(pairs);
                return;
            }
    }
    // The text rules below see the line as if it had come without tags. The split fields they set
    // (prefix, nick, command, parameter text, numeric) are theirs; tags, user, host and the
    // parameter list stay as parsed.
    const std::string_view body = LineAfterTags(line);
    msg.Prefix.clear();
    msg.Nick.clear();
    msg.Command.clear();
    msg.Numeric = -1;
    TDispatchContext c{m_env, *this, Echoing, msg, window, text, pairs};

    auto finish = [&] {
        m_spare = std::move(Message);
        Message = std::move(msg);
        DispatchPairs = std::move(pairs);
    };

    // One turn of the event loop per line keeps the window alive while a long channel list streams.
    if (m_env.State().ChannelListActive && !m_env.Needs().PluginBusy())
        m_env.Needs().ProcessEvents();

    const size_t searchEnd = CommandSearchEnd(body);
    for (const TServerCommand& command : ServerCommandTable) {
        const std::string_view word = command.Word;
        size_t at = body.substr(0, searchEnd + word.size()).find(word);
        if (at == std::string::npos)
            continue;
        const std::string_view pre = TrimmedView(body.substr(0, at));
        if (pre.find(' ') != std::string_view::npos)
            continue; // the word stands inside a parameter
        if (at != 0) {
            int code;
            if (pre.find('!') == std::string_view::npos && TryStrToInt(pre.substr(0, 3), code) && code >= 0)
                continue; // "123x PRIVMSG": a numeric-looking prefix is no sender
            const std::string_view prefix = WithoutLeadingColon(pre);
            msg.Prefix.assign(prefix);
            const size_t bang = prefix.find('!');
            msg.Nick.assign(bang == std::string_view::npos
                                ? prefix
                                : WithoutLeadingColon(TrimmedView(prefix.substr(0, bang))));
        }
        msg.Command.assign(word.substr(0, word.size() - 1));
        msg.Params.assign(TrimmedView(body.substr(at + word.size()), false));
        command.Handler(c);
        finish();
        return;
    }
    DispatchNumeric(c, body);
    finish();
}

void TDispatcher::Pause(int ms) {
    if (PauseHook) {
        PauseHook(ms);
        return;
    }
    if (m_env.Needs().PluginBusy()) {
        QThread::msleep(static_cast<unsigned long>(ms));
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

std::string StripColorCodes(const std::string& text) {
    std::string s;
    s.reserve(text.size());
    for (char ch : text) {
        unsigned char u = static_cast<unsigned char>(ch);
        if (u == 2 || u == 3 || u == 15 || u == 22 || u >= 31)
            s.push_back(ch);
    }
    auto isDigit = [&](size_t p) { return p < s.size() && s[p] >= '0' && s[p] <= '9'; };
    size_t i = 0;
    while (i < s.size()) {
        for (char code : {'\x02', '\x1F', '\x16', '\x0F'})
            if (i < s.size() && s[i] == code)
                s.erase(i, 1);
        if (i < s.size() && s[i] == '\x03') {
            s.erase(i, 1);
            size_t p = i;
            if (isDigit(p)) {
                ++p;
                if (isDigit(p))
                    ++p;
                if (p < s.size() && s[p] == ',' && isDigit(p + 1)) {
                    p += 2;
                    if (isDigit(p))
                        ++p;
                }
                s.erase(i, p - i);
            }
        }
        if (i < s.size() && static_cast<unsigned char>(s[i]) <= 31)
            continue;
        ++i;
    }
    return s;
}

#include "protocol/dispatcher.h"

#include "app/client.h"
#include "app/host.h"
#include "config/charset.h"
#include "display/output_pipeline.h"
#include "plugins/plugins.h"
#include "protocol/handlers.h"
#include "text/text_util.h"

#include <QEventLoop>
#include <QThread>
#include <QTimer>

namespace {

// The handler of each entry of ServerCommands, same order.
constexpr std::array<THandler, 11> kHandlers = {
    HandlePrivmsg, HandleNotice, HandleJoin,  HandleNick,   HandleMode, HandleQuit,
    HandlePart,    HandleKick,   HandleTopic, HandleInvite, HandlePing,
};
static_assert(kHandlers.size() == ServerCommands.size());

bool ContainsBlank(const std::string& s) {
    return s.find(' ') != std::string::npos;
}

// The numeric path: "irc.x 001 me :Welcome" -> Command "001", rest "me :Welcome".
void DispatchNumeric(TDispatchContext& c, const std::string& line) {
    size_t blank = line.find(' ');
    if (blank == std::string::npos) {
        c.Text = line;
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
        c.Text = ColorTag(c.Client, SlotCode000) + rest;
        return;
    }
    c.Msg.Numeric = code;
    HandleNumeric(c, c.Msg.Command + " " + rest);
}

} // namespace

void TDispatcher::HandleServerLine(const std::string& line) {
    std::string window, text;
    try {
        DispatchServerLine(DecodeIncomingLine(line, m_client.Settings().Encoding), window, text);
    } catch (...) {
        // A line a handler cannot use is dropped; the next one is handled as usual.
        return;
    }
    auto& out = m_client.Output();
    if (m_client.Settings().Tabbed && !DispatchPairs.empty()) {
        TDispatchPairs pairs = DispatchPairs; // ShowLine may echo through the dispatcher
        for (const auto& p : pairs)
            if (!p.Text.empty())
                out.ShowLine(p.Window, p.Text);
    } else if (!text.empty()) {
        out.ShowLine(window, text);
    }
}

void TDispatcher::DispatchServerLine(const std::string& line, std::string& window, std::string& text) {
    // Handlers may send lines whose echo comes back through here, so the split line and the pairs
    // of this dispatch are local until it ends.
    TIrcMessage msg;
    msg.Raw = line;
    TDispatchPairs pairs;
    text.clear();
    window = m_client.ServerWindowName();
    TDispatchContext c{m_client, msg, window, text, pairs};

    auto finish = [&] {
        Message = std::move(msg);
        DispatchPairs = std::move(pairs);
    };

    if (m_client.Settings().HackerMode) {
        text = line;
        finish();
        return;
    }

    // One turn of the event loop per line keeps the window alive while a long channel list streams.
    if (m_client.State().ChannelListActive && !m_client.Plugins().Busy())
        m_client.Host().ProcessEvents();

    for (size_t i = 0; i < ServerCommands.size(); ++i) {
        const std::string word = ServerCommands[i];
        size_t at = line.find(word);
        if (at == std::string::npos)
            continue;
        std::string pre = Trim(std::string_view(line).substr(0, at));
        if (ContainsBlank(pre))
            continue; // the word stands inside a parameter
        if (at != 0) {
            int code;
            if (pre.find('!') == std::string::npos && TryStrToInt(pre.substr(0, 3), code) && code >= 0)
                continue; // "123x PRIVMSG": a numeric-looking prefix is no sender
            msg.Prefix = RemoveLeadingColon(pre);
            size_t bang = msg.Prefix.find('!');
            msg.Nick = bang == std::string::npos ? msg.Prefix : CleanNick(msg.Prefix.substr(0, bang));
        }
        msg.Command = word.substr(0, word.size() - 1);
        msg.Params = TrimLeft(std::string_view(line).substr(at + word.size()));
        kHandlers[i](c);
        finish();
        return;
    }
    DispatchNumeric(c, line);
    finish();
}

void TDispatcher::Pause(int ms) {
    if (PauseHook) {
        PauseHook(ms);
        return;
    }
    if (m_client.Plugins().Busy()) {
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

// PRIVMSG and NOTICE: messages, the ignore list, highlights, CTCP requests and replies, and the
// recognition of DCC offers and resume handshakes.
#include "protocol/ctcp_limiter.h"
#include "protocol/dispatcher.h"
#include "protocol/handlers.h"
#include "protocol/recent_speakers.h"
#include "text/casemap.h"
#include "text/text_util.h"
#include "text/utf8.h"

namespace {

constexpr qint64 kCtcpReplyGuardMs = 5000;

struct TMessageParts {
    std::string Nick, Own, Target, Tag, Message;
};

// The text from its first byte above a blank on.
std::string_view SkipLeadingBlanks(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && static_cast<unsigned char>(s[i]) <= 32)
        ++i;
    return s.substr(i);
}

// ":bob!b@h PRIVMSG #c :hi" -> target "#c", tag "[#c] <bob> ", message "hi". Cut as views of the
// parameters, so only the parts themselves are copied.
TMessageParts SplitMessage(TDispatchContext& c) {
    TMessageParts p;
    p.Nick = CleanNick(c.Msg.Nick);
    p.Own = c.Env.Settings().Nickname;
    const std::string_view params = SkipLeadingBlanks(c.Msg.Params);
    const std::string_view target = params.substr(0, params.find(' '));
    p.Target.assign(target);
    std::string_view message = SkipLeadingBlanks(params.substr(target.size()));
    if (!message.empty() && message[0] == ':')
        message.remove_prefix(1);
    p.Message.assign(message);
    p.Tag.reserve(target.size() + p.Nick.size() + 6);
    p.Tag.append("[").append(target).append("] ");
    if (!p.Nick.empty())
        p.Tag.append("<").append(p.Nick).append("> ");
    return p;
}

bool Ignored(const TProtocolEnv& env, const TMessageParts& p) {
    for (const auto& mask : env.Settings().IgnoreMasks)
        if (SameName(mask, p.Nick, env.State().CaseMapping) &&
            !SameName(mask, p.Own, env.State().CaseMapping)) {
            env.Needs().RaiseSoundEvent(SndIgnored);
            return true;
        }
    return false;
}

// "\x01VERSION x\x01" begins with "\x01VERSION"; the caller passes the message upper-cased.
bool IsCtcpExact(const std::string& upperMessage, const char* word) {
    return !upperMessage.empty() && upperMessage[0] == '\x01' &&
           upperMessage.compare(1, std::char_traits<char>::length(word), word) == 0;
}

// The start of a message upper-cased for IsCtcpExact; empty (nothing matches) unless the message
// begins with the CTCP mark, so a plain message is not upper-cased at all.
std::string CtcpStart(const std::string& message) {
    if (message.empty() || message[0] != '\x01')
        return {};
    return UpperCase(std::string_view(message).substr(0, 16));
}

std::string DropFinalCtcpMark(std::string s) {
    if (!s.empty() && s.back() == '\x01')
        s.pop_back();
    return s;
}

// The payload after the first `skip` characters: "\x01PING 123\x01" with skip 6 -> "123".
std::string CtcpArgument(const std::string& message, size_t skip) {
    return DropFinalCtcpMark(Trim(message.size() > skip ? message.substr(skip) : std::string()));
}

// Blank-separated pieces, each trimmed; a last empty piece is left out. "a b c" -> (a, b, c).
std::vector<std::string> SplitBlanks(const std::string& s) {
    std::vector<std::string> out;
    std::string rest = s;
    size_t p;
    while ((p = rest.find(' ')) != std::string::npos) {
        out.push_back(Trim(rest.substr(0, p)));
        rest.erase(0, p + 1);
    }
    if (!rest.empty())
        out.push_back(Trim(rest));
    return out;
}

bool GuardAllows(const TProtocolEnv& env) {
    const QDateTime& last = env.State().LastCtcpTime;
    return !last.isValid() || last.msecsTo(QDateTime::currentDateTime()) >= kCtcpReplyGuardMs ||
           last > QDateTime::currentDateTime();
}

// A CTCP request only sounds as such when a plain private message is already pending.
void SwapPrivateSound(const TProtocolEnv& env, int event) {
    if (env.Needs().SoundEventPending(SndPrivateMessage)) {
        env.Needs().ClearSoundEvent(SndPrivateMessage);
        env.Needs().RaiseSoundEvent(event);
    }
}

// "file port position" of a RESUME or ACCEPT, the sender appended, handed on as the last reply;
// true when port and position are valid.
bool ParseDccReply(const TProtocolEnv& env, const std::string& message, const std::string& nick,
                   int64_t& position) {
    std::vector<std::string> reply = SplitBlanks(CtcpArgument(message, 12));
    reply.push_back(nick);
    env.Needs().SetDccReply(reply);
    int port;
    long long pos;
    if (reply.size() < 4 || !TryStrToInt(reply[1], port) || port < 1 || port > 65535 ||
        !TryStrToInt64(reply[2], pos) || pos < 0 || pos > 4294967295LL)
        return false;
    position = pos;
    return true;
}

void HandleDccSend(TDispatchContext& c, const TMessageParts& p) {
    auto& env = c.Env;
    auto& s = env.Settings();
    if (s.EnableSound && !s.SoundFiles[SndDccSend].empty())
        env.Needs().PlaySoundFile(s.SoundFiles[SndDccSend]);
    std::vector<std::string> offer = SplitBlanks(CtcpArgument(p.Message, 10));
    offer.push_back(p.Nick);
    // The transfer side keeps the last offer as parsed, a rejected one too.
    auto publish = [&] { env.Needs().SetDccOffer(offer); };
    if (offer.size() != 5)
        return publish();
    long long address;
    if (!TryStrToInt64(offer[1], address) || address < -2147483648LL || address > 4294967295LL)
        return publish(); // not an IPv4 address in either signed or unsigned 32-bit form
    if (address > 2147483647LL)
        offer[1] = "-" + std::to_string(4294967296LL - address);
    publish();
    int port;
    long long size; // 32-bit unsigned on the wire
    if (!TryStrToInt(offer[2], port) || port < 1 || port > 65535 || !TryStrToInt64(offer[3], size) ||
        size < 0 || size > 4294967295LL)
        return;
    // One line in the server window, before any question about it.
    env.Needs().ShowLine(env.ServerWindowName(),
                         ColorTag(s, SlotCTCP) + "* " +
                             FormatS(env.Text("SendReceive", 20, "DCC offer from %s: '%s' (%s bytes)"),
                                     {p.Nick, offer[0], std::to_string(size)}));
    if (s.DisableDCC)
        return;
    if (s.AutoGet) {
        env.Needs().OfferDccReceive();
        return;
    }
    if (env.Needs().InTray())
        env.Needs().RestoreFromTray();
    // The reader waits while the question is open; our own pings keep the connection alive.
    bool pingServer = s.PingServer;
    s.PingServer = true;
    env.Needs().SetKeepAliveOverride(true);
    std::string fmt =
        env.Text("Main", 63, "%s attempts to send you the file '%s' (%s KB). Would you accept this?");
    std::string question = FormatS(fmt, {p.Nick, offer[0], std::to_string(size / 1024)});
    if (env.Needs().AskYesNo(kProgramName, question))
        env.Needs().OfferDccReceive();
    env.Needs().SetKeepAliveOverride(false);
    s.PingServer = pingServer;
}

void PlainMessage(TDispatchContext& c, const TMessageParts& p) {
    auto& env = c.Env;
    auto& s = env.Settings();
    auto& sounds = env.Needs();
    if (Ignored(env, p)) {
        c.Text.clear();
        return;
    }
    if (SameText(p.Target, p.Own))
        sounds.RaiseSoundEvent(SndPrivateMessage);
    // Plugins get at most 255 bytes of the text, never part of a character; a shorter one is
    // passed as it is.
    std::string cut;
    const std::string& pluginText =
        p.Message.size() <= 255 ? p.Message : (cut = Utf8FitBytes(p.Message, 255));
    env.Needs().NotifyPlugins(pluginText, p.Target, p.Nick, p.Own, "PRIVMSG", c.Msg.Prefix);
    if (!SameText(p.Nick, p.Own))
        sounds.RaiseSoundEvent(SndWindowFlashing);

    bool hit = false;
    std::string message, nick;
    if (!s.HighlightWords.empty()) {
        message = StripColorCodes(p.Message);
        nick = p.Nick;
        if (!s.HighlightCase) {
            message = UpperCase(message);
            nick = UpperCase(nick);
        }
    }
    for (const auto& w : s.HighlightWords) {
        if (w.empty())
            continue;
        std::string word = s.HighlightCase ? w : UpperCase(w);
        bool inMessage = message.find(word) != std::string::npos;
        bool inNick = nick.find(word) != std::string::npos;
        if ((s.HighlightType == 0 && inMessage) || (s.HighlightType == 1 && (inMessage || inNick)) ||
            (s.HighlightType == 2 && inNick)) {
            hit = true;
            break;
        }
    }
    if (hit) {
        c.Text = ColorTag(env.Settings(), SlotHighlight) + p.Tag + p.Message;
        sounds.RaiseSoundEvent(SndHighlight);
    } else {
        c.Text = ColorTag(env.Settings(), SlotOtherText) + p.Tag + p.Message;
        sounds.RaiseSoundEvent(SndChannelMessage);
    }
    if (!p.Target.empty()) {
        if (IsChannelName(c.Env.State(), p.Target))
            c.Window = p.Target;
        else if (!p.Nick.empty())
            c.Window = p.Nick;
    }
}

} // namespace

void HandlePrivmsg(TDispatchContext& c) {
    auto& env = c.Env;
    if (c.Msg.Params.empty()) {
        c.Text = c.Msg.Raw;
        return;
    }
    TMessageParts p = SplitMessage(c);
    auto& s = env.Settings();
    auto& state = env.State();
    // Who spoke in a channel comes first when a nickname is completed there.
    if (int i = env.Windows().IsChannel(p.Target) ? env.Windows().Find(p.Target, 1) : -1; i >= 0)
        NoteSpeaker(env.Windows().At(i).RecentSpeakers, p.Nick);
    if (!p.Target.empty() && !env.ActiveWindowName().empty())
        c.Window = env.ActiveWindowName();
    // Only the start of a message decides whether it is a CTCP request.
    const std::string upper = CtcpStart(p.Message);

    if (IsCtcpExact(upper, "DCC RESUME ")) {
        int64_t position;
        if (env.Needs().DccSendWindowExists() && ParseDccReply(env, p.Message, p.Nick, position))
            env.Needs().AcceptDccResume(position);
        return;
    }
    if (IsCtcpExact(upper, "DCC ACCEPT ")) {
        int64_t position;
        if (env.Needs().DccReceiveWindowExists() && ParseDccReply(env, p.Message, p.Nick, position))
            env.Needs().ResumeDccReceive(position);
        return;
    }
    if (IsCtcpExact(upper, "DCC SEND ")) {
        if (!env.Needs().DccSendWindowExists() && !env.Needs().DccReceiveWindowExists())
            HandleDccSend(c, p);
        return;
    }
    if (s.DisableCTCP) {
        PlainMessage(c, p);
        return;
    }
    // Built only for a CTCP request.
    const auto ctcpTag = [&] { return ColorTag(env.Settings(), SlotCTCP) + "* " + p.Nick + " CTCP "; };
    if (IsCtcpExact(upper, "ACTION")) {
        c.Window = IsChannelName(c.Env.State(), p.Target) ? p.Target : p.Nick;
        std::string rest = DropFinalCtcpMark(p.Message.size() > 8 ? p.Message.substr(8) : std::string());
        c.Text = ColorTag(env.Settings(), SlotAction) + "* " + p.Nick + " " + rest;
        if (c.Window.empty())
            c.Window = env.ServerWindowName();
        SwapPrivateSound(env, SndCtcpRequest);
    } else if (IsCtcpExact(upper, "PING")) {
        // The argument goes back verbatim; the link's line writer removes CR, LF and NUL from it.
        std::string argument = CtcpArgument(p.Message, 6);
        c.Text = ctcpTag() + "PING";
        if (!c.Echoing && c.Dispatcher.CtcpLimiter.Allow(p.Nick))
            env.Needs().SendLine("NOTICE " + p.Nick + " :\x01PING " + argument + "\x01");
        state.LastCtcpTime = QDateTime::currentDateTime();
        SwapPrivateSound(env, SndCtcpRequest);
    } else if (IsCtcpExact(upper, "FINGER")) {
        c.Text = ctcpTag() + "FINGER";
        if (GuardAllows(env) && !c.Echoing && c.Dispatcher.CtcpLimiter.Allow(p.Nick))
            env.Needs().SendLine("NOTICE " + p.Nick +
                                 " :\x01"
                                 "FINGER Don't finger me!\x01");
        state.LastCtcpTime = QDateTime::currentDateTime();
        SwapPrivateSound(env, SndCtcpRequest);
    } else if (IsCtcpExact(upper, "VERSION")) {
        c.Text = ctcpTag() + "VERSION";
        if (GuardAllows(env) && !c.Echoing && c.Dispatcher.CtcpLimiter.Allow(p.Nick))
            env.Needs().SendLine("NOTICE " + p.Nick + " :\x01VERSION " + kProgramTitle + "\x01");
        state.LastCtcpTime = QDateTime::currentDateTime();
        SwapPrivateSound(env, SndCtcpRequest);
    } else if (IsCtcpExact(upper, "TIME")) {
        c.Text = ctcpTag() + "TIME";
        if (GuardAllows(env) && !c.Echoing && c.Dispatcher.CtcpLimiter.Allow(p.Nick))
            env.Needs().SendLine("NOTICE " + p.Nick + " :\x01TIME " +
                                 FormatDateTime(QDateTime::currentDateTime()) + "\x01");
        state.LastCtcpTime = QDateTime::currentDateTime();
        SwapPrivateSound(env, SndCtcpRequest);
    } else if (IsCtcpExact(upper, "CLIENTINFO")) {
        c.Text = ctcpTag() + "CLIENTINFO";
        SwapPrivateSound(env, SndCtcpRequest);
    } else if (IsCtcpExact(upper, "SOUND")) {
        c.Text = ctcpTag() + "SOUND";
        SwapPrivateSound(env, SndCtcpSound);
    } else {
        PlainMessage(c, p);
    }
}

void HandleNotice(TDispatchContext& c) {
    auto& env = c.Env;
    if (c.Msg.Params.empty()) {
        c.Text = c.Msg.Raw;
        return;
    }
    TMessageParts p = SplitMessage(c);
    auto& state = env.State();
    if (!p.Target.empty() && !env.ActiveWindowName().empty() &&
        env.Windows().Find(env.ActiveWindowName(), 1) >= 0)
        c.Window = env.ActiveWindowName();
    if (Ignored(env, p)) {
        c.Text.clear();
        return;
    }
    env.Needs().RaiseSoundEvent(SndNotice);
    if (!SameText(Trim(p.Nick), Trim(p.Own))) {
        const std::string upper = CtcpStart(p.Message);
        for (const char* word : {"FINGER", "VERSION", "TIME", "CLIENTINFO", "SOUND"})
            if (IsCtcpExact(upper, word)) {
                size_t skip = 1 + std::char_traits<char>::length(word) + 1;
                std::string rest =
                    DropFinalCtcpMark(p.Message.size() > skip ? p.Message.substr(skip) : std::string());
                c.Text = ColorTag(env.Settings(), SlotCTCP) + "* " + p.Nick + " " + rest;
                return;
            }
        if (IsCtcpExact(upper, "PING")) {
            double seconds = 0;
            if (state.CtcpPingSentAt.isValid())
                seconds =
                    static_cast<double>(state.CtcpPingSentAt.msecsTo(QDateTime::currentDateTime())) / 1000.0;
            c.Text =
                ColorTag(env.Settings(), SlotCTCP) + "* " + p.Nick + " PING " + FormatSeconds(seconds) + "s";
            return;
        }
        env.Needs().NotifyPlugins(Utf8FitBytes(p.Message, 255), p.Target, p.Nick, p.Own, "NOTICE",
                                  c.Msg.Prefix);
        c.Text = ColorTag(env.Settings(), SlotNotice) + p.Tag + p.Message;
        return;
    }
    c.Text = state.OwnLineEntered ? ColorTag(env.Settings(), SlotCTCP) + "* " + p.Nick + " " + p.Message
                                  : std::string();
    state.OwnLineEntered = false;
}

/*
 * Splits a raw line from left to right into tags, prefix, command and parameters. The parser holds
 * a view of the unread rest, and each step cuts its piece off the front, so the order of the steps
 * is the order of the line's grammar. Results are copied into the message, whose strings and
 * parameter list can be reused from one line to the next.
 */
#include "protocol/irc_line.h"

#include <algorithm>

namespace {

std::string_view SkipBlanks(std::string_view s) {
    size_t p = s.find_first_not_of(' ');
    return p == std::string_view::npos ? std::string_view() : s.substr(p);
}

// The text up to the first blank; s keeps what follows it.
std::string_view TakeWord(std::string_view& s) {
    // A leading blank would yield an empty word, so ParseIrcLine skips blanks before it takes the
    // command or a parameter.
    size_t p = s.find(' ');
    std::string_view word = s.substr(0, p);
    s = p == std::string_view::npos ? std::string_view() : s.substr(p + 1);
    return word;
}

// "a=1;b;;=x" gives a with "1" and b with an empty value; empty pieces and those without a key are
// skipped. Repeated keys are all kept in order, which FindTag depends on.
void SplitTags(std::string_view tags, std::vector<TIrcTag>& out) {
    while (!tags.empty()) {
        size_t semi = tags.find(';');
        std::string_view tag = tags.substr(0, semi);
        tags = semi == std::string_view::npos ? std::string_view() : tags.substr(semi + 1);
        if (tag.empty())
            continue;
        size_t eq = tag.find('=');
        std::string_view key = tag.substr(0, eq);
        if (key.empty())
            continue;
        out.push_back({std::string(key),
                       eq == std::string_view::npos ? std::string() : UnescapeTagValue(tag.substr(eq + 1))});
    }
}

// Takes exactly three digits, so "001" gives 1. After false, code may hold a partial value and
// must not be used.
bool IsNumericCommand(std::string_view command, int& code) {
    if (command.size() != 3)
        return false;
    code = 0;
    for (char ch : command) {
        if (ch < '0' || ch > '9')
            return false;
        code = code * 10 + (ch - '0');
    }
    return true;
}

} // namespace

std::string UnescapeTagValue(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        char ch = value[i];
        if (ch != '\\') {
            out.push_back(ch);
            continue;
        }
        // Steps onto the escaped character, so the second half of a "\\" pair is not taken for the
        // start of another escape.
        if (++i == value.size())
            break; // a lone backslash at the end
        switch (value[i]) {
        case ':':
            out.push_back(';');
            break;
        case 's':
            out.push_back(' ');
            break;
        case 'r':
            out.push_back('\r');
            break;
        case 'n':
            out.push_back('\n');
            break;
        default:
            out.push_back(value[i]); // "\\" and unknown escapes
            break;
        }
    }
    return out;
}

// Returns a view into line, valid only as long as its text is. A line made of tags alone gives an
// empty view.
std::string_view LineAfterTags(std::string_view line) {
    if (line.empty() || line[0] != '@')
        return line;
    size_t blank = line.find(' ');
    if (blank == std::string_view::npos)
        return {};
    return SkipBlanks(line.substr(blank));
}

TIrcMessage ParseIrcLine(std::string_view line) {
    TIrcMessage msg;
    ParseIrcLine(line, msg);
    return msg;
}

// The line must not point into msg itself, because Raw is overwritten before the line has been
// read to its end.
void ParseIrcLine(std::string_view line, TIrcMessage& msg) {
    // Every field is assigned, so the strings keep the room they had grown to.
    msg.Raw.assign(LineAfterTags(line));
    msg.Tags.clear();
    msg.Prefix.clear();
    msg.Nick.clear();
    msg.User.clear();
    msg.Host.clear();
    msg.Params.clear();
    msg.Numeric = -1;
    std::string_view rest = line;
    if (!rest.empty() && rest[0] == '@') {
        std::string_view tags = TakeWord(rest);
        SplitTags(tags.substr(1), msg.Tags);
    }
    rest = SkipBlanks(rest);
    if (!rest.empty() && rest[0] == ':') {
        std::string_view prefix = TakeWord(rest).substr(1);
        msg.Prefix.assign(prefix);
        size_t bang = prefix.find('!');
        // With a "!" present, the "@" is sought only after it, so "bob!b@h" splits into bob, b and
        // h. Without one, "bob@h" still gives nick and host.
        size_t at = prefix.find('@', bang == std::string_view::npos ? 0 : bang);
        // Whichever separator comes first ends the nick; a plain server name has neither and lands
        // in Nick whole.
        msg.Nick.assign(prefix.substr(0, std::min(bang, at)));
        if (bang != std::string_view::npos)
            msg.User.assign(prefix.substr(bang + 1, at == std::string_view::npos ? at : at - bang - 1));
        if (at != std::string_view::npos)
            msg.Host.assign(prefix.substr(at + 1));
        rest = SkipBlanks(rest);
    }
    std::string_view command = TakeWord(rest);
    msg.Command.assign(command);
    int code;
    if (IsNumericCommand(command, code))
        msg.Numeric = code;
    rest = SkipBlanks(rest);
    // Most lines carry at most four parameters; one allocation for them.
    msg.ParamList.reserve(4);
    size_t count = 0;
    // Overwrites entries left from the previous line before adding new ones, which is why
    // ParamList was not cleared with the other fields.
    auto add = [&](std::string_view param) {
        if (count < msg.ParamList.size())
            msg.ParamList[count].assign(param);
        else
            msg.ParamList.emplace_back(param);
        ++count;
    };
    while (!rest.empty()) {
        // The last parameter keeps its blanks and further colons; a lone ":" adds an empty
        // parameter.
        if (rest[0] == ':') {
            add(rest.substr(1));
            break;
        }
        add(TakeWord(rest));
        rest = SkipBlanks(rest);
    }
    // Cuts off what a previous line with more parameters left behind.
    msg.ParamList.resize(count);
}

// Searches from the back, so the last of several equal keys wins. The key must match in case, and
// the pointer holds only until msg is parsed into again.
const std::string* FindTag(const TIrcMessage& msg, std::string_view key) {
    for (auto it = msg.Tags.rbegin(); it != msg.Tags.rend(); ++it)
        if (it->Key == key)
            return &it->Value;
    return nullptr;
}

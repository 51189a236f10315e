#include "display/output_interaction.h"

#include "display/chat_windows.h"
#include "text/text_util.h"

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool StartsWith(const std::string& s, const std::string& prefix) {
    return s.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

bool IsBracketed(const std::string& word) {
    if (word.size() < 2)
        return false;
    return (word.front() == '[' && word.back() == ']') || (word.front() == '<' && word.back() == '>');
}

std::string WordAt(const std::string& line, int pos) {
    if (pos < 0 || pos >= static_cast<int>(line.size()) || IsBlank(line[static_cast<size_t>(pos)]))
        return {};
    size_t b = static_cast<size_t>(pos), e = b;
    while (b > 0 && !IsBlank(line[b - 1]))
        --b;
    while (e < line.size() && !IsBlank(line[e]))
        ++e;
    return line.substr(b, e - b);
}

std::string NormalizeURL(const std::string& word) {
    std::string up = UpperCase(word);
    for (const char* p : {"HTTP://", "HTTPS://", "FTP://", "WWW.", "FTP."}) {
        if (!StartsWith(up, p))
            continue;
        std::string prefix = p;
        if (prefix == "WWW.")
            return "HTTP://" + word;
        if (prefix == "FTP.")
            return "FTP://" + word;
        return word;
    }
    size_t at = word.find('@');
    if (at == std::string::npos)
        return {};
    std::string rest = word.substr(at + 1);
    if (rest.find('@') == std::string::npos && rest.find('.') != std::string::npos)
        return "mailto:" + word;
    return {};
}

bool IsOpenableURL(const std::string& url) {
    std::string up = UpperCase(url);
    for (const char* p : {"HTTP://", "HTTPS://", "FTP://", "MAILTO:"})
        if (StartsWith(up, p) && up.size() > std::string(p).size())
            return true;
    return false;
}

bool IsKnownNick(const TChatWindows& windows, const std::string& word) {
    if (word.empty())
        return false;
    std::string up = UpperCase(word);
    for (int i = 0; i < windows.Count(); ++i) {
        const TUserList* list = windows.At(i).UserList.get();
        if (!list)
            continue;
        for (const TUserItem& item : list->Items()) {
            std::string key = UpperCase(item.Text);
            if (StartsWith(key, up) || (key.size() > 1 && key.compare(1, up.size(), up) == 0))
                return true;
        }
    }
    return false;
}

std::string BracketedName(const std::string& word, bool knownNick) {
    if (knownNick || word.size() < 2)
        return word;
    return word.substr(1, word.size() - 2);
}

std::string StripNickDecor(const std::string& name) {
    size_t b = name.find_first_not_of("%+:@");
    if (b == std::string::npos)
        return {};
    std::string s = name.substr(b);
    if (!s.empty() && s.back() == ':')
        s.pop_back();
    return s;
}

std::string StripModePrefix(const std::string& item) {
    size_t b = item.find_first_not_of("%+@");
    return b == std::string::npos ? std::string() : item.substr(b);
}

std::string QuoteText(const std::string& mask, const std::string& name, const std::string& input) {
    std::string text;
    for (char c : input)
        if (c != '\r' && c != '\n')
            text += c;
    // The mask is the user's own format; only %s is expanded, so no other '%' can pull in data.
    std::string quoted;
    for (size_t i = 0; i < mask.size(); ++i) {
        if (mask[i] == '%' && i + 1 < mask.size() && (mask[i + 1] == 's' || mask[i + 1] == 'S')) {
            quoted += name;
            ++i;
        } else if (mask[i] == '%' && i + 1 < mask.size() && mask[i + 1] == '%') {
            quoted += '%';
            ++i;
        } else {
            quoted += mask[i];
        }
    }
    return quoted + " " + text;
}

TClickResult DecideClick(const TClickInput& in) {
    std::string w = Trim(in.Word);
    bool bracketed = IsBracketed(w);
    // Multipage mode: a plain word counts only with Ctrl or Shift, a <nick> always.
    if (in.Multipage && !in.Ctrl && !in.Shift && !(w.size() >= 2 && w.front() == '<' && w.back() == '>'))
        w.clear();
    if (w.empty())
        return {};
    std::string name = bracketed ? BracketedName(w, in.KnownNick) : w;
    if (in.Right) {
        if (!bracketed && !in.Ctrl)
            return {};
        std::string target = StripNickDecor(name);
        if (target.empty())
            return {};
        bool channel = target[0] == '#' || target[0] == '&';
        return {channel ? TClickAction::ChannelMenu : TClickAction::NickMenu, target};
    }
    if (in.Ctrl) {
        std::string url = NormalizeURL(w);
        if (!url.empty())
            return {TClickAction::OpenUrl, url};
    }
    if (bracketed) {
        if (in.Shift || !in.Ctrl)
            return {TClickAction::Quote, name};
        return {TClickAction::SetActiveWindow, StripNickDecor(name)};
    }
    if (in.Shift) {
        size_t b = w.find_first_not_of("%+:@");
        return b == std::string::npos ? TClickResult{} : TClickResult{TClickAction::Quote, w.substr(b)};
    }
    if (in.Ctrl)
        return {TClickAction::SetActiveWindow, StripNickDecor(w)};
    return {};
}

namespace {

// Letters of Windows-1251 (0xC0..0xFF, Yo and yo) count as word characters, like ASCII ones.
bool IsWordChar(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' ||
           c >= 0xC0 || c == 0xA8 || c == 0xB8;
}

} // namespace

int FindInText(const std::string& text, const std::string& what, int from, bool matchCase, bool wholeWord) {
    if (what.empty() || from < 0 || from > static_cast<int>(text.size()))
        return -1;
    const std::string hay = matchCase ? text : UpperCase(text);
    const std::string needle = matchCase ? what : UpperCase(what);
    size_t at = static_cast<size_t>(from);
    while ((at = hay.find(needle, at)) != std::string::npos) {
        size_t end = at + needle.size();
        bool startOk = at == 0 || !IsWordChar(static_cast<unsigned char>(hay[at - 1]));
        bool endOk = end >= hay.size() || !IsWordChar(static_cast<unsigned char>(hay[end]));
        if (!wholeWord || (startOk && endOk))
            return static_cast<int>(at);
        ++at;
    }
    return -1;
}

TStatusHint StatusHintFor(int x, bool sendHidden, bool receiveHidden) {
    static const int kRightEdges[4] = {27, 27 + 150, 27 + 150 + 150, 27 + 150 + 150 + 200};
    if (x < 0 || x >= kRightEdges[3])
        return {};
    if (x < kRightEdges[0])
        return {26, "Line color"};
    if (x < kRightEdges[1])
        return {11, "Connection status"};
    if (x < kRightEdges[2])
        return {25, "Active channel/nickname"};
    if (sendHidden)
        return {29, "Upload active"};
    if (receiveHidden)
        return {30, "Download active"};
    return {28, "No minimized DCC transfers"};
}

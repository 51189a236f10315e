/*
 * Decides what a click on a word or a text search in an output view means, and leaves acting on
 * the answer to the caller. DecideClick is the centre: from a word and the keys held it picks one
 * action, using the bracket, nickname and URL helpers to clean up the target. FindInText and
 * StatusHintFor stand apart from that path. Nothing here keeps state between calls, so results
 * depend on the arguments alone.
 */
#include "display/output_interaction.h"

#include "display/chat_windows.h"
#include "text/casemap.h"
#include "text/text_util.h"
#include "text/utf8.h"

#include <QChar>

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
    if (pos < 0)
        return {};
    // The view's position counts UTF-16 units; the word is found on whole characters of the line.
    const size_t at = Utf8OffsetOfUtf16(line, static_cast<size_t>(pos));
    // A position past the end or on a blank gives no word, not the nearest one.
    if (at >= line.size() || IsBlank(line[at]))
        return {};
    size_t b = at, e = b;
    // Blanks are single ASCII bytes that never occur inside a longer UTF-8 character, so stepping
    // by bytes cannot split one. In "see <bob> now" position 5 gives b = 4 and e = 9, hence
    // "<bob>".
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
    // Nicknames compare as the server compares them.
    const std::string& mapping = windows.CaseMapping();
    std::string up = CaseMapFold(word, mapping);
    for (int i = 0; i < windows.Count(); ++i) {
        const TUserList* list = windows.At(i).UserList.get();
        if (!list)
            continue;
        for (const TUserItem& item : list->Items()) {
            std::string key = CaseMapFold(item.Text, mapping);
            // The start of an entry is enough, with or without its first character: "bob" matches
            // "bobby" and "@bobby". The size test also keeps compare from throwing on an empty
            // key.
            if (StartsWith(key, up) || (key.size() > 1 && key.compare(1, up.size(), up) == 0))
                return true;
        }
    }
    return false;
}

std::string BracketedName(const std::string& word, bool knownNick) {
    // Brackets can be part of a nickname, so a known "[bob]" stays whole while an unknown one
    // becomes "bob".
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

// Unlike StripNickDecor, this leaves colons alone at both ends.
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
    // An inserted name is not scanned again, so a "%s" inside it stays as text. Mask "%s:" with
    // name "bob" and input "hi" gives "bob: hi".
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
        // The signs go before the channel test, so "@#chan" is looked up by '#'. The empty check
        // must come before target[0].
        std::string target = StripNickDecor(name);
        if (target.empty())
            return {};
        const bool channel = in.ChanTypes.find(target[0]) != std::string::npos;
        return {channel ? TClickAction::ChannelMenu : TClickAction::NickMenu, target};
    }
    // URLs are tried before the bracket and Shift rules, so Ctrl+Shift on a link opens it instead
    // of quoting.
    if (in.Ctrl) {
        std::string url = NormalizeURL(w);
        if (!url.empty())
            return {TClickAction::OpenUrl, url};
    }
    if (bracketed) {
        // Shift wins over Ctrl here; only Ctrl alone selects the window.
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

// Letters and digits of any script count as word characters, and '_'; a byte that is not UTF-8
// counts as a letter (it is most likely one of an older code page).
bool IsWordChar(const TUtf8Char& c) {
    return !c.Valid || c.CodePoint == U'_' || QChar::isLetterOrNumber(c.CodePoint);
}

// Where the character holding byte `pos` begins.
size_t CharStart(const std::string& s, size_t pos) {
    // A UTF-8 character has at most three continuation bytes, so three steps back suffice. For the
    // bytes C3 A9 and pos 1 the result is 0; when the character found ends before pos, pos itself
    // is returned.
    for (size_t back = 1; back <= 3 && back <= pos; ++back) {
        const auto b = static_cast<unsigned char>(s[pos - back]);
        if ((b & 0xC0) == 0x80)
            continue;
        TUtf8Char c = Utf8At(s, pos - back);
        return c.Valid && pos - back + c.Bytes > pos ? pos - back : pos;
    }
    return pos;
}

} // namespace

// Both `from` and the result are byte offsets, not UTF-16 units; -1 means no match.
int FindInText(const std::string& text, const std::string& what, int from, bool matchCase, bool wholeWord) {
    if (what.empty() || from < 0 || from > static_cast<int>(text.size()))
        return -1;
    // UpperCase keeps every byte where it was, so a match in the upper-cased text is one in `text`.
    const std::string hay = matchCase ? text : UpperCase(text);
    const std::string needle = matchCase ? what : UpperCase(what);
    size_t at = static_cast<size_t>(from);
    while ((at = hay.find(needle, at)) != std::string::npos) {
        const size_t end = at + needle.size();
        // A match must begin and end at whole characters.
        const bool whole = CharStart(hay, at) == at && (end >= hay.size() || CharStart(hay, end) == end);
        // The character before the match may be several bytes long, so its start is looked up
        // first. As a whole word, "cat" in "concatenate cat" is rejected at 3 and found at 12.
        const bool startOk = at == 0 || !IsWordChar(Utf8At(hay, CharStart(hay, at - 1)));
        const bool endOk = end >= hay.size() || !IsWordChar(Utf8At(hay, end));
        if (whole && (!wholeWord || (startOk && endOk)))
            return static_cast<int>(at);
        // Moving on by one byte, not by the needle's length, also finds a match that overlaps a
        // rejected one.
        ++at;
    }
    return -1;
}

TStatusHint StatusHintFor(int x, bool sendHidden, bool receiveHidden) {
    // Each edge is exclusive: 27, 177, 327 and 527, so x = 177 already belongs to the third panel.
    static const int kRightEdges[4] = {27, 27 + 150, 27 + 150 + 150, 27 + 150 + 150 + 200};
    if (x < 0 || x >= kRightEdges[3])
        return {};
    if (x < kRightEdges[0])
        return {26, "Line color"};
    if (x < kRightEdges[1])
        return {11, "Connection status"};
    if (x < kRightEdges[2])
        return {25, "Active channel/nickname"};
    // With both kinds of transfer hidden, the upload hint is the one shown.
    if (sendHidden)
        return {29, "Upload active"};
    if (receiveHidden)
        return {30, "Download active"};
    return {28, "No minimized DCC transfers"};
}

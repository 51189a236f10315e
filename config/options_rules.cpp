/*
 * Turns edit texts into list entries, numbers and captions with free functions that keep no state,
 * so calls may come in any order. Unusable input comes back as an empty string or the caller's
 * fallback, not as an error.
 */
#include "config/options_rules.h"

#include "config/settings.h"
#include "text/text_util.h"
#include "text/utf8.h"

std::string ServerListEntry(const std::string& edit) {
    // The left trim comes first: it turns an edit of blanks into an empty text, for which
    // NormalizeServerAddress gives an empty entry rather than a bare ":6667".
    return NormalizeServerAddress(TrimLeft(edit));
}

std::string ChannelListEntry(const std::string& edit) {
    std::string t = TrimLeft(edit);
    if (!t.empty() && !StartsWithChannelChar(t))
        t.insert(0, "#");
    return t;
}

std::string PlainListEntry(const std::string& edit) {
    return TrimLeft(edit);
}

bool RemovalAllowed(int count, bool keepsLastEntry) {
    return count > (keepsLastEntry ? 1 : 0);
}

int SelectionAfterRemoval(int removed, int countAfter) {
    if (countAfter <= 0)
        return -1;
    return removed < countAfter ? removed : countAfter - 1;
}

std::string CaptionNumberEdit(const std::string& edit) {
    int v;
    if (!TryStrToInt(edit, v) || edit == "-1")
        return {};
    return edit;
}

std::string FillCaption(const std::string& pattern, const std::string& value) {
    std::string out = pattern;
    size_t p = out.find("%s");
    if (p != std::string::npos)
        out.replace(p, 2, value);
    return out;
}

int EditNumber(const std::string& edit, int fallback, bool zeroFallsBack) {
    int v;
    if (!TryStrToInt(edit, v) || (zeroFallsBack && v == 0))
        return fallback;
    return v;
}

size_t EditTextLength(const std::string& text) {
    return Utf8Length(text);
}

bool EditLimitAccepts(const std::string& text, int limit, size_t lastLength) {
    const size_t length = EditTextLength(text);
    // A limit of 0 or less accepts any length. With limit 200, a text of 250 characters may shrink
    // to 249 but not grow to 251.
    return limit <= 0 || length <= static_cast<size_t>(limit) || length < lastLength;
}

std::string ShortSoundPath(const std::string& path) {
    if (Utf8Length(path) <= 60)
        return path;
    return Utf8Left(path, 27) + "...." + Utf8Right(path, 30);
}

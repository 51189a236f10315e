/*
 * Provides text helpers: trimming, case change, caseless comparison, integer parsing and file name
 * cleaning. Case change and comparison walk the text one code point at a time, with a short path
 * for ASCII, and handle bytes that are not UTF-8 separately instead of rejecting them. The
 * functions keep no state and return new strings or plain values, so the input is left unchanged.
 */
#include "text/text_util.h"

#include "text/utf8.h"

#include <QChar>
#include <charconv>

namespace {

enum class TCase { Upper, Lower };

int Utf8Bytes(char32_t cp) {
    return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
}

// Case change of one code point, kept only when it needs as many bytes as the original.
char32_t ChangeCase(char32_t cp, TCase to) {
    const char32_t other = to == TCase::Upper ? QChar::toUpper(cp) : QChar::toLower(cp);
    return Utf8Bytes(other) == Utf8Bytes(cp) ? other : cp;
}

std::string ConvertCase(std::string_view s, TCase to) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            char c = static_cast<char>(b);
            if (to == TCase::Upper && c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 32);
            else if (to == TCase::Lower && c >= 'A' && c <= 'Z')
                c = static_cast<char>(c + 32);
            out.push_back(c);
            ++i;
            continue;
        }
        TUtf8Char c = Utf8At(s, i);
        if (c.Valid)
            Utf8Append(out, ChangeCase(c.CodePoint, to));
        else
            out.push_back(static_cast<char>(b));
        i += c.Bytes;
    }
    return out;
}

// The case-folded code point at `i` (advancing it); a byte that is not UTF-8 comes back above
// U+10FFFF so that it only equals itself.
char32_t NextFolded(std::string_view s, size_t& i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
        ++i;
        return b >= 'A' && b <= 'Z' ? b + 32 : b;
    }
    TUtf8Char c = Utf8At(s, i);
    i += c.Bytes;
    // An invalid byte 0xE9 becomes 0x1100E9, which no real character can equal.
    return c.Valid ? QChar::toCaseFolded(c.CodePoint) : 0x110000 + b;
}

unsigned char AsciiFolded(unsigned char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c;
}

bool isTrimmed(unsigned char c) {
    // Covers the space and all control characters below it. The unsigned parameter keeps bytes
    // from 0x80 up out of the range, so UTF-8 letters are not cut.
    return c <= 32;
}

} // namespace

std::string Trim(std::string_view s) {
    // The temporary string from TrimLeft lives until the return value has been built, so the view
    // into it stays valid.
    return TrimRight(TrimLeft(s));
}

std::string TrimLeft(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && isTrimmed(static_cast<unsigned char>(s[i])))
        ++i;
    return std::string(s.substr(i));
}

std::string TrimRight(std::string_view s) {
    size_t n = s.size();
    while (n > 0 && isTrimmed(static_cast<unsigned char>(s[n - 1])))
        --n;
    return std::string(s.substr(0, n));
}

unsigned char UpperChar(unsigned char c) {
    return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 32) : c;
}

std::string UpperCase(std::string_view s) {
    return ConvertCase(s, TCase::Upper);
}

std::string LowerCase(std::string_view s) {
    return ConvertCase(s, TCase::Lower);
}

std::string AsciiUpper(std::string_view s) {
    std::string out(s);
    // Only a to z change; the bytes of multi-byte characters are all above that range.
    for (auto& ch : out)
        if (ch >= 'a' && ch <= 'z')
            ch = static_cast<char>(ch - 32);
    return out;
}

bool SameText(std::string_view a, std::string_view b) {
    // Texts that are the same end in the same character: two ASCII last bytes that differ beyond
    // case settle it at once (names such as user17 / user42 differ there, not at the front).
    if (!a.empty() && !b.empty()) {
        const auto x = static_cast<unsigned char>(a.back()), y = static_cast<unsigned char>(b.back());
        // Both bytes must be ASCII for this shortcut: the Kelvin sign ends in 0xAA, yet folds to
        // the same k as a plain K.
        if (x < 0x80 && y < 0x80 && AsciiFolded(x) != AsciiFolded(y))
            return false;
    }
    size_t i = 0, j = 0;
    // Lengths are not compared up front, because equal texts can differ in size: K is one byte,
    // the Kelvin sign three.
    while (i < a.size() && j < b.size()) {
        // Plain ASCII bytes that are already equal need no folding.
        if (a[i] == b[j] && static_cast<unsigned char>(a[i]) < 0x80) {
            ++i, ++j;
            continue;
        }
        if (NextFolded(a, i) != NextFolded(b, j))
            return false;
    }
    // Both texts must be used up, otherwise one is only the beginning of the other.
    return i == a.size() && j == b.size();
}

// Accepts an optional sign, then decimal digits or hexadecimal ones after $ or 0x. Blanks are not
// skipped, and value is written only on success.
bool TryStrToInt(std::string_view s, int& value) {
    if (s.empty())
        return false;
    bool negative = false;
    size_t i = 0;
    if (s[0] == '+' || s[0] == '-') {
        negative = s[0] == '-';
        i = 1;
    }
    int base = 10;
    if (i < s.size() && s[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // A bare "-", "$" or "0x" has no digits and fails.
    if (i >= s.size())
        return false;
    long long v = 0;
    for (; i < s.size(); ++i) {
        char c = s[i];
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return false;
        v = v * base + d;
        // Checked after every digit, so v stays small enough that the next multiplication cannot
        // overflow long long.
        if (v > 0xFFFFFFFFLL)
            return false;
    }
    if (base == 10) {
        // The negative side reaches one further: "-2147483648" is accepted, "2147483648" is not.
        if (negative ? v > 2147483648LL : v > 2147483647LL)
            return false;
        value = static_cast<int>(negative ? -v : v);
    } else {
        // Hexadecimal literals cover the whole 32-bit range, as colour values need.
        auto u = static_cast<unsigned int>(v);
        // "$FFFFFFFF" gives -1, and so does "-$1", since the negation wraps in unsigned
        // arithmetic.
        value = static_cast<int>(negative ? 0u - u : u);
    }
    return true;
}

int StrToIntDef(std::string_view s, int fallback) {
    int v;
    // v has no value when parsing fails, so it is read only after success.
    return TryStrToInt(s, v) ? v : fallback;
}

bool StartsWith(std::string_view s, std::string_view prefix) {
    // A text shorter than the prefix yields a shorter piece and fails; an empty prefix matches any
    // text.
    return s.substr(0, prefix.size()) == prefix;
}

bool StartsWithChannelChar(std::string_view name) {
    // The emptiness test has to come first, as name[0] needs a character.
    return !name.empty() && (name[0] == '#' || name[0] == '&');
}

bool KeepsInFileName(unsigned char c) {
    if ((c >= '0' && c <= '9') || (c >= 65 && c <= 252))
        return true;
    switch (c) {
    case '!':
    case '#':
    case '$':
    case '%':
    case '&':
    case '(':
    case ')':
    case '-':
    case '.':
        return true;
    default:
        return false;
    }
}

std::string SanitizeFileName(const std::string& text) {
    std::string out = text;
    // Each rejected byte becomes one underscore, so the length stays: "a b:c" turns into "a_b_c".
    // Different texts can therefore end up with the same name.
    for (char& ch : out)
        if (!KeepsInFileName(static_cast<unsigned char>(ch)))
            ch = '_';
    return out;
}

#include "text/casemap.h"

#include "text/utf8.h"

#include <QChar>

namespace {

enum class TMapping { Ascii, Rfc1459, StrictRfc1459, Unicode };

bool EqualsAsciiNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x + 32);
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y + 32);
        if (x != y)
            return false;
    }
    return true;
}

TMapping MappingOf(std::string_view name) {
    if (name.empty() || EqualsAsciiNoCase(name, "rfc1459"))
        return TMapping::Rfc1459;
    if (EqualsAsciiNoCase(name, "ascii"))
        return TMapping::Ascii;
    if (EqualsAsciiNoCase(name, "strict-rfc1459"))
        return TMapping::StrictRfc1459;
    return TMapping::Unicode;
}

// The highest byte that has an upper-case partner 32 below it: 'z', '}' or '~'.
char32_t LastLower(TMapping m) {
    return m == TMapping::Rfc1459 ? U'~' : m == TMapping::StrictRfc1459 ? U'}' : U'z';
}

char32_t FoldCodePoint(char32_t cp, TMapping m) {
    if (cp < 0x80)
        return cp >= U'a' && cp <= LastLower(m) ? cp - 32 : cp;
    if (m != TMapping::Unicode)
        return cp;
    // Folding first joins the forms upper-casing alone keeps apart (final sigma, long s, Kelvin).
    return QChar::toUpper(QChar::toCaseFolded(cp));
}

// Next folded unit of `s` at `i`: a folded code point, or a non-UTF-8 byte marked above U+10FFFF
// so that it never equals a real character.
char32_t NextFolded(std::string_view s, size_t& i, TMapping m) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
        ++i;
        return FoldCodePoint(b, m);
    }
    TUtf8Char c = Utf8At(s, i);
    i += c.Bytes;
    if (!c.Valid)
        return 0x110000 + b;
    return FoldCodePoint(c.CodePoint, m);
}

} // namespace

std::string CaseMapFold(std::string_view name, std::string_view mapping) {
    const TMapping m = MappingOf(mapping);
    std::string out;
    out.reserve(name.size());
    for (size_t i = 0; i < name.size();) {
        const auto b = static_cast<unsigned char>(name[i]);
        if (b < 0x80) {
            out.push_back(static_cast<char>(FoldCodePoint(b, m)));
            ++i;
            continue;
        }
        TUtf8Char c = Utf8At(name, i);
        if (c.Valid && m == TMapping::Unicode)
            Utf8Append(out, FoldCodePoint(c.CodePoint, m));
        else
            out.append(name.substr(i, c.Bytes));
        i += c.Bytes;
    }
    return out;
}

bool SameName(std::string_view a, std::string_view b, std::string_view mapping) {
    const TMapping m = MappingOf(mapping);
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size())
        if (NextFolded(a, i, m) != NextFolded(b, j, m))
            return false;
    return i == a.size() && j == b.size();
}

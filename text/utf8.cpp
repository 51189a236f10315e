/*
 * Every walk over a text here advances by the length Utf8At finds for the character, one byte for
 * ASCII. An ill-formed byte also counts as one character of one byte, so each step moves forward
 * and stays within the text. The cutting functions first turn a count into a byte offset and then
 * take a substring, which keeps the cut on a character border. Nothing is remembered between
 * calls: a position query scans from the start of the text.
 */
#include "text/utf8.h"

#include "text/text_codec.h"

namespace {

bool IsContinuation(unsigned char b) {
    return (b & 0xC0) == 0x80;
}

size_t Utf16Units(const TUtf8Char& c) {
    return c.Valid && c.CodePoint > 0xFFFF ? 2 : 1;
}

} // namespace

TUtf8Char Utf8At(std::string_view s, size_t at) {
    const auto b0 = static_cast<unsigned char>(s[at]);
    const TUtf8Char invalid{b0, 1, false};
    if (b0 < 0x80)
        return {b0, 1, true};
    size_t n;
    char32_t cp;
    char32_t min;
    // C0 and C1 could only begin overlong forms and F5 to FF would exceed U+10FFFF, so they end up
    // invalid like a stray continuation byte.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        n = 2, cp = b0 & 0x1F, min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        n = 3, cp = b0 & 0x0F, min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        n = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
        return invalid;
    }
    if (s.size() - at < n)
        return invalid;
    for (size_t k = 1; k < n; ++k) {
        const auto b = static_cast<unsigned char>(s[at + k]);
        if (!IsContinuation(b))
            return invalid;
        // Each continuation byte adds six bits: for C3 BC, 0x03 becomes (0x03 << 6) | 0x3C = 0xFC,
        // "ü".
        cp = (cp << 6) | (b & 0x3F);
    }
    // The minimum exposes overlong forms: E0 80 80 decodes to 0, below 0x800.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return invalid;
    return {cp, n, true};
}

bool IsValidUtf8(std::string_view s) {
    return IsWellFormedUtf8(s);
}

void Utf8Append(std::string& out, char32_t cp) {
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
        cp = 0xFFFD;
    AppendUtf8(out, cp);
}

size_t Utf8Length(std::string_view s) {
    size_t count = 0;
    for (size_t i = 0; i < s.size(); ++count)
        i += static_cast<unsigned char>(s[i]) < 0x80 ? 1 : Utf8At(s, i).Bytes;
    return count;
}

size_t Utf8OffsetOfChar(std::string_view s, size_t index) {
    size_t i = 0;
    for (size_t k = 0; k < index && i < s.size(); ++k)
        i += static_cast<unsigned char>(s[i]) < 0x80 ? 1 : Utf8At(s, i).Bytes;
    return i;
}

size_t Utf8CharIndex(std::string_view s, size_t offset) {
    size_t count = 0;
    for (size_t i = 0; i < s.size() && i < offset; ++count)
        i += static_cast<unsigned char>(s[i]) < 0x80 ? 1 : Utf8At(s, i).Bytes;
    return count;
}

std::string Utf8Left(std::string_view s, size_t n) {
    return std::string(s.substr(0, Utf8OffsetOfChar(s, n)));
}

std::string Utf8Right(std::string_view s, size_t n) {
    // Counting first costs a second pass; when n reaches the length, the start is 0 and the whole
    // text returns.
    const size_t length = Utf8Length(s);
    return std::string(s.substr(Utf8OffsetOfChar(s, length > n ? length - n : 0)));
}

std::string Utf8FitBytes(std::string_view s, size_t maxBytes) {
    size_t i = 0;
    while (i < s.size()) {
        const size_t n = static_cast<unsigned char>(s[i]) < 0x80 ? 1 : Utf8At(s, i).Bytes;
        if (i + n > maxBytes)
            break;
        i += n;
    }
    return std::string(s.substr(0, i));
}

size_t Utf8OffsetOfUtf16(std::string_view s, size_t units) {
    size_t i = 0, u = 0;
    while (i < s.size()) {
        TUtf8Char c = Utf8At(s, i);
        u += Utf16Units(c);
        // With a four-byte character first and units = 1, u becomes 2 and the result stays 0.
        if (u > units)
            break;
        i += c.Bytes;
    }
    return i;
}

size_t Utf16Position(std::string_view s, size_t offset) {
    size_t i = 0, u = 0;
    while (i < s.size() && i < offset) {
        TUtf8Char c = Utf8At(s, i);
        u += Utf16Units(c);
        i += c.Bytes;
    }
    return u;
}

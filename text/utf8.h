#pragma once
// UTF-8 as the client keeps its text: counting, cutting and position conversions that never split
// a character. A byte that does not begin a well-formed sequence (text that came in some other
// encoding) counts as one character of its own, so every function is defined for any bytes.
#include <cstddef>
#include <string>
#include <string_view>

// One character of a UTF-8 text: its code point and its length in bytes. For a byte that does not
// begin a well-formed sequence, Valid is false, CodePoint is the byte's value and Bytes is 1.
struct TUtf8Char {
    char32_t CodePoint = 0;
    size_t Bytes = 0;
    bool Valid = false;
};

// The character at byte `at` (at < s.size()). Overlong forms, surrogates and values above
// U+10FFFF are not well formed.
TUtf8Char Utf8At(std::string_view s, size_t at);
// The same strict reading as IsWellFormedUtf8 (text/text_codec.h).
bool IsValidUtf8(std::string_view s);
// `cp` appended as UTF-8 (a surrogate or a value above U+10FFFF becomes U+FFFD).
void Utf8Append(std::string& out, char32_t cp);

// Number of characters: Utf8Length("Grüße") == 5.
size_t Utf8Length(std::string_view s);
// Byte offset where character `index` begins; s.size() when the text has no more characters.
size_t Utf8OffsetOfChar(std::string_view s, size_t index);
// Number of characters that begin before byte `offset` (an offset inside a character counts
// that character).
size_t Utf8CharIndex(std::string_view s, size_t offset);
// The first `n` characters, the last `n` characters.
std::string Utf8Left(std::string_view s, size_t n);
std::string Utf8Right(std::string_view s, size_t n);
// The text cut to at most `limit` characters, never inside one.
inline std::string Utf8Limit(std::string_view s, size_t limit) {
    return Utf8Left(s, limit);
}

// The longest start of `s` that fits in `maxBytes` bytes without cutting a character: for fixed-size
// buffers (plugin texts, SOCKS fields) whose limit is in bytes.
std::string Utf8FitBytes(std::string_view s, size_t maxBytes);

// Qt counts positions in UTF-16 code units: a character above U+FFFF takes two, a byte that is not
// UTF-8 one (it becomes one replacement character). Byte offset of UTF-16 position `units`
// (a position inside a surrogate pair gives the character's start); s.size() beyond the end.
size_t Utf8OffsetOfUtf16(std::string_view s, size_t units);
// UTF-16 length of the first `offset` bytes (the character `offset` falls into counts whole).
size_t Utf16Position(std::string_view s, size_t offset);
inline size_t Utf16Length(std::string_view s) {
    return Utf16Position(s, s.size());
}

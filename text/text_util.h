#pragma once
// Small string helpers with the conventions the whole client uses: text is UTF-8, trimming removes
// every character from 0 to 32, names compare without regard to case by Unicode case folding.
#include <string>
#include <string_view>
#include <vector>

std::string Trim(std::string_view s);
std::string TrimLeft(std::string_view s);
std::string TrimRight(std::string_view s);

// Unicode upper- and lower-casing of UTF-8 text, one character for one: a character whose other
// case takes a different number of bytes (dotless i, long s) stays, so every byte position of the
// result is the same position in `s` and callers may search the result and cut the original.
// Bytes that are not UTF-8 stay as they are. UpperCase("grüße ё") == "GRÜßE Ё".
std::string UpperCase(std::string_view s);
std::string LowerCase(std::string_view s);
// One byte upper-cased: a-z only (a byte of a longer character is not a character of its own).
unsigned char UpperChar(unsigned char c);
// ASCII-only upper-casing (a-z).
std::string AsciiUpper(std::string_view s);
// Equal after Unicode case folding of each character ("Straße" and "STRAßE", "ΣΑΣ" and "σας");
// bytes that are not UTF-8 compare as they are.
bool SameText(std::string_view a, std::string_view b);

// Integer conversion of a settings or protocol text: optional blanks are not allowed, an optional
// sign, decimal digits, or "0x"/"0X"/"$" followed by hexadecimal digits. Returns false when the
// text is not such a number or does not fit in 32 bits.
bool TryStrToInt(std::string_view s, int& value);
int StrToIntDef(std::string_view s, int fallback);

// Characters a file or directory name keeps: digits, codes 65..252 and !#$%&()-. ; every other
// character becomes "_" where a name is made from outside text.
bool KeepsInFileName(unsigned char c);
// Every character KeepsInFileName refuses becomes '_': "#a+b.log" -> "#a_b.log",
// "C:\logs" -> "C_\logs".
std::string SanitizeFileName(const std::string& text);

bool StartsWith(std::string_view s, std::string_view prefix);
bool StartsWithChannelChar(std::string_view name); // '#' or '&'

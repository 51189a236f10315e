#pragma once
// Small byte-string helpers with the conventions the whole client uses: trimming removes every
// character from 0 to 32, names compare without regard to case with the Windows-1251 upper-casing.
#include <string>
#include <string_view>
#include <vector>

std::string Trim(std::string_view s);
std::string TrimLeft(std::string_view s);
std::string TrimRight(std::string_view s);

// Locale-aware upper-casing of the 8-bit code page (Latin and Cyrillic letters).
std::string UpperCase(std::string_view s);
unsigned char UpperChar(unsigned char c);
std::string LowerCase(std::string_view s);
// ASCII-only upper-casing (a-z).
std::string AsciiUpper(std::string_view s);
// Equal after UpperCase.
bool SameText(std::string_view a, std::string_view b);

// Integer conversion of a settings or protocol text: optional blanks are not allowed, an optional
// sign, decimal digits, or "0x"/"0X"/"$" followed by hexadecimal digits. Returns false when the
// text is not such a number or does not fit in 32 bits.
bool TryStrToInt(std::string_view s, int& value);
int StrToIntDef(std::string_view s, int fallback);

// Characters a file or directory name keeps: digits, codes 65..252 and !#$%&()-. ; every other
// character becomes "_" where a name is made from outside text.
bool KeepsInFileName(unsigned char c);

bool StartsWith(std::string_view s, std::string_view prefix);
bool StartsWithChannelChar(std::string_view name); // '#' or '&'

#pragma once
// Wire character sets: 0 PLAIN, 1 CP866, 2 KOI8-R, 3 MAC, 4 ISO-8859_5, 5 UTF-8.
// Inside the client text is Windows-1251; whole lines are converted on their way in and out.
#include <array>
#include <string>
#include <string_view>

inline constexpr int kEncodingCount = 6;
extern const std::array<const char*, kEncodingCount> kEncodingNames; // "PLAIN" .. "UTF-8"

// Conversion numbers of ConvertCharset: 1..4 wire to Windows-1251 (CP866, KOI8-R, MAC,
// ISO-8859-5), 5..8 Windows-1251 to the same wire encodings, 128 UTF-8 to Windows-1251,
// 129 Windows-1251 to UTF-8. Any other number returns the text unchanged.
inline constexpr int kConvertFromUtf8 = 128;
inline constexpr int kConvertToUtf8 = 129;
std::string ConvertCharset(std::string_view text, int conversion);

// One of the eight byte tables (1..8); byte i of a converted text is table[byte i].
const std::array<unsigned char, 256>& CharsetTable(int table);

// UTF-8 to Windows-1251. Lines that are not entirely well-formed UTF-8 of at most three bytes per
// character come back unchanged; characters Windows-1251 lacks become '?'.
// "\xD0\x9F\xD1\x80\xD0\xB8" (Cyrillic "Pri") -> "\xCF\xF0\xE8".
std::string Utf8ToCp1251(std::string_view text);
// Windows-1251 to UTF-8, one to three bytes per character. "\xA8" (Yo) -> "\xD0\x81".
std::string Cp1251ToUtf8(std::string_view text);

// Every received line, before it is parsed: by the Encoding setting.
std::string DecodeIncomingLine(const std::string& line, int encoding);
// The bytes of a line sent through the common send routine: by the Encoding setting.
std::string EncodeOutgoingLine(const std::string& line, int encoding);

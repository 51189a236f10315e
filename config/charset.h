#pragma once
// Wire character sets: 0 PLAIN, 1 CP866, 2 KOI8-R, 3 MAC, 4 ISO-8859_5, 5 UTF-8, 6 CP1251.
// Inside the client text is UTF-8; whole lines are converted on their way in and out.
#include <array>
#include <string>
#include <string_view>

inline constexpr int kEncodingCount = 7;
extern const std::array<const char*, kEncodingCount> kEncodingNames; // "PLAIN" .. "CP1251"

// Conversion numbers of ConvertCharset: 1..4 wire to Windows-1251 (CP866, KOI8-R, MAC,
// ISO-8859-5), 5..8 Windows-1251 to the same wire encodings, 128 UTF-8 to Windows-1251,
// 129 Windows-1251 to UTF-8. Any other number returns the text unchanged.
inline constexpr int kConvertFromUtf8 = 128;
inline constexpr int kConvertToUtf8 = 129;
std::string ConvertCharset(std::string_view text, int conversion);

// One of the eight byte tables (1..8); byte i of a converted text is table[byte i]. The tables work
// on the Windows-1251 side; the wire codecs below put Unicode on that side.
const std::array<unsigned char, 256>& CharsetTable(int table);

// UTF-8 to Windows-1251: characters the code page lacks become '?', one '?' per character (an
// emoji too); a byte that begins no well-formed sequence becomes '?' as well.
// "\xD0\x9F\xD1\x80\xD0\xB8" (Cyrillic "Pri") -> "\xCF\xF0\xE8".
std::string Utf8ToCp1251(std::string_view text);
// Windows-1251 to UTF-8, one to three bytes per character. "\xA8" (Yo) -> "\xD0\x81".
std::string Cp1251ToUtf8(std::string_view text);

// Every received line, before it is parsed: by the Encoding setting, always to well-formed UTF-8.
// 0 and 5 take a well-formed UTF-8 line as it is and read any other line as Windows-1251; 1..4
// read each byte through their table; 6 reads Windows-1251. Values outside 0..6 act as 0.
std::string DecodeIncomingLine(const std::string& line, int encoding);
// The bytes of a line sent through the common send routine, from the client's UTF-8: 0 and 5 send
// it as it is; 1..4 and 6 send each character's code, '?' where the code page has none (table 5
// also puts its nearest DOS characters for Windows-1251 punctuation).
std::string EncodeOutgoingLine(const std::string& line, int encoding);

#pragma once
// Inside the client every text is UTF-8 in std::string. These functions are the only place where
// such text meets Qt's Unicode strings (widgets, clipboard, dialogs, file names), plus the
// Windows-1251 reading that older files and senders still need.
#include <QString>
#include <string>
#include <string_view>

// Malformed bytes show as U+FFFD; a leading byte-order mark is dropped (Qt's rule).
QString ToQt(std::string_view text);
std::string FromQt(const QString& text);

// Windows-1251 byte to its character. 0x98, unassigned in the code page, maps to U+0098.
char16_t Cp1251ToUnicode(unsigned char b);
// Appends the UTF-8 form of a code point (one to four bytes).
void AppendUtf8(std::string& out, char32_t cp);
// True when the whole text is well-formed UTF-8: no stray or missing continuation byte, no overlong
// form, no surrogate, nothing above U+10FFFF.
bool IsWellFormedUtf8(std::string_view text);
// Windows-1251 bytes to UTF-8. "\xCF\xF0\xE8" -> "При".
std::string Cp1251TextToUtf8(std::string_view bytes);
// Text of a received line or stored value: taken as UTF-8 when all of it is well-formed UTF-8, else
// read as Windows-1251 (the older form). Always returns well-formed UTF-8 and never drops a byte.
std::string Utf8OrCp1251(std::string_view bytes);
// The same for a whole file, whose leading UTF-8 byte-order mark (as Windows editors write) is
// dropped first.
std::string FileTextToUtf8(std::string_view bytes);

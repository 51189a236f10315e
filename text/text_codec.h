#pragma once
// Inside the client every text is Windows-1251 bytes in std::string. These two functions are the
// only place where such text meets Qt's Unicode strings (widgets, clipboard, dialogs, file names).
#include <QString>
#include <string>
#include <string_view>

QString ToQt(std::string_view text);
// Characters outside Windows-1251 become '?'.
std::string FromQt(const QString& text);
char16_t Cp1251ToUnicode(unsigned char b);

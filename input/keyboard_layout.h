#pragma once
// Text typed with the wrong keyboard layout, converted between the US English and the Russian
// layout key by key (Windows-1251 bytes).
#include <string>

// Latin to Cyrillic when at least half the characters (length / 2, rounded down) are below 0x80,
// else Cyrillic to Latin; characters of neither side stay. Example: "ghbdtn" -> "привет",
// "привет" -> "ghbdtn", "hello, world." -> "руддщб цщкдвю".
std::string ConvertKeyboardLayout(const std::string& text);

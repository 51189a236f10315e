#pragma once
// Text typed with the wrong keyboard layout, converted between the US English and the Russian
// layout key by key (UTF-8 in, UTF-8 out).
#include <string>

// Latin to Cyrillic when at least half the characters (their number / 2, rounded down) are ASCII,
// else Cyrillic to Latin; characters of neither side stay. Example: "ghbdtn" -> "привет",
// "привет" -> "ghbdtn", "hello, world." -> "руддщб цщкдвю".
std::string ConvertKeyboardLayout(const std::string& text);

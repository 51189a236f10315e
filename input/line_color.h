#pragma once
// The line colour a user may put in front of everything they type: 0x03 + foreground (+ "," +
// background), each as two decimal digits.
#include <string>

struct TSettings;

// Two decimal digits for a colour number: 3 -> "03", 12 -> "12".
std::string ColorNumber(int n);
// The prefix from the settings alone: "\x03" "04,12", "\x03" "04" or "" when ForeColor < 0.
std::string LineColorPrefix(const TSettings& settings);
// text with the prefix in front, unless text already starts with a colour code of its own.
std::string ColoredText(const std::string& text, const TSettings& settings);

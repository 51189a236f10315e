#pragma once
// The one rule every outgoing protocol line passes, whoever builds it.
#include <string>

// Removes CR, LF and NUL so that no outside text can start a second command.
std::string CleanProtocolLine(const std::string& line);

#include "config/charset.h"

// Placeholder until the conversion tables land: every encoding passes text through.
std::string DecodeIncomingLine(const std::string& line, int) { return line; }
std::string EncodeOutgoingLine(const std::string& line, int) { return line; }

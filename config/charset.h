#pragma once
// Wire character sets: 0 PLAIN, 1 CP866, 2 KOI8-R, 3 MAC, 4 ISO-8859_5, 5 UTF-8.
#include <string>

std::string DecodeIncomingLine(const std::string& line, int encoding);
std::string EncodeOutgoingLine(const std::string& line, int encoding);

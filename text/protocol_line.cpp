/*
 * Copies the line byte by byte, so "A\r\nB" comes out as "AB".
 */
#include "text/protocol_line.h"

std::string CleanProtocolLine(const std::string& line) {
    std::string out;
    out.reserve(line.size());
    for (char c : line)
        if (c != '\r' && c != '\n' && c != '\0')
            out.push_back(c);
    return out;
}

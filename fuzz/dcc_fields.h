#pragma once
// Shared by the DCC fuzz targets: the blank-separated fields of a CTCP DCC argument, and the
// argument of a DCC line the client writes.
#include <string>
#include <vector>

inline std::vector<std::string> BlankFields(const std::string& s) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < s.size()) {
        size_t j = s.find(' ', i);
        if (j == std::string::npos)
            j = s.size();
        if (j > i)
            out.push_back(s.substr(i, j - i));
        i = j + 1;
    }
    return out;
}

// "PRIVMSG bob :\1DCC SEND a 1 2 3\1" with kind "SEND" -> "a 1 2 3"; empty when it is not that line.
inline std::string DccArgument(const std::string& line, const std::string& kind) {
    const std::string head = "\x01"
                             "DCC " +
                             kind + " ";
    size_t at = line.find(head);
    if (at == std::string::npos || line.empty() || line.back() != '\x01')
        return {};
    at += head.size();
    return line.substr(at, line.size() - 1 - at);
}

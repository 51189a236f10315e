#pragma once
#include <string>
#include <vector>

// One received line as the dispatcher splits it.
struct TIrcMessage {
    std::string Raw;
    std::string Prefix;
    std::string Nick;
    std::string Command;
    std::string Params;
    int Numeric = -1;
};

// One (window name, display text) pair of an event shown in several windows.
struct TMStr {
    std::string Window;
    std::string Text;
};
using TDispatchPairs = std::vector<TMStr>;

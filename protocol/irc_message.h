#pragma once
#include <string>
#include <vector>

// One received line as the dispatcher splits it.
//   ":bob!b@host PRIVMSG #chan :hi"  ->  Prefix "bob!b@host", Nick "bob", Command "PRIVMSG",
//   Params "#chan :hi", Numeric -1.
//   ":irc.x 001 me :Welcome"         ->  Command "001", Numeric 1, Params "me :Welcome".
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

#pragma once
#include <string>
#include <vector>

// One IRCv3 message tag: "time=2026-12-20T10:00:00Z" -> Key "time", Value "2026-12-20T10:00:00Z";
// the value is unescaped, a key without "=" has an empty value.
struct TIrcTag {
    std::string Key;
    std::string Value;
};

// One received line. ParseIrcLine (protocol/irc_line.h) fills the split fields; the dispatcher then
// sets Prefix, Nick, Command, Params and Numeric by its own text rules over the line after its tags.
//   ":bob!b@host PRIVMSG #chan :hi"  ->  Prefix "bob!b@host", Nick "bob", User "b", Host "host",
//   Command "PRIVMSG", Params "#chan :hi", ParamList ("#chan", "hi"), Numeric -1.
//   ":irc.x 001 me :Welcome"         ->  Command "001", Numeric 1, Params "me :Welcome".
struct TIrcMessage {
    // The line as the text rules see it: as received, without its tags.
    std::string Raw;
    std::vector<TIrcTag> Tags;
    std::string Prefix;
    std::string Nick;
    std::string User;
    std::string Host;
    std::string Command;
    std::string Params;
    // The parameters one by one; the last one after " :" may hold blanks and colons.
    std::vector<std::string> ParamList;
    int Numeric = -1;
};

// One (window name, display text) pair of an event shown in several windows.
struct TMStr {
    std::string Window;
    std::string Text;
};
using TDispatchPairs = std::vector<TMStr>;

#pragma once
// The split of one received line into its IRCv3 message tags, prefix, command and parameters.
#include "protocol/irc_message.h"

#include <string>
#include <string_view>

// Splits a line; pure, never fails: what a piece does not hold stays empty. Params (the parameter
// text of the dispatcher's rules) is left to the dispatcher.
//   "@time=2026-12-20T10:00:00Z;msgid=a\sb :bob!b@h PRIVMSG #c :hi there"
//     -> Tags (time, "2026-12-20T10:00:00Z"), (msgid, "a b"); Prefix "bob!b@h", Nick "bob", User "b",
//        Host "h"; Command "PRIVMSG"; ParamList ("#c", "hi there");
//        Raw ":bob!b@h PRIVMSG #c :hi there"; Numeric -1.
//   "PING :x"           -> no prefix; Command "PING"; ParamList ("x").
//   ":s 005 me A=1 :ok" -> Command "005", Numeric 5, ParamList ("me", "A=1", "ok").
TIrcMessage ParseIrcLine(std::string_view line);
// The same into `msg`, whatever it held before (its strings keep their room for the next line).
void ParseIrcLine(std::string_view line, TIrcMessage& msg);

// The line without its tags and the blanks after them: "@a=1 :x PING" -> ":x PING"; a line
// without tags unchanged.
std::string_view LineAfterTags(std::string_view line);

// A tag value unescaped: "\:" ";", "\s" blank, "\\" "\", "\r" CR, "\n" LF; a lone backslash at the
// end is dropped, any other escaped character stands for itself ("\b" -> "b").
std::string UnescapeTagValue(std::string_view value);

// The value of the last tag named key, or nullptr.
const std::string* FindTag(const TIrcMessage& msg, std::string_view key);

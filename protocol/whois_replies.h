#pragma once
// WHOIS, WHOWAS and the LUSERS replies read as sentences, shown in the window the request was typed
// in. The server's own words stay where they already are a sentence.
#include "protocol/handlers.h"

#include <optional>
#include <string>
#include <vector>

// Notes the window a WHOIS, WHOWAS or LUSERS request leaves from (the line as written, the tab the
// user looks at): their replies are shown there. Other lines change nothing.
//   "WHOIS bob", "#c" -> WhoisWindow "#c";  "lusers" -> LusersWindow.
void NoteRequestWindow(TConnectionState& state, const std::string& line, const std::string& window);

// "165" -> "2 minutes 45 seconds"; 0 -> "0 seconds"; 90061 -> "1 day 1 hour 1 minute 1 second".
std::string IdleText(long long seconds);

// The sentence of one reply from its parameters after the target (the own nickname), without
// colour tag; nullopt for a code that is not one of these replies, or too few parameters.
//   311 ("bob", "~b", "host.x", "*", "Bob B") -> "* bob is ~b@host.x (Bob B)"
//   317 ("bob", "165", "1797810300", "seconds idle, signon time")
//       -> "* bob has been idle 2 minutes 45 seconds, signed on <local date and time>"
//   252 ("2", "operator(s) online") -> "2 operator(s) online"
std::optional<std::string> ReplySentence(int code, const std::vector<std::string>& params);

// After the numeric handler: replaces the text of these replies by their sentence (keeping the
// colour tag of the code's range) and sends it to the window the request came from.
void WordReply(TDispatchContext& c);

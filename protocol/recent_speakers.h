#pragma once
// Who spoke last in a channel, for nickname completion in the input line.
#include <string>
#include <vector>

// How many recent speakers a channel window remembers.
inline constexpr size_t kRecentSpeakerLimit = 64;

// Puts nick at the front of recent (most recent first), once, ignoring case; keeps at most
// kRecentSpeakerLimit names. An empty nick changes nothing.
//   {"bob", "carol"} + "Carol" -> {"Carol", "bob"}
void NoteSpeaker(std::vector<std::string>& recent, const std::string& nick);

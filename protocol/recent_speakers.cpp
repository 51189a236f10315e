#include "protocol/recent_speakers.h"

#include "text/text_util.h"

#include <algorithm>

void NoteSpeaker(std::vector<std::string>& recent, const std::string& nick) {
    if (nick.empty())
        return;
    // Every name is in the list once (only this function fills it), so the first match is the
    // only one. The entry (or the oldest one, to make room) moves to the front and takes the new
    // spelling in place: no string is allocated per line once the list is full.
    auto hit =
        std::find_if(recent.begin(), recent.end(), [&](const std::string& n) { return SameText(n, nick); });
    if (hit == recent.end()) {
        if (recent.size() < kRecentSpeakerLimit) {
            recent.emplace_back();
            hit = recent.end() - 1;
        } else {
            hit = recent.begin() + static_cast<std::ptrdiff_t>(kRecentSpeakerLimit) - 1; // the oldest
        }
    }
    if (hit != recent.begin()) {
        // Moves, not the swaps std::rotate does for strings.
        std::string entry = std::move(*hit);
        std::move_backward(recent.begin(), hit, hit + 1);
        recent.front() = std::move(entry);
    }
    recent.front().assign(nick);
    if (recent.size() > kRecentSpeakerLimit)
        recent.resize(kRecentSpeakerLimit);
}

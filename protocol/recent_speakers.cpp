#include "protocol/recent_speakers.h"

#include "text/text_util.h"

#include <algorithm>

void NoteSpeaker(std::vector<std::string>& recent, const std::string& nick) {
    if (nick.empty())
        return;
    recent.erase(
        std::remove_if(recent.begin(), recent.end(), [&](const std::string& n) { return SameText(n, nick); }),
        recent.end());
    recent.insert(recent.begin(), nick);
    if (recent.size() > kRecentSpeakerLimit)
        recent.resize(kRecentSpeakerLimit);
}

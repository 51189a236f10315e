#pragma once
// Rules of the options dialog that need no widget: list entries, number edits, captions, paths.
#include <cstddef>
#include <string>

// The entry a typed server address adds ("" adds nothing): left-trimmed, then normalised.
std::string ServerListEntry(const std::string& edit);
// A typed channel: left-trimmed; "#" put in front unless it starts with "#" or "&".
std::string ChannelListEntry(const std::string& edit);
// A typed highlight word or ignore mask: left-trimmed.
std::string PlainListEntry(const std::string& edit);
// The server and channel lists keep at least one entry.
bool RemovalAllowed(int count, bool keepsLastEntry);
// The entry selected after removing `removed`: the same position, or the last one (-1 when empty).
int SelectionAfterRemoval(int removed, int countAfter);

// The number edits: a text that is not a number, or is "-1", is emptied.
std::string CaptionNumberEdit(const std::string& edit);
// "Ping server every %s seconds" with "%s" replaced by `value` (the first "%s" only).
std::string FillCaption(const std::string& pattern, const std::string& value);
// The edit as a number; `fallback` when it is not one (or is 0 when `zeroFallsBack`).
int EditNumber(const std::string& edit, int fallback, bool zeroFallsBack);

// The length an edit limit counts (list entries 200, the other edits their row's limit): characters,
// not bytes, so "Grüße" is 5 and an emoji is 1.
size_t EditTextLength(const std::string& text);
// Typing may make `text` the edit's text when it is within `limit` characters or shorter than the
// text before (`lastLength` characters): a longer value set by the program can still be shortened.
bool EditLimitAccepts(const std::string& text, int limit, size_t lastLength);

// A sound file as the file button shows it: longer than 60 characters gives the first 27,
// "...." and the last 30.
std::string ShortSoundPath(const std::string& path);

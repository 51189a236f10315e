#pragma once
// Rules for the words of the output views and user lists: which word a click hits, whether it is a
// nickname, a channel or an address, and what the click does. Pure functions over UTF-8 text.
#include <string>

class TChatWindows;

// "[x]" or "<x>" (at least two characters).
bool IsBracketed(const std::string& word);
// The run of non-blank characters of `line` around position `pos`, trimmed; empty on a blank or
// outside the line. `pos` counts as the output view counts, in UTF-16 units (an emoji is two).
// WordAt("* <bob> hi", 3) == "<bob>".
std::string WordAt(const std::string& line, int pos);
// "www.x.org" -> "HTTP://www.x.org", "ftp.x" -> "FTP://ftp.x", "a@b.c" -> "mailto:a@b.c", else "".
std::string NormalizeURL(const std::string& word);
// Only addresses a browser or mail program should get from a server line; never file: and the like.
bool IsOpenableURL(const std::string& url);
// Some item of some channel's user list begins with word, at its first or second character,
// compared under the windows' case mapping.
bool IsKnownNick(const TChatWindows& windows, const std::string& word);
// The name a bracketed word stands for: itself when it is a known nickname, else without brackets.
std::string BracketedName(const std::string& word, bool knownNick);
// Drops leading '%', '+', ':' and '@' and one trailing ':' ("@bob:" -> "bob").
std::string StripNickDecor(const std::string& name);
// Drops leading '%', '+' and '@' (user list items).
std::string StripModePrefix(const std::string& item);
// QuoteMask formatted with name, a blank, then the input text without CR and LF:
// QuoteText("%s,", "bob", "hello") == "bob, hello".
std::string QuoteText(const std::string& mask, const std::string& name, const std::string& input);

enum class TClickAction { None, OpenUrl, Quote, SetActiveWindow, NickMenu, ChannelMenu };
struct TClickResult {
    TClickAction Action = TClickAction::None;
    std::string Text; // the address, the name to quote, the window name or the menu's name
};
struct TClickInput {
    std::string Word;       // the word under the mouse
    bool KnownNick = false; // IsKnownNick(Word)
    bool Right = false;     // right button, else left
    bool Ctrl = false;
    bool Shift = false;
    bool Multipage = true;        // multipage mode: plain words need Ctrl or Shift
    std::string ChanTypes = "#&"; // the characters a channel name starts with (CHANTYPES)
};
// What a click on an output view does.
TClickResult DecideClick(const TClickInput& in);

// The first match of `what` in `text` at or after byte `from`, as a byte offset, or -1; an empty
// `what` matches nothing. Without matchCase, Unicode letters match in either case. A match begins
// and ends at whole characters. With wholeWord, the match must not touch letters or digits of any
// script or '_' on either side.
// FindInText("a cat, cat", "cat", 3, false, true) == 7.
int FindInText(const std::string& text, const std::string& what, int from, bool matchCase, bool wholeWord);

// The status bar hint for a mouse at x pixels from the main window's left edge, as its key in the
// [Hints] section of a language file and its English text; key 0 beyond the fourth panel.
// StatusHintFor(30, false, false) == {11, "Connection status"}.
struct TStatusHint {
    int Key = 0;
    const char* English = "";
};
TStatusHint StatusHintFor(int x, bool sendHidden, bool receiveHidden);

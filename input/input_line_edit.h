#pragma once
// Rules of the one-line input field that do not need the widget: trailing line breaks, and what a
// paste does with one or with several lines.
#include <string>
#include <vector>

struct TSettings;

// Removes the last character when it is CR or LF, and then once more: "ab\r\n" -> "ab".
std::string StripTrailingLineBreaks(const std::string& text);

// Clipboard text with every line break made CR LF ("a\nb" and "a\rb" -> "a\r\nb"): the desktop's
// clipboard ends lines with LF alone, the paste rule splits at CR LF.
std::string NormalizeLineBreaks(const std::string& text);

inline constexpr size_t kMaxPasteChars = 32768;

struct TPasteResult {
    enum Kind { SingleLine, MultiLine, Dropped } Kind = SingleLine;
    std::string Text;               // SingleLine: the new content of the input line
    int Caret = 0;                  // SingleLine: where the caret goes
    std::vector<std::string> Lines; // MultiLine: the lines for the multi-line sender
};

// The clipboard text replaces the selection [selStart, selStart + selLength) of text, positions
// counted as the widget counts them (UTF-16 units; a position inside a character moves to its
// start), and the caret comes back counted the same way. One line
// stays in the field; several lines, each with the line colour in front, go to the multi-line
// sender when they come to at most 32768 characters (not bytes) with CR LF after each, else are
// dropped.
// Example: text "one three", caret 4, clipboard "two " -> "one two three", caret 7.
TPasteResult PasteIntoInputLine(const std::string& text, int selStart, int selLength,
                                const std::string& clipboard, const TSettings& settings);

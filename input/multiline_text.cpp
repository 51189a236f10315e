/*
 * Holds the text operations of the multi-line sender as functions that take a list of lines and
 * return a new one, leaving the input untouched. Editor text is split into lines, passed through
 * the cuts, trims and quotes, and joined again for the editor. The functions keep no state, so
 * they can be applied in any order, though the order changes the result: quotes added before a
 * trim count towards its column.
 */
#include "input/multiline_text.h"

#include "display/chat_windows.h"
#include "display/control_codes.h"
#include "text/text_util.h"
#include "text/utf8.h"

// Empty lines between others are kept: "a\n\nb" gives (a, "", b).
TLines SplitEditorLines(const std::string& text) {
    TLines lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t p = text.find('\n', start);
        if (p == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, p - start));
        start = p + 1;
    }
    return lines;
}

// No break follows the last line, so an empty last line is lost on the way back: (a, "") becomes
// "a\n", which splits into (a).
std::string JoinEditorLines(const TLines& lines) {
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i)
            out += '\n';
        out += lines[i];
    }
    return out;
}

std::string CountText(const std::string& format, const TLines& lines) {
    size_t bytes = 0;
    for (const auto& l : lines)
        bytes += l.size() + 2;
    const std::string values[2] = {std::to_string(lines.size()), std::to_string(bytes)};
    // Only the two "%s" are filled: a language file's text is never used as a format of its own.
    std::string out;
    size_t used = 0, start = 0;
    while (used < 2) {
        size_t p = format.find("%s", start);
        if (p == std::string::npos)
            break;
        out += format.substr(start, p - start) + values[used++];
        start = p + 2;
    }
    // Whatever follows the last filled place is copied as it is, including a third "%s"; a format
    // with fewer places just shows fewer numbers.
    return out + format.substr(start);
}

TLines CutLeft(const TLines& lines, int column) {
    TLines out;
    // A negative column counts as 0, since the cast would otherwise turn it into a huge one.
    size_t c = column > 0 ? static_cast<size_t>(column) : 0;
    for (const auto& l : lines)
        out.push_back(l.substr(Utf8OffsetOfChar(l, c)));
    return out;
}

TLines CutRight(const TLines& lines, int column) {
    TLines out;
    size_t c = column > 0 ? static_cast<size_t>(column) : 0;
    for (const auto& l : lines)
        out.push_back(Utf8Left(l, c));
    return out;
}

// The loop in TrimRightAt ends only because of this check: with a prefix as long as the column,
// the rest would never get shorter.
bool TrimRightApplies(int column, const std::string& prefix) {
    return column > 0 && static_cast<size_t>(column) > Utf8Length(prefix);
}

TLines TrimRightAt(const TLines& lines, int column, const std::string& prefix) {
    if (!TrimRightApplies(column, prefix))
        return lines;
    const size_t c = static_cast<size_t>(column);
    TLines out;
    for (const auto& line : lines) {
        std::string piece = line;
        // Columns count characters: a piece never ends inside one.
        while (Utf8Length(piece) > c) {
            const size_t cut = Utf8OffsetOfChar(piece, c);
            out.push_back(piece.substr(0, cut));
            // The rest grows by the prefix before it is measured again: with column 6 and a prefix
            // of 3, 12 characters become 9, then 6, which fits.
            piece = prefix + piece.substr(cut);
        }
        out.push_back(piece);
    }
    return out;
}

TLines PutIntoBrackets(const TLines& lines) {
    TLines out;
    for (const auto& l : lines)
        out.push_back("\"" + l + "\"");
    return out;
}

// Each step of the slider takes off 50 ms, so 30 gives 500. Above 40 the result would be negative;
// the caller keeps to the range.
int SendPauseMs(int speed) {
    return 2000 - 50 * speed;
}

TLines TargetListEntries(const TChatWindows& windows) {
    TLines out;
    // Starts at 1 because tab 0 is the server window, which is no target for text.
    for (int i = 1; i < windows.Count(); ++i)
        out.push_back(windows.At(i).WindowName);
    return out;
}

int TargetListSelection(const TLines& entries, const std::string& activeWindowName) {
    if (entries.empty())
        return -1;
    for (size_t i = 0; i < entries.size(); ++i)
        if (SameText(entries[i], activeWindowName))
            return static_cast<int>(i);
    return 0;
}

std::string StripControlCodes(const std::string& text) {
    // The parser needs somewhere to put the attributes; only the plain text it returns matters
    // here.
    TLineAttributes unused;
    return ParseControlCodes(text, unused);
}

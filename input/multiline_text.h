#pragma once
// The editing rules of the multi-line sender, over a list of lines: the count text, the column
// operations, the pause between two sent lines and the target list.
#include <string>
#include <vector>

class TChatWindows;

using TLines = std::vector<std::string>;

// An editor's text as lines: "a\nb" -> (a, b); "a\n" -> (a); "" -> ().
TLines SplitEditorLines(const std::string& text);
std::string JoinEditorLines(const TLines& lines);

// The count label: format with its first "%s" the number of lines and its second the characters
// counted with CR LF after every line. ("ab", "c") -> "There are 2 lines (7 bytes)".
std::string CountText(const std::string& format, const TLines& lines);

// The columns of the operations below count characters (not bytes); no cut falls inside one.
// "Cut Left": every line loses its first column characters.
TLines CutLeft(const TLines& lines, int column);
// "Cut Right": every line keeps its first column characters.
TLines CutRight(const TLines& lines, int column);
// "Trim Right": a line longer than column keeps column characters and its rest goes on in a new
// line that starts with prefix, the prefix counting towards the column. Refused (lines returned
// unchanged) when column is 0 or not larger than the prefix, where no piece would get shorter.
// Example: column 6, prefix "\x03" "04": "abcdefghijkl" -> "abcdef", "\x03" "04ghi", "\x03" "04jkl".
TLines TrimRightAt(const TLines& lines, int column, const std::string& prefix);
bool TrimRightApplies(int column, const std::string& prefix);
// "Put into brackets": a double quote at the start and at the end of every line.
TLines PutIntoBrackets(const TLines& lines);

// The pause after a sent line for the speed slider (0..40): 2000 ms at 0, 1500 at 10, none at 40.
int SendPauseMs(int speed);

// The target list: the captions of every tab but the server window, and the entry to select
// (the one equal to activeWindowName, else the first; -1 for an empty list).
TLines TargetListEntries(const TChatWindows& windows);
int TargetListSelection(const TLines& entries, const std::string& activeWindowName);

// A line with every control code removed, the plain text the output shows for it:
// "\x03" "04,12hi\x02!" -> "hi!".
std::string StripControlCodes(const std::string& text);

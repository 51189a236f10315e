#pragma once
// The pure rules of the plugin list: which files are plugins, their order, how a new directory
// listing is merged into the list, the shortcut texts and the length-prefixed argument strings.
#include <array>
#include <string>
#include <vector>

// A length-prefixed string in its 256-byte buffer: [0] the length, then the characters.
using TShortString = std::array<unsigned char, 256>;

// "PRIVMSG #a :hi" -> {14, 'P', 'R', ...}; texts longer than 255 characters are cut.
TShortString ToShortString(const std::string& text);
// {5, 'h', 'e', 'l', 'l', 'o', ...} -> "hello".
std::string FromShortString(const TShortString& buffer);

// The suffix of a plugin file on this platform, upper-cased.
inline constexpr const char* kPluginSuffix = ".SO";

// "Echo.SO" and "a.so" are plugin names; "bass.so", "libbass.so", "x.so.1", ".so" are not.
bool IsPluginFileName(const std::string& name);
// A name that is one file of the plugin directory: no separator, NUL, "." or "..".
bool IsSafePluginFileName(const std::string& name);
// The plugin names among the files, sorted without regard to case: {"Zeta.so", "alpha.so",
// "bass.so"} -> {"alpha.so", "Zeta.so"}.
std::vector<std::string> PluginNamesFromFiles(const std::vector<std::string>& files);

// One step of bringing the list in line with the directory, for the caller to apply in order.
struct TListEdit {
    enum Kind { Keep, Remove, Insert, Append } kind;
    int index;        // position in the list as it is when this step runs
    std::string name; // Insert, Append
};
// The edits that turn a list of file names into one for the sorted names found on disk, by the
// rules of the menu: a first listing fills an empty list; an equal count changes nothing; fewer
// names keep the entries that match the name at their position and drop the rest; more names
// insert each missing name at its position.
//   list {"a.so", "c.so"}, names {"a.so", "b.so", "c.so"} -> Keep 0, Insert 1 "b.so", Keep 2
std::vector<TListEdit> ReconcilePluginList(const std::vector<std::string>& list,
                                           const std::vector<std::string>& names);

// "Ctrl+1" .. "Ctrl+9" for the first nine items (index 0..8), empty for later ones.
std::string PluginShortcutText(int index);
// Name given to "/PLUGIN ": trimmed, the suffix appended unless present. " echo " -> "echo.so".
std::string PluginNameWithSuffix(const std::string& name);

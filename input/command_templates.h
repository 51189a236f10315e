#pragma once
// The fixed command table behind the Commands menu and the typed commands it shares: each row a
// syntax text for the dialog, a protocol line with "%%P" placeholders and a description.
#include <array>
#include <string>

struct TCommandTemplate {
    const char* MenuItem; // object name of the Commands menu item
    const char* Caption;  // built-in English caption
    const char* Shortcut; // QKeySequence text, empty for none
    const char* Syntax;
    const char* Template;
    const char* Description; // built-in; the "Cmd" language entry 4 + index replaces it
};

inline constexpr int kCommandTemplateCount = 19;
extern const std::array<TCommandTemplate, kCommandTemplateCount> CommandTemplates;

// Row indexes the dialog's OK button treats specially.
inline constexpr int kJoinTemplate = 0;
inline constexpr int kPartTemplate = 1;

// The command word of a template: its text up to and including the first blank ("JOIN ").
std::string TemplateCommandWord(const char* templ);

// Fills templ with the words of args; returns the command line without its leading "/".
// Example: templ "PART %%P1 :%%P2", args "#a good bye" -> "PART #a :good bye";
// args "#a" -> "PART #a" (an empty trailing parameter loses its colon);
// args "/names #x" -> "names #x" (a complete command line is taken as it stands).
std::string ExpandTemplate(const std::string& templ, const std::string& args);

// The argument text the dialog's OK button produces from the edit field E: a "#" is put before a
// bare channel name for Join; an empty Part takes the active channel. A channel name starts with
// one of chanTypes (the server's CHANTYPES).
std::string CommandDialogInput(const std::string& e, int commandIndex, const std::string& activeWindowName,
                               const std::string& chanTypes = "#&");

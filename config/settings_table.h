#pragma once
// One typed declaration per single-valued setting: its key, section, field, default, the range
// rule applied when the file is read, and for the keys the options dialog edits, its page, control
// and caption. The record's constructor takes the defaults from here, the settings file reads and
// writes through the same entries, and the dialog builds, fills and reads its controls from them,
// so a key cannot drift between them. Lists (servers, channels, perform lines, colour schemes,
// sounds) are stored by the file module and edited by hand-made controls.
#include "config/settings.h"

#include <climits>
#include <span>
#include <string>
#include <variant>

inline constexpr const char* kSectionMain = "Main";
inline constexpr const char* kSectionServers = "IRC-Servers";
inline constexpr const char* kSectionChannels = "IRC-Channels";
inline constexpr const char* kSectionAutoexec = "Autoexec";
inline constexpr const char* kSectionSounds = "Sounds";

// Values outside lo..hi become fallback when the file is read.
struct TRangeRule {
    bool active = false;
    int lo = INT_MIN;
    int hi = INT_MAX;
    int fallback = 0;
};

enum class TSettingFlag : unsigned {
    None = 0,
    NeverWritten = 1,   // the client reads the key but never writes it back
    Secret = 2,         // kept in the keyring; the file holds an empty value
    EmptyIsDefault = 4, // an empty stored value also yields the default
    OwnApplyRule = 8,   // OK takes the field by a rule or with a side effect of its own
};
constexpr unsigned operator&(TSettingFlag a, TSettingFlag b) {
    return unsigned(a) & unsigned(b);
}
constexpr TSettingFlag operator|(TSettingFlag a, TSettingFlag b) {
    return TSettingFlag(unsigned(a) | unsigned(b));
}

using TSettingField = std::variant<bool TSettings::*, int TSettings::*, std::string TSettings::*>;
// A constant, or a function for defaults this system computes (locale, program title).
using TSettingDefault = std::variant<bool, int, const char*, int (*)(), std::string (*)()>;

// The options dialog's pages, in the order of its tabs.
enum class TOptionsPage { Connect = 0, Channels, Irc, Perform, Colors, Sounds, Other, Misc, Security };

enum class TControlKind : unsigned char {
    None,               // the dialog does not edit the key
    Check,              // a check box, ticked when the field is true
    InverseCheck,       // a check box, ticked when the field is false
    Edit,               // a line edit holding the text
    NumberEdit,         // a line edit holding a number; a text that is not one gives the default
    PositiveNumberEdit, // the same, and 0 also gives the default
    Combo,              // a list whose index is the value; none is shown outside the range rule
};

// Group boxes whose check boxes the dialog lists from this table, in table order.
inline constexpr const char* kMiscChecks = "GroupBoxMisc";
inline constexpr const char* kSecurityChecks = "GroupBoxSecurity";

struct TDialogControl {
    TControlKind kind = TControlKind::None;
    TOptionsPage page = TOptionsPage::Connect;
    const char* objectName = "";
    // The caption: its entry in the language file's "Options" section (0 for none) and the
    // built-in text.
    int textIndex = 0;
    const char* caption = "";
    // A group box named in kMiscChecks.. gets the control by itself; empty: its page places it.
    const char* listedIn = "";

    bool Edited() const { return kind != TControlKind::None; }
};

struct TSettingDecl {
    const char* key;
    const char* section;
    TSettingField field;
    TSettingDefault defaultValue;
    TRangeRule range{};
    TSettingFlag flags = TSettingFlag::None;
    // Characters the options dialog accepts for the field (per word or mask for Highlight and
    // Ignore); 0 when it sets no limit. The file itself has none.
    int editLimit = 0;
    TDialogControl control{};

    bool Has(TSettingFlag f) const { return (flags & f) != 0; }
};

// Characters the options dialog accepts for one entry of Servers or Channels.
inline constexpr int kListEntryEditLimit = 200;

std::span<const TSettingDecl> SettingDecls();
// The declaration of a key (exact spelling), or nullptr.
const TSettingDecl* FindSettingDecl(const std::string& key);
// The declaration whose dialog control has that object name, or nullptr.
const TSettingDecl* FindControlDecl(const std::string& objectName);

// 204 (Cyrillic) when the system locale's language is Russian, else 1.
int DefaultFontCharset();

void ApplyDefault(const TSettingDecl& d, TSettings& s);
// The range rule of one declaration applied to the field's current value.
void ApplyRangeRule(const TSettingDecl& d, TSettings& s);

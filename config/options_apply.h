#pragma once
// The options dialog's OK and Cancel as logic. The dialog edits a copy of the settings, built and
// read back through the key table's control entries; OK compares the copy with the settings and
// takes it over, running the side effects of what changed in their fixed order.
#include "config/font_style.h"
#include "config/language.h"
#include "config/options_needs.h"
#include "config/settings.h"
#include "config/settings_table.h"
#include "protocol/connection_state.h"

#include <array>
#include <string>
#include <variant>

// What the dialog edits: a copy of the settings, and what is not a setting.
struct TOptionsEdit {
    // Lists are edited in list order; HighlightWords and IgnoreMasks are the highlight and ignore
    // lists; ColorSchemes[0] and the font fields are the colour editor's copy.
    TSettings settings;
    bool StartWithSystem = false;
    // Any colour click, font choice or scheme change: only then does OK apply colours and font.
    bool ColorsEdited = false;
};

// What the dialog remembers when it opens.
struct TOptionsOpening {
    bool EnableSound = false;
    std::array<std::string, kSoundEventCount> SoundFiles{};
    int SoundVolume = 100;
    bool OneInstance = false, LogServerWindow = false, SeparateLogs = false;
};

// A control's value: a check box's state, an edit's text, a list's index (-1 for none).
using TControlValue = std::variant<bool, std::string, int>;
TControlValue ControlValue(const TSettingDecl& d, const TSettings& s);
// A control's value into the field by the control's rule (number edits fall back to the default).
void SetFromControl(const TSettingDecl& d, TSettings& s, const TControlValue& value);

class TOptionsApply {
public:
    TOptionsApply(IOptionsNeeds& needs, TSettings& settings, const TConnectionState& state,
                  const TLanguageTexts& language);

    // The copy the controls are filled from.
    TOptionsEdit Edit(bool startWithSystem) const;
    // The sound state remembered at opening; EnableSound is then switched off while the dialog is open.
    TOptionsOpening Open();
    // OK: returns false when the user refused to close the connection (nothing is applied).
    bool Apply(const TOptionsEdit& edit, const TOptionsOpening& opened, IOptionsEffects& fx);
    // Cancel: the sound state as it was at opening.
    void Cancel(const TOptionsOpening& opened);
    // Colours and font to every view: the first scheme takes the copy's first scheme when it is
    // the active one; `ActiveColors` becomes the active scheme; the font settings take the copy's.
    void ApplyColorScheme(const TSettings& edited, IOptionsEffects& fx);

private:
    IOptionsNeeds& m_needs;
    TSettings& m_settings;
    const TConnectionState& m_state;
    const TLanguageTexts& m_language;
};

#pragma once
// The options dialog's OK as logic: what the controls hold, what was remembered at opening, and
// the writing of the settings in their order with the side effects. The dialog (config/ui) only
// moves values between its controls and these records.
#include "config/settings.h"
#include "display/output_view.h"

#include <array>
#include <string>
#include <vector>

class TClient;

// The controls' values when OK is pressed (edits as typed, lists in list order).
struct TOptionsValues {
    // Connect
    std::string Nickname, Email, RealName, Pass;
    bool NickServerPass = false;
    std::vector<std::string> Servers;
    int ActiveServer = 0;
    bool AutoConnect = false, UseSSL = false, Reconnect = false, PingServer = false;
    std::string PingTime;
    bool EnableSocks = false;
    std::string SocksHost, SocksUser, SocksPass;
    bool EnableSocksAuth = false;
    // Channels
    std::vector<std::string> Channels;
    int ActiveChannel = 0;
    std::vector<int> HotChannels;
    int Encoding = 0;
    bool AutoJoin = false, Rejoin = false;
    // IRC
    std::vector<std::string> Highlights;
    bool HighlightCase = false;
    int HighlightType = 0;
    std::vector<std::string> Ignores;
    // Perform
    std::vector<std::string> Perform;
    bool ExecuteBefore = false;
    // Colors
    int ColorSchemeActive = 0;
    bool ColorsEdited = false;
    TColorIdx EditColors{};
    TViewFont EditFont;
    // Sounds (the files and the volume are live in the settings while the dialog is open)
    bool EnableSound = false, IgnoreRepeat = false;
    // Other
    bool SaveLog = false, LogServerWindow = false, SeparateLogs = false;
    std::string LogPath;
    std::string QuoteMask, TimeMask, HintDelay;
    bool EnablePlugin = false;
    std::string PluginPath;
    bool ConfirmExit = false, AllowQuitMessage = false;
    std::string QuitMessage;
    bool EnableAutoaway = false;
    std::string AutoawayTime;
    bool ChangeNick = false;
    std::string AutoNick;
    bool Autoaway = false;
    std::string AutoawayMsg;
    // Misc
    bool Timestamp = false, FlashWindow = false, ToTray = false, AutoPrivate = false,
         AutoFocusPrivate = false, AutoSelection = false, ShowJoinQuit = false, ShowAddress = false,
         GiveFocus = false, XMinimize = false;
    bool StartWithSystem = false, OneInstance = false;
    // Security
    bool DisableDCC = false, DisableCTCP = false, DisablePrivate = false, DisableRun = false,
         DisablePlugins = false, AutoGet = false;
};

// What the dialog remembers when it opens.
struct TOptionsOpening {
    bool EnableSound = false;
    std::array<std::string, kSoundEventCount> SoundFiles{};
    int SoundVolume = 100;
    bool OneInstance = false, LogServerWindow = false, SeparateLogs = false;
};

// What OK and Cancel need from outside the settings and the subsystems' entry points.
class IOptionsEffects {
public:
    virtual ~IOptionsEffects() = default;
    // The connect command (it disconnects while connected or connecting).
    virtual void ConnectCommand() = 0;
    // Widgets that follow the colours and the font: user lists, the input line.
    virtual void ApplyWidgetColors() {}
    // The "Enable Sound" menu action.
    virtual void EnableSoundClick() = 0;
    virtual bool StartWithSystemEnabled() = 0;
    virtual void SetStartWithSystem(bool on) = 0;
    // The single-instance listener on or off, and "OneInstance" written to the settings file.
    virtual void SetSingleInstance(bool on) = 0;
    virtual void WriteOneInstance(bool on) = 0;
    virtual void SetPingPeriod(int ms) { (void)ms; }
};

// The controls as the dialog fills them at opening.
TOptionsValues OptionsFromSettings(const TSettings& s, bool startWithSystem);
// The sound state remembered at opening; EnableSound is then switched off while the dialog is open.
TOptionsOpening OpenOptions(TSettings& s);

// OK: returns false when the user refused to close the connection (nothing is applied).
bool ApplyOptions(TClient& client, const TOptionsValues& v, const TOptionsOpening& opened,
                  IOptionsEffects& fx);
// Cancel: the sound state as it was at opening.
void CancelOptions(TClient& client, const TOptionsOpening& opened);

// Colours and font to every view: the first scheme takes `edit`; `ActiveColors` becomes the
// active scheme; the font settings take `font`.
void ApplyColorScheme(TClient& client, const TColorIdx& edit, const TViewFont& font, IOptionsEffects& fx);

// "[B...]" <-> style.
std::string StyleText(const TFontStyle& style);
TFontStyle StyleFromText(const std::string& text);
// Palette colour of a scheme slot; black for a text that is not a number 0..15.
TRgb SchemeColor(const TColorIdx& scheme, int slot);
TRgb PaletteRgb(int index);

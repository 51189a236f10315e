#pragma once
// The one in-memory record of everything the client remembers between runs. Each field is named
// after its key in the settings file; the file module reads and writes them from one table.
#include <array>
#include <string>
#include <vector>

inline constexpr const char* kProgramName = "Quorvel";
inline constexpr const char* kProgramVersion = "3.97";
inline constexpr const char* kProgramTitle = "Quorvel v3.97";
inline constexpr const char* kMakerAddress = "https://quorvel.example.org";
inline constexpr const char* kMakerMail = "quorvel@example.org";

// One colour scheme: slots 0..18 hold palette numbers "00".."15", slot 19 the scheme's name.
using TColorIdx = std::array<std::string, 20>;

enum ColorSlot : int {
    SlotBackground = 0,
    SlotText = 1,
    SlotOtherText = 2,
    SlotAction = 3,
    SlotCTCP = 4,
    SlotInvite = 5,
    SlotJoin = 6,
    SlotKick = 7,
    SlotMode = 8,
    SlotNick = 9,
    SlotNotice = 10,
    SlotPart = 11,
    SlotQuit = 12,
    SlotTopic = 13,
    SlotHighlight = 14,
    SlotCode000 = 15,
    SlotCode200 = 16,
    SlotCode300 = 17,
    SlotCode400 = 18,
    SlotName = 19,
};

struct TColorSlotInfo {
    const char* key;        // "ColorIndex1".."ColorIndex19", "Name"
    const char* editorWord; // the word the colour editor shows; empty for background and name
    const char* defaultValue;
};
extern const std::array<TColorSlotInfo, 20> kColorSlots;
TColorIdx DefaultColorScheme();

inline constexpr int kSoundEventCount = 20;
enum SoundEvent : int {
    SndChannelMessage = 0,
    SndPrivateMessage,
    SndHighlight,
    SndNotice,
    SndWindowFlashing,
    SndJoin,
    SndNick,
    SndMode,
    SndQuit,
    SndPart,
    SndKick,
    SndTopic,
    SndInvite,
    SndCtcpRequest,
    SndCtcpSound,
    SndPingPong,
    SndConnect,
    SndDisconnect,
    SndDccSend,
    SndIgnored,
};
extern const std::array<const char*, kSoundEventCount> kSoundEventNames;

struct TSettings {
    TSettings();

    // Identity and server connection
    std::string Nickname = "Quorvel";
    std::string Email = "quorvel@localhost";
    std::string RealName = "Wobble Crank";
    std::string Pass;
    bool NickServerPass = false;
    bool UseSSL = false;
    bool AutoConnect = false;
    bool Reconnect = false;
    int ReconnectTime = 21;
    bool PingServer = false;
    int PingTime = 60;
    bool EnableSocks = false;
    std::string SocksHost;
    bool EnableSocksAuth = false;
    std::string SocksUser;
    std::string SocksPass;
    std::string QuitMessage;
    bool AllowQuitMessage = true;

    // Server and channel lists
    std::vector<std::string> Servers{"localhost:6667"};
    int ServerCount = 1;
    int ActiveServer = 0;
    std::vector<std::string> Channels{"#general"};
    int ChannelCount = 1;
    int ActiveChannel = 0;
    std::vector<int> HotChannels;
    bool AutoJoin = false;
    bool Rejoin = false;
    std::vector<std::string> Perform;
    bool ExecuteBefore = false;

    // Display and windows
    int ColorScheme = 2; // 0 Monochrome, 1 Colored, 2 ANSI
    bool HackerMode = false;
    bool Input = true;
    bool ToolBar = false;
    bool AutoScroll = true;
    bool Wordwrap = true;
    bool Tabbed = true;
    bool AlwaysOnTop = false;
    int Opacity = 255;
    bool Timestamp = false;
    std::string TimeMask = "hh:mm:ss";
    std::string QuoteMask = "%s,";
    bool ShowJoinQuit = false;
    bool ShowAddress = true;
    bool GiveFocus = true;
    bool AutoSelection = true;
    bool AutoPrivate = true;
    bool AutoFocusPrivate = false;
    int UsersWidth = 150;
    int ForeColor = -1;
    int BackColor = -1;
    int ProgressColor = 8388608;
    int HintDelay = 7;

    // Highlighting and ignoring
    std::string Highlight;
    int HighlightType = 0;
    bool HighlightCase = false;
    std::string Ignore;

    // Away
    bool EnableAutoaway = false;
    int AutoawayTime = 10;
    bool ChangeNick = false;
    std::string AutoNick = "%nick%_away";
    bool Autoaway = false;
    std::string AutoawayMsg = "I'm away";

    // Logging
    bool SaveLog = false;
    bool LogServerWindow = false;
    bool SeparateLogs = true;
    std::string LogPath = "Logs\\";

    // Notifications, tray and window behaviour
    bool FlashWindow = false;
    bool TrayBlinking = true;
    bool ToTray = false;
    bool XMinimize = false;
    bool ESCMinimize = false;
    bool ConfirmExit = true;
    bool PopupNever = false;
    bool PopupAlways = false;
    bool PopupTrayOnly = true;
    bool PopupNoFocus = false;
    bool PopupAll = true;
    bool PopupActive = false;
    bool PopupInactive = false;
    bool PopupPrivateOnly = false;
    bool OneInstance = true;

    // Security, file transfer and plugins
    bool DisableDCC = false;
    bool DisableCTCP = false;
    bool DisablePrivate = false;
    bool AllowRun = false;
    bool AutoGet = false;
    int DefaultPort = 1717;
    int PacketSize = 2;
    std::string LastInterface;
    bool EnablePlugin = false;
    bool DisablePlugins = false;
    std::string PluginPath = "Plugins\\";
    std::string LastBots;

    // Sound
    bool EnableSound = false;
    bool IgnoreRepeat = true;
    int SoundVolume = 100;
    bool ChipTune = false;
    std::array<std::string, kSoundEventCount> SoundFiles{};

    // Fonts and colours
    std::string FName = "Lucida Console";
    int FSize = 9;
    int FCharset = 1;
    std::string FStyle = "[B...]";
    int ColorSchemeCount = 1;
    int ColorSchemeActive = 0;
    std::vector<TColorIdx> ColorSchemes;
    TColorIdx ActiveColors;
    int Encoding = 0; // 0 PLAIN, 1 CP866, 2 KOI8-R, 3 MAC, 4 ISO-8859_5, 5 UTF-8

    // Main window and language
    int Width = 610;
    int Height = 400;
    int Left = 10;
    int Top = 10;
    bool Maximized = false;
    std::string Language = "unknown";

    // Derived lists, rebuilt whenever their stored value changes
    std::vector<std::string> HighlightWords;
    std::vector<std::string> IgnoreMasks;
    std::vector<std::string> LastPlugins;
    std::array<std::string, kSoundEventCount> SoundEventNames{};

    // The server entry selected by ActiveServer; the first entry when the index is out of range.
    std::string ActiveServerEntry() const;
    // Rebuild HighlightWords, IgnoreMasks and LastPlugins from their stored values.
    void RebuildDerivedLists();
};

std::string DefaultQuitMessage();

// "a, b" -> ("a", "b"); "a," -> ("a", ""); "" -> ().
std::vector<std::string> SplitSettingList(const std::string& text);
// "host" -> "host:6667"; a port part that is not a non-zero integer refuses the entry ("").
std::string NormalizeServerAddress(const std::string& text);
// The host part of the active server entry: the tab caption of the server window.
std::string ServerWindowName(const TSettings& s);

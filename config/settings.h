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

// Single-valued fields get their defaults from the declaration table (config/settings_table.cpp);
// the constructor also sets the list defaults: one server "localhost:6667", one channel "#general",
// one colour scheme of slot defaults, and the English sound event names.
struct TSettings {
    TSettings();

    // Identity and server connection
    std::string Nickname;
    std::string Email;
    std::string RealName;
    std::string Pass;
    bool NickServerPass{};
    bool UseSSL{};
    bool AutoConnect{};
    bool Reconnect{};
    int ReconnectTime{};
    bool PingServer{};
    int PingTime{};
    bool EnableSocks{};
    std::string SocksHost;
    bool EnableSocksAuth{};
    std::string SocksUser;
    std::string SocksPass;
    std::string QuitMessage;
    bool AllowQuitMessage{};
    // IRCv3 login and transport: SASL mechanism (0 off, 1 PLAIN, 2 EXTERNAL), its account (empty:
    // Nickname) and password, whether a failed login disconnects, the client certificate (PEM with
    // the key) offered on TLS connections, and whether STS policies are followed.
    int Sasl{};
    std::string SaslUser;
    std::string SaslPass;
    bool SaslFail{};
    std::string ClientCert;
    bool UseSTS{};

    // Server and channel lists
    std::vector<std::string> Servers;
    int ServerCount{};
    int ActiveServer{};
    std::vector<std::string> Channels;
    int ChannelCount{};
    int ActiveChannel{};
    std::vector<int> HotChannels;
    bool AutoJoin{};
    bool Rejoin{};
    std::vector<std::string> Perform;
    bool ExecuteBefore{};

    // Display and windows
    int ColorScheme{}; // 0 Monochrome, 1 Colored, 2 ANSI
    bool HackerMode{};
    bool Input{};
    bool ToolBar{};
    bool AutoScroll{};
    bool Wordwrap{};
    bool Tabbed{};
    bool AlwaysOnTop{};
    int Opacity{};
    bool Timestamp{};
    std::string TimeMask;
    std::string QuoteMask;
    bool ShowJoinQuit{};
    bool ShowAddress{};
    bool GiveFocus{};
    bool AutoSelection{};
    bool AutoPrivate{};
    bool AutoFocusPrivate{};
    int UsersWidth{};
    int ForeColor{};
    int BackColor{};
    int ProgressColor{};
    int HintDelay{};

    // Highlighting and ignoring
    std::string Highlight;
    int HighlightType{};
    bool HighlightCase{};
    std::string Ignore;

    // Away
    bool EnableAutoaway{};
    int AutoawayTime{};
    bool ChangeNick{};
    std::string AutoNick;
    bool Autoaway{};
    std::string AutoawayMsg;

    // Logging
    bool SaveLog{};
    bool LogServerWindow{};
    bool SeparateLogs{};
    std::string LogPath;

    // Notifications, tray and window behaviour
    bool FlashWindow{};
    bool TrayBlinking{};
    bool ToTray{};
    bool XMinimize{};
    bool ESCMinimize{};
    bool ConfirmExit{};
    bool PopupNever{};
    bool PopupAlways{};
    bool PopupTrayOnly{};
    bool PopupNoFocus{};
    bool PopupAll{};
    bool PopupActive{};
    bool PopupInactive{};
    bool PopupPrivateOnly{};
    bool OneInstance{};

    // Security, file transfer and plugins
    bool DisableDCC{};
    bool DisableCTCP{};
    bool DisablePrivate{};
    bool AllowRun{};
    bool AutoGet{};
    int DefaultPort{};
    int PacketSize{};
    std::string LastInterface;
    bool EnablePlugin{};
    bool DisablePlugins{};
    std::string PluginPath;
    std::string LastBots;

    // Sound
    bool EnableSound{};
    bool IgnoreRepeat{};
    int SoundVolume{};
    bool ChipTune{};
    std::array<std::string, kSoundEventCount> SoundFiles{};

    // Fonts and colours
    std::string FName;
    int FSize{};
    int FCharset{};
    std::string FStyle;
    int ColorSchemeCount{};
    int ColorSchemeActive{};
    std::vector<TColorIdx> ColorSchemes;
    TColorIdx ActiveColors;
    int Encoding{}; // 0 PLAIN, 1 CP866, 2 KOI8-R, 3 MAC, 4 ISO-8859_5, 5 UTF-8, 6 CP1251

    // Main window and language
    int Width{};
    int Height{};
    int Left{};
    int Top{};
    bool Maximized{};
    std::string Language;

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

// The rule for LogPath and PluginPath, applied when they are loaded or edited: trimmed, trailing
// "\" and "/" (and for plugins ".") removed, characters outside the safe set made "_", one "\"
// appended, and the directory below the home directory created (one level). Empty when nothing is
// left or the directory cannot be created, so the home directory itself is used.
// " my logs/" -> "my_logs\"; "\\\" -> "".
// stripDots is set for PluginPath.
std::string NormalizeDirectorySetting(const std::string& value, bool stripDots);
// The text rule of NormalizeDirectorySetting alone, without touching the file system.
std::string DirectorySettingText(const std::string& value, bool stripDots);
std::string NormalizePluginPath(const std::string& value);

// "a, b" -> ("a", "b"); "a," -> ("a", ""); "" -> ().
std::vector<std::string> SplitSettingList(const std::string& text);
// "host" -> "host:6667"; a port part that is not a non-zero integer refuses the entry ("").
std::string NormalizeServerAddress(const std::string& text);
// The host part of the active server entry: the tab caption of the server window.
std::string ServerWindowName(const TSettings& s);

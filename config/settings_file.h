#pragma once
#include "config/font_style.h"
// The settings file: where it lies, and the reading and writing of the whole record in the orders
// the client has always used (each value read is corrected by its range rule at once). Applying the
// values to the window, menus and timers is the shell's work after LoadSettings returns.
#include "config/settings.h"

#include <QString>
#include <QStringList>
#include <string>
#include <vector>

class TIniFile;
class TPasswordVault;

// <home>/quorvel.ini.
QString DefaultSettingsFilePath();
// The settings file for a command line (arguments without the program name): the profile named by
// the first argument when its ".ini" file exists, else the default file. A profile with a directory
// part is taken as given (relative to the current directory); a bare name lies in the home directory.
// ("work") -> "<home>/work.ini" when that file exists; ("/tmp/p.cfg") -> "/tmp/p.ini" when it exists.
QString ChooseSettingsFilePath(const QStringList& args);

// The single-instance test reads OneInstance before anything else; the options dialog writes it at
// once when it changes.
bool ReadOneInstance(const QString& settingsPath);
bool WriteOneInstance(const QString& settingsPath, bool value, QString* error = nullptr);

// Perform lines <-> the "Autoexec" "Data" value: every byte of the lines, each line followed by
// CR LF, as two upper-case hexadecimal digits. ("a", "b") -> "610D0A620D0A".
std::string PerformToHex(const std::vector<std::string>& lines);
// Digits two at a time (an odd last digit is ignored; a pair that is not hexadecimal is skipped),
// split at CR, LF or CR LF; a final line break makes no extra empty line. The bytes are UTF-8 when
// all of them are well-formed UTF-8, else Windows-1251 (the older form).
std::vector<std::string> PerformFromHex(const std::string& hex);

// (0, 3) -> "0,3"; () -> "".
std::string HotChannelsToText(const std::vector<int>& indexes);
// "0,3" -> (0, 3). Pieces that are not integers, or do not index a channel of channelCount, are
// dropped: such a value can only come from a hand-edited file.
std::vector<int> HotChannelsFromText(const std::string& text, int channelCount);

// "[B...]" -> bold only; "[BIUS]" -> all four; a text whose length is not 6 -> no style.
TFontStyle TextToFontStyle(const std::string& text);
// underline and strike-out -> "[..US]".
std::string FontStyleToText(const TFontStyle& style);

// Popup choices after load: within each group of four (PopupNever, PopupAlways, PopupTrayOnly,
// PopupNoFocus; PopupAll, PopupActive, PopupInactive, PopupPrivateOnly) the last key that read true
// stays true and the others become false; when none read true all four stay false.
void ResolvePopupGroups(TSettings& s);

// Fills the record from the file at settingsPath (a missing file gives the defaults). Passwords are
// read through the vault. LogPath and PluginPath are normalised, creating their directories.
void LoadSettings(TSettings& s, const QString& settingsPath, TPasswordVault& vault);

// What SaveSettings needs besides the record. Before calling it the shell copies into the record
// what the window holds: FName, FStyle, FSize, FCharset from the fonts, Maximized and the bounds,
// Opacity, LastBots from the Plugins menu, Language from the Language menu.
struct TSaveContext {
    bool away = false;          // AwayActive or ManualAway
    std::string nickBeforeAway; // stored as Nickname while away, when not empty
    bool languageChosen = true; // false when no item of the Language menu is ticked
};

// Writes the record into the file, keeping every key it does not write. The file is replaced in
// one step (temporary file and rename); on failure returns false and sets *error, and the old file
// stays as it was.
bool SaveSettings(const TSettings& s, const QString& settingsPath, TPasswordVault& vault,
                  const TSaveContext& ctx, QString* error = nullptr);

// The order of keys read from and written to the "Main"-like single keys (exposed for tests).
const std::vector<std::string>& SettingsLoadOrder();
const std::vector<std::string>& SettingsSaveOrder();

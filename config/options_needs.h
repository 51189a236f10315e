#pragma once
// What the options dialog's OK and Cancel need of the other subsystems and of the desktop. app/
// implements IOptionsNeeds (app/config_wiring.h); the dialog implements IOptionsEffects over the
// main window. Every method has an inert default so a test double overrides only what it watches.
#include <string>

class IOptionsNeeds {
public:
    virtual ~IOptionsNeeds() = default;
    // A Yes/No question; true for Yes.
    virtual bool AskYesNo(const std::string& caption, const std::string& question) {
        (void)caption, (void)question;
        return false;
    }
    // The server window's tab caption.
    virtual void SetServerWindowCaption(const std::string& caption) { (void)caption; }
    // A line to the server, as typed in the server window ("NICK x").
    virtual void SendServerLine(const std::string& line) { (void)line; }
    // A line written as it is, without the wire encoding (like the registration's NICK).
    virtual void SendUnconvertedLine(const std::string& line) { (void)line; }
    // The log directory rule applied to the LogPath just taken.
    virtual void ApplyLogPath() {}
    // The log switches are taken: close the log files they no longer want.
    virtual void LogSwitchesChanged(bool wasLogServerWindow, bool wasSeparateLogs) {
        (void)wasLogServerWindow, (void)wasSeparateLogs;
    }
    virtual bool AnyPluginEnabled() { return false; }
    virtual void ScanPluginDirectory() {}
    virtual void DisableAllPlugins() {}
    // The volume applied to the sound playing now.
    virtual void SetSoundVolume(int volume) { (void)volume; }
    // The active colours and the font settings to every chat view.
    virtual void ApplyViewColors() {}
};

class IOptionsEffects {
public:
    virtual ~IOptionsEffects() = default;
    // The connect command (it disconnects while connected or connecting).
    virtual void ConnectCommand() {}
    // Widgets that follow the colours and the font: user lists, the input line.
    virtual void ApplyWidgetColors() {}
    // The "Enable Sound" menu action.
    virtual void EnableSoundClick() {}
    virtual bool StartWithSystemEnabled() { return false; }
    virtual void SetStartWithSystem(bool on) { (void)on; }
    // The single-instance listener on or off, and "OneInstance" written to the settings file.
    virtual void SetSingleInstance(bool on) { (void)on; }
    virtual void WriteOneInstance(bool on) { (void)on; }
    virtual void SetPingPeriod(int ms) { (void)ms; }
};

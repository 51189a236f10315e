#pragma once
// What the input subsystem needs of the others and of the main window. app/ implements it; a test
// double overrides only what it watches. Every method does nothing by default.
#include <string>

class IOutputView;
class TChatWindows;
struct TConnectionState;
struct TSettings;

class IInputNeeds {
public:
    virtual ~IInputNeeds() = default;

    // --- the main window's input line ---
    virtual std::string InputLineText() const { return {}; }
    virtual void SetInputLineText(const std::string& text) {}

    // --- the server ---
    // A typed protocol line through the output pipeline: echoed in view, then sent.
    virtual void SendLine(IOutputView& view, const std::string& line) {}
    // A line straight to the server, without echo.
    virtual void WriteServerLine(const std::string& line) {}
    // Waits at most timeoutMs for the server to close the connection.
    virtual void WaitForServer(int timeoutMs) {}
    virtual void Disconnect() {}

    // --- windows ---
    virtual void OpenPrivateWindow(const std::string& nick) {}
    // The server window takes the host of the active server entry as caption.
    virtual void RenameServerWindow() {}
    // The target of plain text: the conversation the user talks to.
    virtual std::string ActiveWindowName() const { return {}; }
    virtual void SetActiveWindowName(const std::string& name) {}
    // The nickname or channel the last context menu was opened for.
    virtual std::string MenuNick() const { return {}; }
    virtual void ClearMenuNick() {}

    // --- plugins ---
    virtual void SwitchPlugin(const std::string& name, bool on) {}

    // --- commands ---
    // A complete command line as if typed (the command processor's ExecuteCommandLine).
    virtual void RunCommandLine(const std::string& line) {}
};

// What the menu items and the quick-entry window work on: the needs and the state they edit.
struct TInputContext {
    IInputNeeds& Needs;
    TSettings& Settings;
    TConnectionState& State;
    TChatWindows& Windows;
};

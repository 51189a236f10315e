#pragma once
// What the transfer windows need of the rest of the client: the server connection for the CTCP
// lines, the save dialog and the questions about an existing file, and the main window's
// "Always On Top" mode. app/transfer_wiring implements it; every default is inert, so a test double
// overrides only what it watches.
#include <QString>

#include <string>

// The answer to a question the receive window asks about an existing file.
enum class TTransferAnswer { Yes, No, Cancel };

class ITransferNeeds {
public:
    virtual ~ITransferNeeds() = default;

    // Sends one protocol line (without CR LF) to the server.
    virtual void SendLine(const std::string& line) {}
    // The save dialog of a received file, opened with fileName; the chosen path, empty when cancelled.
    virtual QString SaveFileDialog(const QString& fileName) { return {}; }
    // A modal question with Yes, No and Cancel.
    virtual TTransferAnswer AskYesNoCancel(const std::string& caption, const std::string& text) {
        return TTransferAnswer::Cancel;
    }
    // A modal question with Yes and No; true for Yes.
    virtual bool AskYesNo(const std::string& caption, const std::string& text) { return false; }
    // Shows one line in the server window.
    virtual void ShowServerLine(const std::string& text) {}
    // Turns the main window's "Always On Top" mode off so the transfer windows are not hidden.
    virtual void SwitchOffAlwaysOnTop() {}
};

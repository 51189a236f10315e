#pragma once
// What the logic needs of the main window and the desktop: the input line, focus and foreground
// queries, modal questions, views. The Qt main window implements it; tests use FakeHost
// (tests/support/fake_host.h), which answers questions from a script and records requests. Every
// call has an inert default (a question is declined), so a double overrides only what it watches.
// Each subsystem adds the calls it needs in its own section.
#include "display/output_view.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <string>

enum class TAnswer { Yes, No, Ok, Cancel };
enum class TQuestionKind { YesNo, OkCancel, YesNoCancel };

class IHost {
public:
    virtual ~IHost() = default;

    // --- windows and display ---
    virtual std::unique_ptr<IOutputView> CreateOutputView() { return nullptr; }
    // The input line (Memo2), as UTF-8.
    virtual std::string InputLineText() const { return {}; }
    virtual void SetInputLineText(const std::string& text) {}
    virtual void FocusInputLine() {}
    // The main window is the desktop's foreground window.
    virtual bool IsForeground() const { return false; }
    // The main window sits minimised in the tray.
    virtual bool InTray() const { return false; }
    // Brings the main window back from the tray.
    virtual void RestoreFromTray() {}
    // Runs pending user-interface events (long channel lists, paced sends).
    virtual void ProcessEvents() {}
    virtual bool FindDialogShowing() const { return false; }
    virtual bool SendWindowExists() const { return false; }

    // --- questions and messages ---
    virtual TAnswer Ask(const std::string& caption, const std::string& text, TQuestionKind kind) {
        return kind == TQuestionKind::OkCancel ? TAnswer::Cancel : TAnswer::No;
    }

    // --- notifications ---
    virtual void ShowPopup(const std::string& title, const std::string& text, const std::string& timeMask,
                           int kind) {}
    virtual void StartTrayBlinking() {}

    // --- transfer ---
    // The save dialog of a received file, opened with fileName; the chosen path, empty when cancelled.
    virtual QString SaveFileDialog(const QString& fileName) { return {}; }
    // Turns the main window's "Always On Top" mode off so the transfer dialogs are not hidden.
    virtual void SwitchOffAlwaysOnTop() {}
    // --- connection ---
    // Status bar panel i (0..4); the Qt side skips a write of the text already shown.
    virtual void SetStatusText(int panel, const std::string& text) {}
    // The main window's title, which is also its taskbar text.
    virtual void SetWindowTitle(const std::string& title) {}
    // The hourglass over the program's windows while a connection is being made.
    virtual void SetBusyCursor(bool on) {}
    // The caption of the "Connect" / "Disconnect" menu item.
    virtual void SetConnectCaption(const std::string& caption) {}
    virtual void RepaintWindow() {}
    // Milliseconds since the user's last keyboard or mouse input on the desktop; 0 when unknown.
    virtual uint32_t IdleMs() const { return 0; }
};

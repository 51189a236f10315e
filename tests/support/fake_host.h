/*
 * Logic under test talks to this class through IHost, while the test works on the public fields
 * behind it. State queries return a field the test has set, requests are counted or appended to a
 * list, and dialogs take their replies from the front of a queue. Nothing is shown and no call
 * waits for a user, so a test prepares the replies first and checks the records afterwards.
 */
#pragma once
// A window host for logic tests: memory views, an input line, scripted answers, recorded requests.
#include "app/host.h"
#include "display/memory_output_view.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

// ShowPopup fills this by position, so the field order must match its braces.
struct TPopupRequest {
    std::string Title, Text, TimeMask;
    int Kind;
};

// Filled by position in Ask: caption, text, kind.
struct TQuestion {
    std::string Caption, Text;
    TQuestionKind Kind;
};

class FakeHost : public IHost {
public:
    std::unique_ptr<IOutputView> CreateOutputView() override;
    std::string InputLineText() const override { return InputLine; }
    void SetInputLineText(const std::string& text) override { InputLine = text; }
    void FocusInputLine() override { ++FocusCalls; }
    bool IsForeground() const override { return Foreground; }
    bool InTray() const override { return Tray; }
    // Only counts; no events run, so the calling logic is not re-entered from here.
    void ProcessEvents() override { ++ProcessEventsCalls; }
    bool FindDialogShowing() const override { return FindShowing; }
    bool SendWindowExists() const override { return SendWindow; }

    // Answers come from Answers in order; when it is empty, DefaultAnswer.
    TAnswer Ask(const std::string& caption, const std::string& text, TQuestionKind kind) override;

    void ShowPopup(const std::string& title, const std::string& text, const std::string& timeMask,
                   int kind) override {
        Popups.push_back({title, text, timeMask, kind});
    }
    void StartTrayBlinking() override { ++TrayBlinkRequests; }

    // Save dialogs take their paths from SavePaths in order (empty: cancelled).
    QString SaveFileDialog(const QString& fileName) override {
        // Recorded before the queue is checked, so a cancelled dialog leaves its name here too.
        SaveDialogNames.push_back(fileName);
        if (SavePaths.empty())
            return {};
        QString p = SavePaths.front();
        SavePaths.pop_front();
        return p;
    }
    void SwitchOffAlwaysOnTop() override { ++AlwaysOnTopSwitchedOff; }
    std::deque<QString> SavePaths;
    std::vector<QString> SaveDialogNames;
    int AlwaysOnTopSwitchedOff = 0;

    // connection
    void SetStatusText(int panel, const std::string& text) override {
        // Panels 0 to 4 have a slot in StatusTexts; other numbers are ignored.
        if (panel >= 0 && panel < 5)
            StatusTexts[panel] = text;
    }
    void SetWindowTitle(const std::string& title) override { Title = title; }
    void SetBusyCursor(bool on) override {
        // Only changes are logged: on, on, off gives true, false, and a first off adds nothing
        // because the cursor starts as not busy.
        if (on != BusyCursor)
            BusyCursorChanges.push_back(on);
        BusyCursor = on;
    }
    void SetConnectCaption(const std::string& caption) override { ConnectCaption = caption; }
    uint32_t IdleMs() const override { return Idle; }

    std::string InputLine;
    bool Foreground = true;
    bool Tray = false;
    bool FindShowing = false;
    bool SendWindow = false;
    int FocusCalls = 0;
    int ProcessEventsCalls = 0;
    int TrayBlinkRequests = 0;
    std::function<void()> OnAsk; // runs while a question is open
    std::deque<TAnswer> Answers;
    // With no scripted answers, questions are agreed to.
    TAnswer DefaultAnswer = TAnswer::Yes;
    std::vector<TQuestion> Questions;
    std::vector<TPopupRequest> Popups;
    // Entries are not removed when a view is destroyed, so use a pointer only while its window
    // lives.
    std::vector<MemoryOutputView*> Views; // every view created, owned by its window
    std::string StatusTexts[5];
    std::string Title;
    bool BusyCursor = false;
    std::vector<bool> BusyCursorChanges;
    std::string ConnectCaption = "Connect";
    // Does not advance by itself; a test sets it to simulate an idle user.
    uint32_t Idle = 0;
};

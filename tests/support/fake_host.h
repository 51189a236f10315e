#pragma once
// A window host for logic tests: memory views, an input line, scripted answers, recorded requests.
#include "app/host.h"
#include "display/memory_output_view.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

struct TPopupRequest {
    std::string Title, Text, TimeMask;
    int Kind;
};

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
    TAnswer DefaultAnswer = TAnswer::Yes;
    std::vector<TQuestion> Questions;
    std::vector<TPopupRequest> Popups;
    std::vector<MemoryOutputView*> Views; // every view created, owned by its window
};

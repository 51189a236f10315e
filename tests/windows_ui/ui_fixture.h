/*
 * Sets up a client with real widgets for the tab tests, without a network connection. The UiTabs
 * constructor builds the widgets first, then the server window, then one chat window for each
 * given name, so the server is tab 0 and the names follow from 1. Outgoing protocol lines are
 * collected in Sent. Tests act through Mgr and Bar and compare the model's order with what the tab
 * row and the pages show.
 */
#pragma once
// A small top-level window with the real tab widget, real output views and an input line named
// Memo2, over a host whose questions are answered from a script.
#include "app/client.h"
#include "app/host.h"
#include "display/log_files.h"
#include "display/ui/rich_output_view.h"
#include "display/ui/tabs_view.h"
#include "display/window_manager.h"
#include "protocol/server_link.h"
#include "text/text_codec.h"

#include <QPlainTextEdit>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWidget>
#include <deque>
#include <memory>
#include <string>
#include <vector>

class UiHost : public IHost {
public:
    std::unique_ptr<IOutputView> CreateOutputView() override { return std::make_unique<TRichOutputView>(); }
    std::string InputLineText() const override { return FromQt(Input->toPlainText()); }
    void SetInputLineText(const std::string& text) override { Input->setPlainText(ToQt(text)); }
    void FocusInputLine() override { Input->setFocus(); }
    bool IsForeground() const override { return true; }
    bool InTray() const override { return false; }
    void ProcessEvents() override {}
    TAnswer Ask(const std::string&, const std::string&, TQuestionKind) override {
        ++Questions;
        // With the script used up, every further question is answered No, so a test has to queue
        // each Yes it needs.
        if (Answers.empty())
            return TAnswer::No;
        TAnswer a = Answers.front();
        Answers.pop_front();
        return a;
    }
    void ShowPopup(const std::string&, const std::string&, const std::string&, int) override {}
    void StartTrayBlinking() override {}

    // Null until UiTabs assigns it; the input line methods above dereference it unchecked.
    QPlainTextEdit* Input = nullptr;
    std::deque<TAnswer> Answers;
    int Questions = 0;
};

struct UiTabs {
    // Order matters: the client is built from the host, and members are destroyed in reverse, so
    // the client goes before the window and the host last.
    UiHost host;
    QWidget window;
    TClient client{host};
    TTabsView* tabs = nullptr;
    std::vector<std::string> Sent;

    explicit UiTabs(std::initializer_list<const char*> names = {}) {
        auto* layout = new QVBoxLayout(&window);
        tabs = new TTabsView(client, &window);
        host.Input = new QPlainTextEdit(&window);
        host.Input->setObjectName("Memo2");
        layout->addWidget(tabs, 1);
        layout->addWidget(host.Input);
        client.CreateServerWindow();
        // Installed before the chat windows are made, so lines sent while creating them are
        // recorded too. Returning true reports the line as sent.
        client.Link().SetTestSink([this](const std::string& line) {
            Sent.push_back(line);
            return true;
        });
        for (const char* n : names)
            Mgr().CreateChatWindow(n);
        window.resize(800, 500);
        window.show();
    }
    TWindowManager& Mgr() { return client.WindowManager(); }
    TChatWindows& W() { return client.Windows(); }
    QTabBar* Bar() { return tabs->TabBar(); }
    std::string Order() {
        std::string s;
        for (int i = 0; i < W().Count(); ++i)
            s += (i ? " " : "") + W().At(i).WindowName;
        return s;
    }
    // What the tab row shows, to compare with Order().
    std::string BarOrder() {
        std::string s;
        for (int i = 0; i < Bar()->count(); ++i)
            s += (i ? " " : "") + FromQt(Bar()->tabText(i));
        return s;
    }
    // Every page shows its own window's view.
    bool PagesFollowModel() {
        for (int i = 0; i < W().Count(); ++i) {
            auto* view = dynamic_cast<QWidget*>(W().At(i).OutputView.get());
            if (!tabs->Page(i) || view->parentWidget() != static_cast<QWidget*>(tabs->Page(i)))
                return false;
        }
        // The loop checks one page per window; equal counts also rule out a leftover page.
        return tabs->Pages()->count() == W().Count();
    }
};

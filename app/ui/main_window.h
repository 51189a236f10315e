#pragma once
// TForm1: the main window. Owns the logic's composition root and implements its window host;
// the tab row, the input line, the status bar and the menus mirror the model.
#include "app/host.h"

#include <QMainWindow>
#include <memory>

class QTabBar;
class QStackedWidget;
class QPlainTextEdit;
class QLabel;
class QMenu;
class TClient;

class TForm1 : public QMainWindow, public IHost {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    TClient& Client() { return *m_client; }

    // IHost
    std::unique_ptr<IOutputView> CreateOutputView() override;
    std::string InputLineText() const override;
    void SetInputLineText(const std::string& text) override;
    void FocusInputLine() override;
    bool IsForeground() const override;
    bool InTray() const override { return false; }
    void ProcessEvents() override;
    TAnswer Ask(const std::string& caption, const std::string& text, TQuestionKind kind) override;
    void ShowPopup(const std::string&, const std::string&, const std::string&, int) override {}
    void StartTrayBlinking() override {}

    // Menus of the menu bar, for the subsystems that add their items.
    QMenu* FileMenu() const { return m_fileMenu; }
    QMenu* ViewMenu() const { return m_viewMenu; }
    QMenu* CommandsMenu() const { return m_commandsMenu; }
    QLabel* StatusPanel(int i) const { return m_panels[i]; }

private:
    void BuildMenus();
    void BuildStatusBar();
    void WireModel();
    void SubmitInput();

    std::unique_ptr<TClient> m_client;
    QTabBar* m_tabBar = nullptr;
    QStackedWidget* m_pages = nullptr;
    QPlainTextEdit* m_input = nullptr;
    QMenu* m_fileMenu = nullptr;
    QMenu* m_viewMenu = nullptr;
    QMenu* m_commandsMenu = nullptr;
    QLabel* m_panels[5] = {};
};

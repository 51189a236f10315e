#pragma once
// TMainFrame: the part of the main window that each subsystem's widgets are installed into — the
// menus, the toolbar, the tab area, the input line, the status panels and the client the window
// shows. Subsystem widgets see only this class, so the main window can call every subsystem's
// installer while none of them depends on the window itself.
#include <QMainWindow>

class QLabel;
class QMenu;
class QPlainTextEdit;
class QToolBar;
class QVBoxLayout;
class TClient;
class TShell;
class TSingleInstance;

class TMainFrame : public QMainWindow {
public:
    using QMainWindow::QMainWindow;

    TClient& Client() { return *m_clientRef; }
    TShell& Shell() { return *m_shellRef; }
    TSingleInstance& SingleInstance() { return *m_instance; }

    // The places each subsystem's widgets and menu items go.
    QMenu* FileMenu() const { return m_fileMenu; }
    QMenu* ViewMenu() const { return m_viewMenu; }
    QMenu* CommandsMenu() const { return m_commandsMenu; }
    QMenu* LanguageMenu() const { return m_languageMenu; }
    QMenu* HelpMenu() const { return m_helpMenu; }
    QToolBar* ToolBar() const { return m_toolBar; }
    // The area above (or below) the input line that holds the tabs.
    QVBoxLayout* TabArea() const { return m_tabArea; }
    QPlainTextEdit* InputLine() const { return m_input; }
    QLabel* StatusPanel(int i) const { return m_panels[i]; }

    // The about box, which the main window owns.
    virtual void ShowAboutBox() {}

protected:
    // Set by the main window before any subsystem is installed; it owns what they point to.
    TClient* m_clientRef = nullptr;
    TShell* m_shellRef = nullptr;
    TSingleInstance* m_instance = nullptr;
    QVBoxLayout* m_tabArea = nullptr;
    QPlainTextEdit* m_input = nullptr;
    QMenu* m_fileMenu = nullptr;
    QMenu* m_viewMenu = nullptr;
    QMenu* m_commandsMenu = nullptr;
    QMenu* m_languageMenu = nullptr;
    QMenu* m_helpMenu = nullptr;
    QToolBar* m_toolBar = nullptr;
    QLabel* m_panels[5] = {};
};

#pragma once
// TMainWindow: the main window. Owns the logic's composition root and implements its window host;
// the tab row, the input line, the status bar and the menus mirror the model.
#include "app/host.h"
#include "app/ui/main_frame.h"

#include <QList>
#include <QMainWindow>
#include <QRect>
#include <memory>

class QPlainTextEdit;
class QLabel;
class QMenu;
class QToolBar;
class QVBoxLayout;
class TClient;
class TShell;
class TSingleInstance;
class TSettingsStore;

// The server window's line at a start without a settings file.
inline constexpr const char* kFirstStartHint =
    "No settings yet. To connect: File > Options > Connect, type your server as host:port, add it "
    "with \"+\", press OK, then File > Connect (once connected, a double-click on the server panel of "
    "the status bar changes the server).";

class TMainWindow : public TMainFrame, public IHost {
    Q_OBJECT
public:
    explicit TMainWindow(QWidget* parent = nullptr);
    ~TMainWindow() override;

    TSettingsStore& SettingsStore() { return *m_store; }

    // The last creation steps: first activation with the automatic connect.
    void FinishStartup();
    // Brings the window forward (a second start asked for it).
    void ShowFromOtherInstance();
    // Closes without the exit question (SIGTERM, SIGINT).
    void CloseWithoutQuestion();
    void ShowAboutBox() override;

    // IHost
    std::unique_ptr<IOutputView> CreateOutputView() override;
    std::string InputLineText() const override;
    void SetInputLineText(const std::string& text) override;
    void FocusInputLine() override;
    bool IsForeground() const override;
    bool InTray() const override;
    void RestoreFromTray() override;
    void ProcessEvents() override;
    TAnswer Ask(const std::string& caption, const std::string& text, TQuestionKind kind) override;
    void ShowPopup(const std::string& title, const std::string& text, const std::string& timeMask,
                   int kind) override;
    void StartTrayBlinking() override;
    QString SaveFileDialog(const QString& fileName) override;
    bool SendWindowExists() const override;
    void SwitchOffAlwaysOnTop() override;
    void SetStatusText(int panel, const std::string& text) override;
    void SetWindowTitle(const std::string& title) override;
    void SetBusyCursor(bool on) override;
    void SetConnectCaption(const std::string& caption) override;
    void RepaintWindow() override { repaint(); }
    uint32_t IdleMs() const override;

    // The bounds kept as Left/Top/Width/Height: the frame's top-left corner (what move() takes and
    // pos() gives) and the client size (what resize() takes), of the window as it is when neither
    // maximised nor minimised; while maximised, the bounds it had before.
    QRect NormalBounds() const;
    // Shows the state of the toolbar's toggles (colour mode, connection).
    void RefreshToolBarState();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildMenus();
    void BuildStatusBar();
    void InstallSubsystems();
    void ApplyLoadedSettings();
    void SaveSettings();
    void PasswordsAnswered();
    bool m_settingsApplied = false;
    void NoteNormalBounds();
    void WindowStateChanged(Qt::WindowStates oldState);

    std::unique_ptr<TClient> m_client;
    std::unique_ptr<TShell> m_shell;
    std::unique_ptr<TSettingsStore> m_store;
    bool m_askOnClose = true;
    // Recent bounds of the normal window, newest last. The window manager may report the maximised
    // size before it reports the maximised state, so the newest entries can be the maximised ones.
    QList<QRect> m_normalBounds;
    QRect m_beforeMaximized;
    // The size the restore from maximised asked for, while the platform may still undo it.
    QSize m_restoreSize;
    int m_restoreTries = 0;
    bool m_connected = false;
};

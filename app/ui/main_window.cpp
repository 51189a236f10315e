#include "app/ui/main_window.h"

#include "app/client.h"
#include "app/memory_use.h"
#include "app/shell.h"
#include "app/single_instance.h"
#include "app/ui/about_box.h"
#include "app/ui/install.h"
#include "app/ui/toolbar_look.h"
#include "config/settings_store.h"
#include "config/ui/language_ui.h"
#include "display/output_pipeline.h"
#include "display/ui/rich_output_view.h"
#include "input/command_processor.h"
#include "input/ui/input_line_keys.h"
#include "notify/popup_manager.h"
#include "notify/ui/sound_ui.h"
#include "notify/window_modes.h"
#include "plugins/plugins.h"
#include "protocol/ui/idle_time.h"
#include "text/text_codec.h"
#include "transfer/transfers.h"
#include <cstdio>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
constexpr int kReturnFreedMemoryMs = 10000;
constexpr std::size_t kHeldFreeBytes = 1024 * 1024;
} // namespace

TMainWindow::TMainWindow(QWidget* parent) : TMainFrame(parent) {
    // Again here (main() did it first) for every program that builds the window without main().
    SetUpProcessMemory();
    // The icons live in the widget library, a static one: its resources need an explicit start.
    Q_INIT_RESOURCE(resources);
    setWindowTitle(kProgramTitle);
    m_client = std::make_unique<TClient>(*this);
    m_shell = std::make_unique<TShell>(*m_client);
    m_clientRef = m_client.get();
    m_shellRef = m_shell.get();
    m_instance = new TSingleInstance([this] { ShowFromOtherInstance(); }, this);

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_tabArea = new QVBoxLayout();
    m_tabArea->setContentsMargins(0, 0, 0, 0);
    // Its keys (Enter, history, formatting codes, paste) are handled by the input subsystem.
    auto* input = new QPlainTextEdit(central);
    input->setObjectName("Memo2");
    input->setFixedHeight(input->fontMetrics().lineSpacing() + 12);
    input->setLineWrapMode(QPlainTextEdit::NoWrap);
    input->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_input = input;
    layout->addLayout(m_tabArea, 1);
    layout->addWidget(m_input);
    setCentralWidget(central);

    // The settings come first: every subsystem builds its menus and timers from them.
    m_store = std::make_unique<TSettingsStore>(QCoreApplication::arguments().mid(1));
    const bool firstStart = !QFileInfo::exists(m_store->Path());
    // The keyring's passwords arrive later; connecting at start waits for them, the window does not.
    m_shell->PasswordsPending = true;
    m_store->Load(m_client->Settings(), [this] {
        if (m_settingsApplied)
            PasswordsAnswered();
    });
    m_shell->SaveSettings = [this] { SaveSettings(); };

    BuildMenus();
    BuildStatusBar();
    InstallSubsystems();
    m_client->CreateServerWindow();
    ChooseStartupLanguage(*this);
    ApplyLoadedSettings();
    // Heap freed below memory still in use stays with the process until it is handed back; a flood
    // leaves a few megabytes of it behind once its lines are gone.
    auto* trim = new QTimer(this);
    trim->setTimerType(Qt::VeryCoarseTimer);
    connect(trim, &QTimer::timeout, this, [] { ReturnFreedMemoryOver(kHeldFreeBytes); });
    trim->start(kReturnFreedMemoryMs);
    if (firstStart)
        m_client->Output().ShowLine(m_client->ServerWindowName(),
                                    ":" + m_client->Settings().ActiveColors[SlotCode200] + ":" +
                                        kFirstStartHint);
}

namespace {
// Restoring from maximised leaves the window 50 pixels narrower and lower than before, never below
// 411 x 186, so that it is plainly not the maximised window any more.
QSize RestoredSize(QSize before, QSize minimum) {
    return (before - QSize(50, 50)).expandedTo(minimum.expandedTo(QSize(411, 186)));
}
constexpr Qt::WindowStates kNotNormal = Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen;
} // namespace

void TMainWindow::ApplyLoadedSettings() {
    const TSettings& s = m_client->Settings();
    setMinimumSize(411, 186);
    move(s.Left, s.Top);
    resize(std::max(s.Width, minimumWidth()), std::max(s.Height, minimumHeight()));
    m_normalBounds = {QRect(pos(), size())};
    if (s.Maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
    m_toolBar->setVisible(s.ToolBar);
    m_settingsApplied = true;
    if (!m_store->PasswordsPending())
        PasswordsAnswered();
}

void TMainWindow::PasswordsAnswered() {
    if (auto note = m_store->TakeKeyringNotice()) {
        const std::string tag = ":" + m_client->Settings().ActiveColors[SlotCode400] + ":";
        m_client->Output().ShowLine(m_client->ServerWindowName(), tag + *note);
    }
    m_shell->PasswordsPending = false;
    m_shell->FirstActivation();
}

void TMainWindow::SaveSettings() {
    TSettings& s = m_client->Settings();
    const QRect r = NormalBounds();
    s.Maximized = isMaximized();
    s.Left = r.x();
    s.Top = r.y();
    s.Width = r.width();
    s.Height = r.height();
    // The plugins still loaded are the ones to switch on again next time.
    s.LastBots = m_client->Plugins().TickedCaptions();
    TSaveContext ctx;
    const auto& st = m_client->State();
    ctx.away = st.AwayActive || st.ManualAway;
    ctx.nickBeforeAway = st.NickBeforeAway;
    ctx.languageChosen = !m_client->Language().TickedCaption.empty();
    QString error;
    // A file that cannot be written must not keep the window from closing; say why on stderr.
    if (!m_store->Save(s, ctx, &error))
        fprintf(stderr, "quorvel: settings not saved: %s\n", qPrintable(error));
}

TMainWindow::~TMainWindow() {
    DetachInputLineKeys(*this);
    // A window destroyed without being closed still shuts down in order (no question asked).
    if (m_client && !m_shell->ShutDownDone())
        m_shell->Shutdown(false);
}

void TMainWindow::FinishStartup() {
    if (m_client->Settings().OneInstance)
        m_instance->Listen();
    m_shell->FirstActivationPending = true;
    m_shell->FirstActivation();
}

void TMainWindow::ShowFromOtherInstance() {
    RestoreFromTray();
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
}

void TMainWindow::CloseWithoutQuestion() {
    m_askOnClose = false;
    close();
}

void TMainWindow::ShowAboutBox() {
    TAboutBox box(this);
    RunAboutBox(*this, box);
}

void TMainWindow::closeEvent(QCloseEvent* event) {
    if (!m_shell->Shutdown(m_askOnClose)) {
        m_askOnClose = true;
        event->ignore();
        return;
    }
    event->accept();
}

void TMainWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        m_shell->FirstActivation();
        RefreshToolBarState();
    }
    if (event->type() == QEvent::WindowStateChange)
        WindowStateChanged(static_cast<QWindowStateChangeEvent*>(event)->oldState());
    QMainWindow::changeEvent(event);
}

void TMainWindow::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    NoteNormalBounds();
}

void TMainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    NoteNormalBounds();
}

void TMainWindow::NoteNormalBounds() {
    if (windowState() & kNotNormal)
        return;
    // The platform or the window manager may put back its own idea of the restored size after the
    // state change; the rule's size wins (a few times, so that nobody fights forever).
    if (m_restoreTries > 0 && size() != m_restoreSize) {
        --m_restoreTries;
        resize(m_restoreSize);
        return;
    }
    if (size() == m_restoreSize)
        m_restoreTries = 0;
    const QRect now(pos(), size());
    if (m_normalBounds.isEmpty() || m_normalBounds.back() != now)
        m_normalBounds.append(now);
    while (m_normalBounds.size() > 8)
        m_normalBounds.removeFirst();
}

void TMainWindow::WindowStateChanged(Qt::WindowStates oldState) {
    const bool wasMaximized = oldState & (Qt::WindowMaximized | Qt::WindowFullScreen);
    const bool maximized = windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen);
    if (maximized && !wasMaximized) {
        // Bounds noted at the maximised size came from the maximising itself, when the window
        // manager reported the new size first. Only then does the frame already fill the screen.
        const QRect avail = screen() ? screen()->availableGeometry() : QRect();
        const bool filled =
            frameGeometry().width() >= avail.width() && frameGeometry().height() >= avail.height();
        while (filled && m_normalBounds.size() > 1 && m_normalBounds.back().size() == size())
            m_normalBounds.removeLast();
        m_beforeMaximized = m_normalBounds.isEmpty() ? QRect(pos(), size()) : m_normalBounds.back();
    } else if (wasMaximized && !(windowState() & kNotNormal) && m_beforeMaximized.isValid()) {
        m_restoreSize = RestoredSize(m_beforeMaximized.size(), minimumSize());
        m_restoreTries = 3;
        m_normalBounds.append(QRect(m_beforeMaximized.topLeft(), m_restoreSize));
        move(m_beforeMaximized.topLeft());
        resize(m_restoreSize);
    }
}

QRect TMainWindow::NormalBounds() const {
    if (!(windowState() & kNotNormal) || m_normalBounds.isEmpty())
        return QRect(pos(), size());
    return (windowState() & Qt::WindowMaximized) && m_beforeMaximized.isValid() ? m_beforeMaximized
                                                                                : m_normalBounds.back();
}

void TMainWindow::BuildMenus() {
    m_fileMenu = menuBar()->addMenu(tr("&File"));
    m_viewMenu = menuBar()->addMenu(tr("&View"));
    m_commandsMenu = menuBar()->addMenu(tr("&Commands"));
    m_languageMenu = menuBar()->addMenu(tr("&Language"));
    m_helpMenu = menuBar()->addMenu(tr("&Help"));
    m_toolBar = addToolBar(tr("Toolbar"));
    m_toolBar->setObjectName("ToolBar1");
    m_toolBar->setMovable(false);
}

void TMainWindow::BuildStatusBar() {
    static const int widths[5] = {27, 150, 150, 200, 300};
    for (int i = 0; i < 5; ++i) {
        m_panels[i] = new QLabel(this);
        m_panels[i]->setFixedWidth(widths[i]);
        statusBar()->addWidget(m_panels[i]);
    }
    m_panels[1]->setText(" Disconnected");
}

// Each subsystem installs its widgets, menu items and toolbar buttons here, in menu order.
void TMainWindow::InstallSubsystems() {
    InstallDisplayUi(*this);
    InstallConnectionUi(*this);
    InstallInputUi(*this);
    InstallTransferUi(*this);
    InstallConfigUi(*this);
    InstallNotifyUi(*this);
    InstallPluginsUi(*this);
    InstallShellUi(*this);
}

std::unique_ptr<IOutputView> TMainWindow::CreateOutputView() {
    auto v = std::make_unique<TRichOutputView>();
    v->SetWordWrap(m_client ? m_client->Settings().Wordwrap : true);
    return v;
}

std::string TMainWindow::InputLineText() const {
    return FromQt(m_input->toPlainText());
}
void TMainWindow::SetInputLineText(const std::string& text) {
    m_input->setPlainText(ToQt(text));
}
void TMainWindow::FocusInputLine() {
    m_input->setFocus();
}
bool TMainWindow::IsForeground() const {
    return isActiveWindow();
}
bool TMainWindow::InTray() const {
    return m_client && m_client->WindowModes().InTray();
}
void TMainWindow::RestoreFromTray() {
    m_client->WindowModes().RestoreFromTray();
}
void TMainWindow::ShowPopup(const std::string& title, const std::string& text, const std::string& timeMask,
                            int kind) {
    m_client->Popups().ShowPopup(title, text, timeMask, kind);
}
void TMainWindow::StartTrayBlinking() {
    m_client->WindowModes().StartTrayBlinking();
}
void TMainWindow::ProcessEvents() {
    QApplication::processEvents();
}

TAnswer TMainWindow::Ask(const std::string& caption, const std::string& text, TQuestionKind kind) {
    QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No;
    if (kind == TQuestionKind::OkCancel)
        buttons = QMessageBox::Ok | QMessageBox::Cancel;
    else if (kind == TQuestionKind::YesNoCancel)
        buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    QMessageBox box(QMessageBox::Question, ToQt(caption), ToQt(text), buttons, this);
    box.setTextFormat(Qt::PlainText);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return TAnswer::Yes;
    case QMessageBox::Ok:
        return TAnswer::Ok;
    case QMessageBox::Cancel:
        return TAnswer::Cancel;
    default:
        return TAnswer::No;
    }
}

QString TMainWindow::SaveFileDialog(const QString& fileName) {
    return QFileDialog::getSaveFileName(this, QString(), fileName, QStringLiteral("(*.*) (*)"));
}

bool TMainWindow::SendWindowExists() const {
    return m_client && m_client->Transfers().SendWindowExists();
}

void TMainWindow::SwitchOffAlwaysOnTop() {
    m_client->Settings().AlwaysOnTop = false;
    if (windowFlags() & Qt::WindowStaysOnTopHint) {
        setWindowFlag(Qt::WindowStaysOnTopHint, false);
        show();
    }
}

void TMainWindow::SetStatusText(int panel, const std::string& text) {
    if (panel >= 0 && panel < 5)
        m_panels[panel]->setText(ToQt(text));
}

void TMainWindow::SetWindowTitle(const std::string& title) {
    setWindowTitle(ToQt(title));
}

void TMainWindow::SetBusyCursor(bool on) {
    const QCursor* current = QApplication::overrideCursor();
    bool busy = current && current->shape() == Qt::WaitCursor;
    if (on && !busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else if (!on && busy)
        QApplication::restoreOverrideCursor();
}

void TMainWindow::SetConnectCaption(const std::string& caption) {
    if (auto* a = findChild<QAction*>("Connect1"))
        a->setText(ToQt(caption));
    // The link names the item "Disconnect" exactly while a connection stands.
    m_connected = caption == m_client->Text("Main", 7, "Disconnect");
    RefreshToolBarState();
}

void TMainWindow::RefreshToolBarState() {
    ShowToolBarState(*this, m_connected);
}

uint32_t TMainWindow::IdleMs() const {
    return DesktopIdleMs();
}

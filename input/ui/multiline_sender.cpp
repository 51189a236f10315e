/*
 * Lets the user edit several lines and then sends them through the command processor. The editor's
 * text is the working copy: the column operations read it, transform the lines and write them
 * back, and the paced sender reads its lines from it through callbacks. The pasted lines are kept
 * apart so that Undo can restore them. Once sending has begun, the dialog refuses to be closed by
 * the user and ends itself through the sender's Finished callback. The target list follows and
 * changes the client's active window.
 */
#include "input/ui/multiline_sender.h"

#include "app/client.h"
#include "app/host.h"
#include "input/command_processor.h"
#include "input/line_color.h"
#include "plugins/plugins.h"
#include "text/text_codec.h"
#include "text/text_util.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTextBlock>
#include <QVBoxLayout>

void TTargetCombo::showPopup() {
    // The hook runs before the base class opens the list, so entries it replaces are already there
    // in the same opening.
    if (DropDown)
        DropDown();
    QComboBox::showPopup();
}

namespace {

std::string MultilineText(TClient& client, int entry, const char* builtin) {
    return client.Text("Multiline", entry, builtin);
}

} // namespace

// The lines are moved into m_pastedLines, so the body must read the member and not the emptied
// parameter.
TMultilineSender::TMultilineSender(TClient& client, TLines pastedLines, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowStaysOnTopHint),
      m_client(client), m_pastedLines(std::move(pastedLines)) {
    setObjectName("Form5");
    setWindowTitle(ToQt(MultilineText(client, 1, "Multiline text")));
    setMinimumSize(500, 277);
    resize(500, 277);

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout();
    m_count = new QLabel(this);
    m_count->setObjectName("Label3");
    m_targets = new TTargetCombo(this);
    m_targets->setObjectName("ComboBox1");
    m_targets->setEditable(false);
    m_targets->setMaxVisibleItems(20);
    m_targets->setMinimumWidth(150);
    top->addWidget(m_count, 1);
    top->addWidget(m_targets);
    layout->addLayout(top);

    m_editor = new QPlainTextEdit(this);
    m_editor->setObjectName("RichEdit1");
    m_editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont font(ToQt(client.Settings().FName));
    font.setPointSize(8);
    m_editor->setFont(font);
    layout->addWidget(m_editor, 1);

    auto* bottom = new QHBoxLayout();
    auto* speedLabel = new QLabel(ToQt(MultilineText(client, 4, "Speed")), this);
    speedLabel->setObjectName("Label1");
    m_speed = new QSlider(Qt::Horizontal, this);
    m_speed->setObjectName("TrackBar1");
    m_speed->setRange(0, 40);
    m_speed->setValue(10);
    m_speed->setTickPosition(QSlider::TicksAbove);
    m_send = new QPushButton(ToQt(MultilineText(client, 2, "Send")), this);
    m_send->setObjectName("BitBtn1");
    m_send->setDefault(true);
    m_cancel = new QPushButton(ToQt(MultilineText(client, 3, "Cancel")), this);
    m_cancel->setObjectName("BitBtn2");
    bottom->addWidget(speedLabel);
    bottom->addWidget(m_speed, 1);
    bottom->addWidget(m_send);
    bottom->addWidget(m_cancel);
    layout->addLayout(bottom);

    struct Item {
        const char* name;
        int entry;
        const char* builtin;
        void (TMultilineSender::*handler)();
    };
    // The order counts: ShowEditorMenu places its separators by index, and "Disable colors", added
    // after these five, has to be index 5.
    const Item items[] = {
        {"rimLeft1", 6, "Cut Left", &TMultilineSender::CutLeftClick},
        {"rimRight1", 7, "Cut Right", &TMultilineSender::CutRightClick},
        {"ChopRight1", 8, "Trim Right", &TMultilineSender::TrimRightClick},
        {"UndoAll1", 9, "Undo", &TMultilineSender::UndoAllClick},
        {"Quote1", 10, "Put into brackets", &TMultilineSender::QuoteClick},
    };
    for (const auto& it : items) {
        auto* a = new QAction(ToQt(MultilineText(client, it.entry, it.builtin)), this);
        a->setObjectName(it.name);
        connect(a, &QAction::triggered, this, [this, h = it.handler] { (this->*h)(); });
        m_menuItems << a;
    }
    // This item has no handler; the sender asks for its checked state through a callback.
    m_disableColors = new QAction(ToQt(MultilineText(client, 11, "Disable colors")), this);
    m_disableColors->setObjectName("Disablecolors1");
    m_disableColors->setCheckable(true);
    m_menuItems << m_disableColors;
    m_editor->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_editor, &QWidget::customContextMenuRequested, this, &TMultilineSender::ShowEditorMenu);

    connect(m_send, &QPushButton::clicked, this, &TMultilineSender::SendClick);
    connect(m_cancel, &QPushButton::clicked, this, &TMultilineSender::reject);
    connect(m_editor, &QPlainTextEdit::textChanged, this, &TMultilineSender::EditorChange);
    m_targets->DropDown = [this] { TargetListDropDown(); };
    // The activated signal comes from a choice by the user, not from setCurrentIndex, so refilling
    // the list does not switch windows.
    connect(m_targets, &QComboBox::activated, this, &TMultilineSender::TargetListChange);
    m_editor->installEventFilter(this);

    // These callbacks read the live widgets, not a copy made at the start, so text, speed and
    // colour choice count as they are when asked for. LineAt needs an index below LineCount.
    m_sender.LineCount = [this] { return static_cast<int>(EditorLines().size()); };
    m_sender.LineAt = [this](int i) { return EditorLines().at(static_cast<size_t>(i)); };
    m_sender.Speed = [this] { return m_speed->value(); };
    m_sender.DisableColors = [this] { return m_disableColors->isChecked(); };
    m_sender.PluginBusy = [this] { return m_client.Plugins().Busy(); };
    m_sender.Process = [this](const std::string& line) { m_client.Commands().ProcessInputLine(line); };
    // This calls done() directly because reject() may refuse while the sender still reports that
    // it is sending.
    m_sender.Finished = [this] { done(QDialog::Accepted); };
    // At shutdown the client may go before this window: nothing more is sent, nothing touched.
    connect(&m_client, &QObject::destroyed, this, [this] {
        m_clientGone = true;
        m_sender.Stop();
    });

    m_count->setText(
        ToQt(CountText(MultilineText(client, 5, "There are %s lines (%s bytes)"), m_pastedLines)));
    SetEditorLines(m_pastedLines, false);
    // The limit holds for what the user adds, from here on.
    connect(m_editor->document(), &QTextDocument::contentsChange, this, &TMultilineSender::LimitLength);
    FillTargetList();

    // Centre on the parent's screen, or on the primary one without a parent. With an available
    // area of 1920 x 1080 at 0, 0 the centres are 959, 539 and 249, 138, so a 500 x 277 window
    // goes to 710, 401.
    if (QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TMultilineSender::~TMultilineSender() {
    // Stop first, so that no callback reaches the widgets or the client during destruction. The
    // flag is set by the client's destroyed signal; without the check the host would be fetched
    // from a client that is gone.
    m_sender.Stop();
    if (!m_clientGone)
        m_client.Host().SetInputLineText({});
}

TLines TMultilineSender::EditorLines() const {
    return SplitEditorLines(FromQt(m_editor->toPlainText()));
}

void TMultilineSender::SetEditorLines(const TLines& lines, bool caretToStart) {
    // The flag keeps LimitLength from cutting text the program sets itself. setPlainText also
    // clears the editor's own undo history, so after a menu operation UndoAllClick is the way
    // back.
    m_filling = true;
    m_editor->setPlainText(ToQt(JoinEditorLines(lines)));
    m_filling = false;
    if (caretToStart)
        m_editor->moveCursor(QTextCursor::Start);
}

void TMultilineSender::EditorChange() {
    m_count->setText(
        ToQt(CountText(MultilineText(m_client, 5, "There are %s lines (%s bytes)"), EditorLines())));
}

void TMultilineSender::LimitLength(int position, int removed, int added) {
    if (m_filling || added <= 0)
        return;
    // characterCount includes the closing paragraph separator, hence the minus 1. With 65530
    // characters present, pasting 20 at position 100 gives an excess of 15: positions 105 to 120
    // are removed and 5 new characters stay.
    const int excess = m_editor->document()->characterCount() - 1 - kMultilineMaxChars;
    if (excess <= 0)
        return;
    // Drop the end of what was just added, so the text stays within the limit.
    QTextCursor c(m_editor->document());
    const int end = position + added;
    // Pasted lines may already exceed the limit, which makes the excess larger than the addition.
    // The min then removes just the addition and leaves the older text alone.
    c.setPosition(end - std::min(excess, added));
    c.setPosition(end, QTextCursor::KeepAnchor);
    // Removing text changes the document again; the flag stops that change from entering this
    // function a second time.
    m_filling = true;
    c.removeSelectedText();
    m_filling = false;
}

void TMultilineSender::FillTargetList() {
    m_targets->clear();
    TLines entries = TargetListEntries(m_client.Windows());
    for (const auto& e : entries)
        m_targets->addItem(ToQt(e));
    m_targets->setCurrentIndex(TargetListSelection(entries, m_client.ActiveWindowName));
}

// Runs through the combo's DropDown hook. An index of -1 counts as an empty name, so a list
// without a selection is refilled unless the active name is empty too.
void TMultilineSender::TargetListDropDown() {
    std::string selected = m_targets->currentIndex() >= 0 ? FromQt(m_targets->currentText()) : std::string();
    if (SameText(selected, m_client.ActiveWindowName))
        return;
    FillTargetList();
}

void TMultilineSender::TargetListChange(int index) {
    auto& windows = m_client.Windows();
    // Entry i stands for window i + 1, so window 0 cannot be chosen here. With 4 windows, index 2
    // selects window 3 and index 3 is ignored.
    if (index < 0 || index + 1 >= windows.Count())
        return;
    windows.SetActive(index + 1);
    // The name has to change together with the active window, because TargetListDropDown compares
    // the selection with it.
    m_client.ActiveWindowName = windows.At(index + 1).WindowName;
}

void TMultilineSender::SendClick() {
    m_sender.Start();
}

// The column counts from 0 within the caret's line. Callers take it before SetEditorLines, which
// replaces the text and with it the caret's position.
int TMultilineSender::MeasureCaretColumn() {
    m_caretColumn = m_editor->textCursor().positionInBlock();
    return m_caretColumn;
}

void TMultilineSender::CutLeftClick() {
    int c = MeasureCaretColumn();
    SetEditorLines(CutLeft(EditorLines(), c), true);
}

void TMultilineSender::CutRightClick() {
    int c = MeasureCaretColumn();
    SetEditorLines(CutRight(EditorLines(), c), true);
}

void TMultilineSender::TrimRightClick() {
    int c = MeasureCaretColumn();
    std::string prefix = LineColorPrefix(m_client.Settings());
    // When the column does not suit the colour prefix, the text and the caret stay untouched.
    if (!TrimRightApplies(c, prefix))
        return;
    SetEditorLines(TrimRightAt(EditorLines(), c, prefix), true);
}

// Goes back to the lines the dialog was opened with, discarding typed changes as well as menu
// operations.
void TMultilineSender::UndoAllClick() {
    SetEditorLines(m_pastedLines, false);
}

void TMultilineSender::QuoteClick() {
    SetEditorLines(PutIntoBrackets(EditorLines()), false);
}

void TMultilineSender::ShowEditorMenu(const QPoint& pos) {
    QMenu menu(this);
    for (int i = 0; i < m_menuItems.size(); ++i) {
        // Separators go before "Put into brackets" (4) and "Disable colors" (5). The actions
        // belong to the dialog, so they outlive this temporary menu.
        if (i == 4 || i == 5)
            menu.addSeparator();
        menu.addAction(m_menuItems[i]);
    }
    menu.exec(m_editor->viewport()->mapToGlobal(pos));
}

void TMultilineSender::reject() {
    // A send that has begun runs to its last line; the window closes then.
    if (m_sender.Sending())
        return;
    QDialog::reject();
}

// The title bar's close button arrives here, while Cancel and Escape go to reject(); both paths
// need the same guard.
void TMultilineSender::closeEvent(QCloseEvent* e) {
    if (m_sender.Sending()) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

bool TMultilineSender::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_editor && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Escape) {
            reject();
            return true;
        }
        // Ctrl with either Enter key sends, and returning true keeps the editor from handling the
        // key as well. Enter without Ctrl passes on and starts a new line.
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) &&
            (k->modifiers() & Qt::ControlModifier)) {
            QTextCursor c = m_editor->textCursor();
            c.movePosition(QTextCursor::End);
            m_editor->setTextCursor(c);
            SendClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void OpenMultilineSender(TClient& client, QWidget* parent, const TLines& lines) {
    // The main window may be destroyed while the sender is open (shutdown); its children go too.
    QPointer<TMultilineSender> form = new TMultilineSender(client, lines, parent);
    form->exec();
    // The pointer is null if the parent has already deleted the dialog, and deleting null does
    // nothing. Otherwise the destructor clears the input line before this function returns.
    delete form.data();
}

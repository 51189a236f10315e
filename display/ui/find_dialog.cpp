/*
 * Searches the active output view downward, from the dialog or by F3. FindFromDialog copies the
 * dialog's text and options into TOutputFind, FindNext1Click reuses them, and both end in Search.
 * Search starts behind the current selection and selects what it finds, so repeating it walks
 * through the matches. A failed search empties the stored text. Opening the dialog takes the paste
 * shortcuts away from the main window's actions, and hiding it gives them back.
 */
#include "display/ui/find_dialog.h"

#include "app/client.h"
#include "app/ui/main_frame.h"
#include "display/chat_windows.h"
#include "display/output_interaction.h"
#include "display/ui/rich_output_view.h"
#include "text/text_codec.h"
#include "text/utf8.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

TFindDialog::TFindDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("FindDialog1");
    setWindowTitle(tr("Find"));
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(tr("Find what:"), this));
    m_text = new QLineEdit(this);
    row->addWidget(m_text, 1);
    auto* findButton = new QPushButton(tr("Find Next"), this);
    // Being the default button, it also answers Enter in the text field.
    findButton->setDefault(true);
    row->addWidget(findButton);
    layout->addLayout(row);
    auto* options = new QHBoxLayout;
    m_wholeWord = new QCheckBox(tr("Match whole word only"), this);
    m_matchCase = new QCheckBox(tr("Match case"), this);
    options->addWidget(m_wholeWord);
    options->addWidget(m_matchCase);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    options->addStretch(1);
    options->addWidget(cancel);
    layout->addLayout(options);
    m_status = new QLabel(this);
    m_status->setObjectName("FindStatus");
    // The status repeats what the user typed, so it must be plain text: markup in it would
    // otherwise be rendered.
    m_status->setTextFormat(Qt::PlainText);
    layout->addWidget(m_status);
    // textEdited fires for typing, not for setText, and removes a message that belonged to the
    // previous text.
    connect(m_text, &QLineEdit::textEdited, m_status, &QLabel::clear);
    connect(findButton, &QPushButton::clicked, this, &TFindDialog::FindRequested);
    connect(cancel, &QPushButton::clicked, this, &QDialog::hide);
}

void TFindDialog::SetStatus(const QString& text) {
    m_status->setText(text);
}

// Closed is sent from here rather than from the Cancel button, so Escape and the window's close
// button give the shortcuts back as well.
void TFindDialog::hideEvent(QHideEvent* e) {
    QDialog::hideEvent(e);
    emit Closed();
}

TOutputFind::TOutputFind(TClient& client, QWidget* window)
    : QObject(window), m_client(client), m_window(window) {
    m_dialog = new TFindDialog(window);
    connect(m_dialog, &TFindDialog::FindRequested, this, &TOutputFind::FindFromDialog);
    connect(m_dialog, &TFindDialog::Closed, this, [this] { DialogShown(false); });
}

TRichOutputView* TOutputFind::ActiveView() const {
    auto& w = m_client.Windows();
    // The count is checked before Active() is asked for. Callers must expect null, both here and
    // when the active view is of another type.
    if (w.Count() == 0)
        return nullptr;
    return dynamic_cast<TRichOutputView*>(w.Active().OutputView.get());
}

void TOutputFind::DialogShown(bool shown) {
    if (TRichOutputView* view = ActiveView())
        view->SetShowSelectionUnfocused(shown);
    if (shown) {
        // Ctrl+V and Shift+Insert belong to the dialog's text while it is open.
        const QKeySequence paste[2] = {QKeySequence(Qt::CTRL | Qt::Key_V),
                                       QKeySequence(Qt::SHIFT | Qt::Key_Insert)};
        for (QAction* a : m_window->findChildren<QAction*>()) {
            // The action's complete list is kept and cleared, not just the paste key: an action
            // with Ctrl+V and a second shortcut loses both until the dialog closes, then gets both
            // back.
            QList<QKeySequence> keys = a->shortcuts();
            if (keys.contains(paste[0]) || keys.contains(paste[1])) {
                m_takenShortcuts.append({a, keys});
                a->setShortcuts(QList<QKeySequence>{});
            }
        }
    } else {
        for (auto& [action, keys] : m_takenShortcuts)
            action->setShortcuts(keys);
        // Emptied so that the next opening starts a new record and a repeated close restores
        // nothing twice.
        m_takenShortcuts.clear();
    }
}

void TOutputFind::FindText1Click() {
    if (!m_dialog->isVisible()) {
        m_dialog->show();
        DialogShown(true);
    }
    m_dialog->raise();
    m_dialog->activateWindow();
}

void TOutputFind::FindFromDialog() {
    FindTextValue = FromQt(m_dialog->TextEdit()->text());
    FindMatchCase = m_dialog->MatchCase()->isChecked();
    FindWholeWord = m_dialog->WholeWord()->isChecked();
    Search();
}

void TOutputFind::FindNext1Click() {
    // A failed search has cleared the text, so F3 does nothing until the dialog supplies one
    // again.
    if (FindTextValue.empty())
        return;
    TRichOutputView* view = ActiveView();
    bool wasShown = m_dialog->isVisible();
    if (view && !wasShown)
        view->SetShowSelectionUnfocused(true);
    Search();
    if (view && !wasShown)
        view->SetShowSelectionUnfocused(false);
}

void TOutputFind::Search() {
    TRichOutputView* view = ActiveView();
    if (!view || FindTextValue.empty()) {
        FindTextValue.clear();
        return;
    }
    // Flush comes before the selection and the text are read, so that both describe the same state
    // of the view.
    view->Flush();
    const TViewSelection selection = view->Selection();
    // The view counts UTF-16 units, the search bytes of UTF-8: convert at both ends.
    const int from16 = selection.HasSelection() ? selection.End() : 0;
    const std::string text = view->Text();
    // For "é x" a selection ending at unit 1 continues at byte 2, because é takes two bytes in
    // UTF-8 but one UTF-16 unit.
    const size_t from = Utf8OffsetOfUtf16(text, static_cast<size_t>(from16));
    // A copy, since the failure branch clears FindTextValue and still needs the words for its
    // message.
    const std::string what = FindTextValue;
    int at = FindInText(text, what, static_cast<int>(from), FindMatchCase, FindWholeWord);
    if (at < 0) {
        FindTextValue.clear();
        // Said in the dialog, shown for it when F3 ran without it.
        m_dialog->SetStatus(from16 > 0 ? tr("No more matches for \"%1\".").arg(ToQt(what))
                                       : tr("\"%1\" was not found.").arg(ToQt(what)));
        if (!m_dialog->isVisible())
            FindText1Click();
        return;
    }
    m_dialog->SetStatus(QString());
    view->setFocus();
    const int start = static_cast<int>(Utf16Position(text, static_cast<size_t>(at)));
    // The end is converted from its own byte position; adding what.size() to start would select
    // too much for non-ASCII text. A match of é at byte 4 ends at byte 6, yet covers one unit.
    view->Select(start, static_cast<int>(Utf16Position(text, static_cast<size_t>(at) + what.size())));
    view->EnsureVisible(start);
}

TOutputFind* InstallFindUi(TMainFrame& form) {
    TClient& client = form.Client();
    // The form is the parent and deletes it; callers get a pointer they do not own.
    auto* find = new TOutputFind(client, &form);
    QMenu* view = form.ViewMenu();
    view->addSeparator();
    QAction* findText = view->addAction(QObject::tr("Find Text"));
    findText->setObjectName("FindText1");
    findText->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    QObject::connect(findText, &QAction::triggered, find, &TOutputFind::FindText1Click);
    QAction* findNext = view->addAction(QObject::tr("Find Next"));
    findNext->setObjectName("FindNext1");
    findNext->setShortcut(QKeySequence(Qt::Key_F3));
    QObject::connect(findNext, &QAction::triggered, find, &TOutputFind::FindNext1Click);

    QAction* toolFind = form.ToolBar()->addAction(QObject::tr("Find"));
    toolFind->setObjectName("ToolFind");
    toolFind->setToolTip(QObject::tr("Find"));
    // Triggers the menu action instead of the slot, so the button and the menu item share one
    // path.
    QObject::connect(toolFind, &QAction::triggered, findText, &QAction::trigger);

    QAction* toolbar = view->addAction(QObject::tr("Toolbar"));
    toolbar->setObjectName("Toolbar1");
    toolbar->setCheckable(true);
    toolbar->setChecked(client.Settings().ToolBar);
    TMainFrame* f = &form;
    // Uses triggered, which a setChecked call does not emit, so refreshing the check mark when the
    // menu opens does not write the setting back.
    QObject::connect(toolbar, &QAction::triggered, &form, [f, &client](bool on) {
        client.Settings().ToolBar = on;
        f->ToolBar()->setVisible(on);
    });
    // Settings are read after the menus are built.
    QObject::connect(view, &QMenu::aboutToShow, toolbar,
                     [toolbar, &client] { toolbar->setChecked(client.Settings().ToolBar); });
    return find;
}

#pragma once
// The keys, the double-click and the paste of the input line (Memo2), installed as an event
// filter so the line edits as a plain one-line field otherwise.
#include "input/nick_completion.h"

#include <QObject>
#include <QPointer>
#include <string>

class QPlainTextEdit;
class QWidget;
class TMainFrame;

// Inserts text at the caret, replacing the selection, without touching the clipboard.
void InsertAtCaret(QPlainTextEdit* edit, const std::string& text);
// Replaces the whole text and puts the caret at the end.
void SetTextCaretAtEnd(QPlainTextEdit* edit, const std::string& text);
// The input line takes the output font and the Text and background colours of the scheme.
void ApplyInputLineLook(TMainFrame& form);

// Takes the input line's filter off before the main window tears down its widgets: the filter
// reaches into the window, whose own part is already gone by then.
void DetachInputLineKeys(TMainFrame& form);

class TInputLineKeys : public QObject {
    Q_OBJECT
public:
    explicit TInputLineKeys(TMainFrame& form);
    ~TInputLineKeys() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Stops watching the input line; every later event passes unseen.
    void Detach();

    void PasteIntoInputLine();
    void InputLineDblClick();

private:
    bool InputLineKeyDown(class QKeyEvent* e);
    void ScrollActiveView(bool up);
    // Tab (Shift+Tab backwards): the nickname before the caret.
    void CompleteNick(bool backwards);

    TMainFrame& m_form;
    // The watched widgets, kept apart from the form so that no event reaches back into it.
    QPointer<QPlainTextEdit> m_edit;
    QPointer<QWidget> m_viewport;
    TNickCompleter m_completer;
};

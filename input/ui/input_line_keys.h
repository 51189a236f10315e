#pragma once
// The keys, the double-click and the paste of the input line (Memo2), installed as an event
// filter so the line edits as a plain one-line field otherwise.
#include <QObject>
#include <string>

class QPlainTextEdit;
class TMainFrame;

// Inserts text at the caret, replacing the selection, without touching the clipboard.
void InsertAtCaret(QPlainTextEdit* edit, const std::string& text);
// Replaces the whole text and puts the caret at the end.
void SetTextCaretAtEnd(QPlainTextEdit* edit, const std::string& text);
// The input line takes the output font and the Text and background colours of the scheme.
void ApplyInputLineLook(TMainFrame& form);

class TInputLineKeys : public QObject {
    Q_OBJECT
public:
    explicit TInputLineKeys(TMainFrame& form);
    bool eventFilter(QObject* watched, QEvent* event) override;

    void PasteIntoInputLine();
    void InputLineDblClick();

private:
    bool InputLineKeyDown(class QKeyEvent* e);
    void ScrollActiveView(bool up);

    TMainFrame& m_form;
};

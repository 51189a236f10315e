/*
 * Watches the input line and its viewport on behalf of the main window. A double-click opens the
 * multi-line sender; a key press goes to InputLineKeyDown, where true swallows the key and false
 * leaves it to the widget. The order of the tests there matters: Escape, layout conversion,
 * nickname completion and scrolling come before the connection check, while sending, history,
 * control codes and paste come after it. Detach has to run before the window's widgets are torn
 * down. The free functions at the top change the field's text and look and need no filter.
 */
#include "input/ui/input_line_keys.h"

#include "app/client.h"
#include "app/ui/main_frame.h"
#include "display/palette.h"
#include "display/window_manager.h"
#include "input/command_processor.h"
#include "input/input_line_edit.h"
#include "input/keyboard_layout.h"
#include "input/ui/multiline_sender.h"
#include "notify/window_modes.h"
#include "text/text_codec.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>

void InsertAtCaret(QPlainTextEdit* edit, const std::string& text) {
    QTextCursor c = edit->textCursor();
    c.insertText(ToQt(text));
    // textCursor() returns a copy, so the moved caret takes effect only when it is set back.
    edit->setTextCursor(c);
}

void SetTextCaretAtEnd(QPlainTextEdit* edit, const std::string& text) {
    edit->setPlainText(ToQt(text));
    QTextCursor c = edit->textCursor();
    // setPlainText leaves the caret at the start, hence the explicit move.
    c.movePosition(QTextCursor::End);
    edit->setTextCursor(c);
}

void ApplyInputLineLook(TMainFrame& form) {
    QPlainTextEdit* edit = form.InputLine();
    const TSettings& s = form.Client().Settings();
    const TViewFont vf = OutputFontOf(s);
    QFont font(ToQt(vf.Name));
    // Qt accepts only sizes above zero, so an unset size becomes 9.
    font.setPointSize(vf.Size > 0 ? vf.Size : 9);
    font.setBold(vf.Style.Bold);
    font.setItalic(vf.Style.Italic);
    font.setUnderline(vf.Style.Underline);
    font.setStrikeOut(vf.Style.StrikeOut);
    edit->setFont(font);
    // Red sits in the high byte: 0xFF8000 becomes (255, 128, 0).
    auto rgb = [](TRgb c) { return QColor((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF); };
    QPalette p = edit->palette();
    p.setColor(QPalette::Base, rgb(ColorOf(s.ActiveColors, SlotBackground)));
    p.setColor(QPalette::Text, rgb(ColorOf(s.ActiveColors, SlotText)));
    edit->setPalette(p);
}

namespace {

// Other Qt modifiers, such as the keypad flag, are dropped, so the exact comparisons below are not
// upset by them. Ctrl+Shift gives 3.
TShiftState ShiftOf(Qt::KeyboardModifiers m) {
    TShiftState s = 0;
    if (m & Qt::ShiftModifier)
        s |= ssShift;
    if (m & Qt::ControlModifier)
        s |= ssCtrl;
    if (m & Qt::AltModifier)
        s |= ssAlt;
    if (m & Qt::MetaModifier)
        s |= ssMeta;
    return s;
}

// Compares the whole state, so Ctrl+Shift+V is not a paste.
bool IsPasteKey(const QKeyEvent* e) {
    TShiftState s = ShiftOf(e->modifiers());
    return (e->key() == Qt::Key_V && s == ssCtrl) || (e->key() == Qt::Key_Insert && s == ssShift);
}

} // namespace

TInputLineKeys::TInputLineKeys(TMainFrame& form)
    : QObject(&form), m_form(form), m_edit(form.InputLine()), m_viewport(form.InputLine()->viewport()) {
    // Both need the filter: keys arrive at the edit itself, mouse events at its viewport.
    m_edit->installEventFilter(this);
    m_viewport->installEventFilter(this);
}

TInputLineKeys::~TInputLineKeys() {
    Detach();
}

// May run twice: the pointers are null after the first call, and also when Qt has already
// destroyed a widget. With m_edit null, eventFilter lets everything pass.
void TInputLineKeys::Detach() {
    if (m_edit)
        m_edit->removeEventFilter(this);
    if (m_viewport)
        m_viewport->removeEventFilter(this);
    m_edit = nullptr;
    m_viewport = nullptr;
}

void DetachInputLineKeys(TMainFrame& form) {
    // Direct children are enough, since the constructor makes the form the parent.
    for (TInputLineKeys* keys : form.findChildren<TInputLineKeys*>(Qt::FindDirectChildrenOnly))
        keys->Detach();
}

bool TInputLineKeys::eventFilter(QObject* watched, QEvent* event) {
    // Only the stored pointers are compared: during a teardown the widgets may be half destroyed.
    if (!m_edit || (watched != m_edit.data() && watched != m_viewport.data()))
        return false;
    if (watched == m_viewport.data()) {
        if (event->type() != QEvent::MouseButtonDblClick)
            return false;
        // Consumed afterwards, so the field does not also select the word under the mouse.
        InputLineDblClick();
        return true;
    }
    if (event->type() == QEvent::ShortcutOverride) {
        // The field's own editing shortcuts (Ctrl+K deletes to the line end on some desktops) must not
        // hide the main window's menu shortcuts; the keys handled below keep theirs.
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_K && (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            // An ignored override lets the key act as a menu shortcut; returning true keeps the
            // field from claiming it after all.
            k->ignore();
            return true;
        }
        return false;
    }
    if (event->type() == QEvent::KeyPress)
        return InputLineKeyDown(static_cast<QKeyEvent*>(event));
    return false;
}

void TInputLineKeys::CompleteNick(bool backwards) {
    TClient& client = m_form.Client();
    QPlainTextEdit* edit = m_edit;
    auto& windows = client.Windows();
    if (!edit || windows.Count() == 0)
        return;
    // Members come from the window's user list, or from its name when it has none. Window 0
    // without a list adds no members, which leaves the recent speakers.
    const int active = windows.ActiveIndex();
    const TChatWindow& w = windows.At(active);
    std::vector<std::string> members;
    if (w.UserList) {
        for (const auto& item : w.UserList->Items())
            members.push_back(item.Text);
    } else if (active > 0) {
        members.push_back(w.WindowName); // a private window: its partner
    }
    const std::vector<std::string> candidates =
        CompletionCandidates(w.RecentSpeakers, members, client.Settings().Nickname);
    // The logic counts bytes of the client's text; the widget counts UTF-16 units.
    const QString shown = edit->toPlainText();
    const QTextCursor cursor = edit->textCursor();
    const std::string text = FromQt(shown);
    // Encoding only the part before the caret gives its byte offset. If the codec takes two bytes
    // for a letter, the position after that letter is 1 in the widget and 2 here; the way back
    // below decodes the same prefix.
    const int caret = static_cast<int>(FromQt(shown.left(cursor.position())).size());
    TCompletionResult r = m_completer.Complete(text, caret, candidates, backwards);
    // Without a completion the field is not rewritten, so its caret and selection stay.
    if (!r.Changed)
        return;
    edit->setPlainText(ToQt(r.Text));
    QTextCursor c = edit->textCursor();
    c.setPosition(static_cast<int>(ToQt(r.Text.substr(0, static_cast<size_t>(r.Caret))).size()));
    edit->setTextCursor(c);
}

bool TInputLineKeys::InputLineKeyDown(QKeyEvent* e) {
    TClient& client = m_form.Client();
    QPlainTextEdit* edit = m_edit;
    const int key = e->key();
    const TShiftState shift = ShiftOf(e->modifiers());

    // The first press empties the field; only a press on an empty field can minimise the window.
    // The key is consumed in both cases.
    if (key == Qt::Key_Escape) {
        if (!edit->toPlainText().isEmpty()) {
            edit->clear();
        } else if (client.Settings().ESCMinimize) {
            // Minimises as the close button does: into the tray with XMinimize.
            client.WindowModes().MinimizeForCloseRequest();
        }
        return true;
    }
    // Tests single bits, so a further modifier does not prevent the conversion.
    if (key == Qt::Key_X && (shift & ssCtrl) && (shift & ssShift)) {
        QTextCursor c = edit->textCursor();
        // The conversion maps code points (UTF-8 both ways), whatever the client's text codec.
        if (c.hasSelection()) {
            // With a selection only that part is converted, otherwise the whole line. Either way
            // the caret ends up behind the text.
            c.insertText(QString::fromStdString(ConvertKeyboardLayout(c.selectedText().toStdString())));
        } else {
            edit->setPlainText(
                QString::fromStdString(ConvertKeyboardLayout(edit->toPlainText().toStdString())));
        }
        SetTextCaretAtEnd(edit, StripTrailingLineBreaks(FromQt(edit->toPlainText())));
        return true;
    }
    // Qt usually reports Shift+Tab as Backtab, so both keys are accepted and either sign of Shift
    // means backwards. With Ctrl, Alt or Meta the key is not taken for completion.
    if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) && !(shift & (ssCtrl | ssAlt | ssMeta))) {
        // Never a tab character in a message: Tab completes a nickname.
        CompleteNick(key == Qt::Key_Backtab || (shift & ssShift));
        return true;
    }
    if ((key == Qt::Key_PageUp || key == Qt::Key_PageDown) && (shift & ssShift)) {
        ScrollActiveView(key == Qt::Key_PageUp);
        return true;
    }

    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    const bool paste = IsPasteKey(e);
    // Other keys return false here, so text can still be typed and edited without a connection.
    if (!client.State().Connected)
        return enter || paste; // no line breaks and no paste while disconnected

    auto& commands = client.Commands();
    if (enter) {
        commands.SubmitInputLine(shift);
        return true;
    }
    if (key == Qt::Key_Up) {
        // With no line to recall, the field keeps what it holds.
        if (auto line = commands.HistoryUp())
            SetTextCaretAtEnd(edit, StripTrailingLineBreaks(*line));
        return true;
    }
    if (key == Qt::Key_Down) {
        // Down always empties the field; no line is taken from HistoryDown here.
        edit->clear();
        commands.HistoryDown();
        return true;
    }
    if (shift == ssCtrl) {
        const char* code = nullptr;
        switch (key) {
        case Qt::Key_B:
            code = "\x02";
            break;
        case Qt::Key_O:
            code = "\x0F";
            break;
        case Qt::Key_R:
            code = "\x16";
            break;
        case Qt::Key_U:
            code = "\x1F";
            break;
        default:
            break;
        }
        // Other Ctrl keys fall through, which lets Ctrl+V reach the paste test below.
        if (code) {
            InsertAtCaret(edit, code);
            return true;
        }
    }
    if (paste) {
        PasteIntoInputLine();
        return true;
    }
    return false;
}

void TInputLineKeys::ScrollActiveView(bool up) {
    TClient& client = m_form.Client();
    if (client.Windows().Count() == 0)
        return;
    // A view that is not a scroll area, or a missing one, makes the cast null and the key has no
    // effect.
    auto* area = dynamic_cast<QAbstractScrollArea*>(client.Windows().Active().OutputView.get());
    if (!area)
        return;
    area->verticalScrollBar()->triggerAction(up ? QAbstractSlider::SliderPageStepSub
                                                : QAbstractSlider::SliderPageStepAdd);
}

void TInputLineKeys::PasteIntoInputLine() {
    TClient& client = m_form.Client();
    QPlainTextEdit* edit = m_edit;
    // Tested again here because the method is public and can be called without a key press.
    if (!edit || !edit->hasFocus() || !client.State().Connected)
        return;
    QTextCursor c = edit->textCursor();
    std::string clip = NormalizeLineBreaks(FromQt(QGuiApplication::clipboard()->text()));
    // The leading :: picks the free function; the bare name would find this method. The selection
    // is passed as start and length: 3 to 7 gives 3 and 4.
    TPasteResult r = ::PasteIntoInputLine(FromQt(edit->toPlainText()), c.selectionStart(),
                                          c.selectionEnd() - c.selectionStart(), clip, client.Settings());
    if (r.Kind == TPasteResult::SingleLine) {
        edit->setPlainText(ToQt(r.Text));
        QTextCursor nc = edit->textCursor();
        nc.setPosition(r.Caret);
        edit->setTextCursor(nc);
        return;
    }
    // Each result other than SingleLine empties the field; MultiLine then hands its lines to the
    // sender.
    edit->clear();
    if (r.Kind == TPasteResult::MultiLine)
        OpenMultilineSender(client, &m_form, r.Lines);
}

void TInputLineKeys::InputLineDblClick() {
    // Opens the sender with no lines; the field's text stays where it is.
    OpenMultilineSender(m_form.Client(), &m_form, {});
}

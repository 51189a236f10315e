/*
 * Shows sixteen coloured cells and turns a click or a digit key into a colour choice. Both ways
 * end in ChooseCell, which asks m_logic what the choice means and then types text into the input
 * line, moves on to the background step or closes. m_logic holds the progress between choices; the
 * dialog only shows it. OpenColorPicker places the dialog by the input line, runs it modally and
 * hands the focus back.
 */
#include "input/ui/color_picker_form.h"

#include "app/client.h"
#include "input/command_processor.h"
#include "input/ui/input_line_keys.h"
#include "text/text_codec.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>

namespace {

// The digit a key stands for, and whether Shift turned it into its punctuation.
int DigitOfKey(const QKeyEvent* e, bool& shifted) {
    // Holds for the plain digit keys. The punctuation cases below set it themselves, so an
    // exclamation mark gives digit 1 with shifted true whatever the modifiers say.
    shifted = e->modifiers() & Qt::ShiftModifier;
    const int key = e->key();
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return key - Qt::Key_0;
    // Shift with a digit on the US layout gives the punctuation above it.
    switch (key) {
    case Qt::Key_ParenRight:
        shifted = true;
        return 0;
    case Qt::Key_Exclam:
        shifted = true;
        return 1;
    case Qt::Key_At:
        shifted = true;
        return 2;
    case Qt::Key_NumberSign:
        shifted = true;
        return 3;
    case Qt::Key_Dollar:
        shifted = true;
        return 4;
    case Qt::Key_Percent:
        shifted = true;
        return 5;
    default:
        return -1;
    }
}

} // namespace

TColorPickerDialog::TColorPickerDialog(TClient& client, bool lineColorMode, QPlainTextEdit* input,
                                       QWidget* parent)
    : QDialog(parent, Qt::Tool), m_client(client), m_logic(client.Settings(), lineColorMode), m_input(input) {
    setObjectName("Form6");
    auto* grid = new QGridLayout(this);
    grid->setSpacing(1);
    grid->setContentsMargins(2, 2, 2, 2);
    QFont font("Fixedsys");
    font.setStyleHint(QFont::Monospace);
    for (int i = 0; i < 16; ++i) {
        // m_cells follows the table's positions, not the colour numbers; eventFilter goes from a
        // position back to its Number through the same table.
        const TColorCell& cell = kColorCells[i];
        auto* label = new QLabel(QString::number(cell.Number), this);
        label->setObjectName(QString("Cell%1").arg(cell.Number));
        label->setFont(font);
        label->setAlignment(Qt::AlignCenter);
        label->setFixedSize(22, 20);
        // A label does not paint its Window colour by itself; without this the cells would show no
        // colour.
        label->setAutoFillBackground(true);
        QPalette p = label->palette();
        p.setColor(QPalette::Window, QColor::fromRgb(cell.Rgb));
        p.setColor(QPalette::WindowText, cell.WhiteDigits ? Qt::white : Qt::black);
        label->setPalette(p);
        // QLabel has no click signal, so the dialog watches each cell's mouse events.
        label->installEventFilter(this);
        // Two rows of eight: i = 10 lands in row 1, column 2.
        grid->addWidget(label, i / 8, i % 8);
        m_cells[i] = label;
    }
    setWindowTitle(
        ToQt(lineColorMode ? ColorsText(2, "Foreground (close for auto)") : ColorsText(1, "Colors")));
    // Opening may already yield text, which goes into the input line before any cell is chosen.
    std::string inserted = m_logic.Open();
    if (!inserted.empty() && m_input)
        InsertAtCaret(m_input, inserted);
}

std::string TColorPickerDialog::ColorsText(int entry, const char* builtin) const {
    // The section's texts count only when it holds at least three entries.
    if (m_client.Language().Count("Colors") < 3)
        return builtin;
    return m_client.Text("Colors", entry, builtin);
}

// InsertText types the logic's text and closes, NextStep keeps the dialog open for another choice,
// and Close ends it without typing anything.
void TColorPickerDialog::ChooseCell(int number) {
    switch (m_logic.Choose(number)) {
    case TColorPickerLogic::Result::InsertText:
        if (m_input)
            InsertAtCaret(m_input, m_logic.Text());
        accept();
        break;
    case TColorPickerLogic::Result::NextStep:
        if (m_logic.BackgroundStep())
            setWindowTitle(ToQt(ColorsText(3, "Background (close for auto)")));
        break;
    case TColorPickerLogic::Result::Close:
        accept();
        break;
    }
}

void TColorPickerDialog::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        // Shift+Escape does nothing, but is still consumed so that QDialog does not close on it.
        if (!(e->modifiers() & Qt::ShiftModifier))
            reject();
        return;
    }
    bool shifted = false;
    int digit = DigitOfKey(e, shifted);
    int cell = ColorCellForKey(digit, shifted);
    // A negative cell means the key names no colour, and the key goes on to QDialog.
    if (cell >= 0) {
        ChooseCell(cell);
        return;
    }
    QDialog::keyPressEvent(e);
}

bool TColorPickerDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        for (int i = 0; i < 16; ++i)
            if (watched == m_cells[i]) {
                ChooseCell(kColorCells[i].Number);
                // The press is used up here and does not reach the label.
                return true;
            }
    }
    return QDialog::eventFilter(watched, event);
}

void OpenColorPicker(TClient& client, QWidget* mainWindow, QPlainTextEdit* input) {
    const bool lineColor = client.Commands().QuickEditMode == 2;
    auto* picker = new TColorPickerDialog(client, lineColor, input, mainWindow);
    // Sized before it is placed, because the position above the input line depends on the picker's
    // height.
    picker->adjustSize();
    if (mainWindow && input) {
        const int left = mainWindow->frameGeometry().left() + 6;
        // Screen coordinates, as move() needs them for a top-level window.
        const QPoint inputTop = input->mapToGlobal(QPoint(0, 0));
        // Example for an input line at the bottom: its top at y = 700 and a picker 50 pixels high
        // give 700 + 14 - 50 = 664.
        int top;
        if (!client.Settings().Input) // input line at the top: just below it
            top = inputTop.y() + input->height() - 2;
        else // lower edge 14 pixels below the output views' lower edge, which meets the input line
            top = inputTop.y() + 14 - picker->frameGeometry().height();
        picker->move(left, top);
    }
    picker->exec();
    delete picker;
    // The picker is a tool window of its own: typing goes on in the input line, not where the
    // focus would land after it.
    if (input) {
        input->activateWindow();
        input->setFocus(Qt::OtherFocusReason);
    }
}

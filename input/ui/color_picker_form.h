#pragma once
// TColorPickerDialog, the colour picker: sixteen cells that either type a colour number after the 0x03 it put
// into the input line, or set the line colour (foreground, then background).
#include "input/color_picker.h"

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class TClient;

class TColorPickerDialog : public QDialog {
    Q_OBJECT
public:
    // lineColorMode: QuickEditMode 2; input: the input line that receives colour codes.
    TColorPickerDialog(TClient& client, bool lineColorMode, QPlainTextEdit* input, QWidget* parent = nullptr);

    void ChooseCell(int number);
    QLabel* Cell(int number) const { return m_cells[number]; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::string ColorsText(int entry, const char* builtin) const;

    TClient& m_client;
    TColorPickerLogic m_logic;
    QPlainTextEdit* m_input;
    QLabel* m_cells[16] = {};
};

// "Color Console" (QuickEditMode other than 2) and "Set Line Color" (2): opens the picker modally
// at its place by the input line.
void OpenColorPicker(TClient& client, QWidget* mainWindow, QPlainTextEdit* input);

#pragma once
// The colour picker's rules: what choosing a cell does in each of its two modes.
#include <string>

struct TSettings;

// The sixteen cells, in the order they are shown (two rows of eight).
struct TColorCell {
    int Number;
    unsigned Rgb; // 0xRRGGBB
    bool WhiteDigits;
};
extern const TColorCell kColorCells[16];

class TColorPickerLogic {
public:
    enum class Result { InsertText, NextStep, Close };

    // lineColorMode: QuickEditMode 2 (sets ForeColor and BackColor); otherwise colour codes go into
    // the input line.
    TColorPickerLogic(TSettings& settings, bool lineColorMode);

    // On opening: the line colours are reset in line-colour mode; else the text to insert (0x03).
    std::string Open();
    // A cell was chosen. InsertText: Text() goes into the input line, then the picker closes.
    Result Choose(int number);
    const std::string& Text() const { return m_text; }
    bool LineColorMode() const { return m_lineColorMode; }
    bool BackgroundStep() const { return m_backgroundStep; }

private:
    TSettings& m_settings;
    bool m_lineColorMode;
    bool m_backgroundStep = false;
    std::string m_text;
};

// The cell a key chooses: digits 0-9, Shift with 0-5 for 10-15; -1 for any other key.
// digit is the digit key's value (0-9) or -1.
int ColorCellForKey(int digit, bool shift);

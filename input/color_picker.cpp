/*
 * Turns a choice among sixteen numbered colours into text for the input line or into a pair of
 * line colours in the settings. Text mode is done after one choice. Line-colour mode needs two,
 * foreground then background, with m_backgroundStep remembering that the first was made.
 */
#include "input/color_picker.h"

#include "config/settings.h"

const TColorCell kColorCells[16] = {
    {0, 0xFFFFFF, false},  {1, 0x000000, true},   {2, 0x000080, true},   {3, 0x008000, true},
    {4, 0xFF0000, true},   {5, 0x800000, true},   {6, 0x800080, true},   {7, 0xFF8000, true},
    {8, 0xFFFF00, false},  {9, 0x00FF00, false},  {10, 0x008080, false}, {11, 0x00FFFF, false},
    {12, 0x0000FF, false}, {13, 0xFF00FF, false}, {14, 0x606060, false}, {15, 0xC0C0C0, false},
};

TColorPickerLogic::TColorPickerLogic(TSettings& settings, bool lineColorMode)
    : m_settings(settings), m_lineColorMode(lineColorMode) {}

std::string TColorPickerLogic::Open() {
    if (m_lineColorMode) {
        m_settings.ForeColor = -1;
        m_settings.BackColor = -1;
        return {};
    }
    return "\x03";
}

TColorPickerLogic::Result TColorPickerLogic::Choose(int number) {
    // A number outside 0 to 15 changes nothing and leaves the picker on the same step.
    if (number < 0 || number > 15)
        return Result::NextStep;
    if (!m_lineColorMode) {
        m_text = std::to_string(number);
        return Result::InsertText;
    }
    if (!m_backgroundStep) {
        m_settings.ForeColor = number;
        m_backgroundStep = true;
        return Result::NextStep;
    }
    m_settings.BackColor = number;
    return Result::Close;
}

int ColorCellForKey(int digit, bool shift) {
    if (digit < 0 || digit > 9)
        return -1;
    if (!shift)
        return digit;
    // Shift with 3 gives 13; Shift with 6 would be 16, past the last cell, so it gives -1.
    return digit <= 5 ? 10 + digit : -1;
}

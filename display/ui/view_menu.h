#pragma once
class TMainWindow;

// The View menu items of the output views: word wrap, auto-scroll, clear screen, the rendering
// and output modes and the place of the input line, with their toolbar buttons.
void InstallViewMenu(TMainWindow& form);
// Puts the input line above the tabs (tab row at the bottom) or below them (tab row on top).
void ApplyInputConsolePosition(TMainWindow& form, bool bottom);

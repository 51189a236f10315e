#pragma once
class TMainFrame;

// The View menu items of the output views: word wrap, auto-scroll, clear screen, the rendering
// and output modes and the place of the input line, with their toolbar buttons.
void InstallViewMenu(TMainFrame& form);
// Puts the input line above the tabs (tab row at the bottom) or below them (tab row on top).
void ApplyInputConsolePosition(TMainFrame& form, bool bottom);

#pragma once
// The quick-entry window's rules (server address or target name) and the status bar panel a
// double-click lands on.
#include "input/input_needs.h"

#include <array>
#include <string>

// Mode 0: the typed address becomes the active server (found without regard to case, else
// appended) and the server window takes its host as caption. Returns how often the "Connect"
// command is to run: 0 for a refused address, 2 while a connection is up or being made
// (disconnect, connect), else 1.
int ApplyQuickServerEntry(const TInputContext& input, const std::string& text);
// Mode 1: the typed text becomes the target of plain text, as typed.
void ApplyQuickTargetEntry(const TInputContext& input, const std::string& text);

// The status bar panel under the mouse, from the screen x of the mouse and the right edges of
// panels 0, 1 and 2: the first panel whose right edge is not left of x, else 3 (beyond them).
int StatusPanelAt(int x, const std::array<int, 3>& rightEdges);
// The right edges of panels 27, 150 and 150 pixels wide that start at left.
std::array<int, 3> FixedPanelRightEdges(int left);

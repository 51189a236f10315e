#pragma once
#include <cstdint>

// Milliseconds since the last keyboard or mouse input on the desktop: the X11 screen-saver
// extension where the display has it, else the time since the last input this program received.
uint32_t DesktopIdleMs();
// Starts watching the program's own input events (the fallback above).
void WatchApplicationInput();

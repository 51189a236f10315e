#pragma once
// The toolbar's pictures and toggles: icons from the desktop's theme with our own pictures as the
// fallback, the colour modes as one exclusive group, and the Connect button following the link.
class TMainWindow;
class QString;
class QIcon;

// Icon of the desktop theme named `themeName`, else the picture ":/toolbar/<fallback>.svg".
QIcon ToolBarIcon(const QString& themeName, const QString& fallback);
// Run after every subsystem has added its toolbar buttons.
void DecorateToolBar(TMainWindow& form);
// The colour-mode buttons follow ColorScheme; the Connect button shows "Disconnect" while connected.
void ShowToolBarState(TMainWindow& form, bool connected);

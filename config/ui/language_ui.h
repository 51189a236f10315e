#pragma once
// The interface language on the main window: the Language menu, ApplyLanguage, and the registry
// through which each subsystem's menus and widgets take their texts from the language file.
//
// Items of the menu bar's menus and hints of the toolbar are found by their English texts, so they
// need no registration. Context menus and widgets outside the menu bar register themselves:
//   RegisterLanguageMenu(form, nickMenu, "NamePopup");
//   RegisterLanguageText(form, "Options", 1, someLabel);
#include <QString>
#include <functional>

class QAction;
class QMenu;
class QObject;
class TMainFrame;

enum class TTextRole { Caption, Hint };

// Sets a caption or hint as plain text: no entry of a language file can bring markup in.
void SetPlainText(QObject* element, const QString& text, TTextRole role = TTextRole::Caption);
// A tool tip that Qt shows as the text itself, never as rich text.
QString PlainToolTip(const QString& text);

// An element whose caption (or hint) is entry `index` of `section`.
void RegisterLanguageText(TMainFrame& form, const char* section, int index, QObject* element,
                          TTextRole role = TTextRole::Caption);
// A menu outside the menu bar whose items are found by their English captions in a table:
// "Main" (tray menu), "NamePopup", "ChannelPopup" or "TabPopup" (the tab menu: its own Hints
// entries, then the NamePopup ones).
void RegisterLanguageMenu(TMainFrame& form, QMenu* menu, const char* table);
// Code that sets state-dependent texts; run at every ApplyLanguage.
void RegisterLanguageHook(TMainFrame& form, std::function<void()> hook);

// Sets the main window's captions and hints from the loaded language file; an element whose entry
// the file lacks keeps its text.
void ApplyLanguage(TMainFrame& form);

// Fills the Language menu from the *.lng files of the home directory (hidden when there are none).
void BuildLanguageMenu(TMainFrame& form);
// Clicks the item that the Language setting (or the system's language) chooses.
void ChooseStartupLanguage(TMainFrame& form);
void ChooseStartupLanguage(TMainFrame& form, bool russianSystem);
// The items of the Language menu, in menu order.
QList<QAction*> LanguageItems(TMainFrame& form);

// The action of a menu-bar item by its English caption ("Enable Sound", "Connect"), or nullptr.
QAction* FindMenuItem(TMainFrame& form, const char* english);

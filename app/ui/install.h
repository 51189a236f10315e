#pragma once
// One entry per subsystem: adds its widgets, menu items and toolbar buttons to the main window.
class TMainFrame;
class TMainWindow;

void InstallDisplayUi(TMainFrame& form);    // display/ui
void InstallConnectionUi(TMainFrame& form); // protocol/ui
void InstallInputUi(TMainFrame& form);      // input/ui
void InstallTransferUi(TMainFrame& form);   // transfer/ui
void InstallConfigUi(TMainFrame& form);     // config/ui
void InstallNotifyUi(TMainFrame& form);     // notify/ui
void InstallPluginsUi(TMainFrame& form);    // plugins/ui
void InstallShellUi(TMainWindow& form);     // app/ui

#pragma once
// One entry per subsystem: adds its widgets, menu items and toolbar buttons to the main window.
class TMainWindow;

void InstallDisplayUi(TMainWindow& form);    // display/ui
void InstallConnectionUi(TMainWindow& form); // protocol/ui
void InstallInputUi(TMainWindow& form);      // input/ui
void InstallTransferUi(TMainWindow& form);   // transfer/ui
void InstallConfigUi(TMainWindow& form);     // config/ui
void InstallNotifyUi(TMainWindow& form);     // notify/ui
void InstallPluginsUi(TMainWindow& form);    // plugins/ui
void InstallShellUi(TMainWindow& form);      // app/ui

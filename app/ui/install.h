#pragma once
// One entry per subsystem: adds its widgets, menu items and toolbar buttons to the main window.
class TForm1;

void InstallDisplayUi(TForm1& form);    // display/ui
void InstallConnectionUi(TForm1& form); // protocol/ui
void InstallInputUi(TForm1& form);      // input/ui
void InstallTransferUi(TForm1& form);   // transfer/ui
void InstallConfigUi(TForm1& form);     // config/ui
void InstallNotifyUi(TForm1& form);     // notify/ui
void InstallPluginsUi(TForm1& form);    // plugins/ui
void InstallShellUi(TForm1& form);      // app/ui

/*
 * Attaches tray, popup and sound handling to the main window, which owns the TNotifyWindow as its
 * parent.
 */
#include "app/ui/install.h"
#include "app/ui/main_frame.h"
#include "notify/ui/notify_window.h"
#include "notify/ui/sound_ui.h"

void InstallNotifyUi(TMainFrame& form) {
    new TNotifyWindow(form);
    InstallSoundUi(form);
}

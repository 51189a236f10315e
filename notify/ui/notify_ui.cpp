#include "app/ui/install.h"
#include "app/ui/main_window.h"
#include "notify/ui/notify_window.h"
#include "notify/ui/sound_ui.h"

void InstallNotifyUi(TMainWindow& form) {
    new TNotifyWindow(form);
    InstallSoundUi(form);
}

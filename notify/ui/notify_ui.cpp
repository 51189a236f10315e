#include "app/ui/install.h"
#include "app/ui/main_window.h"
#include "notify/ui/notify_window.h"

void InstallNotifyUi(TForm1& form) { new TNotifyWindow(form); }

#include "app/ui/install.h"
#include "app/ui/main_window.h"

void InstallPluginsUi(TForm1& form) {}

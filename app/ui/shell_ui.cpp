#include "app/ui/install.h"
#include "app/ui/main_window.h"

void InstallShellUi(TForm1& form) {}

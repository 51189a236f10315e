#include "app/ui/install.h"
#include "app/ui/main_window.h"

void InstallInputUi(TForm1& form) {}

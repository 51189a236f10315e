#include "app/ui/install.h"
#include "app/ui/main_window.h"

void InstallConfigUi(TForm1& form) {}

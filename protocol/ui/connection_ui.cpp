#include "app/ui/install.h"
#include "app/ui/main_window.h"

void InstallConnectionUi(TForm1& form) {}

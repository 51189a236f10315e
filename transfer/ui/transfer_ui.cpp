#include "app/ui/install.h"
#include "app/ui/main_window.h"

void InstallTransferUi(TForm1& form) {}

/*
 * Places the tab view in the main frame and installs the display's menus; the tabs come first
 * because the output menus add items to their menu.
 */
#include "app/ui/install.h"
#include "app/ui/main_frame.h"
#include "display/ui/find_dialog.h"
#include "display/ui/output_menus.h"
#include "display/ui/tabs_view.h"
#include "display/ui/view_menu.h"

#include <QVBoxLayout>

void InstallDisplayUi(TMainFrame& form) {
    auto* tabs = new TTabsView(form.Client(), &form);
    form.TabArea()->addWidget(tabs);
    tabs->InstallMultipageItem(form.ViewMenu());
    InstallViewMenu(form);
    InstallOutputInteraction(form, tabs);
    InstallFindUi(form);
}

#include "display/window_actions.h"

#include "app/client.h"
#include "app/host.h"

// Placeholder until the tab operations arrive: find or create the tab and make it the target.
void OpenPrivateWindow(TClient& client, const std::string& nick) {
    size_t i = 0;
    while (i < nick.size() && (nick[i] == '@' || nick[i] == '+' || nick[i] == '%'))
        ++i;
    std::string name = nick.substr(i);
    if (name.empty())
        return;
    int index = client.Windows().Find(name);
    if (index < 0)
        index = client.Windows().Create(name);
    if (index >= 0)
        client.Windows().SetActive(index);
    client.ActiveWindowName = name;
}

bool CanRefocusInput(TClient& client) {
    return client.SelectingSince == -1 && !client.Host().FindDialogShowing() && !client.Host().SendWindowExists();
}

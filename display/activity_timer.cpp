#include "display/activity_timer.h"

#include "app/client.h"
#include "app/host.h"

// Placeholder until the tab activity timer lands: the marks are set, nothing blinks yet.
void RestartActivityTimer(TClient&) {}

bool CanRefocusInput(TClient& client) {
    return client.SelectingSince == -1 && !client.Host().FindDialogShowing() && !client.Host().SendWindowExists();
}

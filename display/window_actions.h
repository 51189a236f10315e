#pragma once
// Window operations other subsystems call: opening a private conversation and the focus test.
#include <string>

class TClient;

// Strips leading mode marks, activates or creates the private window, makes it the target.
void OpenPrivateWindow(TClient& client, const std::string& nick);
// The input line may take the focus back (nothing is being selected, no find or send dialog).
bool CanRefocusInput(TClient& client);

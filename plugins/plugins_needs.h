#pragma once
// What the plugin host needs of the rest of the program. app/plugins_wiring.h implements it;
// every call has an inert default so a test double overrides only what it watches.
#include "display/output_view.h"

#include <string>

class IPluginsNeeds {
public:
    virtual ~IPluginsNeeds() = default;
    // Shows a line in the named window (a leading ":colour:" picks its colour).
    virtual void ShowLine(const std::string& window, const std::string& text) {}
    // Sends a line as if typed into the input line of the window with this view.
    virtual void SendLine(IOutputView& view, const std::string& line) {}
    // A DCC send or receive window is open (the directory is not rescanned meanwhile).
    virtual bool DccWindowOpen() { return false; }
};

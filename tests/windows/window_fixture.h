/*
 * Builds a test client with chosen tabs and gives short access to its window manager and list. The
 * given names start at index 1, after the server window.
 */
#pragma once
#include "display/window_manager.h"
#include "support/test_client.h"

#include <initializer_list>
#include <string>

// A client with the server window "localhost" and the given further tabs, in order.
struct Tabs {
    TestClient t;
    explicit Tabs(std::initializer_list<const char*> names = {}) {
        for (const char* n : names)
            Mgr().CreateChatWindow(n);
    }
    TWindowManager& Mgr() { return t.client.WindowManager(); }
    TChatWindows& W() { return t.client.Windows(); }
    std::string Name(int i) { return W().At(i).WindowName; }
    std::string Active() { return W().Active().WindowName; }
    // Joins the names with spaces, such as "localhost #a b", so one comparison checks count and
    // order.
    std::string Order() {
        std::string s;
        for (int i = 0; i < W().Count(); ++i)
            s += (i ? " " : "") + Name(i);
        return s;
    }
    void Activate(int i) { Mgr().SelectTab(i); }
};

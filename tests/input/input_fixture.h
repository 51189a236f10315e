#pragma once
// A connected client whose typed lines are read back from what went to the server.
#include "app/client.h"
#include "input/command_processor.h"
#include "input/input_needs.h"
#include "support/test_client.h"

#include <gtest/gtest.h>

class InputTest : public ::testing::Test {
protected:
    InputTest() {
        // The echo of one's own CTCP request passes the dispatcher like a received one, which
        // answers it to oneself; those answers are the dispatcher's, kept apart from what this
        // subsystem sends.
        tc.client.Link().SetTestSink([this](const std::string& line) {
            const std::string ownAnswer = "NOTICE " + tc.client.Settings().Nickname + " :\x01";
            (line.rfind(ownAnswer, 0) == 0 ? EchoAnswers : tc.Sent).push_back(line);
            return true;
        });
        tc.client.State().Connected = true;
        tc.client.State().CtcpPingCookie = "123456789";
        Commands().QuitWaitMs = 20;
    }

    TClient& Client() { return tc.client; }
    TCommandProcessor& Commands() { return tc.client.Commands(); }
    TSettings& Settings() { return tc.client.Settings(); }
    // What the menu items and the quick-entry window work on.
    const TInputContext& Context() { return tc.client.InputContext(); }

    // Types text into the input line and presses Enter with the given modifiers.
    void Type(const std::string& text, TShiftState shift = 0) {
        tc.host.InputLine = text;
        Commands().SubmitInputLine(shift);
    }
    // Adds a tab; channel names get a user list.
    int AddWindow(const std::string& name) { return tc.client.Windows().Create(name); }

    TestClient tc;
    std::vector<std::string> EchoAnswers;
};

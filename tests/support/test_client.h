#pragma once
// A client over FakeHost with its server window and a recording line sink: feed lines with
// Receive(), read what went to the server from Sent and what a tab shows from View().
#include "app/client.h"
#include "display/memory_output_view.h"
#include "fake_host.h"
#include "protocol/dispatcher.h"
#include "protocol/server_link.h"

#include <string>
#include <vector>

class TestClient {
public:
    TestClient() : client(host) {
        client.CreateServerWindow();
        client.Link().SetTestSink([this](const std::string& line) {
            Sent.push_back(line);
            return true;
        });
    }

    void Receive(const std::string& line) { client.Dispatcher().HandleServerLine(line); }

    // The memory view of the named tab, or nullptr.
    MemoryOutputView* View(const std::string& window) {
        int i = client.Windows().Find(window);
        return i < 0 ? nullptr : static_cast<MemoryOutputView*>(client.Windows().At(i).OutputView.get());
    }
    MemoryOutputView* ServerView() {
        return static_cast<MemoryOutputView*>(client.Windows().At(0).OutputView.get());
    }

    FakeHost host;
    TClient client;
    std::vector<std::string> Sent;
};

#include "protocol/server_link.h"

#include "app/client.h"

std::string CleanProtocolLine(const std::string& line) {
    std::string out;
    out.reserve(line.size());
    for (char c : line)
        if (c != '\r' && c != '\n' && c != '\0')
            out.push_back(c);
    return out;
}

bool TServerLink::WriteLine(const std::string& line) {
    std::string clean = CleanProtocolLine(line);
    if (m_sink)
        return m_sink(clean);
    return false;
}

bool TServerLink::IsConnected() const { return static_cast<bool>(m_sink); }

// Placeholders until the connection arrives.
void TServerLink::Connect1Click() {}
void TServerLink::Disconnect() { m_client.State().Connected = false; }
void TServerLink::WaitForServer(int) {}

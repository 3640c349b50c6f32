#pragma once
// A TCP server on one port serving one client at a time. A client that disconnects is
// replaced by the next one to connect; reads and writes wait for a client. A client whose
// connection fails (reset, abort) is dropped the same way, so that an editor that crashes
// costs nothing but itself.
#include "Net/CTQSocket.h"
#include "Net/CTQSocketAddress.h"

#include <atomic>

namespace Tolvark::Net {

class CTQWinSock;

class CTQServer {
public:
    // Listens on every interface from construction on; port 0 picks a free port.
    explicit CTQServer(std::int32_t port);
    virtual ~CTQServer();
    CTQServer(const CTQServer&) = delete;
    CTQServer& operator=(const CTQServer&) = delete;

    // 1 to n bytes; 0 only after Interrupt. A failing connection drops the client and
    // throws, so that a reader abandons what the client left half sent.
    int Receive(char* buffer, int n);
    // The bytes one send accepted; 0 only after Interrupt. A failing connection drops the
    // client and its text goes to the error log: what is still written for that client is
    // taken and discarded until the next one connects, which never sees stale answers.
    int Send(const char* data, int n);
    void Close();
    // Drops the client as a failing connection does, for a client that sent what cannot be
    // read.
    void Disconnect();
    // Wakes a waiting Receive or Send from another thread; both return 0 from then on.
    void Interrupt();

    // The port the server listens on.
    std::int32_t GetPort() const;
    bool HasClient() const { return m_CClient.IsValid(); }
    // A client was dropped for a fault and the next one has not been waited for yet.
    bool IsClientLost() const { return m_bClientLost; }

private:
    void WaitForClient();
    void DropClient();
    void LoseClient();

    CTQSocket m_CListen;
    CTQSocket m_CClient;
    CTQSocketAddressIN m_CAddress;
    std::int32_t m_iPort;
    CTQWinSock& m_CWinSock;
    std::atomic<int> m_clientHandle{CTQSocket::kInvalid};
    std::atomic<bool> m_bInterrupted{false};
    std::atomic<bool> m_bClientLost{false};
};

} // namespace Tolvark::Net

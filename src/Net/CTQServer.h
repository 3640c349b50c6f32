#pragma once
// A TCP server on one port serving one client at a time. A client that disconnects is
// replaced by the next one to connect; reads and writes wait for a client.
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

    // 1 to n bytes; 0 only after Interrupt.
    int Receive(char* buffer, int n);
    // The bytes one send accepted; 0 only after Interrupt.
    int Send(const char* data, int n);
    void Close();
    // Wakes a waiting Receive or Send from another thread; both return 0 from then on.
    void Interrupt();

    // The port the server listens on.
    std::int32_t GetPort() const;
    bool HasClient() const { return m_CClient.IsValid(); }

private:
    void WaitForClient();
    void DropClient();

    CTQSocket m_CListen;
    CTQSocket m_CClient;
    CTQSocketAddressIN m_CAddress;
    std::int32_t m_iPort;
    CTQWinSock& m_CWinSock;
    std::atomic<int> m_clientHandle{CTQSocket::kInvalid};
    std::atomic<bool> m_bInterrupted{false};
};

} // namespace Tolvark::Net

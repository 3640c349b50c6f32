#pragma once
// The process's socket layer. Every failing call throws CTQException
// "Error calling '%s': %d: '%s'" with the call's signature, the error code and its text.
#include "Data/CTQSingleton.h"

namespace Tolvark::Net {

class CTQSocket;
class CTQSocketAddress;

class CTQWinSock : public Common::CTQSingleton<CTQWinSock, 0> {
public:
    static constexpr int kVersion = 0x0202;

    ~CTQWinSock() override;

    // Sockets need no start-up here; the flag keeps the bookkeeping of callers.
    void Startup();
    bool IsStarted() const { return m_bStarted; }
    int GetVersion() const { return m_iVersion; }

    int Bind(const CTQSocket& socket, const CTQSocketAddress* address);
    int Listen(const CTQSocket& socket, int backlog);
    // Waits for a connection on listening and keeps it in client.
    void Accept(CTQSocket& client, const CTQSocket& listening, CTQSocketAddress* address);
    int Send(const CTQSocket& socket, const char* data, int length, int flags);
    int Receive(const CTQSocket& socket, char* buffer, int length, int flags);
    int Cleanup();

    // Throws the error of the last failed call (errno) for a signature.
    [[noreturn]] static void ThrowLastError(const char* signature);

private:
    int m_iVersion = kVersion;
    bool m_bStarted = false;
};

} // namespace Tolvark::Net

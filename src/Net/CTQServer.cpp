/*
 * Listens on one port and serves one client at a time, accepting the next only when a receive or
 * send needs it. An orderly disconnect leads back to waiting, while a failure marks the client as
 * lost, and sends are then discarded until a receive accepts a new one. Interrupt sets a flag and
 * shuts the sockets down, which ends blocked calls; the loops then see the flag and return 0.
 */
#include "Net/CTQServer.h"

#include "Data/Exceptions/CTQException.h"
#include "Net/CTQWinSock.h"
#include "Net/TQWsaError.h"

#include <cerrno>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace Tolvark::Net {

using Data::CTQString;

CTQServer::CTQServer(std::int32_t port) : m_iPort(port), m_CWinSock(CTQWinSock::Instance())
{
    if (!m_CWinSock.IsStarted()) m_CWinSock.Startup();
    if (!m_CListen.Create()) {
        const int code = TQWsaCodeOfErrno(errno);
        throw Data::Exceptions::CTQException(CTQString::Format(
            "Socket creation failed: '%s'", code >= 0 ? TQWsaErrorText(code) : "Unknown error code."));
    }
    // A player restarted right after a session must get its port back; a port that
    // another program listens on is still refused.
    const int on = 1;
    ::setsockopt(m_CListen.GetHandle(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    m_CAddress.SetHost(CTQString());
    m_CAddress.SetPort(port);
    m_CWinSock.Bind(m_CListen, &m_CAddress);
    m_CWinSock.Listen(m_CListen, SOMAXCONN);
}

CTQServer::~CTQServer()
{
    // An exception leaving a destructor would end the program.
    try {
        Close();
    } catch (...) {
    }
}

std::int32_t CTQServer::GetPort() const
{
    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    // Asks the socket, because with port 0 the system chose the number and m_iPort still holds 0.
    if (::getsockname(m_CListen.GetHandle(), reinterpret_cast<sockaddr*>(&bound), &length) != 0)
        return m_iPort;
    return ntohs(bound.sin_port);
}

void CTQServer::WaitForClient()
{
    m_bClientLost = false;
    m_CWinSock.Accept(m_CClient, m_CListen, &m_CAddress);
    // Published atomically so that Interrupt can shut this connection down from another thread.
    m_clientHandle = m_CClient.GetHandle();
    const int on = 1;
    ::setsockopt(m_CClient.GetHandle(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

void CTQServer::DropClient()
{
    // Withdrawn before the close, so a later Interrupt does not pick up a handle number the system
    // may have reused.
    m_clientHandle = CTQSocket::kInvalid;
    m_CClient.Close();
}

void CTQServer::LoseClient()
{
    // Set before the close, which may throw. This mark is what makes Send discard instead of
    // waiting.
    m_bClientLost = true;
    try {
        DropClient();
    } catch (const Data::Exceptions::CTQException&) {
        // The socket is gone either way; its text is in the error log.
    }
}

void CTQServer::Disconnect()
{
    if (m_CClient.IsValid()) LoseClient();
}

int CTQServer::Receive(char* buffer, int n)
{
    try {
        for (;;) {
            if (m_bInterrupted) return 0;
            if (!m_CClient.IsValid()) WaitForClient();
            // Checked again because the interrupt may have come during the wait for a client.
            if (m_bInterrupted) return 0;
            int count = 0;
            try {
                count = m_CWinSock.Receive(m_CClient, buffer, n, 0);
            } catch (const Data::Exceptions::CTQException&) {
                LoseClient();
                throw;
            }
            if (count > 0) return count;
            // Zero bytes mean the client closed its side; the loop goes on to wait for the next
            // one.
            DropClient();
        }
    } catch (const Data::Exceptions::CTQException&) {
        if (m_bInterrupted) return 0;
        throw;
    }
}

int CTQServer::Send(const char* data, int n)
{
    try {
        for (;;) {
            if (m_bInterrupted) return 0;
            if (!m_CClient.IsValid()) {
                // Claims all n bytes as sent, so a caller that loops until everything is written
                // finishes.
                if (m_bClientLost) return n;
                WaitForClient();
            }
            if (m_bInterrupted) return 0;
            int count = 0;
            try {
                count = m_CWinSock.Send(m_CClient, data, n, 0);
            } catch (const Data::Exceptions::CTQException&) {
                // An interrupt makes the send fail too, and that must not count as a lost client.
                if (m_bInterrupted) return 0;
                // Dropping the exception leaves its text in the error log.
                LoseClient();
                return n;
            }
            // Sending nothing rightly yields 0, so it must not drop the client.
            if (count > 0 || n == 0) return count;
            DropClient();
        }
    } catch (const Data::Exceptions::CTQException&) {
        if (m_bInterrupted) return 0;
        throw;
    }
}

void CTQServer::Close()
{
    if (m_CClient.IsValid()) {
        // Bytes the editor sent after its last command would turn the close into a reset
        // that can destroy answers it has not read yet.
        ::shutdown(m_CClient.GetHandle(), SHUT_WR);
        char discard[512];
        // MSG_DONTWAIT ends the loop once nothing is queued, so it does not wait for more data.
        while (::recv(m_CClient.GetHandle(), discard, sizeof discard, MSG_DONTWAIT) > 0) {
        }
        DropClient();
    }
    m_CListen.Close();
}

void CTQServer::Interrupt()
{
    // Set before the shutdowns, so a thread they wake already finds the flag.
    m_bInterrupted = true;
    const int client = m_clientHandle.load();
    if (client != CTQSocket::kInvalid) ::shutdown(client, SHUT_RDWR);
    if (m_CListen.IsValid()) ::shutdown(m_CListen.GetHandle(), SHUT_RDWR);
}

} // namespace Tolvark::Net

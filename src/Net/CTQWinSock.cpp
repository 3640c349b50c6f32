/*
 * Wraps the system's socket calls so that a failure reaches the caller as an exception. Bind and
 * Listen make one call each; Accept, Send and Receive loop, because a signal can interrupt them
 * before anything was done (EINTR) and the call is then made again. Errors that are not retried go
 * to ThrowLastError, which reads errno, so nothing that could change errno may run between the
 * failing call and it. The started flag is bookkeeping: no call here checks it.
 */
#include "Net/CTQWinSock.h"

#include "Data/Exceptions/CTQException.h"
#include "Net/CTQSocket.h"
#include "Net/CTQSocketAddress.h"
#include "Net/TQWsaError.h"

#include <cerrno>
#include <sys/socket.h>

namespace Tolvark::Net {

using Data::CTQString;

namespace {

// Errors that accept passes on from a connection that failed while it waited in the
// backlog: they concern that connection, not the listening socket, and the next
// connection is to be waited for.
bool IsPendingConnectionError(int error)
{
    switch (error) {
    case ECONNABORTED:
    case EPROTO:
    case ENETDOWN:
    case ENOPROTOOPT:
    case EHOSTDOWN:
    case ENONET:
    case EHOSTUNREACH:
    case EOPNOTSUPP:
    case ENETUNREACH:
        return true;
    default:
        return false;
    }
}

} // namespace

CTQWinSock::~CTQWinSock()
{
    if (m_bStarted) m_bStarted = false;
}

void CTQWinSock::Startup()
{
    m_bStarted = true;
}

void CTQWinSock::ThrowLastError(const char* signature)
{
    // Copied first, since the calls that build the message may change errno.
    const int error = errno;
    // A negative code means the error has no counterpart; the message then carries the plain errno
    // value and a fixed text.
    const int code = TQWsaCodeOfErrno(error);
    throw Data::Exceptions::CTQException(
        CTQString::Format("Error calling '%s': %d: '%s'", signature, code >= 0 ? code : error,
                          code >= 0 ? TQWsaErrorText(code) : "Unknown error code."));
}

int CTQWinSock::Bind(const CTQSocket& socket, const CTQSocketAddress* address)
{
    // GetSockAddr is not const, as an address may rebuild its structure there, so the const has to
    // be cast away.
    auto* target = const_cast<CTQSocketAddress*>(address);
    const int result = ::bind(socket.GetHandle(), target->GetSockAddr(),
                              static_cast<socklen_t>(target->GetSockAddrLength()));
    if (result != 0)
        ThrowLastError(
            "int __thiscall Tolvark::Net::CTQWinSock::Bind(const class Tolvark::Net::CTQSocket &,const "
            "class Tolvark::Net::CTQSocketAddress *)");
    return result;
}

int CTQWinSock::Listen(const CTQSocket& socket, int backlog)
{
    const int result = ::listen(socket.GetHandle(), backlog);
    if (result != 0)
        ThrowLastError(
            "int __thiscall Tolvark::Net::CTQWinSock::Listen(const class Tolvark::Net::CTQSocket &,int)");
    return result;
}

void CTQWinSock::Accept(CTQSocket& client, const CTQSocket& listening, CTQSocketAddress* address)
{
    for (;;) {
        sockaddr_storage peer{};
        // Goes in as the room available and comes back as the size of the peer's address, so each
        // pass sets it anew.
        socklen_t length = sizeof peer;
        const int handle =
            ::accept4(listening.GetHandle(), reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
        if (handle >= 0) {
            // Attach closes whatever client held before, so one client object can take one
            // connection after another.
            client.Attach(handle);
            (void)address;
            return;
        }
        if (errno == EINTR || IsPendingConnectionError(errno)) continue;
        ThrowLastError(
            "void __thiscall Tolvark::Net::CTQWinSock::Accept(class Tolvark::Net::CTQSocket &,const class "
            "Tolvark::Net::CTQSocket &,class Tolvark::Net::CTQSocketAddress *)");
    }
}

int CTQWinSock::Send(const CTQSocket& socket, const char* data, int length, int flags)
{
    for (;;) {
        // A peer that went away must give an error, not end the process with a signal.
        const ssize_t sent =
            ::send(socket.GetHandle(), data, static_cast<std::size_t>(length), flags | MSG_NOSIGNAL);
        // This may be less than length; a caller that needs everything sent has to call again with
        // the rest.
        if (sent >= 0) return static_cast<int>(sent);
        if (errno == EINTR) continue;
        ThrowLastError(
            "int __thiscall Tolvark::Net::CTQWinSock::Send(const class Tolvark::Net::CTQSocket &,const "
            "char *,int,int)");
    }
}

int CTQWinSock::Receive(const CTQSocket& socket, char* buffer, int length, int flags)
{
    for (;;) {
        const ssize_t received = ::recv(socket.GetHandle(), buffer, static_cast<std::size_t>(length), flags);
        // For a non-zero length, 0 means that the peer has finished sending, not that the call
        // failed.
        if (received >= 0) return static_cast<int>(received);
        if (errno == EINTR) continue;
        ThrowLastError(
            "int __thiscall Tolvark::Net::CTQWinSock::Receive(const class Tolvark::Net::CTQSocket &,char "
            "*,int,int)");
    }
}

int CTQWinSock::Cleanup()
{
    m_bStarted = false;
    return 0;
}

} // namespace Tolvark::Net

/*
 * Owns one socket descriptor at a time, closing the old one before Create or Attach takes another.
 */
#include "Net/CTQSocket.h"

#include "Net/CTQWinSock.h"

#include <sys/socket.h>
#include <unistd.h>

namespace Tolvark::Net {

CTQSocket::~CTQSocket()
{
    if (IsValid()) ::close(m_hSocket);
}

bool CTQSocket::Create()
{
    if (IsValid()) Close();
    m_hSocket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    return IsValid();
}

int CTQSocket::Close()
{
    if (!IsValid()) return 0;
    const int handle = m_hSocket;
    // Cleared before the close, so that when the throw below happens the destructor does not close
    // the same number again.
    m_hSocket = kInvalid;
    if (::close(handle) != 0)
        CTQWinSock::ThrowLastError("int __thiscall Tolvark::Net::CTQSocket::Close(void)");
    return 0;
}

void CTQSocket::Attach(int handle)
{
    if (IsValid()) Close();
    m_hSocket = handle;
}

} // namespace Tolvark::Net

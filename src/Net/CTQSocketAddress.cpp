/*
 * Turns a host name and port into the sockaddr_in that the socket calls take. SetHost settles the
 * address once, in network byte order. GetSockAddr builds the structure afresh from the stored
 * address and port, so a later SetHost or SetPort shows up in the next call.
 */
#include "Net/CTQSocketAddress.h"

#include "Data/Exceptions/CTQException.h"

#include <arpa/inet.h>
#include <cstring>
#include <netdb.h>

namespace Tolvark::Net {

using Data::CTQString;
using Data::Exceptions::CTQException;

CTQSocketAddressIN::CTQSocketAddressIN(const CTQString& host, std::int32_t port) : m_iPort(port)
{
    SetHost(host);
}

sockaddr* CTQSocketAddressIN::GetSockAddr()
{
    m_sAddr = sockaddr_in{};
    m_sAddr.sin_family = AF_INET;
    m_sAddr.sin_port = htons(static_cast<std::uint16_t>(m_iPort));
    m_sAddr.sin_addr.s_addr = m_uAddress;
    // The pointer leads into this object: it lasts no longer than the object, and the next call
    // rewrites what it points to.
    return reinterpret_cast<sockaddr*>(&m_sAddr);
}

void CTQSocketAddressIN::SetHost(const CTQString& name)
{
    m_CHost = name;
    if (name.IsEmpty()) {
        m_uAddress = htonl(INADDR_ANY);
        return;
    }
    in_addr dotted{};
    if (::inet_pton(AF_INET, name.c_str(), &dotted) == 1) {
        m_uAddress = dotted.s_addr;
        return;
    }
    addrinfo hints{};
    // Asking for IPv4 alone is what makes the cast of ai_addr to sockaddr_in below valid.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int error = ::getaddrinfo(name.c_str(), nullptr, &hints, &found);
    if (error == EAI_NONAME || error == EAI_FAIL || error == EAI_NODATA || (error == 0 && !found)) {
        if (found) ::freeaddrinfo(found);
        throw CTQException(CTQString::Format("Could not resolve hostname '%o'", name));
    }
    if (error != 0)
        throw CTQException(
            CTQString::Format("Error while setting hostname '%o': '%s'", name, ::gai_strerror(error)));
    m_uAddress = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
    ::freeaddrinfo(found);
}

} // namespace Tolvark::Net

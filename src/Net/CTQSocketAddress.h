#pragma once
#include "Data/CTQString.h"

#include <cstdint>
#include <netinet/in.h>
#include <sys/socket.h>

namespace Tolvark::Net {

class CTQSocketAddress {
public:
    virtual ~CTQSocketAddress() = default;
    virtual sockaddr* GetSockAddr() = 0;
    virtual int GetSockAddrLength() const = 0;
};

// An IPv4 address and port; an empty host name means every interface.
class CTQSocketAddressIN : public CTQSocketAddress {
public:
    CTQSocketAddressIN() = default;
    CTQSocketAddressIN(const Data::CTQString& host, std::int32_t port);

    sockaddr* GetSockAddr() override;
    int GetSockAddrLength() const override { return static_cast<int>(sizeof(sockaddr_in)); }

    // Tries the name as a dotted address, then resolves it; throws when it cannot.
    void SetHost(const Data::CTQString& name);
    void SetPort(std::int32_t port) { m_iPort = port; }
    const Data::CTQString& GetHost() const { return m_CHost; }
    std::int32_t GetPort() const { return m_iPort; }
    // Network byte order.
    std::uint32_t GetAddress() const { return m_uAddress; }

private:
    Data::CTQString m_CHost;
    std::int32_t m_iPort = 0;
    std::uint32_t m_uAddress = 0;
    sockaddr_in m_sAddr{};
};

} // namespace Tolvark::Net

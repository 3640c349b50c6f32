/*
 * Presents the TCP server as a byte stream: a read takes what one receive delivers, while a write
 * repeats sends until all bytes are taken. One mutex keeps reads, writes, closing and
 * disconnecting apart. A receive of 0 bytes, which follows an interrupt, marks the end of the
 * stream.
 */
#include "Net/CTQIOServerSocketStream.h"

#include "Data/Exceptions/CTQException.h"

namespace Tolvark::Net {

CTQIOServerSocketStream::CTQIOServerSocketStream(std::int32_t port) : CTQServer(port)
{
    m_bOpen = true;
}

CTQIOServerSocketStream::~CTQIOServerSocketStream() = default;

void CTQIOServerSocketStream::Open(const Data::CTQString&)
{
    throw Data::Exceptions::CTQException("Open is not supported on CTQIOServerSocketStream");
}

std::int32_t CTQIOServerSocketStream::Read(char* buffer, std::int32_t count)
{
    if (count <= 0) return 0;
    int received = 0;
    {
        std::lock_guard lock(m_lock);
        received = Receive(buffer, count);
    }
    if (received == 0) m_bEOF = true;
    m_iReadCount += received;
    return received;
}

std::int32_t CTQIOServerSocketStream::Write(const char* data, std::int32_t count)
{
    std::lock_guard lock(m_lock);
    std::int32_t written = 0;
    // One send may take only part: if 4 of 10 bytes go, the next starts at offset 4 with 6 left.
    while (written < count) {
        const int sent = Send(data + written, count - written);
        if (sent <= 0) break;
        written += sent;
    }
    m_iWriteCount += written;
    return written;
}

void CTQIOServerSocketStream::Close()
{
    std::lock_guard lock(m_lock);
    Net::CTQServer::Close();
    m_bOpen = false;
}

void CTQIOServerSocketStream::Disconnect()
{
    std::lock_guard lock(m_lock);
    Net::CTQServer::Disconnect();
}

void CTQIOServerSocketStream::Interrupt()
{
    // Takes no lock, because a waiting read or write holds m_lock and this call is what must wake
    // it.
    Net::CTQServer::Interrupt();
}

} // namespace Tolvark::Net

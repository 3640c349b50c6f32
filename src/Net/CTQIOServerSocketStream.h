#pragma once
// The editor connection, a stream of the IO family over the TCP server: the input side
// reads commands, the output side sends replies. A read never reports the end of the
// stream: when the editor disconnects, the next read waits for the next connection.
#include "IO/ITQIStream.h"
#include "IO/ITQOStream.h"
#include "Net/CTQServer.h"

#include <mutex>

namespace Tolvark::Net {

class CTQIOServerSocketStream : public IO::CTQIStream<char>, public IO::CTQOStream<char>, public CTQServer {
public:
    // Listens on the port at once.
    explicit CTQIOServerSocketStream(std::int32_t port);
    ~CTQIOServerSocketStream() override;

    void Open(const Data::CTQString& name) override;
    std::int32_t Read(char* buffer, std::int32_t count) override;
    // Sends all bytes, waiting for a client when none is connected; bytes for a client
    // whose connection failed are discarded (see CTQServer::Send).
    std::int32_t Write(const char* data, std::int32_t count) override;
    void Close() override;
    // Drops the client, for one that sent what cannot be read.
    void Disconnect();

    // Ends a read or write that waits, from another thread; the stream then reads as
    // ended.
    void Interrupt();

private:
    std::mutex m_lock;
};

} // namespace Tolvark::Net

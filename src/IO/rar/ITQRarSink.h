#pragma once
#include <cstddef>

namespace Tolvark::IO::Rar {

// Where a member's bytes go as the decoder produces them: in order, in pieces of up to the
// window's size, so a member of any size passes through without being held whole.
class ITQRarSink {
public:
    virtual ~ITQRarSink() = default;
    virtual void Write(const char* data, std::size_t size) = 0;
};

} // namespace Tolvark::IO::Rar

/*
 * Gives access to error, debug and information streams without tying callers to a concrete log.
 */
#pragma once
#include "IO/ITQOStream.h"

namespace Tolvark::IO {

class ILog {
public:
    virtual ~ILog() = default;
    virtual ITQOStream<char>* GetErrorStream() = 0;
    virtual ITQOStream<char>* GetDebugStream() = 0;
    virtual ITQOStream<char>* GetInfoStream() = 0;
};

} // namespace Tolvark::IO

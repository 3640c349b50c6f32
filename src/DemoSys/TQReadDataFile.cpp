/*
 * Borrows the shared dispatcher to copy one file into memory, and closes it on both the normal and
 * the throwing path.
 */
#include "DemoSys/TQReadDataFile.h"

#include "DemoSys/CTQStreamDispatcher.h"

namespace Tolvark::DemoSys {

bool TQReadDataFile(const std::string& name, std::vector<std::uint8_t>& bytes)
{
    auto& dispatcher = CTQStreamDispatcher::Instance();
    bytes.clear();
    bool opened = false;
    try {
        IO::ITQIStream<char>* stream = dispatcher.Open(name.c_str());
        const char* data = dispatcher.GetData();
        const int length = dispatcher.GetDataLength();
        // An empty file counts as opened even without a data pointer: the answer is true and bytes
        // stays empty.
        opened = stream && stream->IsOpen() && length >= 0 && (data || length == 0);
        if (opened && length > 0) bytes.assign(data, data + length);
    } catch (...) {
        dispatcher.Close();
        throw;
    }
    dispatcher.Close();
    return opened;
}

} // namespace Tolvark::DemoSys

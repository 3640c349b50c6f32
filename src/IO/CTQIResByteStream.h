#pragma once
// Input over a resource of type "IMAGE" built into the executable. The bytes belong to the
// executable: closing the stream frees nothing.
#include "IO/CTQMStream.h"

namespace Tolvark::IO {

class CTQIResByteStream : public CTQIMStream<char> {
public:
    // Throws "Finding resource of type '%s' failed: %s." when there is no such resource.
    explicit CTQIResByteStream(const char* name);
    void Open(const Data::CTQString& name) override;
};

} // namespace Tolvark::IO

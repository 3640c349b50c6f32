#pragma once
// The files an effect's `#include` lines name, opened through the data-file opener (disk,
// the demo archive or a RAR file), as D3DX include handlers hand them to the compiler. The
// effect files built into the player are served from the shader manager and never touch
// the archive.
#include "platform/fx/EffectPreprocessor.h"

#include <cstdint>
#include <string>

namespace quarn::fx {

class D3DXInclude {
public:
    D3DXInclude() = default;
    ~D3DXInclude();
    D3DXInclude(const D3DXInclude&) = delete;
    D3DXInclude& operator=(const D3DXInclude&) = delete;

    // Hands out the file's bytes, valid until Close; false with no data when the file cannot
    // be read (any exception of the opener included).
    bool Open(const std::string& fileName, const void** data, std::uint32_t* size);
    void Close(const void* data);

    // The bytes of a whole file at once, for the effect compiler.
    bool Read(const std::string& fileName, std::string& bytes);
    // An opener for the effect compiler that reads through this handler.
    pallomir::fx::EffectIncludeOpener Opener();

private:
    bool m_open = false;
};

} // namespace quarn::fx

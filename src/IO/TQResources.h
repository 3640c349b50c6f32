#pragma once
// Files built into the executable (the loading picture, the dialog banner). The build
// turns each into a source file that registers it here at start-up.
#include <cstddef>

namespace Tolvark::IO {

struct TQResource {
    const char* name;
    const char* type;
    const unsigned char* data;
    std::size_t size;
};

// Registers a resource; called by the generated sources.
void TQRegisterResource(const TQResource& resource);
// The resource with this name and type (letter case ignored), or null.
const TQResource* TQFindResource(const char* name, const char* type);

// Static registration object used by the generated sources.
struct TQResourceRegistration {
    explicit TQResourceRegistration(const TQResource& resource) { TQRegisterResource(resource); }
};

} // namespace Tolvark::IO

/*
 * Looks up a built-in "IMAGE" resource by name and presents its bytes in place as a memory stream.
 * The lookup runs while the base class is being constructed, so a missing name throws before any
 * stream exists.
 */
#include "IO/CTQIResByteStream.h"

#include "Data/Exceptions/CTQException.h"
#include "IO/TQResources.h"

namespace Tolvark::IO {

namespace {
const TQResource& Find(const char* name)
{
    const TQResource* resource = TQFindResource(name, "IMAGE");
    if (!resource)
        throw Data::Exceptions::CTQException(
            Data::CTQString::Format("Finding resource of type '%s' failed: %s.", "IMAGE",
                                    "The specified resource name cannot be found"));
    return *resource;
}
} // namespace

// The base class wants a mutable pointer, hence the const_cast; Read only copies out of the block.
CTQIResByteStream::CTQIResByteStream(const char* name)
    : CTQIMStream<char>(const_cast<char*>(reinterpret_cast<const char*>(Find(name).data)),
                        static_cast<std::int32_t>(Find(name).size), TQ_RELEASE_NONE)
{
}

void CTQIResByteStream::Open(const Data::CTQString&)
{
    throw Data::Exceptions::CTQException("Open is not supported on CTQIResByteStream");
}

} // namespace Tolvark::IO

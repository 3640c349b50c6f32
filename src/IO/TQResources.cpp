/*
 * Keeps a process-wide table of built-in resources, filled by registration and searched in order,
 * so the first of two equal entries wins.
 */
#include "IO/TQResources.h"

#include "Data/CTQString.h"

#include <vector>

namespace Tolvark::IO {

namespace {
std::vector<TQResource>& Table()
{
    // Created on first call, so registrations from other files' static initialisers work in any
    // order.
    static std::vector<TQResource> table;
    return table;
}
} // namespace

void TQRegisterResource(const TQResource& resource)
{
    Table().push_back(resource);
}

const TQResource* TQFindResource(const char* name, const char* type)
{
    if (!name || !type) return nullptr;
    for (const auto& r : Table())
        if (Data::CTQString::Compare(r.name, name) == 0 && Data::CTQString::Compare(r.type, type) == 0)
            return &r;
    return nullptr;
}

} // namespace Tolvark::IO

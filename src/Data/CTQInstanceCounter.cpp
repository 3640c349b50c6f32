/*
 * Keeps a running count per type text, starting at zero on the first increment, and returns the
 * new count from each change.
 */
#include "Data/CTQInstanceCounter.h"

#include "Data/CTQString.h"
#include "Data/Exceptions/CTQException.h"

namespace Tolvark::Common {

int CTQInstanceCounter::Increment(const char* type)
{
    return ++m_counts[type ? type : ""];
}

int CTQInstanceCounter::Decrement(const char* type)
{
    auto it = m_counts.find(type ? type : "");
    if (it == m_counts.end())
        throw Data::Exceptions::CTQException(
            Data::CTQString::Format("Could not decrement instance for type '%s' as it was missing.", type));
    // The entry stays in the map even when its count reaches zero.
    return --it->second;
}

} // namespace Tolvark::Common

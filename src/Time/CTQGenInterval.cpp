/*
 * Keeps the throw out of the template, so the header needs no exception include.
 */
#include "Time/CTQGenInterval.h"

#include "Data/Exceptions/CTQException.h"

namespace Tolvark::Time {

void TQThrowNegativeLength()
{
    throw Data::Exceptions::CTQException("Interval's length has been set negative!");
}

} // namespace Tolvark::Time

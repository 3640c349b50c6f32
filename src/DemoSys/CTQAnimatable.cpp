#include "DemoSys/CTQAnimatable.h"

#include "Data/Exceptions/CTQException.h"

namespace Tolvark::DemoSys {

CTQParam* CTQAnimatable::GetParam(unsigned index)
{
    // An index from the editor must not read past the block.
    if (index >= m_CParams.GetCount()) throw Data::Exceptions::CTQException("Index out of bounds");
    return m_CParams.GetAt(index);
}

} // namespace Tolvark::DemoSys

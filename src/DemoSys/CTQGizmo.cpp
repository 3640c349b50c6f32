/*
 * Hands the group's own CTQObject base, already constructed, to CTQParam as value.
 */
#include "DemoSys/CTQGizmo.h"

namespace Tolvark::DemoSys {

CTQGizmo::CTQGizmo(const char* name) : CTQParam(static_cast<Data::CTQObject<Data::_, CTQGizmo>*>(this), name)
{
}

} // namespace Tolvark::DemoSys

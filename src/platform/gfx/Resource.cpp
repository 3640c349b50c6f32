#include "platform/gfx/Resource.h"

#include "platform/gfx/Device.h"

namespace pallomir::gfx {

Resource::~Resource()
{
    m_device->ForgetResource(this);
}

} // namespace pallomir::gfx

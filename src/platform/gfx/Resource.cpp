/*
 * Registers each resource with its device, and unregisters it on destruction unless already
 * orphaned.
 */
#include "platform/gfx/Resource.h"

#include "platform/gfx/Device.h"

namespace pallomir::gfx {

Resource::Resource(Device& device) : m_device(&device)
{
    device.RegisterResource(this);
}

Resource::~Resource()
{
    if (m_device) m_device->ForgetResource(this);
}

} // namespace pallomir::gfx

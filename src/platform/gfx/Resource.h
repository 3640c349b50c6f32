#pragma once
// Base of every object a device hands out. Destroying one tells the device, which drops
// any binding of it, so a released texture or buffer is never drawn from.
namespace pallomir::gfx {

class Device;

class Resource {
public:
    virtual ~Resource();
    Resource(const Resource&) = delete;
    Resource& operator=(const Resource&) = delete;

    Device& GetDevice() const { return *m_device; }

protected:
    explicit Resource(Device& device) : m_device(&device) {}

private:
    Device* m_device;
};

} // namespace pallomir::gfx

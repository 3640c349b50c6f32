#pragma once
// Base of every object a device hands out. Destroying one tells the device, which drops
// any binding of it, so a released texture or buffer is never drawn from. A resource that
// outlives its device is orphaned: it refuses further use and frees nothing in GL, whose
// context went with the device.
namespace pallomir::gfx {

class Device;

class Resource {
public:
    virtual ~Resource();
    Resource(const Resource&) = delete;
    Resource& operator=(const Resource&) = delete;

    Device& GetDevice() const { return *m_device; }
    bool IsOrphaned() const { return m_device == nullptr; }

protected:
    explicit Resource(Device& device);

private:
    friend class Device;
    void Orphan() { m_device = nullptr; }

    Device* m_device;
};

} // namespace pallomir::gfx

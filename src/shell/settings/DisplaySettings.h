/*
 * Keeps two parallel sets of fields and lets callers work on one of them without asking which.
 * Each accessor tests IsWindowed at the call and picks the matching field, so flipping that flag
 * redirects them all and copies nothing between the halves. The halves differ in one point: the
 * windowed one has its own width and height, while the full-screen one takes its size from its
 * display mode.
 */
#pragma once
// One set of display settings, copied by value between start-up, the settings dialog and
// the engine. It holds a windowed and a full-screen half; `windowed` says which is in use.
// The adapter, device and combo pointers point into the DisplayEnumeration they came from.
#include "engine/core/D3DAdapterInfo.h"

#include <cstdint>

namespace quarn {

// The pointers are not owned and a copy shares them, so the enumeration has to outlive every copy
// whose pointers are still used.
struct DisplaySettings {
    // Set this before calling an accessor or setter; a reference obtained earlier stays bound to
    // the half it came from.
    bool IsWindowed = true;

    const D3DAdapterInfo* pWindowed_AdapterInfo = nullptr;
    const D3DDeviceInfo* pWindowed_DeviceInfo = nullptr;
    // Null until a configuration has been chosen.
    const D3DDeviceCombo* pWindowed_DeviceCombo = nullptr;
    D3DDISPLAYMODE Windowed_DisplayMode; // the adapter's desktop mode
    D3DFORMAT Windowed_DepthStencilBufferFormat = TQFMT_UNKNOWN;
    D3DMULTISAMPLE_TYPE Windowed_MultisampleType = D3DMULTISAMPLE_NONE;
    // Counts from 0: a type with 4 quality levels takes 0 to 3.
    std::uint32_t Windowed_MultisampleQuality = 0;
    VertexProcessingType Windowed_VertexProcessingType = HARDWARE_VP;
    std::uint32_t Windowed_PresentInterval = D3DPRESENT_INTERVAL_DEFAULT;
    // Back-buffer size in pixels; it must not be negative, because it is later cast to an unsigned
    // type.
    int Windowed_Width = 0;
    int Windowed_Height = 0;

    const D3DAdapterInfo* pFullscreen_AdapterInfo = nullptr;
    const D3DDeviceInfo* pFullscreen_DeviceInfo = nullptr;
    const D3DDeviceCombo* pFullscreen_DeviceCombo = nullptr;
    D3DDISPLAYMODE Fullscreen_DisplayMode; // the mode switched to
    D3DFORMAT Fullscreen_DepthStencilBufferFormat = TQFMT_UNKNOWN;
    D3DMULTISAMPLE_TYPE Fullscreen_MultisampleType = D3DMULTISAMPLE_NONE;
    std::uint32_t Fullscreen_MultisampleQuality = 0;
    VertexProcessingType Fullscreen_VertexProcessingType = HARDWARE_VP;
    std::uint32_t Fullscreen_PresentInterval = D3DPRESENT_INTERVAL_DEFAULT;

    // Shared by both halves; 4:3 is about 1.333 and 16:9 about 1.778.
    float AspectRatio = 4.0f / 3.0f; // physical width over height of the monitor

    // The half in use.
    const D3DAdapterInfo* AdapterInfo() const
    {
        return IsWindowed ? pWindowed_AdapterInfo : pFullscreen_AdapterInfo;
    }
    const D3DDeviceInfo* DeviceInfo() const
    {
        return IsWindowed ? pWindowed_DeviceInfo : pFullscreen_DeviceInfo;
    }
    const D3DDeviceCombo* DeviceCombo() const
    {
        return IsWindowed ? pWindowed_DeviceCombo : pFullscreen_DeviceCombo;
    }
    // The non-const forms return the live field, so an assignment through them changes the half in
    // use and leaves the other alone.
    D3DDISPLAYMODE& DisplayMode() { return IsWindowed ? Windowed_DisplayMode : Fullscreen_DisplayMode; }
    const D3DDISPLAYMODE& DisplayMode() const
    {
        return IsWindowed ? Windowed_DisplayMode : Fullscreen_DisplayMode;
    }
    D3DFORMAT& DepthStencilBufferFormat()
    {
        return IsWindowed ? Windowed_DepthStencilBufferFormat : Fullscreen_DepthStencilBufferFormat;
    }
    D3DFORMAT DepthStencilBufferFormat() const
    {
        return IsWindowed ? Windowed_DepthStencilBufferFormat : Fullscreen_DepthStencilBufferFormat;
    }
    D3DMULTISAMPLE_TYPE& MultisampleType()
    {
        return IsWindowed ? Windowed_MultisampleType : Fullscreen_MultisampleType;
    }
    D3DMULTISAMPLE_TYPE MultisampleType() const
    {
        return IsWindowed ? Windowed_MultisampleType : Fullscreen_MultisampleType;
    }
    std::uint32_t& MultisampleQuality()
    {
        return IsWindowed ? Windowed_MultisampleQuality : Fullscreen_MultisampleQuality;
    }
    std::uint32_t MultisampleQuality() const
    {
        return IsWindowed ? Windowed_MultisampleQuality : Fullscreen_MultisampleQuality;
    }
    // Has no writable twin; to change the value, assign the field of the wanted half by name.
    VertexProcessingType GetVertexProcessingType() const
    {
        return IsWindowed ? Windowed_VertexProcessingType : Fullscreen_VertexProcessingType;
    }
    std::uint32_t& PresentInterval()
    {
        return IsWindowed ? Windowed_PresentInterval : Fullscreen_PresentInterval;
    }
    std::uint32_t PresentInterval() const
    {
        return IsWindowed ? Windowed_PresentInterval : Fullscreen_PresentInterval;
    }
    // Replaces this one pointer. The device and combo of the half keep pointing at the previous
    // adapter's entries until they are set as well.
    void SetAdapterInfo(const D3DAdapterInfo* adapter)
    {
        (IsWindowed ? pWindowed_AdapterInfo : pFullscreen_AdapterInfo) = adapter;
    }
    void SetDeviceInfo(const D3DDeviceInfo* device)
    {
        (IsWindowed ? pWindowed_DeviceInfo : pFullscreen_DeviceInfo) = device;
    }
    void SetDeviceCombo(const D3DDeviceCombo* combo)
    {
        (IsWindowed ? pWindowed_DeviceCombo : pFullscreen_DeviceCombo) = combo;
    }
};

} // namespace quarn

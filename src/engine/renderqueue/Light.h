#pragma once
// A light of a scene: the fields of a Direct3D 9 light with a name and an enabled flag.
// The render queue reads the colour, the ambient colour and the position of enabled lights.
// A scene modifier hands its lights to light modifiers through its output slots.
#include "Data/CTQString.h"
#include "DemoSys/IModifierData.h"
#include "platform/gfx/GfxTypes.h"

#include <cstdint>

namespace quarn {

struct Light : Tolvark::DemoSys::CTQModifierData<Light> {
    Tolvark::Data::CTQString name;
    std::int32_t type = 1; // point
    pallomir::gfx::ColorValue diffuse;
    pallomir::gfx::ColorValue specular;
    pallomir::gfx::ColorValue ambient;
    pallomir::gfx::Vector3 position;
    pallomir::gfx::Vector3 direction;
    float range = 0, falloff = 0, attenuation0 = 0, attenuation1 = 0, attenuation2 = 0;
    float theta = 0, phi = 0;
    bool enabled = true;
};

} // namespace quarn

#pragma once
// A colour: four floats (nominally 0 to 1) kept in step with the packed 32-bit ARGB value
// (alpha in the high byte, then red, green, blue). Also a parameter value type.
#include "Data/TQValueTypes.h"

#include <cstdint>

namespace quarn {

class Color : public Tolvark::Data::CTQObject<std::uint32_t, Color> {
public:
    Color() = default;
    Color(float red, float green, float blue, float alpha);
    Color(const Color& other);
    Color& operator=(const Color& other);

    // Packs the components as they are, each clamped to the byte range.
    static std::uint32_t Pack(float red, float green, float blue, float alpha);
    // Sets value and the four components from a packed value.
    void SetPacked(std::uint32_t packed);
    std::uint32_t GetPacked() const { return m_value; }

    Tolvark::Data::IType* GetType() const override;
    // A colour brighter than 1 is scaled down uniformly so its largest component prints 255.
    const char* ToString() const override;
    void FromString(const char* text) override;
    void Assign(const Tolvark::Data::IObject& other) override;
    Tolvark::Data::IObject* Clone() const override { return new Color(*this); }

    float r = 0, g = 0, b = 0, a = 0;
};

} // namespace quarn

namespace Tolvark::Data {
template <> struct TQTypeName<quarn::Color> {
    static constexpr const char* value = "class quarn::Color";
};
} // namespace Tolvark::Data

/*
 * Converts a colour between four floats and one packed 32-bit value, and to and from text.
 * Constructing from components packs them, and SetPacked goes the other way; FromString and Assign
 * both end in SetPacked. ToString works from the floats, not the packed value, so it reflects
 * direct changes to the public components and brightness above 1.
 */
#include "Data/Color.h"

#include <algorithm>
#include <cmath>

namespace quarn {

namespace {
std::uint32_t ToByte(float scaled)
{
    // Truncation toward zero; out-of-range components would spill into their neighbours.
    const float t = std::trunc(scaled);
    // Written as a negation so that NaN also gives 0, since every comparison with it is false.
    if (!(t > 0)) return 0;
    // The limit is tested before the cast, because converting a float too large for the integer
    // type is undefined. For example, 0.5 scales to 127.5 and becomes 127.
    return t >= 255.0f ? 255u : static_cast<std::uint32_t>(t);
}

std::uint32_t PackBytes(std::uint32_t red, std::uint32_t green, std::uint32_t blue, std::uint32_t alpha)
{
    // Each part must already be within 0 to 255: red 255, green 128, blue 0 and alpha 255 give
    // 0xFFFF8000.
    return (alpha << 24) | (red << 16) | (green << 8) | blue;
}
} // namespace

Color::Color(float red, float green, float blue, float alpha) : r(red), g(green), b(blue), a(alpha)
{
    m_value = Pack(red, green, blue, alpha);
}

Color::Color(const Color& other) : CTQObject(other), r(other.r), g(other.g), b(other.b), a(other.a) {}

Color& Color::operator=(const Color& other)
{
    m_value = other.m_value;
    r = other.r;
    g = other.g;
    b = other.b;
    a = other.a;
    return *this;
}

std::uint32_t Color::Pack(float red, float green, float blue, float alpha)
{
    return PackBytes(ToByte(red * 255.0f), ToByte(green * 255.0f), ToByte(blue * 255.0f),
                     ToByte(alpha * 255.0f));
}

void Color::SetPacked(std::uint32_t packed)
{
    // The value is stored exactly as given, not repacked from the floats derived below.
    m_value = packed;
    b = static_cast<float>(packed & 255u) / 255.0f;
    g = static_cast<float>((packed >> 8) & 255u) / 255.0f;
    r = static_cast<float>((packed >> 16) & 255u) / 255.0f;
    a = static_cast<float>(packed >> 24) / 255.0f;
}

Tolvark::Data::IType* Color::GetType() const
{
    return Tolvark::Data::CTQType<Color>::Instance();
}

const char* Color::ToString() const
{
    // The 1.0 in the list keeps colours already in range from being brightened. Alpha is scaled
    // too: red 2, green 1, blue 0, alpha 1 gives a factor of 0.5 and the bytes 255, 127, 0, 127.
    const float m = std::max({1.0f, a, b, g, r});
    const float s = 1.0f / m;
    const std::uint32_t packed = PackBytes(ToByte(r * 255.0f * s), ToByte(g * 255.0f * s),
                                           ToByte(b * 255.0f * s), ToByte(a * 255.0f * s));
    return Tolvark::Data::TQColorValueToText(packed);
}

void Color::FromString(const char* text)
{
    std::uint32_t packed = 0;
    Tolvark::Data::TQValueFromText(text, packed);
    SetPacked(packed);
}

void Color::Assign(const Tolvark::Data::IObject& other)
{
    // A packed source skips the trip through text. The components become multiples of 1/255 and
    // end up no higher than 1.
    if (const auto* packed = dynamic_cast<const CTQObject<std::uint32_t, Color>*>(&other)) {
        SetPacked(packed->Get());
        return;
    }
    FromString(other.ToString());
}

} // namespace quarn

#pragma once
// Floats and the texts the runtime library's twelve-significant-digit conversion gives them;
// the value types print their floats through the same conversion.
namespace pallomir::test {

struct FloatText {
    float value;
    const char* text;
};

inline constexpr FloatText kFloatTexts[] = {
    {0.1f, "0.10000000149"},
    {100.0f, "100."},
    {-0.05f, "-5.00000007451e-002"},
    {0.05f, "5.00000007451e-002"},
    {1.0f, "1."},
    {0.25f, "0.25"},
    {1.125f, "1.125"},
    {1e20f, "1.00000002004e+020"},
    {0.0f, "0."},
    {123456789012.0f, "123456790528."},
};

} // namespace pallomir::test

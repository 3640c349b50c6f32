#pragma once
// What an effect parameter's declared type holds, and the numbers its initialiser gives.
#include <string>
#include <vector>

namespace pallomir::fx {

struct EffectValueType {
    enum class Base { Bool, Int, Float, Texture, Sampler, String, Other } base = Base::Other;
    unsigned rows = 1;    // a vector has one row of `columns` components
    unsigned columns = 1; // a scalar is 1 x 1
    bool IsMatrix() const { return rows > 1; }
    unsigned Components() const { return rows * columns; }
};

// "float4x3", "half2", "bool", "matrix", "matrix<float, 3, 3>", "vector<int, 2>", "texture2D",
// "sampler2D", "string" ... (type words in any letter case for textures and samplers).
EffectValueType ParseEffectValueType(const std::string& type);

// The numbers of an initialiser in the order written ("{1, -2.5}", "float4(0, 0, 1, 1)",
// "true"), booleans as 1 and 0; constructor names contribute no numbers.
std::vector<float> InitializerNumbers(const std::string& initializer);

} // namespace pallomir::fx

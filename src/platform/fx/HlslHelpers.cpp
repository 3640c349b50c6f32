/*
 * Builds HLSL helper functions as text, which mended effect code calls by their pm_ names. The
 * noise source is fixed, while the unpack and array helpers are generated for a given component
 * count. Nothing is remembered between calls, so a caller that wants a helper defined once must
 * ask for it once.
 */
#include "platform/fx/HlslHelpers.h"

#include <vector>

namespace pallomir::fx {
namespace {

const char* const kComponents = "xyzw";

std::string VectorType(const std::string& scalar, unsigned n)
{
    return n == 1 ? scalar : scalar + std::to_string(n);
}

// Every way of writing n as an ordered sum of at least two positive parts.
void Splits(unsigned left, std::vector<unsigned>& parts, std::vector<std::vector<unsigned>>& out)
{
    // Nothing is left to hand out, so the split is complete. A single part is dropped, as it
    // splits nothing; for 3 this leaves 1+1+1, 1+2 and 2+1.
    if (left == 0) {
        if (parts.size() >= 2) out.push_back(parts);
        return;
    }
    for (unsigned part = 1; part <= left; ++part) {
        parts.push_back(part);
        Splits(left - part, parts, out);
        parts.pop_back();
    }
}

} // namespace

// The float4 version does the work and the others pad with zeros. A zero coordinate has fraction 0
// and fade weight 0, so corners one step along it add nothing, and pm_noise(float) reduces to two
// corners along x.
std::string NoiseHlsl()
{
    // An integer hash of the lattice point picks one of the sixteen diagonal gradients; the
    // quintic fade weighs the corners.
    return R"(uint pm_hash(uint x) { x ^= x >> 16; x *= 0x7feb352du; x ^= x >> 15; x *= 0x846ca68bu; x ^= x >> 16; return x; }
float pm_fade(float t) { return t * t * t * (t * (t * 6.0 - 15.0) + 10.0); }
float pm_noise(float4 p)
{
    float4 cell = floor(p);
    float4 f = p - cell;
    int4 c = (int4)cell;
    float4 w = float4(pm_fade(f.x), pm_fade(f.y), pm_fade(f.z), pm_fade(f.w));
    float sum = 0.0;
    for (int corner = 0; corner < 16; ++corner) {
        int4 o = int4(corner & 1, (corner >> 1) & 1, (corner >> 2) & 1, (corner >> 3) & 1);
        float4 wo = lerp(1.0 - w, w, (float4)o);
        int4 q = c + o;
        uint h = pm_hash(asuint(q.x) ^ pm_hash(asuint(q.y) ^ pm_hash(asuint(q.z) ^ pm_hash(asuint(q.w)))));
        float4 g = float4((h & 1u) != 0u ? 1.0 : -1.0, (h & 2u) != 0u ? 1.0 : -1.0, (h & 4u) != 0u ? 1.0 : -1.0,
                          (h & 8u) != 0u ? 1.0 : -1.0);
        sum += wo.x * wo.y * wo.z * wo.w * dot(g, f - (float4)o);
    }
    return sum;
}
float pm_noise(float p) { return pm_noise(float4(p, 0.0, 0.0, 0.0)); }
float pm_noise(float2 p) { return pm_noise(float4(p, 0.0, 0.0)); }
float pm_noise(float3 p) { return pm_noise(float4(p, 0.0)); }
)";
}

// Meant for 2 to 4 components: fewer give no split and an empty text, and kComponents has only
// four letters. The split 2+1+1 of 4 yields a0 = v.xy; a1 = v.z; a2 = v.w;
std::string UnpackHlsl(unsigned components)
{
    std::vector<std::vector<unsigned>> splits;
    std::vector<unsigned> parts;
    Splits(components, parts, splits);
    std::string text;
    const std::string name = "pm_unpack_float" + std::to_string(components);
    for (const std::vector<unsigned>& split : splits) {
        std::string parameters = VectorType("float", components) + " v";
        std::string body;
        unsigned at = 0;
        for (size_t k = 0; k < split.size(); ++k) {
            const std::string argument = "a" + std::to_string(k);
            parameters += ", out " + VectorType("float", split[k]) + " " + argument;
            body += " " + argument + " = v." + std::string(kComponents + at, split[k]) + ";";
            at += split[k];
        }
        text += "void " + name + "(" + parameters + ") {" + body + " }\n";
    }
    return text;
}

// The typedef gives the array type a name that can stand as a return type. The overload that takes
// an array returns it unchanged, so the caller needn't know whether its expression is a vector or
// already an array.
std::string ToArrayHlsl(const std::string& scalar, unsigned components)
{
    const std::string suffix = scalar + std::to_string(components);
    const std::string array = "pm_array_" + suffix;
    std::string list;
    for (unsigned c = 0; c < components; ++c)
        list += std::string(c ? ", " : "") + "v." + kComponents[c];
    return "typedef " + scalar + " " + array + "[" + std::to_string(components) + "];\n" + array +
           " pm_to_array_" + suffix + "(" + VectorType(scalar, components) + " v) { " + array + " r = { " +
           list + " }; return r; }\n" + array + " pm_to_array_" + suffix + "(" + array +
           " v) { return v; }\n";
}

} // namespace pallomir::fx

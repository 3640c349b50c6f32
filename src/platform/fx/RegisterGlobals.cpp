/*
 * Writes GLSL assignments that copy values out of an array of vec4 registers into the members of a
 * struct variable. Describe walks the top-level members; Member, Value and Struct recurse through
 * arrays and nested structs, carrying the GLSL expression of the target and its byte offset, until
 * each leaf becomes one statement. Vector turns an offset into a register expression and Convert
 * adapts it to the target's type. On failure the outputs and the renaming stay half done, so they
 * must not be used.
 */
#include "platform/fx/RegisterGlobals.h"

namespace pallomir::fx {
namespace {

constexpr unsigned kRegisterBytes = 16;

std::string MemberName(unsigned index)
{
    return "pm_m" + std::to_string(index);
}

std::string VectorType(const char* prefix, const char* scalar, unsigned components)
{
    return components == 1 ? std::string(scalar) : prefix + std::string("vec") + std::to_string(components);
}

} // namespace

bool RegisterGlobals::Describe(spirv_cross::TypeID block, const std::string& variable,
                               std::vector<ConstantInfo>& constants, std::string& statements,
                               std::string& errors)
{
    const spirv_cross::SPIRType& type = m_compiler.get_type(block);
    for (unsigned i = 0; i < type.member_types.size(); ++i) {
        const unsigned offset = m_compiler.type_struct_member_offset(type, i);
        const auto size = static_cast<unsigned>(m_compiler.get_declared_struct_member_size(type, i));
        ConstantInfo info;
        info.name = m_compiler.get_member_name(type.self, i);
        info.firstRegister = offset / kRegisterBytes;
        info.component = offset % kRegisterBytes / 4;
        // Counts the registers touched, not just the bytes: 8 bytes at offset 28 start at
        // component 3 and need (12 + 8 + 15) / 16 = 2 registers.
        info.registerCount = (offset % kRegisterBytes + size + kRegisterBytes - 1) / kRegisterBytes;
        // glslang keeps an HLSL row as a GLSL column: its row-major matrices are HLSL's
        // column-major ones.
        info.rowMajor = m_compiler.get_type(type.member_types[i]).columns > 1 &&
                        !m_compiler.has_member_decoration(type.self, i, spv::DecorationRowMajor);
        constants.push_back(info);
        if (!Member(type, i, variable + "." + MemberName(i), 0, statements, errors)) return false;
        // Renamed only after Member, whose error message looks up the name from the source. The
        // expression passed to it already uses the new name.
        m_compiler.set_member_name(type.self, i, MemberName(i));
    }
    return true;
}

bool RegisterGlobals::Member(const spirv_cross::SPIRType& parent, unsigned index,
                             const std::string& expression, unsigned offset, std::string& statements,
                             std::string& errors)
{
    const spirv_cross::SPIRType& type = m_compiler.get_type(parent.member_types[index]);
    // offset comes in as the start of the parent and becomes the start of this member, both
    // counted from the start of the block.
    offset += m_compiler.type_struct_member_offset(parent, index);
    const bool matrix = type.columns > 1;
    const unsigned matrixStride = matrix ? m_compiler.type_struct_member_matrix_stride(parent, index) : 0;
    // This is the plain decoration, the reverse of what Describe stores in info.rowMajor for a
    // matrix.
    const bool rowMajor = m_compiler.has_member_decoration(parent.self, index, spv::DecorationRowMajor);
    if (type.array.empty())
        return Value(type, expression, offset, matrixStride, rowMajor, statements, errors);
    // Without a literal size, array[0] holds the id of a constant instead of a count and could not
    // bound the loop below.
    if (type.array.size() > 1 || !type.array_size_literal[0]) {
        errors = "arrays of arrays and arrays sized at run time cannot be globals (" +
                 m_compiler.get_member_name(parent.self, index) + ")";
        return false;
    }
    const unsigned stride = m_compiler.type_struct_member_array_stride(parent, index);
    const spirv_cross::SPIRType& element = m_compiler.get_type(type.parent_type);
    for (unsigned k = 0; k < type.array[0]; ++k) {
        const std::string item = expression + "[" + std::to_string(k) + "]";
        // Floats with a stride of 16 at offset 32 are read from registers 2, 3 and 4, each time
        // from x.
        if (!Value(element, item, offset + k * stride, matrixStride, rowMajor, statements, errors))
            return false;
    }
    return true;
}

bool RegisterGlobals::Value(const spirv_cross::SPIRType& type, const std::string& expression, unsigned offset,
                            unsigned matrixStride, bool rowMajor, std::string& statements,
                            std::string& errors)
{
    if (type.basetype == spirv_cross::SPIRType::Struct)
        return Struct(type, expression, offset, statements, errors);
    std::string value;
    if (type.columns > 1) {
        if (type.basetype != spirv_cross::SPIRType::Float) {
            errors = "only float matrices can be globals";
            return false;
        }
        // Column-major: one register per column. Row-major: one per row, so the matrix is
        // built from its rows and transposed.
        const unsigned vectors = rowMajor ? type.vecsize : type.columns;
        const unsigned components = rowMajor ? type.columns : type.vecsize;
        std::string list;
        for (unsigned v = 0; v < vectors; ++v)
            list += (v ? ", " : "") + Vector(offset + v * matrixStride, components);
        // GLSL names a matrix by columns, then rows. A row-major one of 3 rows and 4 columns is
        // built as mat3x4 from three vec4 and transposed into the mat4x3 that the member is.
        const std::string built =
            "mat" + std::to_string(vectors) + "x" + std::to_string(components) + "(" + list + ")";
        value = rowMajor ? "transpose(" + built + ")" : built;
    } else {
        value = Convert(type, Vector(offset, type.vecsize));
        // Convert answers with an empty string for a type it cannot convert.
        if (value.empty()) {
            errors = "globals must be floats, integers or flags";
            return false;
        }
    }
    statements += "    " + expression + " = " + value + ";\n";
    return true;
}

bool RegisterGlobals::Struct(const spirv_cross::SPIRType& type, const std::string& expression,
                             unsigned offset, std::string& statements, std::string& errors)
{
    for (unsigned i = 0; i < type.member_types.size(); ++i) {
        if (!Member(type, i, expression + "." + MemberName(i), offset, statements, errors)) return false;
        // As in Describe, the renaming waits until Member is done with the old name. An array of
        // structs comes here once per element, and giving the same names again changes nothing.
        m_compiler.set_member_name(type.self, i, MemberName(i));
    }
    return true;
}

std::string RegisterGlobals::Vector(unsigned offset, unsigned components) const
{
    static const char* const kComponents = "xyzw";
    const unsigned reg = offset / kRegisterBytes;
    // Offsets are taken as multiples of 4. Two components at offset 20 lie in register 1 from y
    // on, so the result ends in [1].yz.
    const unsigned first = offset % kRegisterBytes / 4;
    const std::string base = m_registers + "[" + std::to_string(reg) + "]";
    if (first == 0 && components == 4) return base;
    if (first + components <= 4) return base + "." + std::string(kComponents + first, components);
    // A vector that runs into the next register (not made by the usual packing rules).
    std::string list;
    // Counts in floats instead of registers: three components at offset 24 are floats 6, 7 and 8,
    // which gives a vec3 of [1].z, [1].w and [2].x.
    for (unsigned c = 0; c < components; ++c) {
        const unsigned at = offset / 4 + c;
        list += (c ? ", " : "") + m_registers + "[" + std::to_string(at / 4) + "]." + kComponents[at % 4];
    }
    return "vec" + std::to_string(components) + "(" + list + ")";
}

std::string RegisterGlobals::Convert(const spirv_cross::SPIRType& type, const std::string& floats) const
{
    const unsigned n = type.vecsize;
    switch (type.basetype) {
    case spirv_cross::SPIRType::Float:
        return floats;
    case spirv_cross::SPIRType::Int:
        return VectorType("i", "int", n) + "(" + floats + ")";
    case spirv_cross::SPIRType::UInt:
        return VectorType("u", "uint", n) + "(" + floats + ")";
    case spirv_cross::SPIRType::Boolean:
        // In GLSL != on vectors yields a single bool, so a vector of flags needs notEqual to
        // compare by component.
        return n == 1 ? "(" + floats + " != 0.0)"
                      : "notEqual(" + floats + ", vec" + std::to_string(n) + "(0.0))";
    default:
        return {};
    }
}

} // namespace pallomir::fx

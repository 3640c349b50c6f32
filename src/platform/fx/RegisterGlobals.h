#pragma once
// The shader's globals as they sit in the constant registers. The compiler gives each global
// a byte offset in its globals block (register(cN) means offset 16·N); the device keeps the
// registers as vec4 arrays. Rather than read the block as a uniform, the GLSL declares it as
// a plain variable and fills it from the registers before the entry point runs, member by
// member, converting where the global is no float (integers and flags are written to float
// registers, as Direct3D 9 effects do).
#include "platform/fx/HlslCompiler.h"

#include <spirv_cross/spirv_glsl.hpp>

#include <string>
#include <vector>

namespace pallomir::fx {

class RegisterGlobals {
public:
    RegisterGlobals(spirv_cross::CompilerGLSL& compiler, std::string registerFile)
        : m_compiler(compiler), m_registers(std::move(registerFile))
    {
    }

    // Describes the block's top-level members in constants and appends to statements the
    // GLSL that fills `variable` (the block's variable) from the registers. Renames the
    // members so that no name of the source can clash with GLSL. False with a reason when
    // a member cannot be placed (for example arrays of arrays).
    bool Describe(spirv_cross::TypeID block, const std::string& variable,
                  std::vector<ConstantInfo>& constants, std::string& statements, std::string& errors);

private:
    bool Member(const spirv_cross::SPIRType& parent, unsigned index, const std::string& expression,
                unsigned offset, std::string& statements, std::string& errors);
    bool Value(const spirv_cross::SPIRType& type, const std::string& expression, unsigned offset,
               unsigned matrixStride, bool rowMajor, std::string& statements, std::string& errors);
    bool Struct(const spirv_cross::SPIRType& type, const std::string& expression, unsigned offset,
                std::string& statements, std::string& errors);
    std::string Vector(unsigned offset, unsigned components) const;
    std::string Convert(const spirv_cross::SPIRType& type, const std::string& floats) const;

    spirv_cross::CompilerGLSL& m_compiler;
    std::string m_registers;
};

} // namespace pallomir::fx

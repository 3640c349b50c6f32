/*
 * Links a vertex and a pixel shader into a program object that owns its GL name. Link fixes the
 * attribute locations before linking, then looks up the uniforms and assigns texture units and
 * uniform block bindings, which the program keeps from then on. It needs a current GL context, and
 * on success leaves the new program in use.
 */
#include "platform/gfx/gl/GlProgram.h"

#include "platform/gfx/GfxEnums.h"
#include "platform/gfx/ShaderInterface.h"
#include "platform/gfx/VertexDeclaration.h"

namespace pallomir::gfx {

namespace {

// Bindings take effect at the next link, so this has to run before glLinkProgram. Names that the
// shader does not use do no harm.
void BindAttributes(GLuint program)
{
    static const uint8_t usages[] = {DECLUSAGE_POSITION, DECLUSAGE_NORMAL,      DECLUSAGE_COLOR,
                                     DECLUSAGE_TEXCOORD, DECLUSAGE_BLENDWEIGHT, DECLUSAGE_BLENDINDICES,
                                     DECLUSAGE_TANGENT,  DECLUSAGE_BINORMAL};
    // Eight usages with eight indices make 64 pairs, and those without a location are skipped.
    for (uint8_t usage : usages)
        for (uint8_t index = 0; index < 8; ++index) {
            const int location = AttributeLocation(usage, index);
            if (location != kNoAttribute)
                glBindAttribLocation(program, GLuint(location), AttributeName(usage, index).c_str());
        }
}

void BindSamplersAndBlocks(GLuint program)
{
    // glUniform1i writes to the program in use. The program stays in use afterwards, and the
    // sampler loop at the end of Link depends on that.
    glUseProgram(program);
    for (uint32_t unit = 0; unit < kSamplerSlots; ++unit) {
        const std::string name = "pm_s" + std::to_string(unit);
        const GLint location = glGetUniformLocation(program, name.c_str());
        if (location >= 0) glUniform1i(location, GLint(unit));
    }
    const GLuint vertexBlock = glGetUniformBlockIndex(program, kVertexConstantsBlock);
    if (vertexBlock != GL_INVALID_INDEX) glUniformBlockBinding(program, vertexBlock, kVertexConstantsBinding);
    const GLuint pixelBlock = glGetUniformBlockIndex(program, kPixelConstantsBlock);
    if (pixelBlock != GL_INVALID_INDEX) glUniformBlockBinding(program, pixelBlock, kPixelConstantsBinding);
}

} // namespace

GlProgram::~GlProgram()
{
    if (name) glDeleteProgram(name);
}

std::unique_ptr<GlProgram> GlProgram::Link(GLuint vertex, GLuint pixel, const SamplerNames& samplers,
                                           std::string* log)
{
    auto program = std::make_unique<GlProgram>();
    program->name = glCreateProgram();
    glAttachShader(program->name, vertex);
    glAttachShader(program->name, pixel);
    BindAttributes(program->name);
    glLinkProgram(program->name);
    // The linked program keeps its own executable, so the shader objects can be reused or deleted
    // independently of it.
    glDetachShader(program->name, vertex);
    glDetachShader(program->name, pixel);
    GLint ok = GL_FALSE;
    glGetProgramiv(program->name, GL_LINK_STATUS, &ok);
    if (!ok) {
        if (log) {
            GLint length = 0;
            glGetProgramiv(program->name, GL_INFO_LOG_LENGTH, &length);
            // The reported length includes the terminating null. A length of 0 still gets a
            // one-byte buffer, and assigning through c_str drops the padding.
            std::string text(size_t(length > 0 ? length : 1), '\0');
            glGetProgramInfoLog(program->name, GLsizei(text.size()), nullptr, text.data());
            *log = text.c_str();
        }
        // Destroying the unique_ptr deletes the GL program as well.
        return nullptr;
    }
    const GLuint n = program->name;
    // A uniform that is undeclared or was optimised away gives -1, and GL silently ignores values
    // sent to location -1.
    program->posFix = glGetUniformLocation(n, "pm_PosFix");
    program->alphaTest = glGetUniformLocation(n, "pm_AlphaTest");
    program->viewport = glGetUniformLocation(n, "pm_Viewport");
    program->worldViewProj = glGetUniformLocation(n, "pm_WorldViewProj");
    program->worldView = glGetUniformLocation(n, "pm_WorldView");
    program->normalMatrix = glGetUniformLocation(n, "pm_NormalMatrix");
    program->texMatrix = glGetUniformLocation(n, "pm_TexMatrix");
    program->material = glGetUniformLocation(n, "pm_Material");
    program->globalAmbient = glGetUniformLocation(n, "pm_GlobalAmbient");
    program->lights = glGetUniformLocation(n, "pm_Lights");
    program->textureFactor = glGetUniformLocation(n, "pm_TFactor");
    program->stageConstant = glGetUniformLocation(n, "pm_StageConstant");
    program->fog = glGetUniformLocation(n, "pm_Fog");
    program->fogColor = glGetUniformLocation(n, "pm_FogColor");
    program->pointParams = glGetUniformLocation(n, "pm_PointParams");
    program->pointScale = glGetUniformLocation(n, "pm_PointScale");
    BindSamplersAndBlocks(n);
    // Runs after BindSamplersAndBlocks, so a unit given by name replaces one assigned there.
    for (const auto& [samplerName, unit] : samplers) {
        const GLint location = glGetUniformLocation(n, samplerName.c_str());
        if (location >= 0) glUniform1i(location, unit);
    }
    return program;
}

} // namespace pallomir::gfx

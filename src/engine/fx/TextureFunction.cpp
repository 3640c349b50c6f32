/*
 * Runs a texture function of an effect into a texture and binds that to the parameter.
 * RunTextureFunction reads the annotations, obtains a flat or cube texture, compiles the function
 * and fills the texture; SetTexture comes last, so each earlier exit leaves the parameter as it
 * was. A missing function or another resource type returns silently, a compile error is shown to
 * the user, and bad dimensions, a missing texture or a failed fill throw through Fail.
 */
#include "engine/fx/TextureFunction.h"

#include "Data/Exceptions/CTQException.h"
#include "GUI/CTQMessageBox.h"
#include "engine/fx/FXParameter.h"
#include "engine/resources/CubeTexture.h"
#include "engine/resources/TextureManager.h"
#include "platform/fx/Effect.h"
#include "platform/fx/TextureShader.h"
#include "platform/gfx/Shader.h"

#include <memory>
#include <string>

namespace quarn::fx {

namespace {

using Tolvark::Data::Exceptions::CTQException;

// Being noreturn, it lets callers use a pointer right after the check that calls it, with no else
// branch.
[[noreturn]] void Fail(const std::string& text)
{
    throw CTQException(Tolvark::Data::CTQString(text));
}

// Width and height (truncated) from the "Dimensions" vector.
void ReadDimensions(const pallomir::fx::Effect& effect, const TextureFXParameter& parameter, unsigned needed,
                    float (&size)[2])
{
    const pallomir::fx::EffectAnnotation* dimensions =
        effect.FindAnnotation(parameter.GetHandle(), "Dimensions");
    if (!dimensions) Fail("[quarn][fx][textureparameter]: No dimensions specified for scratch texture");
    const std::vector<float> numbers = pallomir::fx::InitializerNumbers(dimensions->value);
    // The count is tested first, so no missing element is read; needed must be at least 1 for that
    // to hold. Values below 1 are refused because 0.5 would truncate to a size of 0.
    if (numbers.size() < needed || numbers[0] < 1.0f || (needed > 1 && numbers[1] < 1.0f))
        Fail("[quarn][fx][textureparameter]: could not get Dimensions vector for texture " +
             parameter.GetName() + ".");
    size[0] = numbers[0];
    // With one number needed, the edge is used for both sides: 256 gives 256 by 256.
    size[1] = needed > 1 ? numbers[1] : numbers[0];
}

ITexture* MakeFlatTexture(const pallomir::fx::Effect& effect, const TextureFXParameter& parameter,
                          const std::string& function)
{
    float size[2];
    ReadDimensions(effect, parameter, 2, size);
    TextureManager& textures = TextureManager::Instance();
    // A free name gives each run its own texture, so two parameters that name the same function do
    // not draw into one.
    const Tolvark::Data::CTQString name = textures.MakeFreeName(function);
    if (!textures.CreateEmptyTexture(name, static_cast<std::uint32_t>(size[0]),
                                     static_cast<std::uint32_t>(size[1])))
        Fail("[quarn][fx][textureparameter]: unable to create scratch texture " + name.Str() +
             " for texture parameter " + parameter.GetName() + ".");
    ITexture* texture = textures.FindRessource(name);
    // The entry alone is not enough: the fill needs a device texture behind it.
    if (!texture || !texture->GetDeviceTexture())
        Fail("[quarn][fx][textureparameter]: unable to create scratch texture " + name.Str() +
             " for texture parameter " + parameter.GetName() + ".");
    return texture;
}

ITexture* MakeCubeTexture(const pallomir::fx::Effect& effect, const TextureFXParameter& parameter)
{
    TextureManager& textures = TextureManager::Instance();
    const Tolvark::Data::CTQString name(parameter.GetName());
    // An existing texture is returned before Dimensions is read, so it keeps its own size and the
    // annotation may be absent. The caller still fills it again.
    if (ITexture* existing = textures.FindRessource(name)) return existing;
    float size[2];
    ReadDimensions(effect, parameter, 1, size);
    auto cube = std::make_unique<CubeTexture>(name);
    cube->CreateCustom(static_cast<std::uint32_t>(size[0]), 1);
    // Ownership passes to the manager; the returned pointer is only borrowed.
    return textures.RegisterRessource(std::move(cube), false);
}

} // namespace

void RunTextureFunction(pallomir::fx::Effect& effect, TextureFXParameter& parameter)
{
    const pallomir::fx::EffectAnnotation* function = effect.FindAnnotation(parameter.GetHandle(), "function");
    if (!function) return;
    const pallomir::fx::EffectAnnotation* type = effect.FindAnnotation(parameter.GetHandle(), "ResourceType");
    const std::string kind = type ? type->value : std::string();
    ITexture* texture = nullptr;
    // The match is exact, so "2d" or a missing ResourceType falls through to the plain return
    // before anything is created.
    if (kind == "2D")
        texture = MakeFlatTexture(effect, parameter, function->value);
    else if (kind == "3D")
        texture = MakeCubeTexture(effect, parameter);
    else
        return;

    std::string errors;
    std::unique_ptr<pallomir::fx::TextureShader> shader = effect.CreateTextureShader(function->value, errors);
    if (!shader) {
        Tolvark::GUI::CTQMessageBox().Show("Texture function", errors.c_str());
        return;
    }
    pallomir::gfx::Texture* target = texture ? texture->GetDeviceTexture() : nullptr;
    std::string failure;
    // target is tested first because Fill takes a reference and must not be given a null one.
    if (!target || !shader->Fill(*target, failure))
        Fail("[quarn][fx][textureparameter]: Texture fill failed.");
    parameter.SetTexture(texture);
}

} // namespace quarn::fx

/*
 * Carries parameter values between the engine's value objects and an effect. Number and string
 * kinds keep a copy of what the effect last gave or was given, and Commit compares against it, so
 * an unchanged value costs no effect call. Textures compare by name and go to the texture manager
 * only when the name differs. The SetBytes methods here end in Commit, so restored bytes reach the
 * effect at once.
 */
#include "engine/fx/FXParameter.h"

#include "engine/resources/TextureManager.h"
#include "platform/fx/Effect.h"
#include "platform/gfx/Shader.h"

namespace quarn::fx {

FXParameter::FXParameter(pallomir::fx::Effect& effect, int handle)
    : m_effect(effect), m_handle(handle), m_name(effect.Parameter(handle).name)
{
}

template <class Object> void ScalarFXParameter<Object>::ReadFromEffect()
{
    ValueType value{};
    // A failed read leaves the value, the copy and the flag alone, so a parameter not yet read or
    // written is still sent by its first Commit.
    if (m_effect.GetValue(m_handle, &value, sizeof value)) {
        m_value.Set(value);
        m_written = value;
        m_haveWritten = true;
    }
}

template <class Object> void ScalarFXParameter<Object>::Commit()
{
    const ValueType& value = m_value.Get();
    // The flag is needed because m_written starts zeroed: without it a first value of 0 would look
    // already written. The comparison is bitwise, so 0.0f and -0.0f count as different.
    if (m_haveWritten && std::memcmp(&value, &m_written, sizeof value) == 0) return;
    m_effect.SetValue(m_handle, &value, sizeof value);
    m_written = value;
    m_haveWritten = true;
}

template <class Object> std::vector<std::uint8_t> ScalarFXParameter<Object>::GetBytes() const
{
    const ValueType& value = m_value.Get();
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&value);
    return std::vector<std::uint8_t>(bytes, bytes + sizeof value);
}

template <class Object> bool ScalarFXParameter<Object>::SetBytes(const void* bytes, std::size_t size)
{
    // The size must match exactly, and is checked before the copy, which takes sizeof value bytes
    // whatever the caller passed.
    if (size != sizeof(ValueType)) return false;
    ValueType value{};
    std::memcpy(&value, bytes, sizeof value);
    m_value.Set(value);
    Commit();
    return true;
}

// The template bodies exist only in this source file, so other files link against these
// instantiations; a new value type needs its own line here. CTQString is absent because it has a
// full specialization below.
template class ScalarFXParameter<Tolvark::Data::CTQUInt>;
template class ScalarFXParameter<Tolvark::Data::CTQInt>;
template class ScalarFXParameter<Tolvark::Data::CTQFloat>;
template class ScalarFXParameter<Tolvark::Data::CTQVector4>;
template class ScalarFXParameter<Tolvark::Data::CTQVector3>;
template class ScalarFXParameter<Tolvark::Data::CTQVector2>;

void ScalarFXParameter<Tolvark::Data::CTQString>::ReadFromEffect()
{
    std::string text;
    if (m_effect.GetString(m_handle, text)) {
        m_value = text;
        m_written = text;
        m_haveWritten = true;
    }
}

void ScalarFXParameter<Tolvark::Data::CTQString>::Commit()
{
    if (m_haveWritten && m_written == m_value.Str()) return;
    m_effect.SetString(m_handle, m_value.Str());
    m_written = m_value.Str();
    m_haveWritten = true;
}

std::vector<std::uint8_t> ScalarFXParameter<Tolvark::Data::CTQString>::GetBytes() const
{
    return std::vector<std::uint8_t>(m_value.Str().begin(), m_value.Str().end());
}

bool ScalarFXParameter<Tolvark::Data::CTQString>::SetBytes(const void* bytes, std::size_t size)
{
    // The length comes from size, so the bytes need no terminator and text of any length is
    // accepted.
    m_value = std::string(static_cast<const char*>(bytes), size);
    Commit();
    return true;
}

void TextureFXParameter::Commit()
{
    // m_bound starts empty, so an empty name on a fresh parameter makes no effect call. It is
    // updated before the lookup, so a name that was not found is not requested again until the
    // name changes.
    if (m_value.Str() == m_bound) return;
    m_bound = m_value.Str();
    m_texture = nullptr;
    TextureManager* textures = GetTextureManager();
    if (textures && !m_bound.empty() && textures->RequestRessource(m_value))
        m_texture = textures->FindRessource(m_value);
    // With an empty name, no manager or a failed request this clears the effect's texture, so the
    // previous one does not stay bound.
    m_effect.SetTexture(m_handle, m_texture ? m_texture->GetDeviceTexture() : nullptr);
}

void TextureFXParameter::SetTexture(ITexture* texture)
{
    m_texture = texture;
    m_value = texture ? texture->GetName() : Tolvark::Data::CTQString();
    // Keeps the next Commit from seeing a changed name and replacing this texture by a lookup.
    m_bound = m_value.Str();
    m_effect.SetTexture(m_handle, texture ? texture->GetDeviceTexture() : nullptr);
}

std::vector<std::uint8_t> TextureFXParameter::GetBytes() const
{
    return std::vector<std::uint8_t>(m_value.Str().begin(), m_value.Str().end());
}

bool TextureFXParameter::SetBytes(const void* bytes, std::size_t size)
{
    m_value = std::string(static_cast<const char*>(bytes), size);
    Commit();
    return true;
}

SamplerFXParameter::SamplerFXParameter(pallomir::fx::Effect& effect, int handle) : FXParameter(effect, handle)
{
    const pallomir::fx::CompiledEffect& compiled = effect.Compilation();
    const int index = compiled.FindParameter(m_name);
    if (index < 0) return;
    // There is no break, so the last Texture state wins if a sampler has several; with none the
    // value keeps its default.
    for (const pallomir::fx::ResolvedState& state : compiled.Parameters()[std::size_t(index)].samplerStates)
        if (state.target == pallomir::fx::ResolvedState::Target::Texture) m_value = state.reference;
}

} // namespace quarn::fx

#pragma once
// An effect parameter that the engine does not bind, offered to the editor: each kind owns a
// value object of the base library (the object an editor parameter binds to) and writes it
// into the effect when it has changed. A visitor over the kinds reads and writes them
// without knowing the value types.
#include "Data/CTQString.h"
#include "Data/TQValueTypes.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace pallomir::fx {
class Effect;
}

namespace quarn {
class ITexture;
}

namespace quarn::fx {

template <class Object> class ScalarFXParameter;
class TextureFXParameter;
class SamplerFXParameter;

using BoolFXParameter = ScalarFXParameter<Tolvark::Data::CTQUInt>; // flags, as D3DX keeps them
using IntFXParameter = ScalarFXParameter<Tolvark::Data::CTQInt>;
using FloatFXParameter = ScalarFXParameter<Tolvark::Data::CTQFloat>;
using StringFXParameter = ScalarFXParameter<Tolvark::Data::CTQString>;
using Vector4FXParameter = ScalarFXParameter<Tolvark::Data::CTQVector4>;
using Vector3FXParameter = ScalarFXParameter<Tolvark::Data::CTQVector3>;
using Vector2FXParameter = ScalarFXParameter<Tolvark::Data::CTQVector2>;

class FXParameterVisitor {
public:
    virtual ~FXParameterVisitor() = default;
    virtual void Visit(BoolFXParameter& parameter) = 0;
    virtual void Visit(IntFXParameter& parameter) = 0;
    virtual void Visit(FloatFXParameter& parameter) = 0;
    virtual void Visit(StringFXParameter& parameter) = 0;
    virtual void Visit(Vector4FXParameter& parameter) = 0;
    virtual void Visit(Vector3FXParameter& parameter) = 0;
    virtual void Visit(Vector2FXParameter& parameter) = 0;
    virtual void Visit(TextureFXParameter& parameter) = 0;
    virtual void Visit(SamplerFXParameter& parameter) = 0;
};

class FXParameter {
public:
    FXParameter(pallomir::fx::Effect& effect, int handle);
    virtual ~FXParameter() = default;
    FXParameter(const FXParameter&) = delete;
    FXParameter& operator=(const FXParameter&) = delete;

    const std::string& GetName() const { return m_name; }
    int GetHandle() const { return m_handle; }
    // The value object an editor parameter binds to.
    virtual Tolvark::Data::IObject& GetValue() = 0;
    // Takes the effect's current value.
    virtual void ReadFromEffect() = 0;
    // Writes the value into the effect when it differs from what was written last.
    virtual void Commit() = 0;
    virtual void Accept(FXParameterVisitor& visitor) = 0;
    // Textures are not saved with a material: their names come from the scene.
    virtual bool IsTexture() const { return false; }

    // The value's bytes as they are saved with a material, and back (false when the bytes
    // cannot be this parameter's value; the value then stays).
    virtual std::vector<std::uint8_t> GetBytes() const = 0;
    virtual bool SetBytes(const void* bytes, std::size_t size) = 0;

protected:
    pallomir::fx::Effect& m_effect;
    int m_handle;
    std::string m_name;
};

// Numbers and vectors are written byte for byte (D3DX keeps 4 bytes a component, flags and
// integers as 32-bit integers); strings as text.
template <class Object> class ScalarFXParameter : public FXParameter {
public:
    using ValueType = typename Object::ValueType;

    ScalarFXParameter(pallomir::fx::Effect& effect, int handle) : FXParameter(effect, handle) {}

    Object& GetObject() { return m_value; }
    Tolvark::Data::IObject& GetValue() override { return m_value; }
    void ReadFromEffect() override;
    void Commit() override;
    void Accept(FXParameterVisitor& visitor) override { visitor.Visit(*this); }
    std::vector<std::uint8_t> GetBytes() const override;
    bool SetBytes(const void* bytes, std::size_t size) override;

private:
    Object m_value;
    ValueType m_written{};
    bool m_haveWritten = false;
};

template <> class ScalarFXParameter<Tolvark::Data::CTQString> : public FXParameter {
public:
    ScalarFXParameter(pallomir::fx::Effect& effect, int handle) : FXParameter(effect, handle) {}

    Tolvark::Data::CTQString& GetObject() { return m_value; }
    Tolvark::Data::IObject& GetValue() override { return m_value; }
    void ReadFromEffect() override;
    void Commit() override;
    void Accept(FXParameterVisitor& visitor) override { visitor.Visit(*this); }
    std::vector<std::uint8_t> GetBytes() const override;
    bool SetBytes(const void* bytes, std::size_t size) override;

private:
    Tolvark::Data::CTQString m_value;
    std::string m_written;
    bool m_haveWritten = false;
};

// A texture named in the texture manager: the name is the value; the texture is requested
// (loaded when needed) when the name changes. A texture made by the engine (a texture
// function's) is given directly.
class TextureFXParameter : public FXParameter {
public:
    TextureFXParameter(pallomir::fx::Effect& effect, int handle) : FXParameter(effect, handle) {}

    Tolvark::Data::CTQString& GetObject() { return m_value; }
    Tolvark::Data::IObject& GetValue() override { return m_value; }
    void ReadFromEffect() override {}
    void Commit() override;
    void Accept(FXParameterVisitor& visitor) override { visitor.Visit(*this); }
    bool IsTexture() const override { return true; }
    std::vector<std::uint8_t> GetBytes() const override;
    bool SetBytes(const void* bytes, std::size_t size) override;

    // Binds the texture and takes its name as the value.
    void SetTexture(ITexture* texture);
    ITexture* GetTexture() const { return m_texture; }

private:
    Tolvark::Data::CTQString m_value;
    std::string m_bound;
    ITexture* m_texture = nullptr;
};

// A sampler: its states come from the effect; the value names the texture parameter whose
// texture it samples (read only).
class SamplerFXParameter : public FXParameter {
public:
    SamplerFXParameter(pallomir::fx::Effect& effect, int handle);

    Tolvark::Data::IObject& GetValue() override { return m_value; }
    void ReadFromEffect() override {}
    void Commit() override {}
    void Accept(FXParameterVisitor& visitor) override { visitor.Visit(*this); }
    std::vector<std::uint8_t> GetBytes() const override { return {}; }
    bool SetBytes(const void*, std::size_t size) override { return size == 0; }

private:
    Tolvark::Data::CTQString m_value;
};

} // namespace quarn::fx

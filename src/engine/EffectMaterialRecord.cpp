/*
 * Reads the saved names and raw parameter values in full before it touches the effect, then loads
 * the effect and hands the values to its parameters by position. Register gives Read to
 * MaterialRecord, so it has to run before effect materials are read from a scene file.
 */
#include "engine/EffectMaterialRecord.h"

#include "Data/Exceptions/CTQException.h"
#include "IO/CTQLog.h"
#include "engine/fx/FXMaterial.h"
#include "engine/scene/MaterialRecord.h"
#include "engine/scene/QrnReader.h"

#include <string>
#include <vector>

namespace quarn {

using Tolvark::Data::Exceptions::CTQException;

std::unique_ptr<Material> EffectMaterialRecord::Read(QrnReader& in, const QrnContext&)
{
    const std::string name = in.String();
    const std::string fileName = in.String();
    const std::uint16_t count = in.U16();
    // Two size fields per value at the least: a damaged count cannot make us allocate.
    in.Count(count, sizeof(std::uint32_t), "effect material values");
    std::vector<std::vector<std::uint8_t>> values(count);
    for (auto& value : values) {
        const std::uint32_t size = in.U32();
        // Checked before the resize, so a damaged size throws instead of being allocated; the
        // exception leaves Read, since the catch below covers Load alone.
        if (size > fx::FXMaterial::kMaxSavedParameterSize)
            throw CTQException("Error while deserializing fx material '" + name + "', parameter " +
                               std::to_string(&value - values.data()) + ": parameter size is too big!");
        value.resize(size);
        in.Bytes(value.data(), size);
    }

    auto material = std::make_unique<fx::FXMaterial>(Tolvark::Data::CTQString(name));
    try {
        material->Load(Tolvark::Data::CTQString(fileName));
    } catch (const CTQException& error) {
        Tolvark::IO::CTQLog::Instance().Error(std::string(error.what()) + "\r\n");
        return material;
    }
    // Either side may run out first. With values 0, 1, 2 and parameters A, texture, B, A takes 0,
    // B takes 1 and value 2 is ignored; parameters beyond the last value are left as Load made
    // them.
    std::size_t next = 0;
    for (const auto& parameter : material->GetParameters()) {
        // Textures were not saved: the values follow the other parameters in order.
        if (parameter->IsTexture()) continue;
        if (next == values.size()) break;
        const std::vector<std::uint8_t>& value = values[next++];
        parameter->SetBytes(value.data(), value.size());
    }
    return material;
}

void EffectMaterialRecord::Register()
{
    MaterialRecord::SetEffectReader(&EffectMaterialRecord::Read);
}

} // namespace quarn

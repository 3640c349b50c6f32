/*
 * Converts between a ribbon file's bytes and its materials and ribbons: magic, version, counted
 * materials, then counted ribbons. Read and Write must stay mirror images, field by field, as the
 * reader has just its offset to go by. A refused file reaches the caller as a CTQException with
 * the given name in front.
 */
#include "engine/scene/RibbonFile.h"

#include "Data/Exceptions/CTQException.h"
#include "engine/material/Material.h"
#include "engine/scene/MaterialRecord.h"
#include "engine/scene/QrnReader.h"
#include "engine/scene/QrnWriter.h"

#include <cstdio>

using Tolvark::Data::Exceptions::CTQException;

namespace quarn {

namespace {

// The file stores no separate version for its material records, so Read and Write must share this
// one.
constexpr int kMaterialVersion = 35;
// The smallest ribbon record: two empty strings, the width and three empty counts.
constexpr std::size_t kMinRibbonBytes = 4 + 4 + 4 + 4 + 4 + 4;

} // namespace

RibbonFile RibbonFile::Read(const std::uint8_t* data, std::size_t size, const std::string& name)
{
    const auto refuse = [&name](const std::string& what) {
        return CTQException("[quarn][ribbon]: " + name + ": " + what);
    };
    QrnReader in(data, size);
    RibbonFile file;
    try {
        if (in.Remaining() < 6) throw refuse("too short to be a ribbon file.");
        const std::uint32_t magic = in.U32();
        if (magic != kMagic) {
            char text[64];
            std::snprintf(text, sizeof text, "not a ribbon file (magic 0x%08X).", unsigned(magic));
            throw refuse(text);
        }
        const std::uint16_t version = in.U16();
        if (version != kVersion)
            throw refuse("ribbon file version " + std::to_string(version) + ", only version 256 is read.");
        QrnContext context;
        context.version = kMaterialVersion;
        // I32 runs before Count, so the bytes left are measured after the count itself; 40 left
        // allow at most 10 materials.
        const std::uint32_t materials = in.Count(in.I32(), 4, "material count");
        for (std::uint32_t i = 0; i < materials; ++i)
            file.materials.push_back(MaterialRecord::Read(in, context));
        const std::uint32_t ribbons = in.U32();
        if (ribbons > kMaxRibbons) throw refuse("ribbon count " + std::to_string(ribbons) + " is refused.");
        // Called for its check alone: with 48 bytes left and 24 per ribbon, a count of 3 throws.
        in.Count(ribbons, kMinRibbonBytes, "ribbon count");
        for (std::uint32_t i = 0; i < ribbons; ++i) {
            auto ribbon = std::make_unique<AnimatedRibbon>();
            ribbon->Read(in);
            file.ribbons.push_back(std::move(ribbon));
        }
    } catch (const CTQException& e) {
        const std::string text = e.what();
        // The refusals thrown above are caught here as well; they already carry the name and pass
        // unchanged, while errors from QrnReader get the prefix.
        if (text.rfind("[quarn][ribbon]: " + name + ":", 0) == 0) throw;
        throw refuse(text);
    }
    return file;
}

std::vector<std::uint8_t> RibbonFile::Write() const
{
    QrnWriter out;
    out.U32(kMagic);
    out.U16(kVersion);
    QrnContext context;
    context.version = kMaterialVersion;
    out.I32(std::int32_t(materials.size()));
    for (const auto& material : materials)
        MaterialRecord::Write(out, *material, context);
    out.U32(std::uint32_t(ribbons.size()));
    for (const auto& ribbon : ribbons)
        ribbon->Write(out);
    // Data() returns a reference, so without std::move the whole buffer would be copied.
    return std::move(out.Data());
}

} // namespace quarn

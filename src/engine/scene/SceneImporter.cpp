/*
 * Turns the bytes of a scene file into a Scene and a Scene back into bytes. Import fetches the
 * bytes for ImportBytes, which checks magic and version, reads the materials and two packing
 * flags, and then lets the Scene read its own record with a context made from those flags.
 * Materials go in before Scene::Load, whose last step binds them to the meshes. Export writes the
 * same sequence, so the two must change together.
 */
#include "engine/scene/SceneImporter.h"

#include "DemoSys/TQReadDataFile.h"
#include "IO/CTQLog.h"
#include "engine/material/Material.h"
#include "engine/scene/MaterialRecord.h"
#include "engine/scene/QrnReader.h"
#include "engine/scene/QrnWriter.h"

namespace quarn {

using Tolvark::IO::CTQLog;

namespace {

constexpr std::uint32_t kMaxMagicLength = 255;
// Decoded vertex data may take this many times the file's size, and a fixed allowance
// beyond it, before the file is refused as absurd.
constexpr std::size_t kBudgetFactor = 64;
constexpr std::size_t kBudgetAllowance = std::size_t(64) << 20;

void Refuse(const std::string& text)
{
    CTQLog::Instance().Error("[quarn][importer]: " + text + "\r\n");
}

} // namespace

std::unique_ptr<Scene> SceneImporter::Import(const std::string& name)
{
    std::vector<std::uint8_t> bytes;
    Tolvark::DemoSys::TQReadDataFile(name, bytes);
    return ImportBytes(bytes.data(), bytes.size(), name);
}

std::unique_ptr<Scene> SceneImporter::ImportBytes(const std::uint8_t* data, std::size_t size,
                                                  const std::string& name)
{
    QrnReader in(data, size);
    if (in.Remaining() < 4) {
        Refuse("File " + name + " does not appear to be a valid quarn file.");
        return nullptr;
    }
    const std::uint32_t magicLength = in.U32();
    // Tested before the string is made, so a damaged length cannot ask for a large allocation.
    if (magicLength > kMaxMagicLength || magicLength > in.Remaining()) {
        Refuse("File " + name + " does not appear to be a valid quarn file.");
        return nullptr;
    }
    std::string magic(magicLength, '\0');
    in.Bytes(magic.data(), magicLength);
    // A file that ends right after the magic is refused as well, since the version byte has to
    // follow.
    if (magic != kMagic || in.AtEnd()) {
        Refuse("File " + name + " does not appear to be a valid quarn file.");
        return nullptr;
    }
    // The byte is signed: 0xFF reads as -1 and is refused like other versions below 22.
    const int version = std::int8_t(in.U8());
    if (version < 22) {
        CTQLog::Instance().Error("[quarn][importer]: Version in .qrn file: " + std::to_string(version) +
                                 "\r\n");
        CTQLog::Instance().Error("[quarn][importer]: Your Version: " + std::to_string(kVersion) + "\r\n");
        return nullptr;
    }
    auto scene = std::make_unique<Scene>(name, version);
    QrnContext plain;
    plain.version = version;
    // A file of 1 MiB may decode to 128 MiB: 64 fixed and 64 for its size.
    plain.budget = kBudgetAllowance + size * kBudgetFactor;
    const std::uint32_t materials = in.Count(in.I32(), 4, "material count");
    for (std::uint32_t i = 0; i < materials; ++i)
        scene->AddMaterial(MaterialRecord::Read(in, plain));
    const std::uint8_t compressed = in.U8();
    // The normals byte exists from version 33 on. In older files normals are packed whenever the
    // rest is.
    const std::uint8_t plainNormals = version >= 33 ? in.U8() : 0;
    if (compressed && version < 23) {
        Refuse("File " + name +
               " was exported using a quarnporter version smaller than a critical point.  This "
               "won't work with compressed files, sorry :/.");
        return nullptr;
    }
    // Materials were read with the plain context; packing applies to the scene record alone.
    QrnContext body = plain;
    body.packing = compressed ? QrnContext::kAll : 0;
    if (plainNormals) body.packing &= ~QrnContext::kNormals;
    scene->Load(in, body);
    if (version > 25) scene->ReadClones(in);
    return scene;
}

std::vector<std::uint8_t> SceneImporter::Export(const Scene& scene, bool compressed, bool keepNormals)
{
    QrnWriter out;
    out.String(kMagic);
    out.U8(std::uint8_t(kVersion));
    QrnContext plain;
    plain.version = kVersion;
    const std::vector<Material*> materials = scene.MaterialList();
    out.I32(std::int32_t(materials.size()));
    for (const Material* material : materials)
        MaterialRecord::Write(out, *material, plain);
    out.U8(compressed ? 1 : 0);
    out.U8(keepNormals ? 1 : 0);
    QrnContext body = plain;
    body.packing = compressed ? QrnContext::kAll : 0;
    // Clearing the one bit leaves the other kinds of data packed. Without compression there is
    // nothing to clear.
    if (keepNormals) body.packing &= ~QrnContext::kNormals;
    scene.Save(out, body);
    out.I32(0);
    // Moves the buffer out of the local writer instead of copying it.
    return std::move(out.Data());
}

} // namespace quarn

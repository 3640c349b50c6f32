// FUZZ_LIBS: pallomir_engine_scene pallomir_engine_renderqueue pallomir_engine_material pallomir_data
// FUZZ_SEEDS:
//
// Feeds arbitrary bytes to the scene importer as a scene file. A damaged file must be
// refused with CTQException (or no scene), never crash, read outside the bytes or allocate
// without limit; a file that loads is animated and written again, which walks every
// controller, sub-mesh and the hierarchy it built.
#include "Data/Exceptions/CTQException.h"
#include "engine/scene/SceneImporter.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        const auto scene = quarn::SceneImporter::ImportBytes(data, size, "fuzz.qrn");
        if (!scene) return 0;
        for (float t : {-1.0f, 0.0f, 0.5f, 100.0f})
            scene->Animate(t);
        (void)quarn::SceneImporter::Export(*scene, true);
    } catch (const Tolvark::Data::Exceptions::CTQException&) {
    }
    return 0;
}

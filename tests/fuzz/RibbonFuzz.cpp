// FUZZ_LIBS: pallomir_engine_scene pallomir_engine_renderqueue pallomir_engine_material pallomir_data
// FUZZ_SEEDS:
//
// Feeds arbitrary bytes to the ribbon-file reader. A damaged file must be refused with
// CTQException, never crash, read outside the bytes or allocate without limit; a file that
// reads is written again and its ribbons are sampled and shaped, which walks every key.
#include "Data/Exceptions/CTQException.h"
#include "engine/scene/RibbonDrawer.h"
#include "engine/scene/RibbonFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        const quarn::RibbonFile file = quarn::RibbonFile::Read(data, size, "fuzz.rbp");
        (void)file.Write();
        for (const auto& ribbon : file.ribbons)
            for (int shape : {quarn::RibbonLook::kLine, quarn::RibbonLook::kStar5}) {
                quarn::RibbonLook look;
                look.shape = shape;
                look.type = quarn::RibbonLook::kFixedLength;
                for (float t : {-1.0f, 0.5f, 1e6f}) {
                    const auto samples = quarn::RibbonDrawer::Samples(*ribbon, look, t);
                    (void)quarn::RibbonDrawer::Build(samples, look, ribbon->width, 0, {0, 0, -1});
                }
            }
    } catch (const Tolvark::Data::Exceptions::CTQException&) {
    }
    return 0;
}

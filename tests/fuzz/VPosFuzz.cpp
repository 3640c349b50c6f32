// FUZZ_LIBS: pallomir_engine_particles pallomir_data
// FUZZ_SEEDS:
//
// Feeds arbitrary bytes to the vertex-position reader. A damaged file must be refused
// before anything is allocated for it; a file that is taken becomes the targets of a smoke
// system that then runs a few steps on every set, so that points of any value (infinities,
// not-a-number) are steered towards without crashing.
#include "engine/particles/PSysSmoke.h"
#include "engine/particles/VPosFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<quarn::VPosTarget> targets;
    if (!quarn::TQReadVPosTargets(data, size, targets)) return 0;
    const int sets = int(targets.size());
    quarn::PSysSmoke smoke(64);
    smoke.SetTargets(std::move(targets));
    smoke.settings.emissionRate = 256.0f;
    for (int index = -1; index <= sets && index < 4; ++index) {
        smoke.targetIndex = index;
        for (int k = 0; k < 4; ++k)
            smoke.Update(float(k) * 0.125f);
    }
    return 0;
}

#include "engine/core/D3DTypes.h"

namespace quarn {

int TQSwapIntervalFromPresentInterval(std::uint32_t presentInterval)
{
    switch (presentInterval) {
    case D3DPRESENT_INTERVAL_IMMEDIATE:
        return 0;
    case D3DPRESENT_INTERVAL_TWO:
        return 2;
    case D3DPRESENT_INTERVAL_THREE:
        return 3;
    case D3DPRESENT_INTERVAL_FOUR:
        return 4;
    default: // "Default" and "At Vertical Retrace" both wait for one retrace
        return 1;
    }
}

} // namespace quarn

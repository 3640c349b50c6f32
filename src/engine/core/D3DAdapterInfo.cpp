/*
 * Answers questions about enumerated device combinations by searching their lists from the front.
 * Nothing is cached, so the answers follow the lists as they are filled.
 */
#include "engine/core/D3DAdapterInfo.h"

#include <algorithm>

namespace quarn {

bool D3DDeviceCombo::SupportsMultiSampleType(D3DMULTISAMPLE_TYPE type) const
{
    return std::find(MultiSampleTypeList.begin(), MultiSampleTypeList.end(), type) !=
           MultiSampleTypeList.end();
}

std::uint32_t D3DDeviceCombo::QualityLevels(D3DMULTISAMPLE_TYPE type) const
{
    // The two lists are matched by index. Stopping at the shorter one means a type without a
    // quality entry yields 0, just like an unsupported type.
    for (std::size_t i = 0; i < MultiSampleTypeList.size() && i < MultiSampleQualityList.size(); ++i) {
        if (MultiSampleTypeList[i] == type) return MultiSampleQualityList[i];
    }
    return 0;
}

bool D3DDeviceCombo::Conflicts(D3DFORMAT depthStencil, D3DMULTISAMPLE_TYPE type) const
{
    return std::any_of(DSMSConflictList.begin(), DSMSConflictList.end(), [&](const D3DDSMSConflict& c) {
        return c.DSFormat == depthStencil && c.MSType == type;
    });
}

bool D3DDeviceInfo::HasWindowedCombo() const
{
    return std::any_of(DeviceComboList.begin(), DeviceComboList.end(),
                       [](const auto& combo) { return combo->IsWindowed; });
}

bool D3DDeviceInfo::HasFullscreenCombo() const
{
    return std::any_of(DeviceComboList.begin(), DeviceComboList.end(),
                       [](const auto& combo) { return !combo->IsWindowed; });
}

} // namespace quarn

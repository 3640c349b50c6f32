/*
 * Enumerates the displays SDL itself reports and checks loose facts instead of exact modes.
 */
#include "engine/core/DisplayEnumeration.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace quarn;

TEST(SDLDisplaysTest, EnumeratesTheDisplaysSDLSees)
{
    // SDL chooses its video driver from this variable when video starts, so it is set before
    // Enumerate.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    DisplayEnumeration e;
    e.AppMinColorChannelBits = 8;
    e.AppUsesDepthBuffer = true;
    e.AppMinStencilBits = 8;
    ASSERT_EQ(e.Enumerate(), S_OK);
    ASSERT_FALSE(e.AdapterInfoList.empty());
    const D3DAdapterInfo& adapter = *e.AdapterInfoList[0];
    EXPECT_FALSE(adapter.AdapterIdentifier.Description.empty());
    EXPECT_GT(adapter.DesktopDisplayMode.Width, 0u);
    EXPECT_TRUE(adapter.DeviceInfoList[0]->HasWindowedCombo());
    EXPECT_GE(adapter.DeviceInfoList[0]->MaxSamples, 1u);
}

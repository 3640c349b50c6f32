#pragma once
// An offscreen engine for the texture tests, and reading a texture back by drawing it.
#include "engine/core/Core.h"
#include "engine/resources/ITexture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace pallomir::test {

class EngineFixture : public ::testing::Test {
protected:
    // Starts the offscreen device and the texture manager; the data files are copied into
    // the test's directory so that they load by their bare names.
    void SetUp() override;
    void TearDown() override;

    static std::string Log(const char* file);
    static void CopyData(const char* name);
};

// The texture drawn texel for texel (point sampling) into a width x height target, as
// blue, green, red, alpha bytes, rows top first. `face` picks a cube face (-1 for 2D).
std::vector<std::uint8_t> DrawTexture(quarn::ITexture& texture, std::uint32_t width, std::uint32_t height,
                                      int face = -1);

// Largest difference of any byte.
int MaxDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b);

} // namespace pallomir::test

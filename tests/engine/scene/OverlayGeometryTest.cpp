// The overlay's quad, worked out for an output of 100x50 pixels.
#include "engine/scene/Overlay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace {

struct Corners {
    float x[4], y[4]; // top-left, top-right, bottom-left, bottom-right, before the half-pixel shift
};

// vx and vy are the viewport origin given to BuildQuad; setup changes a default overlay before the
// quad is built.
struct QuadCase {
    const char* what;
    std::function<void(quarn::Overlay&)> setup;
    float vx, vy;
    Corners expected;
};

// Each row is checked against corners worked out by hand. For the quarter turn, the centre is (50,
// 25) and the top-left corner lies at (-50, -25) from it. Turning clockwise with y pointing down
// maps (x, y) to (-y, x), giving (25, -50) and so the corner (75, -25).
TEST(OverlayGeometry, CornersFollowPositionScaleRotationAndViewport)
{
    const float pi = 3.14159265f;
    const QuadCase cases[] = {
        {"defaults cover the output", [](quarn::Overlay&) {}, 0, 0, {{0, 100, 0, 100}, {0, 0, 50, 50}}},
        {"the viewport origin moves every corner",
         [](quarn::Overlay&) {},
         7,
         3,
         {{7, 107, 7, 107}, {3, 3, 53, 53}}},
        {"half width about the centre",
         [](quarn::Overlay& o) { o.SetXScale(0.5f); },
         0,
         0,
         {{25, 75, 25, 75}, {0, 0, 50, 50}}},
        {"position in units of the output",
         [](quarn::Overlay& o) { o.SetXPos(0.25f), o.SetYPos(-0.5f); },
         0,
         0,
         {{25, 125, 25, 125}, {-25, -25, 25, 25}}},
        // Scale centre 1 keeps the left edge: the point at fraction 1 - cx stays put.
        {"scale centre 1",
         [](quarn::Overlay& o) { o.SetXScale(0.5f), o.SetScaleCenter(1, 0.5f); },
         0,
         0,
         {{0, 50, 0, 50}, {0, 0, 50, 50}}},
        {"zoom multiplies both scales",
         [](quarn::Overlay& o) { o.SetXScale(0.5f), o.SetZoom(-2); },
         0,
         0,
         {{100, 0, 100, 0}, {75, 75, -25, -25}}},
        {"a quarter turn is clockwise on screen",
         [pi](quarn::Overlay& o) { o.SetAngle(pi / 2); },
         0,
         0,
         {{75, 75, 25, 25}, {-25, 75, -25, 75}}},
        {"rotation about the top-left corner",
         [pi](quarn::Overlay& o) { o.SetAngle(pi), o.SetRotCenter(0, 0); },
         0,
         0,
         {{0, -100, 0, -100}, {0, 0, -50, -50}}},
        // With the flag, the rotation centre is also the scale centre.
        {"rotation centre as scale centre",
         [](quarn::Overlay& o) {
             // Rotation centre 0 puts the fixed point at fraction 1 - 0 = 1, the right edge, so
             // halving the width moves the left edge from 0 to 50.
             o.SetXScale(0.5f), o.SetRotCenter(0, 0.5f), o.SetRotCenterIsScaleCenter(true);
         },
         0,
         0,
         {{50, 100, 50, 100}, {0, 0, 50, 50}}},
        {"full-target mode ignores the rest",
         [](quarn::Overlay& o) { o.SetXScale(0.1f), o.SetXPos(3), o.SetAngle(1), o.SetFullTarget(true); },
         5,
         6,
         {{5, 105, 5, 105}, {6, 6, 56, 56}}},
    };
    for (const QuadCase& c : cases) {
        // A new overlay for each row keeps one row's settings out of the next.
        quarn::Overlay overlay;
        c.setup(overlay);
        quarn::OverlayVertex quad[4];
        overlay.BuildQuad(c.vx, c.vy, 100, 50, quad);
        for (int i = 0; i < 4; ++i) {
            // The half pixel lines texels up with pixel centres, as Direct3D 9 needs for vertices
            // already in screen space. The tolerance absorbs the rounding of pi in the rotated
            // rows.
            EXPECT_NEAR(quad[i].x, c.expected.x[i] - 0.5f, 1e-3f) << c.what << ", corner " << i;
            EXPECT_NEAR(quad[i].y, c.expected.y[i] - 0.5f, 1e-3f) << c.what << ", corner " << i;
            EXPECT_EQ(quad[i].z, 0.0f);
            // An rhw of 1 means no perspective divide is left to do.
            EXPECT_EQ(quad[i].rhw, 1.0f);
        }
    }
}

TEST(OverlayGeometry, ColourAndTextureCoordinatesGoToEveryCorner)
{
    quarn::Overlay overlay;
    overlay.SetColor(quarn::Color(1.0f, 0.5f, 0.2f, 0.738f));
    // The first pair is the origin, the second the extent: u runs from 0.25 to 0.25 + 2 = 2.25, v
    // from -1 to -1 + 3 = 2.
    overlay.SetUV(0.25f, -1, 2, 3);
    quarn::OverlayVertex quad[4];
    overlay.BuildQuad(0, 0, 100, 50, quad);
    const float u[4] = {0.25f, 2.25f, 0.25f, 2.25f}, v[4] = {-1, -1, 2, 2};
    for (int i = 0; i < 4; ++i) {
        // Each channel times 255, truncated: 127.5 -> 127, 51 -> 51, 188.19 -> 188.
        EXPECT_EQ(quad[i].color, 0xBCFF7F33u) << i;
        EXPECT_FLOAT_EQ(quad[i].u, u[i]) << i;
        EXPECT_FLOAT_EQ(quad[i].v, v[i]) << i;
    }
}

} // namespace

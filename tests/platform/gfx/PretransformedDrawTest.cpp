/*
 * Draws coloured quads and triangles whose vertices are already in screen pixels, then reads the
 * back buffer and compares single pixels. Each test makes its own device and calls UseVertexColour
 * first, so that the colour given to the vertices arrives unchanged. Coverage, viewport clipping
 * and culling are checked with vertices passed straight to the draw call. The later tests draw
 * from vertex and index buffers that are grown, offset or addressed through a base vertex. An
 * ASSERT macro leaves the test at once, which keeps a null device or buffer from being
 * dereferenced further down.
 */
#include "GfxTestSupport.h"

#include <cstring>
#include <gtest/gtest.h>

namespace pallomir::gfx::test {

namespace {

// Untextured drawing: the first stage passes the vertex colour on.
void UseVertexColour(Device& device)
{
    device.SetTexture(0, nullptr);
    // SELECTARG1 hands on its first argument without arithmetic, so the tests can compare colours
    // exactly.
    device.SetTextureStageState(0, TSS_COLOROP, TOP_SELECTARG1);
    device.SetTextureStageState(0, TSS_COLORARG1, TA_DIFFUSE);
    device.SetTextureStageState(0, TSS_ALPHAOP, TOP_SELECTARG1);
    device.SetTextureStageState(0, TSS_ALPHAARG1, TA_DIFFUSE);
    device.SetRenderState(RS_LIGHTING, 0);
    // With culling off a quad appears whichever way its strip winds. The winding test overrides
    // this for each case.
    device.SetRenderState(RS_CULLMODE, CULL_NONE);
}

} // namespace

TEST(GfxPretransformed, QuadCoversExactlyItsPixels)
{
    auto device = MakeDevice(12, 10);
    ASSERT_TRUE(device);
    UseVertexColour(*device);
    device->Clear(0, nullptr, CLEAR_TARGET, 0xFF000000, 1.0f, 0);
    ASSERT_EQ(device->BeginScene(), S_OK_RESULT);
    DrawStrip(*device, PixelRect(2, 3, 7, 5, 0xFFFF8000));
    ASSERT_EQ(device->EndScene(), S_OK_RESULT);
    const auto pixels = ReadBack(*device);
    for (uint32_t y = 0; y < 10; ++y)
        for (uint32_t x = 0; x < 12; ++x) {
            // The right and bottom edges are exclusive: columns 2 to 6 and rows 3 and 4 are lit,
            // ten pixels in all, while column 7 and row 5 stay black.
            const bool inside = x >= 2 && x < 7 && y >= 3 && y < 5;
            EXPECT_EQ(PixelAt(pixels, 12, x, y), inside ? 0xFFFF8000u : 0xFF000000u)
                << "at " << x << "," << y;
        }
}

TEST(GfxPretransformed, CoordinatesAreAbsoluteAndClippedToTheViewport)
{
    auto device = MakeDevice(8, 8);
    ASSERT_TRUE(device);
    UseVertexColour(*device);
    // Clearing before the viewport is narrowed keeps the black expected at (1, 1) independent of
    // how a clear treats the viewport.
    device->Clear(0, nullptr, CLEAR_TARGET, 0xFF000000, 1.0f, 0);
    device->SetViewport(Viewport{2, 2, 4, 4, 0, 1});
    // The viewport covers pixels 2 to 5 and the quad pixels 0 to 3, so only 2 and 3 are lit on
    // each axis. If coordinates were relative to the viewport, the quad would cover 2 to 5 and (4,
    // 4) would turn green.
    DrawStrip(*device, PixelRect(0, 0, 4, 4, 0xFF00FF00));
    const auto pixels = ReadBack(*device);
    EXPECT_EQ(PixelAt(pixels, 8, 1, 1), 0xFF000000u);
    EXPECT_EQ(PixelAt(pixels, 8, 2, 2), 0xFF00FF00u);
    EXPECT_EQ(PixelAt(pixels, 8, 3, 3), 0xFF00FF00u);
    EXPECT_EQ(PixelAt(pixels, 8, 4, 4), 0xFF000000u);
}

TEST(GfxPretransformed, CullingFollowsScreenWinding)
{
    auto device = MakeDevice(8, 8);
    ASSERT_TRUE(device);
    UseVertexColour(*device);
    // Clockwise on screen (y down): top-left, top-right, bottom-left.
    const TlVertex clockwise[] = {{-0.5f, -0.5f, 0, 1, 0xFFFFFFFF, 0, 0},
                                  {7.5f, -0.5f, 0, 1, 0xFFFFFFFF, 0, 0},
                                  {-0.5f, 7.5f, 0, 1, 0xFFFFFFFF, 0, 0}};
    // Swapping the last two corners reverses the winding but keeps the same area, so a case
    // differs only in what culling makes of it.
    const TlVertex counterClockwise[] = {clockwise[0], clockwise[2], clockwise[1]};
    struct Case {
        uint32_t cull;
        const TlVertex* vertices;
        bool drawn;
    } cases[] = {{CULL_CCW, clockwise, true},
                 {CULL_CCW, counterClockwise, false},
                 {CULL_CW, clockwise, false},
                 {CULL_CW, counterClockwise, true},
                 {CULL_NONE, counterClockwise, true}};
    device->SetFVF(kTlFvf);
    for (const Case& c : cases) {
        device->Clear(0, nullptr, CLEAR_TARGET, 0xFF000000, 1.0f, 0);
        device->SetRenderState(RS_CULLMODE, c.cull);
        device->DrawPrimitiveUP(PT_TRIANGLELIST, 1, c.vertices, sizeof(TlVertex));
        // Pixel (1, 1) lies well inside the triangle, away from its slanted edge, so edge rules
        // cannot affect the result.
        EXPECT_EQ(PixelAt(ReadBack(*device), 8, 1, 1), c.drawn ? 0xFFFFFFFFu : 0xFF000000u)
            << "cull " << c.cull;
    }
}

TEST(GfxPretransformed, VertexBufferGrowthKeepsContents)
{
    auto device = MakeDevice(8, 4);
    ASSERT_TRUE(device);
    UseVertexColour(*device);
    const auto first = PixelRect(0, 0, 4, 4, 0xFFFF0000);
    const auto second = PixelRect(4, 0, 8, 4, 0xFF0000FF);
    const uint32_t quadBytes = uint32_t(first.size() * sizeof(TlVertex));
    auto buffer = device->CreateVertexBuffer(quadBytes, USAGE_WRITEONLY, kTlFvf, POOL_DEFAULT);
    ASSERT_TRUE(buffer);
    void* data = nullptr;
    ASSERT_EQ(buffer->Lock(0, quadBytes, &data, 0), S_OK_RESULT);
    std::memcpy(data, first.data(), quadBytes);
    ASSERT_EQ(buffer->Unlock(), S_OK_RESULT);
    device->SetFVF(kTlFvf);
    device->SetStreamSource(0, buffer.get(), 0, sizeof(TlVertex));
    device->DrawPrimitive(PT_TRIANGLESTRIP, 0, 2); // the buffer is in use before it grows

    // The buffer stays bound while it grows. SetStreamSource is not called again, so the draws
    // below also check that the binding follows the enlarged storage.
    ASSERT_EQ(buffer->Grow(quadBytes * 2), S_OK_RESULT);
    EXPECT_EQ(buffer->Length(), quadBytes * 2);
    ASSERT_EQ(buffer->Lock(quadBytes, quadBytes, &data, 0), S_OK_RESULT);
    std::memcpy(data, second.data(), quadBytes);
    ASSERT_EQ(buffer->Unlock(), S_OK_RESULT);
    // Reading the first half back after the second was written shows that neither the growth nor
    // the offset lock disturbed it, even though the buffer was created write-only.
    ASSERT_EQ(buffer->Lock(0, quadBytes, &data, LOCK_READONLY), S_OK_RESULT);
    EXPECT_EQ(std::memcmp(data, first.data(), quadBytes), 0);
    buffer->Unlock();

    // This wipes the red quad drawn before the growth. Without it, the red pixel checked below
    // could be left over from that draw.
    device->Clear(0, nullptr, CLEAR_TARGET, 0xFF000000, 1.0f, 0);
    ASSERT_EQ(device->DrawPrimitive(PT_TRIANGLESTRIP, 0, 2), S_OK_RESULT);
    // Start vertex 4 is the first vertex of the second quad; a strip of two triangles uses four
    // vertices.
    ASSERT_EQ(device->DrawPrimitive(PT_TRIANGLESTRIP, 4, 2), S_OK_RESULT);
    const auto pixels = ReadBack(*device);
    EXPECT_EQ(PixelAt(pixels, 8, 1, 1), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(pixels, 8, 6, 2), 0xFF0000FFu);
}

TEST(GfxPretransformed, StreamOffsetsInAndBetweenVertices)
{
    auto device = MakeDevice(8, 4);
    ASSERT_TRUE(device);
    UseVertexColour(*device);
    // Four bytes of padding, then two quads: offsets that are not whole vertices.
    std::vector<TlVertex> quads = PixelRect(0, 0, 4, 4, 0xFFFF00FF);
    const auto right = PixelRect(4, 0, 8, 4, 0xFF00FFFF);
    quads.insert(quads.end(), right.begin(), right.end());
    const uint32_t bytes = uint32_t(quads.size() * sizeof(TlVertex));
    auto buffer = device->CreateVertexBuffer(bytes + 4, 0, kTlFvf, POOL_MANAGED);
    ASSERT_TRUE(buffer);
    void* data = nullptr;
    buffer->Lock(4, bytes, &data, 0);
    std::memcpy(data, quads.data(), bytes);
    buffer->Unlock();
    device->SetFVF(kTlFvf);
    // Offset 4 skips just the padding and starts at the left quad. The second offset also skips
    // that quad's four vertices and starts at the right one.
    const struct {
        uint32_t offset;
        uint32_t x;
        uint32_t colour;
    } cases[] = {{4, 1, 0xFFFF00FF}, {4 + 4 * sizeof(TlVertex), 6, 0xFF00FFFF}};
    for (const auto& c : cases) {
        device->Clear(0, nullptr, CLEAR_TARGET, 0xFF000000, 1.0f, 0);
        device->SetStreamSource(0, buffer.get(), c.offset, sizeof(TlVertex));
        ASSERT_EQ(device->DrawPrimitive(PT_TRIANGLESTRIP, 0, 2), S_OK_RESULT);
        const auto pixels = ReadBack(*device);
        EXPECT_EQ(PixelAt(pixels, 8, c.x, 2), c.colour) << "offset " << c.offset;
        // Column 7 - x lies in the other quad (1 gives 6, 6 gives 1), so this catches a draw that
        // ignores the offset or runs on into the neighbour.
        EXPECT_EQ(PixelAt(pixels, 8, 7 - c.x, 2), 0xFF000000u) << "offset " << c.offset;
    }
}

TEST(GfxPretransformed, IndexedDrawWithBaseVertexAndLockErrors)
{
    auto device = MakeDevice(8, 4);
    ASSERT_TRUE(device);
    UseVertexColour(*device);
    std::vector<TlVertex> vertices = PixelRect(0, 0, 4, 4, 0xFF00FF00);
    const auto right = PixelRect(4, 0, 8, 4, 0xFFFFFF00);
    vertices.insert(vertices.end(), right.begin(), right.end());
    auto vb =
        device->CreateVertexBuffer(uint32_t(vertices.size() * sizeof(TlVertex)), 0, kTlFvf, POOL_MANAGED);
    auto ib = device->CreateIndexBuffer(6 * 2, 0, TQFMT_INDEX16, POOL_MANAGED);
    ASSERT_TRUE(vb && ib);
    void* data = nullptr;
    // The length alone fits, but starting at byte 4 the range ends four bytes too far.
    EXPECT_NE(vb->Lock(4, vb->Length(), &data, 0), S_OK_RESULT); // past the end
    ASSERT_EQ(vb->Lock(0, 0, &data, 0), S_OK_RESULT);            // zero size locks everything
    std::memcpy(data, vertices.data(), vb->Length());
    vb->Unlock();
    // The lock has already been released, so a second unlock must report an error.
    EXPECT_NE(vb->Unlock(), S_OK_RESULT);
    // Two triangles that share the edge between vertices 1 and 2, the same split a four-vertex
    // strip gives.
    const uint16_t indices[] = {0, 1, 2, 2, 1, 3};
    ib->Lock(0, 0, &data, 0);
    std::memcpy(data, indices, sizeof indices);
    ib->Unlock();
    device->Clear(0, nullptr, CLEAR_TARGET, 0xFF000000, 1.0f, 0);
    device->SetFVF(kTlFvf);
    device->SetStreamSource(0, vb.get(), 0, sizeof(TlVertex));
    device->SetIndices(ib.get());
    // The base vertex 4 is added to each index, so indices 0 to 3 fetch vertices 4 to 7, the right
    // quad. If it were ignored, the left quad would turn green at (1, 1).
    ASSERT_EQ(device->DrawIndexedPrimitive(PT_TRIANGLELIST, 4, 0, 4, 0, 2), S_OK_RESULT);
    const auto pixels = ReadBack(*device);
    EXPECT_EQ(PixelAt(pixels, 8, 1, 1), 0xFF000000u);
    EXPECT_EQ(PixelAt(pixels, 8, 6, 2), 0xFFFFFF00u);
}

} // namespace pallomir::gfx::test

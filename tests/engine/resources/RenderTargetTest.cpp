/*
 * Checks render targets on a live device, from naming and creation to the stack that decides where
 * drawing goes. Creating a target claims a free name, takes a slot in the core and registers a
 * texture under that name with the texture manager; releasing it undoes both the slot and the
 * texture. Pushing makes a target current in the core and popping returns to the one below, with
 * the back buffer under an empty stack. The last test drives the same machinery through the object
 * model's slot interface, which is available only while the texture manager exists.
 */
#include "TextureReadback.h"

#include "DemoSys/ITQRenderTargetSlot.h"
#include "engine/resources/RenderTarget.h"
#include "engine/resources/RenderTargetStack.h"
#include "engine/resources/RenderTexture.h"
#include "engine/resources/TextureManager.h"

#include "support/ExceptionText.h"

using namespace quarn;
using namespace pallomir::test;
namespace gfx = pallomir::gfx;

namespace {

class RenderTargetTest : public EngineFixture {
protected:
    TextureManager& manager = TextureManager::Instance();
    Core& core = Core::Instance();
};

} // namespace

TEST_F(RenderTargetTest, ATakenNameGetsACounterAndTheTextureFollowsTheTarget)
{
    ASSERT_TRUE(manager.CreateEmptyTexture("glow", 4, 4));
    RenderTarget first, second;
    // The plain texture already holds "glow", so counting starts at 2. The second target then
    // finds both "glow" and "glow2" taken and becomes "glow3".
    EXPECT_EQ(first.Create("glow", 32, 16, true).Str(), "glow2");
    EXPECT_EQ(second.Create("glow", 8, 8, false).Str(), "glow3");
    EXPECT_NE(Log("Info.log").find("[quarn][rendertarget]: Changed name of rt to glow2\r\n"),
              std::string::npos);

    ITexture* texture = manager.GetRessource("glow2");
    ASSERT_NE(dynamic_cast<RenderTexture*>(texture), nullptr);
    EXPECT_FALSE(texture->IsCube());
    EXPECT_EQ(texture->GetWidth(), 32u);
    EXPECT_EQ(texture->GetDeviceTexture(), core.GetRenderTarget(first.GetSlot())->pTexture.get());
    EXPECT_EQ(first.GetDeviceTexture(), texture->GetDeviceTexture());
    EXPECT_TRUE(core.GetRenderTarget(first.GetSlot())->bHasDepth);

    // A new size keeps the name; releasing frees the slot and the texture.
    first.Resize(64, 64);
    // The texture is looked up again by name, since the pointer fetched earlier need not survive a
    // change of size.
    EXPECT_EQ(first.GetName().Str(), "glow2");
    EXPECT_EQ(manager.GetRessource("glow2")->GetWidth(), 64u);
    // The slot number is noted before Release, so that the core can still be asked about it
    // afterwards.
    const int slot = first.GetSlot();
    first.Release();
    EXPECT_FALSE(first.IsCreated());
    EXPECT_EQ(core.GetRenderTarget(slot), nullptr);
    EXPECT_FALSE(manager.HasRessource("glow2"));
    EXPECT_TRUE(manager.HasRessource("glow3"));
}

TEST_F(RenderTargetTest, AnUncreatedTargetCannotBeMadeCurrent)
{
    RenderTarget target;
    EXPECT_EQ(Failure([&] { target.SetAsCurrent(false); }),
              "[quarn][rendertarget]: Rendertarget not initalized. Not set.");
    EXPECT_EQ(Failure([&] { TQPushRenderTarget(&target); }),
              "[quarn][rendertarget]: Rendertarget not initalized. Not set.");
    // The refused push must leave nothing behind on the stack.
    EXPECT_EQ(TQGetTopRenderTarget(), nullptr);
}

TEST_F(RenderTargetTest, PushingAndPoppingRestoresEachTargetWithoutClearingIt)
{
    RenderTarget outer, inner;
    outer.Create("<outer>", 8, 8, false);
    inner.Create("<inner>", 4, 4, false);
    outer.SetClearColor(0xFF00FF00u);
    inner.SetClearColor(0xFFFF0000u);
    // Green, red and blue for outer, inner and core, so a surface cleared with the wrong colour
    // can be told by its bytes.
    core.SetClearColor(0xFF0000FFu);

    core.TQBeginRender(true);
    TQPushRenderTarget(&outer);
    EXPECT_EQ(core.GetCurrentTarget(), core.GetRenderTarget(outer.GetSlot()));
    TQPushRenderTarget(&inner);
    EXPECT_EQ(TQGetTopRenderTarget(), &inner);
    EXPECT_EQ(core.GetCurrentTarget(), core.GetRenderTarget(inner.GetSlot()));
    EXPECT_EQ(core.GetClearColor(), 0xFF0000FFu); // the target's colour was only lent
    TQPopRenderTarget();
    EXPECT_EQ(core.GetCurrentTarget(), core.GetRenderTarget(outer.GetSlot()));
    TQPopRenderTarget();
    EXPECT_EQ(core.GetCurrentTarget(), core.GetBackBufferTarget());
    TQPopRenderTarget(); // an empty stack stays empty
    EXPECT_EQ(TQGetTopRenderTarget(), nullptr);
    core.TQEndRender(false, nullptr);

    // Each target holds its own clear colour, and popping back did not clear the outer one.
    std::vector<std::uint8_t> pixels;
    core.GetDevice()->ReadSurface(core.GetRenderTarget(outer.GetSlot())->ColorSurface(),
                                  gfx::ReadbackFormat::Bgra, &pixels);
    // The bytes come as blue, green, red, alpha. Green 0xFF00FF00 therefore gives 0 then 255; the
    // core's blue would have put 255 in the first byte.
    EXPECT_EQ(pixels[0], 0);
    EXPECT_EQ(pixels[1], 255);
    core.GetDevice()->ReadSurface(core.GetRenderTarget(inner.GetSlot())->ColorSurface(),
                                  gfx::ReadbackFormat::Bgra, &pixels);
    EXPECT_EQ(pixels[2], 255);
    EXPECT_EQ(pixels[1], 0);
}

TEST_F(RenderTargetTest, ATargetThatGoesAwayLeavesTheStack)
{
    auto doomed = std::make_unique<RenderTarget>();
    doomed->Create("<doomed>", 4, 4, false);
    TQPushRenderTarget(doomed.get());
    // Destroyed while still on top: the target has to take itself off the stack, and the core goes
    // back to the back buffer without a pop.
    doomed.reset();
    EXPECT_EQ(TQGetTopRenderTarget(), nullptr);
    EXPECT_EQ(core.GetCurrentTarget(), core.GetBackBufferTarget());
}

TEST_F(RenderTargetTest, TheObjectModelGetsEngineTargetsWhileTheManagerExists)
{
    std::unique_ptr<Tolvark::DemoSys::ITQRenderTargetSlot> slot =
        Tolvark::DemoSys::TQCreateRenderTargetSlot();
    ASSERT_NE(slot, nullptr);
    ASSERT_TRUE(slot->Create("<TIMELINE_RT> ", 0, 0)); // the screen's size
    ITexture* texture = manager.GetRessource("<TIMELINE_RT> ");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetWidth(), core.GetBackBufferWidth());
    slot->Push();
    EXPECT_NE(TQGetTopRenderTarget(), nullptr);
    slot->Pop();
    EXPECT_EQ(TQGetTopRenderTarget(), nullptr);
    // Destroying the slot also releases its target, and the texture's name disappears from the
    // manager.
    slot.reset();
    EXPECT_FALSE(manager.HasRessource("<TIMELINE_RT> "));

    // From here on the fixture's `manager` reference is dead and must not be used.
    TextureManager::Release();
    EXPECT_EQ(Tolvark::DemoSys::TQCreateRenderTargetSlot(), nullptr);
}

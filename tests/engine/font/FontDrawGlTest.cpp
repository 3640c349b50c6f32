// Text drawn on the offscreen device: ink where the glyphs are and nowhere else, in the
// text's colour; and the engine's frame-rate line at the top left.
#include "Data/Color.h"
#include "engine/Engine.h"
#include "engine/core/Core.h"
#include "engine/font/Font2D.h"
#include "engine/resources/TextureManager.h"
#include "support/OffscreenParameters.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Starts inside out, so the first Add sets all four edges: Add(3, 7) gives left and right 3, top
// and bottom 7. Empty looks at right alone, which works as long as the x values added are not
// negative.
struct Box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1; // inclusive
    bool Empty() const { return right < 0; }
    void Add(int x, int y)
    {
        left = std::min(left, x), top = std::min(top, y);
        right = std::max(right, x), bottom = std::max(bottom, y);
    }
};

// Sets up a software-rendered device, the texture manager and a 20 point font for each test. Each
// of them depends on the one before, so TearDown goes through them in reverse.
class FontDraw : public ::testing::Test {
protected:
    static constexpr std::uint32_t kWidth = 200, kHeight = 120;

    void SetUp() override
    {
        // Mesa reads this variable when the GL driver loads, so it must be set before TQInit.
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        quarn::Core& core = quarn::Core::Instance();
        core.SetAspectRatio(1.6f);
        core.SetClearColor(0xFF000000u);
        ASSERT_EQ(core.TQInit(nullptr, pallomir::test::OffscreenParameters(kWidth, kHeight)), quarn::S_OK);
        core.TQSetDefaultStates();
        quarn::TextureManager::Instance();
        font = std::make_unique<quarn::Font2D>();
        font->Create("Arial", 20, 0);
    }
    void TearDown() override
    {
        // The font goes while the manager holding its atlas still exists, and the manager goes
        // before the device.
        font.reset();
        quarn::TextureManager::Release();
        quarn::Core::Instance().TQShutdown();
    }

    // One frame with the text; the picture as BGRA bytes.
    std::vector<std::uint8_t> Draw(const std::string& text, const quarn::Color& color,
                                   std::uint32_t flags = 0)
    {
        quarn::Core& core = quarn::Core::Instance();
        core.TQBeginRender(true);
        font->DrawText(float(kX), float(kY), color, text, flags);
        core.TQEndRender(false, nullptr);
        std::vector<std::uint8_t> bgra;
        // Read after TQEndRender, when the frame is complete. The rows are packed, with four bytes
        // a pixel.
        core.TQReadBackBuffer(pallomir::gfx::ReadbackFormat::Bgra, bgra);
        return bgra;
    }
    // Pixels with any colour, and the pixels whose every channel passes `test`.
    static Box Ink(const std::vector<std::uint8_t>& bgra, bool (*test)(const std::uint8_t*))
    {
        Box box;
        // Pixel (x, y) starts at byte (y * kWidth + x) * 4, so (20, 30) is at (30 * 200 + 20) * 4
        // = 24080.
        for (int y = 0; y < int(kHeight); ++y)
            for (int x = 0; x < int(kWidth); ++x)
                if (test(&bgra[(std::size_t(y) * kWidth + x) * 4])) box.Add(x, y);
        return box;
    }
    // The cells of the glyphs as the layout places them.
    Box TextBox(const std::string& text) const
    {
        std::vector<quarn::FontVertex> v(quarn::Font::kBufferVertices);
        const int count = font->BuildVertices(float(kX), float(kY), 0, text, kWidth, kHeight, v.data());
        Box box;
        // Vertex positions count from the centre of the picture, so half its size is added to get
        // pixels. An x of -80 becomes -80 + 100 + 0.5 = 20.5 and is cut to 20, which is kX.
        for (int i = 0; i < count; ++i)
            box.Add(int(v[i].x + kWidth / 2.0f + 0.5f), int(v[i].y + kHeight / 2.0f + 0.5f));
        return box;
    }

    static constexpr int kX = 20, kY = 30;
    std::unique_ptr<quarn::Font2D> font;
};

// The threshold of 8 out of 255 keeps near-black rounding from counting as ink.
bool AnyColour(const std::uint8_t* p)
{
    return p[0] > 8 || p[1] > 8 || p[2] > 8;
}
// Finds the solid parts of strokes; the grey pixels of smoothed edges stay below 240.
bool White(const std::uint8_t* p)
{
    return p[0] > 240 && p[1] > 240 && p[2] > 240;
}

TEST_F(FontDraw, WhiteTextInksOnlyInsideItsGlyphCells)
{
    ASSERT_TRUE(quarn::Core::Instance().IsInitialised());
    // TextBox lays out with flags 0 both times, so text drawn with flag 8 must stay within the
    // same cells.
    for (std::uint32_t flags : {0u, 8u}) {
        SCOPED_TRACE(flags);
        const std::vector<std::uint8_t> picture = Draw("Hello", quarn::Color(1, 1, 1, 1), flags);
        const Box cells = TextBox("Hello");
        const Box ink = Ink(picture, AnyColour);
        ASSERT_FALSE(ink.Empty());
        EXPECT_GE(ink.left, cells.left);
        EXPECT_GE(ink.top, cells.top);
        // The cells end at an exclusive edge while the ink box holds the last inked pixel, hence
        // the strict comparison here and for the bottom.
        EXPECT_LT(ink.right, cells.right);
        EXPECT_LT(ink.bottom, cells.bottom);
        // The stems of "H" and "l" are solid white.
        const Box white = Ink(picture, White);
        ASSERT_FALSE(white.Empty());
        // The H's left stem: just right of the cell's padding (its bearing is a pixel or two).
        EXPECT_GE(white.left, cells.left + font->GetSpacing() - 1);
        EXPECT_LE(white.left, cells.left + font->GetSpacing() + 4);
        // Ink spans most of the text, not a corner of it.
        EXPECT_GT(ink.right - ink.left, (cells.right - cells.left) * 2 / 3);
    }
}

TEST_F(FontDraw, TextTakesItsColour)
{
    const std::vector<std::uint8_t> picture = Draw("HHH", quarn::Color(1, 0, 0, 1));
    int red = 0;
    for (std::size_t i = 0; i < picture.size(); i += 4) {
        // The bytes of a pixel are in the order blue, green, red, alpha, so the red channel is at
        // i + 2.
        EXPECT_LE(picture[i], 8) << "no blue";
        EXPECT_LE(picture[i + 1], 8) << "no green";
        red += picture[i + 2] > 240;
    }
    EXPECT_GT(red, 20);
    // Half alpha blends half of the colour over the black.
    const std::vector<std::uint8_t> half = Draw("HHH", quarn::Color(1, 1, 1, 0.5f));
    // The peak is compared, because smoothed edges are darker than the stroke itself.
    int brightest = 0;
    for (std::size_t i = 0; i < half.size(); i += 4)
        brightest = std::max<int>(brightest, half[i + 2]);
    // Half of 255 is 127.5 over a black background; the tolerance leaves room for rounding.
    EXPECT_NEAR(brightest, 128, 10);
}

TEST_F(FontDraw, NothingDrawsForAnEmptyOrOverlongText)
{
    // The empty text has no glyphs, the spaces have blank cells, and the 2048 characters are too
    // many: such a text is left out entirely instead of being cut short.
    for (const std::string& text : {std::string(), std::string("   "), std::string(2048, 'x')}) {
        SCOPED_TRACE(text.size());
        EXPECT_TRUE(Ink(Draw(text, quarn::Color(1, 1, 1, 1)), AnyColour).Empty());
    }
}

TEST_F(FontDraw, AFontOutlivingItsTextureManagerDrawsWithTheNextOne)
{
    // The font was created in SetUp, under the manager released here. Drawing must put its atlas
    // into the new manager, which the lookup at the end confirms.
    quarn::TextureManager::Release();
    quarn::TextureManager::Instance();
    EXPECT_FALSE(Ink(Draw("Hello", quarn::Color(1, 1, 1, 1)), White).Empty());
    EXPECT_TRUE(quarn::GetTextureManager()->HasRessource(font->GetTextureName()));
}

TEST(EngineFont, FrameRateLineIsDrawnAtTheTopLeftOnlyWhenShown)
{
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    // A 16:10 display fills the back buffer: no letterbox moves the text.
    quarn::Core::Instance().SetAspectRatio(1.6f);
    quarn::Core::Instance().SetClearColor(0xFF000000u);
    quarn::Engine engine;
    ASSERT_EQ(engine.Init(nullptr, pallomir::test::OffscreenParameters(480, 300)), quarn::S_OK);
    ASSERT_NE(engine.GetFont(), nullptr);
    // The engine sizes its font from the back buffer height: 300 / 60 = 5.
    EXPECT_EQ(engine.GetFont()->GetHeight(), 300 / 60);
    EXPECT_EQ(engine.GetFont()->GetFace().Str(), "Arial");
    Box ink;
    engine.SetFrameObserver([&](const std::vector<std::uint8_t>& bgra, int width, int height) {
        // Cleared for each observed frame, so ink from the pass with the line shown does not carry
        // over into the hidden one.
        ink = Box();
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (AnyColour(&bgra[(std::size_t(y) * width + x) * 4])) ink.Add(x, y);
    });
    for (bool show : {true, false}) {
        SCOPED_TRACE(show);
        engine.SetShowFrameRate(show);
        quarn::Core::Instance().TQBeginRender(true);
        engine.EndFrame(nullptr);
        if (!show) {
            EXPECT_TRUE(ink.Empty());
            continue;
        }
        ASSERT_FALSE(ink.Empty());
        EXPECT_GE(ink.left, 5);
        EXPECT_GE(ink.top, 5);
        // The bound is 5 + 3 * 300 / 60 = 20: the margin of 5 plus three times the font height.
        EXPECT_LT(ink.bottom, 5 + 3 * 300 / 60);
        EXPECT_GT(ink.right, 40) << "\"Fps: 0.000\" is several glyphs wide";
    }
    // The observer refers to ink, which is declared after the engine and destroyed before it, so
    // the engine is shut down while that reference is still valid.
    engine.Shutdown();
}

} // namespace

// The player's time line drawn by the listener's frame: in editor mode (or with -dbg) the
// demo time appears in white at the top right, 200 pixels in from the right edge (moved
// down a little by the letterbox of a 16:10 picture on the default display).
#include "engine/Engine.h"
#include "engine/core/Core.h"
#include "shell/CPallomir.h"
#include "shell/CPallomirDisplay.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

struct Ink {
    int white = 0;     // bright grey-to-white pixels in the time's corner
    int elsewhere = 0; // pixels of any brightness outside it
};

TEST(TimeText, DrawnInEditorModeOnlyAtTheTopRight)
{
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    CPallomir app;
    Tolvark::Data::CTQArray<Tolvark::Data::CTQString> words;
    for (const char* w : {"pallomir", "-s", "-w", "-dim", "640", "400"})
        words.Add(Tolvark::Data::CTQString(w));
    ASSERT_EQ(app.ParseCommandLine(words), CPallomir::PARSE_OK);
    ASSERT_TRUE(app.InitEngine());
    quarn::Engine& engine = *app.GetDisplay().engine;
    ASSERT_NE(engine.GetFont(), nullptr);
    Ink ink;
    engine.SetFrameObserver([&ink](const std::vector<std::uint8_t>& bgra, int width, int height) {
        ink = Ink();
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const std::uint8_t* p = &bgra[(std::size_t(y) * width + x) * 4];
                const bool corner = x >= 440 && x < 480 && y >= 20 && y < 80;
                if (corner && p[0] > 128 && p[0] == p[1] && p[1] == p[2]) ++ink.white;
                if (!corner && (p[0] > 8 || p[1] > 8 || p[2] > 8)) ++ink.elsewhere;
            }
    });
    for (bool editor : {true, false}) {
        SCOPED_TRACE(editor);
        app.SetEditorMode(editor);
        app.DrawFrame(false);
        EXPECT_EQ(ink.elsewhere, 0);
        if (editor)
            EXPECT_GT(ink.white, 3) << "the time \"0\"";
        else
            EXPECT_EQ(ink.white, 0);
    }
}

} // namespace

// The example demo "aurora" (examples/aurora) run through the listener as a script, its
// image layers played by a drawing-free stand-in: the script must build its layers,
// controllers and both time lines without a single complaint, the layers must play in
// their items (the inner show at the time-line modifier's inner time), and the
// controllers must follow the music's beat.
#include "CStandInOverlay.h"
#include "support/LogComplaints.h"

#include "Data/Color.h"
#include "DemoSys/CTQParam.h"
#include "DemoSys/CTQTimeLine.h"
#include "DemoSys/IAnimatable.h"
#include "DemoSys/IEntity.h"
#include "DemoSys/IEntityFactory.h"
#include "protocol/TQTestStreams.h"
#include "shell/CPallomir.h"
#include "shell/CPluginFactory.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace pallomir::test;

namespace {

constexpr const char* kStandInType = "Stand-in Overlay";

// The stand-in joins the built-in modifiers under a name of its own, so that a real image
// layer, once there, does not change what this test plays.
class CRenamedStandIn : public CStandInOverlay {
public:
    using CStandInOverlay::CStandInOverlay;
    const Tolvark::Data::CTQString& GetTypeName() const override
    {
        static const Tolvark::Data::CTQString type(kStandInType);
        return type;
    }
};

using pallomir::test::Complaints;

void RegisterStandIn()
{
    static const bool registered = [] {
        CPluginFactory::Instance().AddModifierFactory(
            std::make_unique<Tolvark::DemoSys::CTQEntitityFactory<CRenamedStandIn>>());
        return true;
    }();
    (void)registered;
}

// The demo's script with every "Overlay" type argument naming the stand-in instead.
std::string ScriptWithStandIns()
{
    const std::string script = ReadFile(SourcePath("examples/aurora/script.txt"));
    std::string out;
    std::size_t pos = 0;
    while (pos < script.size()) {
        std::size_t end = script.find('\0', pos);
        if (end == std::string::npos) end = script.size();
        const std::string token = script.substr(pos, end - pos);
        pos = end + 1;
        const std::size_t first = token.find(';');
        const std::size_t second = token.find(';', first + 1);
        if (first == std::string::npos || second == std::string::npos || token.back() != ';') {
            ADD_FAILURE() << "not a token: " << token;
            continue;
        }
        const int type = std::atoi(token.substr(first + 1, second - first - 1).c_str());
        std::string text = token.substr(second + 1, token.size() - second - 2);
        if (type == 3 && text == "Overlay") text = kStandInType;
        out += ScriptToken(text, type);
    }
    return out;
}

class AuroraScript : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::filesystem::copy_file(SourcePath("examples/music/demo-music.ogg"), "demo-music.ogg",
                                   std::filesystem::copy_options::overwrite_existing);
        RegisterStandIn();
        m_app.LoadPlugins();
        m_app.CreateGlobalComplex();
        m_app.SetCommandInput(CPallomir::StreamPtr(new StringInput(ScriptWithStandIns())));
        m_app.Listen();
    }

    Tolvark::DemoSys::CTQParam* Param(const char* complex, const char* entity, const char* name)
    {
        Tolvark::DemoSys::IEntity* e = m_app.FindComplexEntity(complex, entity);
        if (!e || !e->GetAnimatable()) return nullptr;
        return e->GetAnimatable()->GetParamByName(name);
    }
    float Float(const char* complex, const char* entity, const char* name)
    {
        Tolvark::DemoSys::CTQParam* p = Param(complex, entity, name);
        return p ? static_cast<float>(std::atof(p->GetObj()->ToString())) : -999.0f;
    }

    // Complex and entity of every image layer.
    static const std::vector<std::pair<const char*, const char*>>& Layers()
    {
        static const std::vector<std::pair<const char*, const char*>> layers = {
            {"Sky", "sky"},         {"Curtain", "curtain"}, {"Floor", "floor"},   {"Horizon", "horizon"},
            {"Rays", "rays"},       {"RingA", "ringA"},     {"RingB", "ringB"},   {"Burst", "burst"},
            {"OrbA", "orbA"},       {"OrbB", "orbB"},       {"OrbC", "orbC"},     {"Sparkle", "sparkle"},
            {"Logo", "logo"},       {"Caption", "caption"}, {"Ending", "ending"}, {"Vignette", "vignette"},
            {"Rosette", "rosette"},
        };
        return layers;
    }

    // Plays one frame; answers each layer that drew, with the time it was given.
    std::map<std::string, int> Frame(int ms)
    {
        for (const auto& [complex, entity] : Layers())
            if (auto* layer = dynamic_cast<CStandInOverlay*>(m_app.FindComplexEntity(complex, entity)))
                layer->TakeUpdates();
        m_app.GetDemo().Update(ms);
        std::map<std::string, int> drawn;
        for (const auto& [complex, entity] : Layers()) {
            auto* layer = dynamic_cast<CStandInOverlay*>(m_app.FindComplexEntity(complex, entity));
            if (!layer) continue;
            const std::vector<int> times = layer->TakeUpdates();
            if (!times.empty()) drawn[entity] = times.back();
        }
        return drawn;
    }

    RecordingPresenter m_boxes;
    CPallomir m_app;
};

TEST_F(AuroraScript, BuildsEveryLayerAndBothTimeLinesWithoutAComplaint)
{
    EXPECT_TRUE(m_boxes.boxes.empty());
    EXPECT_EQ(Complaints(ReadFile("Error.log")), "");
    EXPECT_EQ(m_app.GetArgumentStack().Size(), 0u);
    // Every layer shows a picture of its own: an overlay without one draws whatever texture
    // the layer before it left bound.
    for (const auto& [complex, entity] : Layers()) {
        EXPECT_NE(dynamic_cast<CStandInOverlay*>(m_app.FindComplexEntity(complex, entity)), nullptr)
            << complex << "/" << entity;
        Tolvark::DemoSys::CTQParam* file = Param(complex, entity, "Filename");
        ASSERT_NE(file, nullptr) << complex << "/" << entity;
        EXPECT_STRNE(file->GetObj()->ToString(), "") << complex << "/" << entity;
    }
    const auto& lines = m_app.GetTimeLines();
    ASSERT_EQ(lines.Size(), 2u);
    EXPECT_EQ(m_app.GetCurTimeLine(), lines[0]);
    EXPECT_EQ(lines[0]->length, 24000);
    EXPECT_EQ(lines[0]->GetSlotCount(), 17u);
    EXPECT_EQ(lines[1]->GetSlotCount(), 4u);
    // The music is loaded, and the script's "play" started the demo clock.
    EXPECT_EQ(Param("Music", "music", "FileName")->GetObj()->ToString(), std::string("demo-music.ogg"));
    EXPECT_EQ(m_app.GetTimerProvider().GetState(), Tolvark::Time::ITQTimeSource::RUNNING);
}

TEST_F(AuroraScript, LayersPlayInTheirItemsAndTheInnerShowAtItsOwnTime)
{
    const std::set<std::string> always = {"sky", "curtain", "vignette"};
    const struct {
        int ms;
        std::set<std::string> extra;
        int innerTime; // what the inner layers are given, -1 when none draws
    } cases[] = {
        {500, {}, -1},
        {2600, {"orbA", "logo", "caption"}, -1},
        {7000, {"orbA", "orbB", "orbC", "sparkle", "floor", "horizon", "logo", "caption"}, -1},
        // Bar 5: the time-line modifier loops its four-second show.
        {10000, {"orbA", "orbB", "orbC", "sparkle", "floor", "horizon", "rays", "ringA", "ringB"}, 2000},
        {15800,
         {"orbA", "orbB", "orbC", "sparkle", "floor", "horizon", "rays", "ringA", "ringB", "burst"},
         3800},
        {18500, {"orbA", "orbB", "orbC", "sparkle", "floor", "horizon", "logo", "ending", "rosette"}, -1},
        {23900, {}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ms);
        const std::map<std::string, int> drawn = Frame(c.ms);
        std::set<std::string> expected = always;
        expected.insert(c.extra.begin(), c.extra.end());
        std::set<std::string> got;
        for (const auto& [name, time] : drawn) {
            got.insert(name);
            const bool inner = name == "rays" || name == "ringA" || name == "ringB" || name == "burst";
            EXPECT_EQ(time, inner ? c.innerTime : c.ms) << name;
        }
        EXPECT_EQ(got, expected);
    }
}

TEST_F(AuroraScript, ControllersFollowTheBeatAndTheKeyFrames)
{
    const struct {
        int ms;
        const char* complex;
        const char* entity;
        const char* param;
        float value;
    } cases[] = {
        // Orb A swells on the beat and shrinks until the next; orb B on the off-beats.
        {10000, "OrbA", "orbA", "Zoom", 1.35f},
        {10250, "OrbA", "orbA", "Zoom", 1.125f},
        {10250, "OrbB", "orbB", "Zoom", 1.25f},
        {10000, "OrbB", "orbB", "Zoom", 1.075f},
        // Both orbs on one circle, half a turn apart.
        {11000, "OrbA", "orbA", "X-Pos", -0.3f},
        {11000, "OrbA", "orbA", "Y-Pos", -0.04f},
        {11000, "OrbB", "orbB", "X-Pos", 0.3f},
        // The rings of the inner show burst on alternate beats (inner times 2000 and 2500).
        {10000, "RingA", "ringA", "Zoom", 0.08f},
        {10500, "RingA", "ringA", "Zoom", 0.88f},
        {10500, "RingB", "ringB", "Zoom", 0.08f},
        // Sparkles flash on the beats of the pattern 1 0 1 1 0 1 0 1.
        {4000, "Sparkle", "sparkle", "Alpha", 1.0f},
        {4500, "Sparkle", "sparkle", "Alpha", 0.0f},
        {5000, "Sparkle", "sparkle", "Alpha", 1.0f},
        // Sparks burst on every beat: the emission rate jumps up and runs out over the beat.
        {4000, "Sparks", "sparks", "Emission rate", 14.0f},
        {4250, "Sparks", "sparks", "Emission rate", 7.0f},
        {6000, "Sparks", "sparks", "Emission rate", 14.0f},
        // Key frames: the logo half faded in, the grid one cell a beat.
        {1600, "Logo", "logo", "Alpha", 0.5f},
        {5000, "Floor", "floor", "V", 14.0f},
        {2200, "Logo", "logo", "Zoom", 0.96f},
    };
    for (const auto& c : cases) {
        Frame(c.ms);
        EXPECT_NEAR(Float(c.complex, c.entity, c.param), c.value, 1e-3)
            << c.complex << "/" << c.param << " at " << c.ms << " ms";
    }
    // The sky fades in from black.
    Frame(0);
    const auto* sky = dynamic_cast<const quarn::Color*>(Param("Sky", "sky", "Color")->GetObj());
    ASSERT_NE(sky, nullptr);
    EXPECT_FLOAT_EQ(sky->r + sky->g + sky->b, 0.0f);
    Frame(2000);
    EXPECT_NEAR(sky->b, 0xd8 / 255.0f, 1e-3);
}

TEST(AuroraScriptSource, TheTokenScriptIsTheListingConverted)
{
    if (std::system("command -v python3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 not installed";
    const std::string command = "python3 '" + SourcePath("examples/make-script.py").string() + "' '" +
                                SourcePath("examples/aurora/script.src").string() + "' converted.txt";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_TRUE(ReadFile("converted.txt") == ReadFile(SourcePath("examples/aurora/script.txt")))
        << "script.txt is out of date: run ../make-script.py in examples/aurora";
}

} // namespace

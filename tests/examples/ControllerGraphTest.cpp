// The example controller graph (examples/graph) run through the listener as a script, then
// its time line played at chosen times: the music's volume must follow the mix of the
// fade-in and the beat pulse that the script builds.
#include "DemoSys/CTQParam.h"
#include "DemoSys/IAnimatable.h"
#include "DemoSys/IEntity.h"
#include "IO/CTQIFStream.h"
#include "protocol/TQTestStreams.h"
#include "shell/CPallomir.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace pallomir::test;

namespace {

class ControllerGraph : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        // As a stand-alone player does before its script: the factory listing names the types.
        m_app.LoadPlugins();
        m_app.SetCommandInput(CPallomir::StreamPtr(new Tolvark::IO::CTQIFStream<char>(
            Tolvark::Data::CTQString(SourcePath("examples/graph/script.txt").string()),
            Tolvark::IO::TQ_MODE_IN | Tolvark::IO::TQ_MODE_OPEN_EXISTING)));
        m_app.Listen();
    }

    std::string Param(const char* entity, const char* name)
    {
        Tolvark::DemoSys::IEntity* e = m_app.FindComplexEntity("Music", entity);
        if (!e || !e->GetAnimatable()) return "<no entity>";
        Tolvark::DemoSys::CTQParam* p = e->GetAnimatable()->GetParamByName(name);
        return p ? p->GetObj()->ToString() : "<no parameter>";
    }
    int VolumeAt(int ms)
    {
        m_app.GetDemo().Update(ms);
        return std::atoi(Param("music", "Volume").c_str());
    }

    RecordingPresenter m_boxes;
    CPallomir m_app;
};

TEST_F(ControllerGraph, ScriptBuildsOneComplexWithoutComplaint)
{
    EXPECT_TRUE(m_boxes.boxes.empty());
    EXPECT_EQ(Param("mix", "Mixing Op"), "Add");
    EXPECT_EQ(Param("pulse", "Type"), "Ramp Up");
    EXPECT_EQ(Param("sway", "Frequency"), "0.125");
    EXPECT_EQ(m_app.GetDemo().GetCurrentTimeLine()->length, 8000);
}

TEST_F(ControllerGraph, VolumeFollowsTheMix)
{
    // At these times every controller sits on a key frame, a beat or a sine peak, so the
    // mix is exact: (1 - w) x fade + w x pulse with w = centre + 0.25 x sine.
    const struct {
        int ms;
        int volume;
    } exact[] = {
        {0, 40},    // fade 0, pulse 80, w = 0.5 + 0
        {2000, 65}, // fade 50, pulse 80, w = 0.25 + 0.25
        {4000, 85}, // fade 100, pulse 80, w = 0.75 + 0
    };
    for (const auto& c : exact)
        EXPECT_EQ(VolumeAt(c.ms), c.volume) << c.ms << " ms";
    // Half a beat later the pulse has risen to 90 and the fade is full: the mix lies between.
    const int later = VolumeAt(4250);
    EXPECT_GT(later, 85);
    EXPECT_LE(later, 100);
    // Past the end of its item the complex is no longer updated: the volume stays.
    EXPECT_EQ(VolumeAt(9000), later);
}

} // namespace

// The particle modifiers without a device: every parameter as the editor lists it, forces
// travelling from force modifiers into particle systems, what the parameters do to the
// engine systems, the manager's camera and slots, and vertex-position files read through
// the data-file opener (damaged ones refused).
#include "DemoSys/CTQStreamDispatcher.h"
#include "EditorRows.h"
#include "IO/CTQLog.h"
#include "Modifier/CPSysBasicModifier.h"
#include "Modifier/CPSysRainModifier.h"
#include "Modifier/CPSysSmokeModifier.h"
#include "Modifier/CPSysSparksModifier.h"
#include "Modifier/CPSysSplashModifier.h"
#include "Modifier/CParticleSystemManagerModifier.h"
#include "Modifier/ForceModifier.h"
#include "engine/material/Material.h"
#include "engine/renderqueue/RenderQueue.h"
#include "engine/scene/Camera.h"
#include "support/ScopedCwd.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Tolvark::DemoSys;
using namespace pallomir::test;

namespace {

const char* const kEnum = "class Tolvark::Data::CTQEnum";
const char* const kFile = "class Tolvark::Data::CTQFileName";
const char* const kString = "class Tolvark::Data::CTQString";
const char* const kColor = "class quarn::Color";
// Shared by the two texture rows of the common block and by the splash rows of the rain system.
const char* const kImages = "JPG Files (*.jpg)|*.jpg|Bitmap Files (*.bmp)|*.bmp";
const char* const kBlends =
    "Zero,One,Source Color,Inverse Source Color,Source Alpha,Inverse Source Alpha,"
    "Destination Alpha,Inverse Destination Alpha,Destination Color,Inverse Destination "
    "Color,Source alpha saturated,Both Source Alpha,Both Inverse Source Alpha,Blend "
    "Factor,Inverse Blend Factor";

// A group row is a heading in the listing, with neither a value nor a range of its own.
std::string Group(const char* name)
{
    return Row(name, kGroup, "<N/A>", "<N/A>");
}

// Builds consecutive float rows that all have the unrestricted range, in the order given. A float
// with its own limits, such as "Alpha" with [0.0,1.0], needs a separate Row call.
std::string Floats(std::initializer_list<std::pair<const char*, const char*>> rows)
{
    std::string out;
    for (const auto& [name, value] : rows)
        out += Row(name, kFloat, value, kFloatRange);
    return out;
}

// The parameters every particle-system modifier shares, in their order.
std::string CommonRows()
{
    return Group("Textures") + Row("Filename", kFile, "", kImages) +
           Row("Alphamap(Filename)", kFile, "", kImages) +
           Group("Basic Parameters (do not work with every psys!!!)") +
           Row("Color min", kColor, "4294967295", "[0,4294967295]") +
           Row("Color max", kColor, "4294967295", "[0,4294967295]") +
           Row("Color at death", kColor, "16777215", "[0,4294967295]") +
           Row("Start fading at x% of Lifetime", kFloat, "0.5", "[0.0,1.0]") +
           Row("Particles size", kFloat, "4.", "[0.0,30.0]") +
           Row("Life span min", kFloat, "1.", "[0.0,1000.0]") +
           Row("Life span max", kFloat, "2.", "[0.0,1000.0]") + Row("Mass min", kFloat, "1.", "[0.0,10.0]") +
           Row("Mass max", kFloat, "1.", "[0.0,10.0]") + Row("Emission rate", kFloat, "50.", kFloatRange) +
           Row("Number Of Particles", kInt, "1000", kIntRange) +
           Row("Z Test enable?", kBool, "true", "true,false") + Group("Spawn Position") +
           Floats({{"Position x", "0."},
                   {"Position y", "0."},
                   {"Position z", "0."},
                   {"Pos Rand x", "0."},
                   {"Pos Rand y", "0."},
                   {"Pos Rand z", "0."}}) +
           Group("Colors & Alpha Blending") + Row("Alpha", kFloat, "1.", "[0.0,1.0]") +
           Row("Source blend mode", kEnum, "Source Alpha", kBlends) +
           Row("Dest blend mode", kEnum, "Inverse Source Alpha", kBlends) +
           Row("Blend operation", kEnum, "Add", "Add,Subtract,Reverse Sub,Minimum,Maximum");
}

// One entry of the table that the listing and force tests loop over. ownRows holds just what
// follows the common block, because the comparison puts CommonRows() in front of it.
struct Kind {
    const char* type;
    std::function<std::unique_ptr<IModifier>()> make;
    std::string ownRows;
};

// The concrete type is fixed by the template argument, so the table can hold makers for different
// classes under one signature. The caller owns the new modifier, which is built without a factory.
template <class T> std::function<std::unique_ptr<IModifier>()> Make()
{
    return [] { return std::unique_ptr<IModifier>(new T(nullptr)); };
}

// The table is built at the first call and shared by the tests after that. Two defaults of the
// rain system look odd because 0.02 and 0.05 have no exact float: the nearest ones are about
// 0.01999999955 and 0.05000000075, and the listing shows those digits.
const std::vector<Kind>& Kinds()
{
    static const std::vector<Kind> kinds = {
        {"PSys\\Particle System (Basic)", Make<CPSysBasicModifier>(),
         Group("More") + Row("Gravity", kFloat, "1.", kFloatRange) +
             Row("Render Position", kBool, "false", "true,false") +
             Floats({{"Spawn Direction", "1."},
                     {"Spawn Dir x", "0."},
                     {"Spawn Dir y", "2."},
                     {"Spawn Dir z", "0."},
                     {"Rand x", "0.5"},
                     {"Rand y", "0.5"},
                     {"Rand z", "0.5"}})},
        {"PSys\\Particle System (Rain)", Make<CPSysRainModifier>(),
         Group("Rain Parameters") +
             Floats({{"Width at startpoint of rain drop", "1.9999999553e-002"},
                     {"Width at endpoint of rain drop", "5.00000007451e-002"},
                     {"Emission speed", "10."},
                     {"Length of trail", "0.5"},
                     {"Emission Radius [from]", "0."},
                     {"Emission Radius [to]", "10."}}) +
             Row("Enable Splash", kBool, "true", "true,false") +
             Floats({{"Height of emission plane", "10."}, {"Height of ground plane", "0."}}) +
             Group("Splash") + Row("Splash map", kFile, "", kImages) +
             Row("Splash Alphamap", kFile, "", kImages) +
             Floats({{"Starting splash size", "1."}, {"Ending splash size", "8."}})},
        {"PSys\\Particle System (Splash)", Make<CPSysSplashModifier>(),
         Group("Splash") + Floats({{"Ending splash size", "8."}}) +
             Row("Enable fading/scaling out", kBool, "true", "true,false") +
             Floats({{"Emission Radius", "5."}, {"Height of emission plane", "0."}})},
        {"PSys\\Particle System (Sparks)", Make<CPSysSparksModifier>(),
         Group("Sparks") + Row("Number of Particles per spark", kInt, "20", kIntRange)},
        {"PSys\\Particle System (Smoke)", Make<CPSysSmokeModifier>(),
         Group("Smoke Parameters") + Row("VPos Filename", kFile, "", "Vpos Files (*.VPOS)|*.VPOS") +
             Row("VPos Target Index", kInt, "0", kIntRange) +
             Floats({{"X-Pos", "0."},
                     {"Y-Pos", "0."},
                     {"Z-Pos", "0."},
                     {"X-Rot", "0."},
                     {"Y-Rot", "0."},
                     {"Z-Rot", "0."},
                     {"X-Rot-Center", "0."},
                     {"Y-Rot-Center", "0."},
                     {"Z-Rot-Center", "0."},
                     {"X-Scale", "1."},
                     {"Y-Scale", "1."},
                     {"Z-Scale", "1."}}) +
             Row("Render VPos Targets", kBool, "false", "true,false") +
             Floats({{"Turbulence", "0.5"}, {"Delta", "1."}, {"Speed", "1."}})},
    };
    return kinds;
}

// Reaches the engine system through the modifier's output slot, as a connected consumer would. The
// cast result is used unchecked, so the argument must be one of the particle-system modifiers; a
// force or the manager has a different kind of output.
quarn::ParticleSystem& SystemOf(IModifier& modifier)
{
    return *dynamic_cast<quarn::ParticleSystem*>(modifier.GetOutput(0));
}

// Goes through all kinds with the same checks: type name, listing, one output that points back to
// its modifier, and a full set of force inputs.
TEST(ParticleModifier, SystemsListTheirParametersAndSlots)
{
    for (const Kind& kind : Kinds()) {
        // Adds the kind to a failure message, as the assertions below are shared by the whole
        // table.
        SCOPED_TRACE(kind.type);
        const std::unique_ptr<IModifier> modifier = kind.make();
        EXPECT_EQ(modifier->GetTypeName().Str(), kind.type);
        // The comparison covers the whole text, so the modifier's own rows must come after the
        // common block and in the table's order.
        EXPECT_EQ(Listing(*modifier), CommonRows() + kind.ownRows);
        ASSERT_EQ(modifier->GetOutputCount(), 1u);
        EXPECT_EQ(modifier->GetOutput(0)->GetType()->GetName().Str(), "class quarn::IParticleSystem");
        EXPECT_EQ(modifier->GetOutput(0)->m_pCOwner, modifier.get());
        // Fatal, because the loop below asks for the type of every one of these slots.
        ASSERT_EQ(modifier->GetInputCount(), quarn::kForceSlots);
        for (unsigned slot = 0; slot < quarn::kForceSlots; ++slot)
            EXPECT_EQ(modifier->GetInputType(slot)->GetName().Str(), "class quarn::Force");
    }
}

// A force is a pure source with one output and no inputs, while the manager collects systems
// through its inputs and is itself renderable.
TEST(ParticleModifier, ForceAndManagerListTheirParameters)
{
    ForceModifier force(nullptr);
    EXPECT_EQ(force.GetTypeName().Str(), "PSys\\Force");
    EXPECT_EQ(Listing(force),
              Group("General (Position is direction in case of gravity!)") +
                  Row("Name", kString, "", "<N/A>") + Row("Enabled", kBool, "true", "true,false") +
                  Floats({{"X-Pos", "0."}, {"Y-Pos", "0."}, {"Z-Pos", "0."}, {"Strength (radius)", "1."}}) +
                  Row("Type", kEnum, "Attract", "Attract,Repel,Gravity"));
    ASSERT_EQ(force.GetOutputCount(), 1u);
    EXPECT_EQ(force.GetOutput(0)->GetType()->GetName().Str(), "class quarn::Force");
    EXPECT_EQ(force.GetInputCount(), 0u);

    CParticleSystemManagerModifier manager(nullptr);
    EXPECT_EQ(manager.GetTypeName().Str(), "PSys\\Particle System Manager");
    EXPECT_EQ(Listing(manager), Group("Parameters") + Row("Name", kString, "", "<N/A>") +
                                    Row("Enable dummy camera", kBool, "true", "true,false") +
                                    Floats({{"pos x", "0."}, {"pos y", "0."}, {"pos z", "-10."}}));
    // Fatal, since the next line needs slot 0 to exist.
    ASSERT_EQ(manager.GetInputCount(), CParticleSystemManagerModifier::kSystemSlots);
    EXPECT_EQ(manager.GetInputType(0)->GetName().Str(), "class quarn::IParticleSystem");
    EXPECT_EQ(manager.GetOutput(0)->GetType()->GetName().Str(), "class quarn::IAbstractRenderableModifier");
    EXPECT_EQ(manager.GetCamera().GetName().Str(), "ParticleSystemManager cam");
    SetParam(manager, "pos y", "3");
    // The camera has moved without an update, so the handler writes the eye position straight
    // away.
    EXPECT_EQ(manager.GetCamera().GetEye().y, 3.0f);
}

// Checks both halves of the path: parameters change the force data behind the output, and systems
// keep a pointer to that same data. Together they let a parameter change reach a system that is
// already connected.
TEST(ParticleModifier, ForcesTravelIntoTheSystemsAndFollowTheirParameters)
{
    ForceModifier force(nullptr);
    // Fetched once, before any parameter changes. The checks below read through this pointer, so
    // the modifier must alter its force in place and not replace it.
    const auto* data = dynamic_cast<quarn::Force*>(force.GetOutput(0));
    ASSERT_NE(data, nullptr);
    const struct {
        const char* param;
        const char* value;
        // Tests the one field that the parameter should change; the values set by earlier cases
        // stay in the force.
        std::function<bool(const quarn::Force&)> holds;
    } cases[] = {
        {"Enabled", "false", [](const quarn::Force& f) { return !f.enabled; }},
        {"X-Pos", "1.5", [](const quarn::Force& f) { return f.position.x == 1.5f; }},
        {"Y-Pos", "-2", [](const quarn::Force& f) { return f.position.y == -2.0f; }},
        {"Z-Pos", "4", [](const quarn::Force& f) { return f.position.z == 4.0f; }},
        {"Strength (radius)", "7", [](const quarn::Force& f) { return f.strength == 7.0f; }},
        {"Type", "Gravity", [](const quarn::Force& f) { return f.type == quarn::Force::GRAVITY; }},
        {"Type", "Repel", [](const quarn::Force& f) { return f.type == quarn::Force::REPEL; }},
    };
    // "Type" starts as "Attract", so Gravity and then Repel are both real changes and neither can
    // pass on the default.
    for (const auto& c : cases) {
        SetParam(force, c.param, c.value);
        EXPECT_TRUE(c.holds(*data)) << c.param << " " << c.value;
    }

    for (const Kind& kind : Kinds()) {
        SCOPED_TRACE(kind.type);
        const std::unique_ptr<IModifier> system = kind.make();
        // A slot in the middle, with the ones before it left empty: the list of forces must hold
        // the one connected force and no gaps.
        system->SetInput(3, force.GetOutput(0));
        ASSERT_EQ(SystemOf(*system).GetForces().size(), 1u);
        // The address is compared, not the contents, so a copied force would fail here.
        EXPECT_EQ(SystemOf(*system).GetForces()[0], data);
        // Moving the force to another slot keeps it once; clearing the slot removes it.
        system->SetInput(3, nullptr);
        EXPECT_TRUE(SystemOf(*system).GetForces().empty());
        // The second removal goes through ClearInput, where the first one set the slot to null;
        // both ways must empty the list.
        system->SetInput(5, force.GetOutput(0));
        system->ClearInput(5);
        EXPECT_TRUE(SystemOf(*system).GetForces().empty());
    }
}

// Sets parameters on the modifier and reads the engine system behind it, first for the basic
// system and then for values special to rain and sparks.
TEST(ParticleModifier, ParametersReachTheEngineSystem)
{
    CPSysBasicModifier basic(nullptr);
    quarn::PSysBasic& system = basic.GetSystem();
    SetParam(basic, "Emission rate", "12.5");
    SetParam(basic, "Position x", "2");
    // A random part spreads to both sides of its base value: position 2 with 0.5 gives 1.5 to 2.5,
    // and further down direction 3 with 1 gives 2 to 4. These numbers are exact as floats, so
    // plain equality is enough.
    SetParam(basic, "Pos Rand x", "0.5");
    SetParam(basic, "Spawn Dir y", "3");
    SetParam(basic, "Rand y", "1");
    // Gravity is a number for the editor but a switch in the settings: 0 turns it off.
    SetParam(basic, "Gravity", "0");
    SetParam(basic, "Life span min", "4");
    SetParam(basic, "Z Test enable?", "false");
    EXPECT_EQ(system.settings.emissionRate, 12.5f);
    EXPECT_EQ(system.settings.spawnMin.x, 1.5f);
    EXPECT_EQ(system.settings.spawnMax.x, 2.5f);
    EXPECT_EQ(system.settings.directionMin.y, 2.0f);
    EXPECT_EQ(system.settings.directionMax.y, 4.0f);
    EXPECT_FALSE(system.settings.gravityOn);
    EXPECT_EQ(system.settings.lifeMin, 4.0f);
    EXPECT_FALSE(system.settings.zTest);

    // The pool follows "Number Of Particles", within the bounds a pool may have.
    const struct {
        const char* value;
        std::uint32_t capacity;
    } counts[] = {{"250", 250}, {"0", 0}, {"-5", 0}, {"2000000000", std::uint32_t(quarn::kMaxParticles)}};
    // The same pool is resized in turn. 250 is taken as it is, 0 is a valid empty pool, -5 is
    // raised to 0 before it could become a huge unsigned number, and 2000000000 is cut to
    // kMaxParticles.
    for (const auto& c : counts) {
        SetParam(basic, "Number Of Particles", c.value);
        EXPECT_EQ(system.GetCapacity(), c.capacity) << c.value;
    }

    // Updating the modifier moves its system to the time.
    SetParam(basic, "Number Of Particles", "100");
    SetParam(basic, "Emission rate", "10");
    const int start = 1000, later = 2000;
    // The first update gives the system its starting time and emits nothing that shows in the
    // count. The second comes 1000 ms later, and a rate of 10 per second makes 10 particles.
    basic.Update(&start);
    basic.Update(&later);
    EXPECT_EQ(system.GetCount(), 10u);

    CPSysRainModifier rain(nullptr);
    SetParam(rain, "Height of ground plane", "-2");
    SetParam(rain, "Enable Splash", "false");
    SetParam(rain, "Ending splash size", "3");
    EXPECT_EQ(rain.GetSystem().groundHeight, -2.0f);
    EXPECT_FALSE(rain.GetSystem().splashEnabled);
    // This value goes one level deeper, to the splash system that the rain system holds.
    EXPECT_EQ(rain.GetSystem().GetSplashes().endSize, 3.0f);
    CPSysSparksModifier sparks(nullptr);
    SetParam(sparks, "Number of Particles per spark", "7");
    EXPECT_EQ(sparks.GetSystem().particlesPerSpark, 7u);
}

// Counts entries in the manager's queue while systems are connected, disconnected and connected
// again. An entry left behind or filed twice shows up as a wrong count.
TEST(ParticleModifier, TheManagerFilesConnectedSystemsInItsParticlesGroup)
{
    CParticleSystemManagerModifier manager(nullptr);
    CPSysBasicModifier basic(nullptr);
    CPSysSmokeModifier smoke(nullptr);
    manager.SetInput(0, basic.GetOutput(0));
    manager.SetInput(1, smoke.GetOutput(0));
    quarn::RenderQueue& queue = manager.GetQueue();
    // Looks a system up under its own material. Items gives null when there is no list for that
    // material, which counts as 0 here.
    const auto filed = [&](IModifier& m) {
        const auto* items = queue.Items(quarn::RenderQueue::PARTICLES, SystemOf(m).GetMaterial());
        return items ? items->size() : 0u;
    };
    EXPECT_EQ(filed(basic), 1u);
    // Both systems are connected, yet each lookup finds one entry, so the lists are kept apart by
    // material and do not hold the whole group.
    EXPECT_EQ(filed(smoke), 1u);
    EXPECT_EQ(SystemOf(basic).GetMaterial()->GetName().Str(), "PARTICLE_SYSTEM_DEFAULT_MATERIAL");
    manager.ClearInput(0);
    // Clearing the slot has to take the system out of the queue as well, not just drop the
    // connection.
    EXPECT_EQ(filed(basic), 0u);
    // Connecting the same system again to another slot files it once.
    manager.SetInput(1, smoke.GetOutput(0));
    // Smoke was still connected when it was passed in again, so a second entry would appear here
    // if the old one were not replaced or recognised.
    EXPECT_EQ(filed(smoke), 1u);
}

// Builds the bytes of a vertex-position file: for each target a 32-bit point count, then three
// floats per point, with no header and no number of targets. {0, 0, 0, 1, 1, 1} becomes the count
// 2 and 24 bytes of coordinates. Each list must hold a multiple of three floats, or the count no
// longer matches the data behind it. Numbers are written in the byte order of the machine.
std::string VPos(std::initializer_list<std::vector<float>> targets)
{
    std::string bytes;
    for (const std::vector<float>& points : targets) {
        const std::uint32_t count = std::uint32_t(points.size() / 3);
        bytes.append(reinterpret_cast<const char*>(&count), 4);
        bytes.append(reinterpret_cast<const char*>(points.data()), points.size() * 4);
    }
    return bytes;
}

// Loads a good file, then tries a damaged and a missing one on the same modifier, and finally
// reads the log files to see what was reported.
TEST(ParticleModifier, SmokeReadsItsTargetsAndRefusesDamagedFiles)
{
    // Declared first, so it is destroyed last and the modifier never outlives it.
    ScopedCwd<Tolvark::IO::CTQLog> cwd;
    CTQStreamDispatcher::Instance().Reset();
    // The messages checked at the end go to Debug.log, so the file has to be switched on before
    // anything is loaded.
    Tolvark::IO::CTQLog::Instance().EnableDebugFile();
    WriteFile("shape.VPOS", VPos({{0, 0, 0, 1, 1, 1}, {5, 5, 5}}));
    // The damaged file begins with a complete target and then announces 0x40000000 points that are
    // not there. At 12 bytes per point that is 0x300000000 bytes, which wraps to 0 in 32 bits, so
    // a size check done in 32-bit arithmetic would let it through. The good first target also
    // shows whether a half-read file is kept.
    std::string damaged = VPos({{1, 2, 3}});
    const std::uint32_t huge = 0x40000000u;
    damaged.append(reinterpret_cast<const char*>(&huge), 4);
    WriteFile("damaged.VPOS", damaged);

    CPSysSmokeModifier smoke(nullptr);
    SetParam(smoke, "VPos Filename", "shape.VPOS");
    // A reference to the system's own list, so the later checks see the result of the following
    // loads without fetching it again.
    const auto& targets = smoke.GetSystem().GetTargets();
    // Fatal, because the next lines index both targets.
    ASSERT_EQ(targets.size(), 2u);
    EXPECT_EQ(targets[0].size(), 2u);
    EXPECT_EQ(targets[1][0].y, 5.0f);
    // Neither a damaged file nor a missing one replaces what was read.
    SetParam(smoke, "VPos Filename", "damaged.VPOS");
    SetParam(smoke, "VPos Filename", "missing.VPOS");
    // Keeping the one good target of the damaged file would give 1, and clearing the list for the
    // missing file would give 0.
    EXPECT_EQ(targets.size(), 2u);
    SetParam(smoke, "VPos Target Index", "1");
    // Compares addresses: the selection points into the list that was loaded and is not a copy.
    // Index 1 is the second target, as counting starts at 0.
    EXPECT_EQ(smoke.GetSystem().SelectedTarget(), &targets[1]);

    // The logs are closed before they are read back, so that everything written is in the files.
    Tolvark::IO::CTQLog::Instance().CloseAll();
    const std::string debug = ReadFile("Debug.log");
    EXPECT_NE(debug.find("[PSysSmokeModifier]: Loading particle smoke desc file 'shape.VPOS'\r\n"),
              std::string::npos);
    // Loading is announced before the contents are judged, so the refused file has its line in the
    // debug log too.
    EXPECT_NE(debug.find("[PSysSmokeModifier]: Loading particle smoke desc file 'damaged.VPOS'\r\n"),
              std::string::npos);
    // The refusal itself has to name the file in the error log.
    EXPECT_NE(ReadFile("Error.log").find("damaged.VPOS"), std::string::npos);
    // The dispatcher is shared by the whole process, so it is reset here as at the start, and
    // later tests do not inherit its state.
    CTQStreamDispatcher::Instance().Reset();
}

} // namespace

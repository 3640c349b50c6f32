// Ribbon files without a device: written and read back byte for byte, damaged files refused
// with a text saying what is wrong, and the path a ribbon follows and the shapes drawn.
#include "engine/scene/RibbonFile.h"
#include "Data/Exceptions/CTQException.h"
#include "engine/material/Material.h"
#include "engine/scene/QrnWriter.h"
#include "engine/scene/RibbonDrawer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using quarn::RibbonFile;

namespace {

// One red material and a ribbon of three keys with a camera and a light.
RibbonFile Sample()
{
    RibbonFile file;
    auto material = std::make_unique<quarn::Material>("red");
    material->SetDiffuse(quarn::Color(1, 0, 0, 1));
    file.materials.push_back(std::move(material));
    auto ribbon = std::make_unique<quarn::AnimatedRibbon>();
    ribbon->name = "trail";
    ribbon->material = "red";
    ribbon->width = 0.25f;
    // Each entry is a time and a point. Both segments are covered at one unit per second, 1 unit
    // in the first second and 2 units in the next two, which keeps the drawer's expected points
    // easy to work out.
    ribbon->Keys() = {{0, {0, 0, 0}}, {1, {1, 0, 0}}, {3, {1, 2, 0}}};
    auto camera = std::make_unique<quarn::Camera>();
    camera->SetName("look");
    camera->SetAspect(1.5f);
    camera->Position().AddKey(0, {0, 0, -5});
    camera->Target().AddKey(0, {0, 0, 0});
    ribbon->Cameras().push_back(std::move(camera));
    // Lights are stored by value, while cameras and materials are handed over as owned pointers.
    quarn::Light light;
    light.name = "sun";
    light.diffuse = {0.5f, 0.5f, 0.5f, 1};
    ribbon->Lights().push_back(light);
    file.ribbons.push_back(std::move(ribbon));
    return file;
}

// Gives the text of the exception, or an empty string when the file is read without complaint. An
// exception of another type is not caught and fails the calling test.
std::string Refusal(const std::vector<std::uint8_t>& bytes)
{
    try {
        RibbonFile::Read(bytes.data(), bytes.size(), "test.rbp");
    } catch (const Tolvark::Data::Exceptions::CTQException& e) {
        return e.what();
    }
    return "";
}

// Overwrites four bytes in little-endian order whatever the host; the caller must leave at least
// four bytes from that offset.
void PutU32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = std::uint8_t(v >> (8 * i));
}

} // namespace

TEST(RibbonFile, WritesAndReadsBackTheSameBytes)
{
    const std::vector<std::uint8_t> bytes = Sample().Write();
    // Magic and version lead, little-endian.
    ASSERT_GE(bytes.size(), 6u);
    // Read as little-endian numbers, these are the magic 0xF0118450 and the 16-bit version 0x0100,
    // which is 256.
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 6),
              (std::vector<std::uint8_t>{0x50, 0x84, 0x11, 0xF0, 0x00, 0x01}));
    const RibbonFile read = RibbonFile::Read(bytes.data(), bytes.size(), "test.rbp");
    ASSERT_EQ(read.materials.size(), 1u);
    EXPECT_EQ(read.materials[0]->GetName().Str(), "red");
    ASSERT_EQ(read.ribbons.size(), 1u);
    const quarn::AnimatedRibbon& ribbon = *read.ribbons[0];
    EXPECT_EQ(ribbon.name, "trail");
    EXPECT_EQ(ribbon.material, "red");
    EXPECT_EQ(ribbon.width, 0.25f);
    EXPECT_EQ(ribbon.Keys().size(), 3u);
    ASSERT_EQ(ribbon.Cameras().size(), 1u);
    EXPECT_EQ(ribbon.Cameras()[0]->GetName().Str(), "look");
    ASSERT_EQ(ribbon.Lights().size(), 1u);
    EXPECT_EQ(ribbon.Lights()[0].name.Str(), "sun");
    // Writing the result again also covers the fields not compared one by one above, such as the
    // camera's keys and aspect.
    EXPECT_EQ(read.Write(), bytes);
}

TEST(RibbonFile, RefusesDamagedFilesSayingWhy)
{
    const std::vector<std::uint8_t> good = Sample().Write();
    // The ribbon count follows the magic, the version and the materials.
    RibbonFile ribbonsOnly = Sample();
    ribbonsOnly.materials.clear();
    // Dropping the materials shortens the file by exactly their records, so the size difference is
    // their length. Adding 10, for the 4-byte magic, the 2-byte version and the 4-byte material
    // count, gives the offset of the ribbon count.
    const std::size_t ribbonCountAt = good.size() - ribbonsOnly.Write().size() + 10;
    // The offsets below step over the ribbon count (4), the name "trail" (4 + 5), the material
    // "red" (4 + 3) and the width (4) to reach the key count. A key takes 16 bytes, a time and
    // three floats. Setting the top byte of the second key's time to 0x40 turns 1.0 into 4.0,
    // which is later than the third key at 3.
    const struct {
        const char* what;
        std::function<void(std::vector<std::uint8_t>&)> damage;
        const char* says;
    } cases[] = {
        {"empty", [](auto& b) { b.clear(); }, "too short to be a ribbon file"},
        {"other magic", [](auto& b) { b[0] = 0x51; }, "not a ribbon file (magic 0xF0118451)"},
        {"other version", [](auto& b) { b[4] = 0xFF; }, "ribbon file version 511, only version 256 is read"},
        {"ribbon count above the limit", [&](auto& b) { PutU32(b, ribbonCountAt, 0x10000001u); },
         "ribbon count 268435457 is refused"},
        {"more ribbons than bytes", [&](auto& b) { PutU32(b, ribbonCountAt, 1000); },
         "Impossible ribbon count 1000"},
        {"more keys than bytes", [&](auto& b) { PutU32(b, ribbonCountAt + 4 + 9 + 7 + 4, 0x7FFFFFF0u); },
         "Impossible ribbon key count"},
        {"keys out of order", [&](auto& b) { b[ribbonCountAt + 4 + 9 + 7 + 4 + 4 + 16 + 3] = 0x40; },
         "has key 2 earlier than the one before it"},
        {"negative material count", [](auto& b) { PutU32(b, 6, 0xFFFFFFFFu); },
         "Impossible material count -1"},
    };
    for (const auto& c : cases) {
        // Each kind of damage is applied to its own copy of the sound file.
        std::vector<std::uint8_t> bytes = good;
        c.damage(bytes);
        const std::string refusal = Refusal(bytes);
        // With a start position of 0, rfind matches only at the beginning, so this checks the
        // prefix.
        EXPECT_EQ(refusal.rfind("[quarn][ribbon]: test.rbp: ", 0), 0u) << c.what << ": " << refusal;
        EXPECT_NE(refusal.find(c.says), std::string::npos) << c.what << ": " << refusal;
    }
    // Cut anywhere, the file is refused, never read past its end.
    for (std::size_t size = 0; size < good.size(); ++size)
        EXPECT_NE(Refusal(std::vector<std::uint8_t>(good.begin(), good.begin() + std::ptrdiff_t(size))), "")
            << "cut to " << size << " bytes";
}

TEST(RibbonDrawer, FollowsThePathByGrowingOrWithAFixedLength)
{
    const RibbonFile file = Sample();
    const quarn::AnimatedRibbon& ribbon = *file.ribbons[0];
    // Speed times seconds gives the point reached on the path. At 2 seconds and speed 1 the head
    // is halfway between the keys at 1 and 3, at (1, 1, 0); speed 2 gets there in 1 second. A
    // fixed length of 1 then leaves the tail at (1, 0, 0), and a length of 5 is cut off at the
    // start of the path.
    const struct {
        int type;
        float speed, length, seconds;
        pallomir::gfx::Vector3 tail, head;
    } cases[] = {
        {quarn::RibbonLook::kGrow, 1, 0, 0.5f, {0, 0, 0}, {0.5f, 0, 0}},
        {quarn::RibbonLook::kGrow, 1, 0, 2.0f, {0, 0, 0}, {1, 1, 0}},
        {quarn::RibbonLook::kGrow, 2, 0, 1.0f, {0, 0, 0}, {1, 1, 0}},
        {quarn::RibbonLook::kGrow, 1, 0, 10.0f, {0, 0, 0}, {1, 2, 0}}, // the path ends
        {quarn::RibbonLook::kFixedLength, 1, 1, 2.0f, {1, 0, 0}, {1, 1, 0}},
        {quarn::RibbonLook::kFixedLength, 1, 5, 0.5f, {0, 0, 0}, {0.5f, 0, 0}},
    };
    for (const auto& c : cases) {
        quarn::RibbonLook look;
        look.type = c.type, look.speed = c.speed, look.length = c.length;
        const auto samples = quarn::RibbonDrawer::Samples(ribbon, look, c.seconds);
        // Taking front and back of an empty list is undefined, so this check must stop the test
        // first.
        ASSERT_GE(samples.size(), 2u) << c.seconds;
        EXPECT_LE(samples.size(), quarn::RibbonDrawer::kMaxSamples);
        for (const auto& [got, want] :
             {std::pair{samples.front(), c.tail}, std::pair{samples.back(), c.head}}) {
            EXPECT_NEAR(got.x, want.x, 1e-5f) << c.type << " at " << c.seconds;
            EXPECT_NEAR(got.y, want.y, 1e-5f) << c.type << " at " << c.seconds;
        }
    }
    quarn::RibbonLook look;
    // At time 0 nothing has been covered yet, and a ribbon without keys has no path; both give an
    // empty list instead of a single point.
    EXPECT_TRUE(quarn::RibbonDrawer::Samples(ribbon, look, 0.0f).empty());
    EXPECT_TRUE(quarn::RibbonDrawer::Samples(quarn::AnimatedRibbon(), look, 1.0f).empty());
}

TEST(RibbonDrawer, ShapesAcrossThePath)
{
    const std::vector<pallomir::gfx::Vector3> samples = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    // Three samples make two segments. A line needs 2 vertices for each, a quad 6 as two
    // triangles, and the star 30, five times as many as the quad.
    const struct {
        int shape;
        std::size_t vertices;
    } cases[] = {
        {quarn::RibbonLook::kLine, 4}, {quarn::RibbonLook::kQuad, 12}, {quarn::RibbonLook::kStar5, 60}};
    for (const auto& c : cases) {
        quarn::RibbonLook look;
        look.shape = c.shape;
        const auto vertices = quarn::RibbonDrawer::Build(samples, look, 0.5f, 0xFFFF0000u, {0, 0, -1});
        EXPECT_EQ(vertices.size(), c.vertices) << c.shape;
        for (const auto& v : vertices) {
            EXPECT_EQ(v.color, 0xFFFF0000u);
            // Within half the width of the path, which runs along x.
            EXPECT_LE(std::abs(v.y), 0.25f + 1e-6f);
            EXPECT_LE(std::abs(v.z), 0.25f + 1e-6f);
        }
    }
    // A band faces the viewer: seen along z, it spreads in y.
    quarn::RibbonLook quad;
    const auto band = quarn::RibbonDrawer::Build(samples, quad, 0.5f, 0, {0, 0, -1});
    for (const auto& v : band) {
        // With a width of 0.5, each edge lies exactly 0.25 from the path.
        EXPECT_FLOAT_EQ(std::abs(v.y), 0.25f);
        EXPECT_FLOAT_EQ(v.z, 0.0f);
    }
}

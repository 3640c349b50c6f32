// The shader manager's lookups, the vertex declaration factory and the built-in table,
// without a device.
#include "engine/material/ShaderManager.h"

#include "IO/CTQLog.h"
#include "engine/material/BuiltInShaderTable.h"
#include "engine/material/Material.h"
#include "engine/material/VertexDeclarationFactory.h"
#include "platform/gfx/Shader.h"
#include "platform/gfx/ShaderInterface.h"
#include "platform/gfx/VertexDeclaration.h"
#include "support/ExceptionText.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

namespace gfx = pallomir::gfx;
using pallomir::test::Failure;

namespace {

// Closes the logs before reading, so that text still held in a stream reaches the disk. Lines from
// earlier tests may be present too, which is why callers search for a message and don't compare
// the whole text.
std::string ErrorLog()
{
    Tolvark::IO::CTQLog::Instance().CloseAll();
    return pallomir::test::ReadFile("Error.log");
}

// A failed lookup returns null and logs instead of throwing, so the messages are gathered at the
// end and compared to the letter, line endings included: one ends in a carriage return and
// newline, the other in a newline alone.
TEST(ShaderManager, LookupsAnswerOrComplainInTheirOwnWords)
{
    quarn::ShaderManager manager;
    EXPECT_EQ(manager.GetShader("nothing.vsh"), nullptr);

    // A second pair under a taken name is dropped; the first stays.
    auto* first = manager.RegisterShader("diffuse.vsh", std::make_unique<quarn::Shader>(nullptr, nullptr));
    // The caller gets the pointer of the pair already stored, not of the one just passed in, and
    // the count stays at one.
    EXPECT_EQ(manager.RegisterShader("diffuse.vsh", std::make_unique<quarn::Shader>(nullptr, nullptr)),
              first);
    EXPECT_EQ(manager.GetShader("diffuse.vsh"), first);
    EXPECT_EQ(manager.GetShaderCount(), 1u);

    // Built-in effect files by name.
    EXPECT_EQ(manager.GetBuiltInEffect("StdMatFX.fx"), nullptr);
    // The explicit length of 8 covers two letters, the zero byte and five more letters. Built
    // without it, the string would end at the zero byte and hold only "fx", and the test could not
    // show that binary content survives.
    manager.RegisterBuiltInEffect("StdMatFX.fx", std::string("fx\0bytes", 8));
    ASSERT_NE(manager.GetBuiltInEffect("StdMatFX.fx"), nullptr);
    EXPECT_EQ(*manager.GetBuiltInEffect("StdMatFX.fx"), std::string("fx\0bytes", 8));
    EXPECT_EQ(manager.GetBuiltInEffect("Other.fx"), nullptr);

    const std::string errors = ErrorLog();
    EXPECT_NE(errors.find("[quarn][shadermanager]: Couldn't find requested shader nothing.vsh\r\n"),
              std::string::npos);
    EXPECT_NE(errors.find("[quarn][shadermanager]: Double registered shader detected, using originally "
                          "registered one. Check the code, this should not happen\n"),
              std::string::npos);
}

// Counts 1 to 5 each have a name, 0 means no shader and gives null, and anything else throws. Note
// that the name for one light is in the singular.
TEST(ShaderManager, DiffuseShaderByLightCount)
{
    const struct {
        int lights;
        const char* name;
    } cases[] = {{0, nullptr},
                 {1, "amb_diffuse_1_light.vsh"},
                 {2, "amb_diffuse_2_lights.vsh"},
                 {3, "amb_diffuse_3_lights.vsh"},
                 {4, "amb_diffuse_4_lights.vsh"},
                 {5, "amb_diffuse_5_lights.vsh"}};
    for (const auto& c : cases) {
        const char* name = quarn::ShaderManager::GetDiffuseShaderName(c.lights);
        // Null is turned into the word "none" on both sides, because a std::string must not be
        // built from a null pointer.
        EXPECT_EQ(name ? std::string(name) : "none", c.name ? std::string(c.name) : "none") << c.lights;
    }
    quarn::ShaderManager manager;
    EXPECT_EQ(manager.GetDiffuseShader(0), nullptr);
    // The values just outside the accepted range, one on each side.
    for (int lights : {-1, 6})
        EXPECT_EQ(Failure([&] { quarn::ShaderManager::GetDiffuseShaderName(lights); }),
                  "[quarn][shadermanager]: Unknown diffuse shader requested...")
            << lights;
}

// Creates a layout for each usage alone, then one from all of them together. The table fixes which
// stream, type and size belong to a usage; vertex buffers bound by stream number have to agree
// with it.
TEST(VertexDeclarationFactory, EachUsageHasItsOwnStream)
{
    const struct {
        std::uint8_t usage;
        std::uint16_t stream;
        std::uint8_t type;
        std::uint32_t bytes;
    } cases[] = {
        {gfx::DECLUSAGE_POSITION, 0, gfx::DECLTYPE_FLOAT3, 12},
        {gfx::DECLUSAGE_NORMAL, 1, gfx::DECLTYPE_FLOAT3, 12},
        {gfx::DECLUSAGE_TEXCOORD, 2, gfx::DECLTYPE_FLOAT2, 8},
        {gfx::DECLUSAGE_COLOR, 3, gfx::DECLTYPE_D3DCOLOR, 4},
        {gfx::DECLUSAGE_TANGENT, 4, gfx::DECLTYPE_FLOAT3, 12},
        {gfx::DECLUSAGE_BINORMAL, 5, gfx::DECLTYPE_FLOAT3, 12},
        {gfx::DECLUSAGE_BLENDWEIGHT, 6, gfx::DECLTYPE_FLOAT4, 16},
        {gfx::DECLUSAGE_BLENDINDICES, 7, gfx::DECLTYPE_FLOAT4, 16},
        {gfx::DECLUSAGE_PSIZE, 0, gfx::DECLTYPE_FLOAT1, 4},
    };
    std::vector<quarn::DeclarationUsage> all;
    std::uint32_t total = 0;
    for (const auto& c : cases) {
        // Runs through 0, 1, 2 and starts over as the list grows, so a factory that wrote a
        // constant usage index would fail.
        const std::uint8_t index = std::uint8_t(all.size() % 3);
        const quarn::VertexLayout layout = quarn::VertexDeclarationFactory::Create({{c.usage, index}});
        // One element plus the end marker. The check is fatal because the lines below index both
        // entries.
        ASSERT_EQ(layout.elements.size(), 2u) << int(c.usage);
        const gfx::VertexElement& element = layout.elements[0];
        EXPECT_EQ(element.stream, c.stream) << int(c.usage);
        EXPECT_EQ(element.offset, 0u) << int(c.usage);
        EXPECT_EQ(element.type, c.type) << int(c.usage);
        EXPECT_EQ(element.usage, c.usage);
        EXPECT_EQ(element.usageIndex, index) << int(c.usage);
        EXPECT_EQ(layout.elements[1].stream, gfx::kDeclEnd.stream);
        EXPECT_EQ(layout.vertexSize, c.bytes) << int(c.usage);
        all.push_back({c.usage, index});
        total += c.bytes;
    }
    // A list keeps its order; its vertex size is the sum. Pre-transformed positions are left
    // out with a complaint; a material takes the layout as it is.
    all.push_back({gfx::DECLUSAGE_POSITIONT, 0});
    quarn::Material material("m");
    quarn::VertexDeclarationFactory::Apply(material, all);
    // Nine supported usages and the end marker make ten entries; the pre-transformed position adds
    // none.
    ASSERT_EQ(material.GetVertexElements().size(), std::size(cases) + 1);
    EXPECT_EQ(material.GetVertexElements()[3].usage, gfx::DECLUSAGE_COLOR);
    // The sum is 12 + 12 + 8 + 4 + 12 + 12 + 16 + 16 + 4 = 96 bytes, so the element left out must
    // not add to the size either.
    EXPECT_EQ(material.GetVertexSize(), total);
    EXPECT_NE(
        ErrorLog().find(
            "[quarn][shaderfactory]: Request for unsupported vertex element D3DDECLUSAGE_POSITIONT.\r\n"),
        std::string::npos);

    // A valid position comes first in each list, so one unknown usage later on must make the whole
    // call throw and not yield a partial layout.
    for (std::uint8_t usage : {gfx::DECLUSAGE_FOG, gfx::DECLUSAGE_DEPTH, gfx::DECLUSAGE_TESSFACTOR})
        EXPECT_EQ(Failure([&] {
                      quarn::VertexDeclarationFactory::Create({{gfx::DECLUSAGE_POSITION, 0}, {usage, 0}});
                  }),
                  "[quarn][materialshaderfactory]: Could not create declaration, unknown usage encountered.")
            << int(usage);
}

// The registers a table entry lists: each listed register (a matrix start standing for its
// four) must be read, and nothing outside the list.
struct RegisterList {
    // One set per listed register; a program satisfies a group by reading at least one of its
    // members.
    std::vector<std::set<int>> groups;
    // The union of all groups, used for the opposite check that a program reads nothing unlisted.
    std::set<int> allowed;
};

RegisterList ParseRegisters(const std::string& list)
{
    // Registers at which a matrix begins. A listed c4 therefore becomes the group c4 to c7, and
    // reading any one of the four is enough.
    static const std::set<int> kMatrixStarts = {0, 4, 8, 44, 56};
    RegisterList out;
    // Matches a single register or a range, and the second capture is set only for a range.
    // "c21-c23" gives three groups of one register each, so all three must be read, while "c0"
    // gives a single group of four.
    const std::regex item("c(\\d+)(?:-c(\\d+))?");
    for (std::sregex_iterator it(list.begin(), list.end(), item), end; it != end; ++it) {
        const int first = std::stoi((*it)[1]);
        const int last = (*it)[2].matched ? std::stoi((*it)[2]) : first;
        for (int reg = first; reg <= last; ++reg) {
            std::set<int> group = {reg};
            if (kMatrixStarts.count(reg))
                for (int k = 1; k < 4; ++k)
                    group.insert(reg + k);
            out.allowed.insert(group.begin(), group.end());
            out.groups.push_back(group);
        }
    }
    return out;
}

// Registers a program reads by number; an indexed read "vs_c[21 + i]" reads from 21.
std::set<int> RegistersRead(std::string source, int* unparsed)
{
    // Cuts the shared constants block and everything before it, so that only uses after the block
    // are counted. The source has to contain that block word for word.
    source.erase(0, source.find(gfx::kVertexConstantsGlsl) + std::string(gfx::kVertexConstantsGlsl).size());
    std::set<int> read;
    const std::regex access("vs_c\\[(\\d+)( \\+ i)?\\]");
    int parsed = 0;
    // Counts every match, while the set keeps each register once; the count is needed for the
    // comparison with all uses below.
    for (std::sregex_iterator it(source.begin(), source.end(), access), end; it != end; ++it, ++parsed)
        read.insert(std::stoi((*it)[1]));
    // The only other reads are the bone palette's, addressed by bone.
    int all = 0, palette = 0;
    // Counts every textual use of the array, whatever its index looks like. What remains after the
    // numbered and the bone reads are taken away was written in a form the expression above
    // doesn't know, and a nonzero rest tells the test that the register set is incomplete.
    for (size_t at = source.find("vs_c["); at != std::string::npos; at = source.find("vs_c[", at + 1)) {
        ++all;
        if (source.compare(at, 9, "vs_c[bone") == 0) ++palette;
    }
    *unparsed = all - parsed - palette;
    return read;
}

// What a pixel half reads from its vertex half, as "type name". Without a pixel program the
// device's fixed-function stages read both colours and every coordinate set. Drivers differ
// in how strictly they link (the software rasteriser lets an unwritten input through), so
// the interfaces are compared here, in the sources.
std::set<std::string> PixelInputs(const quarn::BuiltInShaderInfo& info)
{
    std::set<std::string> inputs = {"vec4 v_COLOR0", "vec4 v_COLOR1"};
    if (!info.pixelSource) {
        for (int set = 0; set < 8; ++set)
            inputs.insert("vec4 v_TEXCOORD" + std::to_string(set));
        return inputs;
    }
    // A real pixel program replaces the fixed-function defaults, so only the inputs it declares
    // count from here on.
    inputs.clear();
    const std::string source = info.pixelSource();
    // The word boundary keeps words that merely end in "in" from matching. Type and name are
    // captured together, giving entries such as "vec4 v_COLOR0".
    const std::regex declaration("\\bin (\\w+) (v_\\w+);");
    for (std::sregex_iterator it(source.begin(), source.end(), declaration), end; it != end; ++it)
        inputs.insert((*it)[1].str() + " " + (*it)[2].str());
    return inputs;
}

// Compares the table with the shader sources as text. The register check works in both directions:
// a read outside the list fails, and so does a listed register or matrix that is never read.
TEST(BuiltInShaders, EveryPairIsThereAndReadsTheRegistersItLists)
{
    const auto& table = quarn::BuiltInShaders();
    // Fatal, so that front and back are not called on an empty table. Together with the two names
    // after it, this pins the size and both ends of the order; adding a shader means updating it.
    ASSERT_EQ(table.size(), 34u);
    EXPECT_STREQ(table.front().vertexName, "bump_specular.vsh");
    EXPECT_STREQ(table.back().vertexName, "amb_diffuse_4_lights_no_tex.vsh");
    std::set<std::string> names;
    for (const quarn::BuiltInShaderInfo& info : table) {
        const std::string name = info.vertexName;
        names.insert(name);
        EXPECT_EQ(name.substr(name.size() - 4), ".vsh");
        // The pixel half is optional. Where it exists, its name is the vertex name with the last
        // four characters swapped, so bump_specular.vsh pairs with bump_specular.psh.
        if (info.pixelName) {
            EXPECT_EQ(std::string(info.pixelName), name.substr(0, name.size() - 4) + ".psh");
            EXPECT_NE(info.pixelSource, nullptr) << name;
        }
        // Compares addresses, so the lookup must return the table's own entry and the loop has to
        // go by reference. It also fails when an earlier entry has the same name.
        EXPECT_EQ(quarn::FindBuiltInShader(name), &info);

        int unparsed = 0;
        const std::set<int> read = RegistersRead(info.vertexSource(), &unparsed);
        EXPECT_EQ(unparsed, 0) << name;
        const RegisterList listed = ParseRegisters(info.constants);
        for (int reg : read)
            EXPECT_TRUE(listed.allowed.count(reg)) << name << " reads c" << reg;
        for (const std::set<int>& group : listed.groups) {
            bool any = false;
            for (int reg : group)
                any = any || read.count(reg);
            EXPECT_TRUE(any) << name << " does not read c" << *group.begin();
        }
        // The vertex half writes, in the same type, everything its pixel half reads.
        const std::string vertex = info.vertexSource();
        // Type, name and closing semicolon are searched as one string, so an output of another
        // type, or one whose name only begins the same way, doesn't count.
        for (const std::string& input : PixelInputs(info))
            EXPECT_NE(vertex.find("out " + input + ";"), std::string::npos)
                << name << " leaves out " << input;
        // Every input is declared under the device's name for it.
        for (const quarn::DeclarationUsage& input : info.inputs)
            EXPECT_NE(info.vertexSource().find(gfx::AttributeName(input.usage, input.index) + ";"),
                      std::string::npos)
                << name;
    }
    // Names that occur twice would collapse in the set and make it smaller than the table.
    EXPECT_EQ(names.size(), table.size());
    EXPECT_EQ(quarn::FindBuiltInShader("missing.vsh"), nullptr);
}

} // namespace

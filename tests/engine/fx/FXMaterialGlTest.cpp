// FX materials loading effect files (the built-in standard material and the test effects in
// effects/), binding the engine's values by semantic, offering the rest to the editor,
// drawing against tests/golden/fxmaterial_*.png, and saving and restoring their values.
#include "FXMaterialScene.h"

#include "Data/Exceptions/CTQException.h"
#include "Data/TestStreams.h"
#include "DemoSys/CTQStreamDispatcher.h"
#include "IO/CTQMStream.h"
#include "engine/fx/D3DXInclude.h"
#include "engine/fx/EffectMatrices.h"
#include "engine/resources/TextureManager.h"
#include "platform/fx/Effect.h"
#include "platform/gfx/Shader.h"
#include "support/RecordingPresenter.h"

#include <gmock/gmock.h>

#include <cstring>
#include <fstream>
#include <sstream>

namespace gfx = pallomir::gfx;
using namespace pallomir::test;
using quarn::fx::FXMaterial;
using ::testing::HasSubstr;

namespace {

// Loads effect files into FX materials and checks what the material makes of them: techniques,
// values bound by the engine, parameters left to the editor, pictures and saved values. Parameter
// fetches an offered parameter as its concrete kind, and Floats reads what the effect itself
// holds, so a test can compare both ends of the path. A value set on a parameter object reaches
// the effect when the material is drawn, while the engine's matrices, lights, camera and time come
// from the FXDrawContext given to Begin. Failures are read as exception text, log files or
// recorded message boxes.
template <class Kind> Kind& Parameter(const FXMaterial& material, const char* name)
{
    auto* parameter = dynamic_cast<Kind*>(material.FindParameter(name));
    // The cast gives null both for a missing name and for a parameter of another kind, so either
    // one ends the test here instead of dereferencing null.
    if (!parameter) throw std::runtime_error(std::string("no parameter of that kind: ") + name);
    return *parameter;
}

std::vector<float> Floats(const FXMaterial& material, const char* name, unsigned count)
{
    std::vector<float> values(count);
    pallomir::fx::Effect& effect = *material.GetEffect();
    // A failed read marks the test as failed but does not stop it; the vector starts out as zeros,
    // so the caller still has values to compare.
    EXPECT_TRUE(effect.GetFloats(effect.FindParameter(name), values.data(), count)) << name;
    return values;
}

std::vector<float> Row(const gfx::Matrix& m)
{
    // Flattens the matrix row by row, so element i is m[i / 4][i % 4], the order the values from
    // Floats are compared in.
    return std::vector<float>(&m.m[0][0], &m.m[0][0] + 16);
}

std::string ExceptionText(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::exception& error) {
        return error.what();
    }
    // A marker instead of an empty string, so a comparison against the expected message fails
    // readably when nothing was thrown. Exceptions not derived from std::exception pass through.
    return "<no exception>";
}

using FXMaterialTest = FXMaterialFixture;

// The standard material: its techniques, its bound and offered parameters, the vertex
// layout of its first pass; and loading it by name never opens a file.
TEST_F(FXMaterialTest, TheStandardMaterialLoadsFromTheShaderManagerWithoutTouchingTheArchive)
{
    // The listing is on only around the load, so an empty filelist.txt shows that this load opened
    // no file through the dispatcher.
    Tolvark::DemoSys::CTQStreamDispatcher::Instance().SetFileListing(true);
    FXMaterial material("standard");
    EXPECT_FALSE(material.IsLoaded());
    material.Load("StdMatFX.fx");
    Tolvark::DemoSys::CTQStreamDispatcher::Instance().SetFileListing(false);
    EXPECT_EQ(ReadLog("filelist.txt"), "");
    ASSERT_TRUE(material.IsLoaded());

    ASSERT_EQ(material.GetTechniqueCount(), 3);
    EXPECT_EQ(material.GetTechniqueName(0), "Diffuse");
    EXPECT_EQ(material.GetTechniqueName(1), "DiffuseSpecular");
    EXPECT_EQ(material.GetTechniqueName(2), "Alpha");
    EXPECT_EQ(material.GetCurrentTechnique(), 0);
    using namespace quarn::fx;
    // An exact comparison: a further matrix bit would fail as much as a missing one, since the
    // mask tells which matrices the effect asks for.
    EXPECT_EQ(material.GetMatrixMask(),
              kWorldViewProjection | kWorld | kWorldInverseTranspose | kViewInverse);
    EXPECT_EQ(material.GetLightPositionCount(), 4u);
    EXPECT_EQ(material.GetLightColorCount(), 4u);
    EXPECT_TRUE(material.HasCameraPosition());
    EXPECT_FALSE(material.HasTime());

    std::vector<std::string> names;
    for (const auto& parameter : material.GetParameters())
        names.push_back(parameter->GetName());
    // ElementsAre checks the order as well, and that no parameter bound by the engine, such as a
    // matrix or the camera position, has slipped into the editor's list.
    EXPECT_THAT(names, ::testing::ElementsAre("colorTexture", "specTexture", "alphaTexture", "shininess",
                                              "alpha", "lightColorSpec", "ambientEmissiveCombined",
                                              "matDiffuse", "matSpecular", "numLights"));
    EXPECT_TRUE(material.FindParameter("colorTexture")->IsTexture());
    EXPECT_FLOAT_EQ(Parameter<FloatFXParameter>(material, "shininess").GetObject().Get(), 24.0f);
    EXPECT_EQ(Parameter<IntFXParameter>(material, "numLights").GetObject().Get(), 1);
    EXPECT_FLOAT_EQ(Parameter<Vector4FXParameter>(material, "ambientEmissiveCombined").GetObject().Get().x,
                    0.1f);

    // Positions, normals and texture coordinates in streams 0, 1 and 2.
    ASSERT_EQ(material.GetVertexElements().size(), 4u);
    EXPECT_EQ(material.GetVertexSize(), 32u);
}

// Semantics in any letter case, every matrix computed from the draw's world, view and
// projection, more light positions than lights, the camera and the time; the directional
// light stays the editor's (logged); the broken first technique is passed over.
TEST_F(FXMaterialTest, EngineValuesAreBoundBySemanticAndTheRestOffered)
{
    FXMaterial material("bindings");
    material.Load("Bindings.fx");
    ASSERT_EQ(material.GetTechniqueCount(), 3);
    // A technique that fails validation does not fail the load. It keeps its index and its errors,
    // and the first valid one, index 1, becomes current.
    EXPECT_FALSE(material.GetTechnique(0).valid);
    ASSERT_FALSE(material.GetTechnique(0).errors.empty());
    EXPECT_THAT(material.GetTechnique(0).errors[0], HasSubstr("assembly"));
    EXPECT_EQ(material.GetCurrentTechnique(), 1);
    // Selecting a broken technique and selecting an index past the three that exist are both
    // refused with false, and the current technique stays at 1.
    EXPECT_FALSE(material.SelectTechnique(0));
    EXPECT_FALSE(material.SelectTechnique(7));
    EXPECT_EQ(material.GetCurrentTechnique(), 1);
    EXPECT_THAT(ReadLog("Info.log"), HasSubstr("shaders in assembly"));
    EXPECT_THAT(ReadLog("Error.log"),
                HasSubstr("[quarn][fxmaterial] Tried to set directional light, this is not supported yet!"));

    // 0x7FFF is fifteen set bits, one for each entry of the matrix table further down.
    EXPECT_EQ(material.GetMatrixMask(), 0x7FFFu);
    EXPECT_EQ(material.GetLightPositionCount(), 3u);
    EXPECT_EQ(material.GetLightColorCount(), 3u);

    std::vector<std::string> names;
    for (const auto& parameter : material.GetParameters())
        names.push_back(parameter->GetName());
    // The directional light "sun" is in the list because the engine does not bind it; the bound
    // matrices, positions and colours are not.
    EXPECT_THAT(names, ::testing::ElementsAre("sun", "flag", "count", "plain", "ranged", "offset", "tint3",
                                              "tint", "picture"));
    using namespace quarn::fx;
    EXPECT_NO_THROW(Parameter<Vector3FXParameter>(material, "sun"));
    EXPECT_EQ(Parameter<BoolFXParameter>(material, "flag").GetObject().Get(), 1u);
    EXPECT_EQ(Parameter<IntFXParameter>(material, "count").GetObject().Get(), 3);
    EXPECT_STREQ(Parameter<FloatFXParameter>(material, "plain").GetValue().GetRange(), "[0,100]");
    EXPECT_STREQ(Parameter<FloatFXParameter>(material, "ranged").GetValue().GetRange(), "[-1,2.5]");
    EXPECT_FLOAT_EQ(Parameter<Vector2FXParameter>(material, "offset").GetObject().Get().y, 0.5f);
    EXPECT_FLOAT_EQ(Parameter<Vector3FXParameter>(material, "tint3").GetObject().Get().z, 0.25f);
    EXPECT_FLOAT_EQ(Parameter<Vector4FXParameter>(material, "tint").GetObject().Get().z, 0.6f);

    // The visitor tells the kinds apart without knowing the value types.
    struct Kinds : FXParameterVisitor {
        std::string seen;
        void Visit(BoolFXParameter&) override { seen += "bool "; }
        void Visit(IntFXParameter&) override { seen += "int "; }
        void Visit(FloatFXParameter&) override { seen += "float "; }
        void Visit(StringFXParameter&) override { seen += "string "; }
        void Visit(Vector4FXParameter&) override { seen += "vector4 "; }
        void Visit(Vector3FXParameter&) override { seen += "vector3 "; }
        void Visit(Vector2FXParameter&) override { seen += "vector2 "; }
        void Visit(TextureFXParameter&) override { seen += "texture "; }
        void Visit(SamplerFXParameter&) override { seen += "sampler "; }
    } kinds;
    // Accept calls the Visit overload of the parameter's real type. The words are collected in
    // list order, so "vector3" at the front belongs to "sun" and "texture" at the end to
    // "picture".
    for (const auto& parameter : material.GetParameters())
        parameter->Accept(kinds);
    EXPECT_EQ(kinds.seen, "vector3 bool int float float vector2 vector3 vector4 texture ");

    // Two lights for an effect with three light positions and three light colours, which brings
    // out what happens to the slots left over.
    const FXDrawContext context = SphereContext(2);
    // Begin writes the context's values into the effect, and they stay readable after End, so
    // nothing has to be drawn to check them.
    material.Begin(context);
    material.End();
    // The expected matrices are worked out from the same world, view and projection that Begin
    // received. The test thus checks which matrix goes to which parameter rather than the matrix
    // arithmetic itself.
    EffectMatrices expected(context.world, context.view, context.projection);
    const std::pair<const char*, std::uint32_t> matrices[] = {
        {"worldViewProj", kWorldViewProjection},
        {"world", kWorld},
        {"worldI", kWorldInverse},
        {"worldIT", kWorldInverseTranspose},
        {"view", kView},
        {"viewI", kViewInverse},
        {"viewIT", kViewInverseTranspose},
        {"proj", kProjection},
        {"projI", kProjectionInverse},
        {"projIT", kProjectionInverseTranspose},
        {"worldView", kWorldView},
        {"worldViewI", kWorldViewInverse},
        {"worldViewIT", kWorldViewInverseTranspose},
        {"wvpI", kWorldViewProjectionInverse},
        {"wvpIT", kWorldViewProjectionInverseTranspose}};
    for (const auto& [name, bit] : matrices) {
        const std::vector<float> want = Row(expected.Get(bit)), got = Floats(material, name, 16);
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(got[std::size_t(i)], want[std::size_t(i)], 1e-4f) << name << " " << i;
    }
    // A light position has three components, but the effect's parameter takes four, and the fourth
    // is expected to be 1, which marks a point rather than a direction.
    auto position = [](const FXLight& light) {
        return std::vector<float>{light.position[0], light.position[1], light.position[2], 1.0f};
    };
    EXPECT_EQ(Floats(material, "light0", 4), position(context.lights[0]));
    EXPECT_EQ(Floats(material, "light1", 4), position(context.lights[1]));
    EXPECT_EQ(Floats(material, "light2", 4), position(context.lights[1])); // the last light again
    EXPECT_EQ(Floats(material, "color1", 4)[0], context.lights[1].color.r);
    // Colours are treated differently from positions: the slot without a light gets zeros, so
    // although light2 repeats the position of light 1, its colour is black.
    EXPECT_EQ(Floats(material, "color2", 4), std::vector<float>(4, 0.0f)); // no third light
    EXPECT_EQ(Floats(material, "eye", 4), (std::vector<float>{kEye[0], kEye[1], kEye[2], 1.0f}));
    EXPECT_EQ(Floats(material, "seconds", 1)[0], 2.5f);

    // A scene without lights leaves the positions alone.
    material.Begin(SphereContext(0));
    material.End();
    // The context here is still the one with two lights, so light2 must hold the value written by
    // the first Begin.
    EXPECT_EQ(Floats(material, "light2", 4), position(context.lights[1]));
}

TEST_F(FXMaterialTest, LoadFailuresNameTheFileAndWhereItCameFrom)
{
    FXMaterial material("missing");
    // The message says where the file was looked for; "false" means that the name was not one of
    // the shader manager's built-in effects.
    EXPECT_THAT(
        ExceptionText([&] { material.Load("missing.fx"); }),
        HasSubstr("An error occurred while loading file 'missing.fx' (from shadermanager: false). Error: "));
    EXPECT_FALSE(material.IsLoaded());

    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before Load opens the file. The effect parses as a technique but compiles a function that
    // does not exist.
    std::ofstream("broken.fx")
        << "float4 f() : COLOR { return 1; }\ntechnique T { pass P { PixelShader = compile "
           "ps_2_0 nothing(); } }\n";
    const std::string text = ExceptionText([&] { material.Load("broken.fx"); });
    EXPECT_THAT(text,
                HasSubstr("An error occurred while loading file 'broken.fx' (from shadermanager: false). "
                          "Error: "));
    // The compiler's own message has to survive inside the wrapper text, here the name of the
    // missing function.
    EXPECT_THAT(text, HasSubstr("nothing"));
    EXPECT_FALSE(material.IsLoaded());
    // Load without a name uses the file name kept from the failed attempt. This overload reports
    // failure by returning false, so a caller can retry after the file has been corrected.
    EXPECT_FALSE(material.Load()); // the same file again: logged, not thrown
}

// The include handler: files through the data-file opener, built-in effects from the
// shader manager, nothing (and no exception) for a file that is not there.
TEST_F(FXMaterialTest, IncludesComeThroughTheDataFileOpener)
{
    quarn::fx::D3DXInclude include;
    const void* data = nullptr;
    std::uint32_t size = 0;
    ASSERT_TRUE(include.Open("BlurKernel.fxh", &data, &size));
    // The text is built from the pointer and the size, so no terminating zero is relied on, and it
    // is done before Close, after which the data may no longer be used.
    EXPECT_THAT(std::string(static_cast<const char*>(data), size), HasSubstr("BLUR_KERNEL_FXH"));
    include.Close(data);
    EXPECT_FALSE(include.Open("nowhere.fxh", &data, &size));
    // Both variables still hold values from the first Open, so these checks show that a failed
    // Open clears its outputs.
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, 0u);
    Tolvark::DemoSys::CTQStreamDispatcher::Instance().SetFileListing(true);
    // Opened while the listing is on, so that the last check of this test can show that a built-in
    // effect does not go through the data-file opener.
    ASSERT_TRUE(include.Open("StdMatFX.fx", &data, &size));
    include.Close(data);
    FXMaterial material("blur");
    material.Load("Blur.fx");
    Tolvark::DemoSys::CTQStreamDispatcher::Instance().SetFileListing(false);
    const std::string listed = ReadLog("filelist.txt");
    // The leading slash and the line end make this match a whole file name at the end of a path,
    // so "BlurKernel.fxh" cannot satisfy it.
    EXPECT_THAT(listed, HasSubstr("/Blur.fx\r\n"));
    EXPECT_THAT(listed, HasSubstr("/BlurKernel.fxh\r\n"));
    EXPECT_THAT(listed, ::testing::Not(HasSubstr("StdMatFX")));
}

// The three techniques of the standard material over the lit, textured sphere.
TEST_F(FXMaterialTest, TheStandardMaterialDrawsEachTechnique)
{
    FXMaterial material("standard");
    material.Load("StdMatFX.fx");
    using namespace quarn::fx;
    Parameter<TextureFXParameter>(material, "colorTexture").GetObject() = kChecker;
    Parameter<TextureFXParameter>(material, "specTexture").GetObject() = kChecker;
    Parameter<TextureFXParameter>(material, "alphaTexture").GetObject() = kChecker;
    // Matches the three lights of SphereContext(3). The effect's own default is 1, so without this
    // line the other lights would not be counted.
    Parameter<IntFXParameter>(material, "numLights").GetObject() = 3;
    Parameter<FloatFXParameter>(material, "alpha").GetObject() = 0.8f;
    const char* names[] = {"stdmat_diffuse", "stdmat_diffusespecular", "stdmat_alpha"};
    std::vector<std::vector<std::uint8_t>> pictures;
    for (int technique = 0; technique < 3; ++technique) {
        ASSERT_TRUE(material.SelectTechnique(technique));
        // The parameter values are set once before the loop and carry over from technique to
        // technique, so the pictures differ by technique alone.
        pictures.push_back(DrawSphere(material, SphereContext(3)));
        std::string message;
        EXPECT_TRUE(Golden(names[technique], pictures.back(), message)) << message;
    }
    // Guards against golden pictures that agree because the selection had no effect: neighbouring
    // techniques have to give different pixels.
    EXPECT_NE(pictures[0], pictures[1]);
    EXPECT_NE(pictures[1], pictures[2]);
    // The alpha technique blends: the state reached the engine's cache and the device.
    EXPECT_EQ(core.GetDevice()->GetRenderState(gfx::RS_ALPHABLENDENABLE), 1u);
    // The cache's shadow copy has to agree with the device. If they differed, a later state change
    // could be skipped as redundant while the device still held another value.
    EXPECT_EQ(core.GetStateCache().renderStates.shadow[gfx::RS_ALPHABLENDENABLE], 1u);
}

// Two passes blended into one picture, the kernel from an include.
TEST_F(FXMaterialTest, ABlurInTwoPassesWithItsKernelFromAnInclude)
{
    FXMaterial material("blur");
    material.Load("Blur.fx");
    Parameter<quarn::fx::TextureFXParameter>(material, "source").GetObject() = kPicture;
    // The strength is still the effect file's default here, and the golden picture was made with
    // that value.
    const std::vector<std::uint8_t> picture = DrawQuad(material, QuadContext());
    std::string message;
    EXPECT_TRUE(Golden("blur", picture, message)) << message;
    Parameter<quarn::fx::FloatFXParameter>(material, "strength").GetObject() = 0.5f;
    // Raising or lowering one parameter between two draws of the same material must show up, so
    // the value is passed on again at each of these draws and not just at load.
    EXPECT_NE(DrawQuad(material, QuadContext()), picture);
}

// Every kind of tweakable changed through its value object, as an editor changes it.
TEST_F(FXMaterialTest, TweakablesOfEveryKindReachTheEffect)
{
    FXMaterial material("bindings");
    material.Load("Bindings.fx");
    using namespace quarn::fx;
    Parameter<TextureFXParameter>(material, "picture").GetObject() = kChecker;
    // Only the texture has been set so far, so this picture shows the effect file's defaults for
    // the other values.
    const std::vector<std::uint8_t> before = DrawQuad(material, QuadContext());
    Parameter<BoolFXParameter>(material, "flag").GetObject() = 0u;
    Parameter<IntFXParameter>(material, "count").GetObject() = 2;
    Parameter<FloatFXParameter>(material, "plain").GetObject() = 0.75f;
    Parameter<FloatFXParameter>(material, "ranged").GetObject() = 1.5f;
    Parameter<Vector2FXParameter>(material, "offset").GetObject() = D3DXVECTOR2{0.5f, 0};
    Parameter<Vector3FXParameter>(material, "tint3").GetObject() = D3DXVECTOR3{0, 1, 0};
    Parameter<Vector4FXParameter>(material, "tint").GetObject() = D3DXVECTOR4{0.6f, 0.1f, 0.3f, 1};
    const std::vector<std::uint8_t> after = DrawQuad(material, QuadContext());
    std::string message;
    EXPECT_TRUE(Golden("tweakables_default", before, message)) << message;
    EXPECT_TRUE(Golden("tweakables_changed", after, message)) << message;
    // Each value on its own changes the picture.
    Parameter<BoolFXParameter>(material, "flag").GetObject() = 1u;
    // Only the flag goes back to its default while the other values stay changed, so a difference
    // from "after" must come from the flag.
    EXPECT_NE(DrawQuad(material, QuadContext()), after);
}

TEST_F(FXMaterialTest, TextureFunctionsFillTexturesTheEngineMakes)
{
    // Has to exist before the load, because the message box about the function that fails to
    // compile is raised while the file is loading.
    RecordingPresenter boxes;
    FXMaterial material("noise");
    material.Load("Noise.fx");
    quarn::TextureManager& textures = quarn::TextureManager::Instance();
    // The generated texture is registered with the texture manager under the name of the function
    // that fills it.
    quarn::ITexture* stripes = textures.FindRessource("MakeStripes");
    ASSERT_NE(stripes, nullptr);
    EXPECT_EQ(stripes->GetWidth(), 16u);
    EXPECT_EQ(stripes->GetHeight(), 8u);
    auto& parameter = Parameter<quarn::fx::TextureFXParameter>(material, "stripes");
    EXPECT_EQ(parameter.GetTexture(), stripes);
    // The parameter object and the effect have to refer to the same texture: one holds the
    // engine's wrapper, the other the device texture inside it.
    EXPECT_EQ(material.GetEffect()->GetTexture(parameter.GetHandle()), stripes->GetDeviceTexture());
    // The function that does not compile: shown to the user, the parameter left alone.
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_THAT(boxes.boxes[0].body, HasSubstr("NoSuchFunction"));
    EXPECT_EQ(Parameter<quarn::fx::TextureFXParameter>(material, "broken").GetTexture(), nullptr);
    // A second material makes its texture under a free name.
    FXMaterial second("noise2");
    second.Load("Noise.fx");
    EXPECT_NE(textures.FindRessource("MakeStripes2"), nullptr);

    FXMaterial undimensioned("scratch");
    // Missing dimensions are treated more strictly than a function that fails to compile: the
    // whole load throws and the material stays unloaded.
    EXPECT_THAT(ExceptionText([&] { undimensioned.Load("NoDimensions.fx"); }),
                HasSubstr("[quarn][fx][textureparameter]: No dimensions specified for scratch texture"));
    EXPECT_FALSE(undimensioned.IsLoaded());
}

// Saved values come back in a new material; a loaded material refuses, and so does a value
// too large to be a parameter's.
TEST_F(FXMaterialTest, SavedValuesComeBackIntoANewMaterial)
{
    FXMaterial material("saved");
    material.Load("Bindings.fx");
    using namespace quarn::fx;
    // The new values differ from the file's defaults, such as 7 against 3 for "count", so a
    // restored value cannot be mistaken for a freshly loaded one.
    Parameter<IntFXParameter>(material, "count").GetObject() = 7;
    Parameter<FloatFXParameter>(material, "ranged").GetObject() = -0.5f;
    Parameter<Vector4FXParameter>(material, "tint").GetObject() = D3DXVECTOR4{1, 2, 3, 4};
    Parameter<TextureFXParameter>(material, "picture").GetObject() = kChecker;
    StringOStream out;
    material.Serialize(out);

    FXMaterial loaded("loaded");
    loaded.Load("Bindings.fx");
    Tolvark::IO::CTQIMStream<char> again(std::vector<char>(out.text.begin(), out.text.end()));
    EXPECT_EQ(ExceptionText([&] { loaded.Deserialize(again); }),
              "Cannot deserialize. The material is already loaded!");

    // Neither a name nor a file is given: Deserialize takes both from the stream and loads the
    // effect before it puts the saved values back.
    FXMaterial restored("");
    Tolvark::IO::CTQIMStream<char> in(std::vector<char>(out.text.begin(), out.text.end()));
    restored.Deserialize(in);
    ASSERT_TRUE(restored.IsLoaded());
    EXPECT_EQ(restored.GetName().Str(), "saved");
    EXPECT_EQ(restored.GetFileName(), "Bindings.fx");
    EXPECT_EQ(Parameter<IntFXParameter>(restored, "count").GetObject().Get(), 7);
    EXPECT_FLOAT_EQ(Parameter<FloatFXParameter>(restored, "ranged").GetObject().Get(), -0.5f);
    EXPECT_FLOAT_EQ(Parameter<Vector4FXParameter>(restored, "tint").GetObject().Get().w, 4.0f);
    EXPECT_EQ(Parameter<TextureFXParameter>(restored, "picture").GetObject().Str(),
              ""); // textures are not saved
    int count = 0;
    // Read from the effect without a Begin in between, so restoring must have written the value
    // there and not just to the parameter object.
    EXPECT_TRUE(restored.GetEffect()->GetInt(restored.GetEffect()->FindParameter("count"), count));
    EXPECT_EQ(count, 7);

    // A stream that ends early keeps the values read so far.
    FXMaterial partial("partial");
    // Dropping the last 10 bytes cuts into the end of the saved values. "count" lies before the
    // cut and has to be restored, and the short stream must not raise an exception.
    const std::string cut = out.text.substr(0, out.text.size() - 10);
    Tolvark::IO::CTQIMStream<char> shortIn(std::vector<char>(cut.begin(), cut.end()));
    partial.Deserialize(shortIn);
    EXPECT_EQ(Parameter<IntFXParameter>(partial, "count").GetObject().Get(), 7);

    // The first value ("sun") claims 2000 bytes.
    std::string oversized = out.text;
    // The stream starts with two strings, each with four bytes before its characters: 4 + 5 + 4 +
    // 11 = 24, the offset just behind "Bindings.fx".
    const std::size_t countAt = 4 + std::strlen("saved") + 4 + std::strlen("Bindings.fx");
    const std::uint32_t size = 2000;
    // Two more bytes come before the first value's size, so it is overwritten at offsets 26 to 29.
    // That offset is not a multiple of 4, so memcpy is used instead of writing through an integer
    // pointer.
    std::memcpy(&oversized[countAt + 2], &size, 4);
    FXMaterial refused("refused");
    Tolvark::IO::CTQIMStream<char> bad(std::vector<char>(oversized.begin(), oversized.end()));
    // The message carries the name given to the constructor, although the stream holds "saved", so
    // the material has not taken over the stored name when the value is refused.
    EXPECT_EQ(ExceptionText([&] { refused.Deserialize(bad); }),
              "Error while deserializing fx material 'refused', parameter 'sun': parameter size is too big!");
}

} // namespace

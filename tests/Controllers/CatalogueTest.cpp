/*
 * Checks the text and traits by which each controller class presents itself: type name, supported
 * value types, key-frame ability and parameter description. A table pairs every factory with the
 * strings expected of it, and one loop creates an entity from each row, queries it through IEntity
 * and IController, and destroys it before the next row. The parameter text comes from
 * DescribeParams, run over the entity's parameter block. Comparisons are exact, so a changed
 * default, range, order or spelling in a controller must be matched in the table.
 */
#include "Controllers/CCatmullRomFactory.h"
#include "Controllers/CHoldValueController.h"
#include "Controllers/CLinearInterpolatorController.h"
#include "Controllers/CMixerController.h"
#include "Controllers/CNoiseController.h"
#include "Controllers/CPerlinNoiseController.h"
#include "Controllers/CSineController.h"
#include "Controllers/CSynchController.h"
#include "DemoSys/IAnimatable.h"
#include "DemoSys/IController.h"
#include "DemoSys/IEntityFactory.h"
#include "DemoSys/TQDescribeParams.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Tolvark::Data;
using namespace Tolvark::DemoSys;

namespace {

// One row of the table. It owns its factory, so the factory still exists when the entity it
// created is destroyed.
struct Entry {
    std::unique_ptr<IEntityFactory> factory;
    const char* typeName;
    bool keyFrameable;
    std::string types;  // supported type names, each followed by ";"
    std::string params; // the parameter description, empty when not animatable
};

// Ends in the separator, as kUInt and kFloat do, so the three can be joined straight into a type
// list. kGizmo has none, because it sits inside a parameter description where the following text
// supplies it.
const char* const kInt = "class Tolvark::Data::CTQObject<int,int>;";
const char* const kUInt = "class Tolvark::Data::CTQObject<unsigned int,unsigned int>;";
const char* const kFloat = "class Tolvark::Data::CTQObject<float,float>;";
const char* const kGizmo =
    "class Tolvark::Data::CTQObject<struct Tolvark::Data::_,class Tolvark::DemoSys::CTQGizmo>";

// Keeps the order in which the controller reports its types, so the same set in another order
// fails the comparison.
std::string Types(IController& controller)
{
    std::string out;
    for (IType* type : controller.GetSupportedTypes())
        out += std::string(type->GetName()) + ";";
    return out;
}

} // namespace

// What the editor learns of each controller class when the factories are listed.
TEST(ControllerCatalogue, TypeNamesTypesAndParameters)
{
    const std::string ints = std::string(kInt) + kUInt + kFloat;
    // A parameter takes five fields, each closed by a semicolon: name, type, default, FIXEDSET,
    // then the range or the list of choices. Frequency thus reads as a float with default 1 and
    // range 0.01 to 1000. Both noise controllers expect exactly this text, and the sine adds Phase
    // at its end.
    const std::string noise =
        "Frequency;class Tolvark::Data::CTQObject<float,float>;1.;FIXEDSET;[0.01,1000.0];"
        "Amplitude;class Tolvark::Data::CTQObject<float,float>;1.;FIXEDSET;[0.0,100000.0];"
        "Min Value;class Tolvark::Data::CTQObject<float,float>;0.;FIXEDSET;"
        "[-3.402823e+38,3.402823e+38];";
    const std::string sine = noise + "Phase;class Tolvark::Data::CTQObject<unsigned short,unsigned short>;0;"
                                     "FIXEDSET;[0,360];";
    // Shared by the two mixers, since these parameters do not depend on the mixed value type. The
    // operand parameters offer the same five choices and differ only in their defaults, SourceVal
    // for the first side and DstVal for the second.
    const std::string mixerOps =
        std::string("Modi;") + kGizmo +
        ";<N/A>;FIXEDSET;<N/A>;"
        "Src1 Op;class Tolvark::Data::CTQEnum;SourceVal;FIXEDSET;"
        "SourceVal,DstVal,Zero,One,Weight;"
        "Src2 Op;class Tolvark::Data::CTQEnum;DstVal;FIXEDSET;"
        "SourceVal,DstVal,Zero,One,Weight;"
        "Mixing Op;class Tolvark::Data::CTQEnum;Add;FIXEDSET;Add,Sub,Mul,Div,Min,Max;";
    // The weight is a float between 0 and 1 in the integer mixer as well.
    const std::string weight = "Weight;class Tolvark::Data::CTQObject<float,float>;0.;FIXEDSET;[0.0,1.0];";
    // A plain array, because the rows hold a unique_ptr and so could not be copied out of the
    // initializer list that a std::vector takes.
    Entry entries[] = {
        {std::make_unique<CTQEntitityFactory<CHoldValueController>>(), "Hold Controller", true,
         "class Tolvark::Data::CTQObject<bool,bool>;class Tolvark::Data::CTQObject<int,int>;"
         "class Tolvark::Data::CTQObject<unsigned int,unsigned int>;class "
         "Tolvark::Data::CTQObject<float,float>;"
         "class Tolvark::Data::CTQEnum;class quarn::Data::CTQRenderTargetRef;",
         std::string("params;") + kGizmo +
             ";<N/A>;FIXEDSET;<N/A>;"
             "Strict Updating;class Tolvark::Data::CTQObject<bool,bool>;true;FIXEDSET;true,false;"},
        {std::make_unique<CTQEntitityFactory<CLinearInterpolatorController>>(), "Lin Interpol", true,
         ints + "class quarn::Color;", ""},
        {std::make_unique<CCatmullRomFactory>(), "Catmull-Rom", true, ints,
         std::string("params;") + kGizmo +
             ";<N/A>;FIXEDSET;<N/A>;"
             "Tension;class Tolvark::Data::CTQObject<float,float>;0.;FIXEDSET;[-3.402823e+38,3.402823e+38];"},
        {std::make_unique<CTQEntitityFactory<CPerlinNoiseController>>(), "Perlin Noise", false, ints, noise},
        {std::make_unique<CTQEntitityFactory<CNoiseController>>(), "Incoherent Noise", false, ints, noise},
        {std::make_unique<CTQEntitityFactory<CSineController>>(), "Sine", false, ints, sine},
        {std::make_unique<CTQEntitityFactory<CIntMixerController>>(), "Mixer (int)", false, kInt,
         std::string("Basic Parameters;") + kGizmo + ";<N/A>;FIXEDSET;<N/A>;" +
             "Src1;class Tolvark::Data::CTQObject<int,int>;0;FIXEDSET;[-2147483648,2147483647];"
             "Src2;class Tolvark::Data::CTQObject<int,int>;0;FIXEDSET;[-2147483648,2147483647];" +
             weight + mixerOps},
        {std::make_unique<CTQEntitityFactory<CFloatMixerController>>(), "Mixer (float)", false, kFloat,
         std::string("Basic Parameters;") + kGizmo + ";<N/A>;FIXEDSET;<N/A>;" +
             "Src1;class Tolvark::Data::CTQObject<float,float>;0.;FIXEDSET;[-3.402823e+38,3.402823e+38];"
             "Src2;class Tolvark::Data::CTQObject<float,float>;0.;FIXEDSET;[-3.402823e+38,3.402823e+38];" +
             weight + mixerOps},
        {std::make_unique<CTQEntitityFactory<CSynchController>>(), "Syncher", false, ints,
         std::string("Basics;") + kGizmo + ";<N/A>;FIXEDSET;<N/A>;" +
             "Metrum Length;class Tolvark::Data::CTQObject<unsigned int,unsigned int>;1000;FIXEDSET;[1,];"
             "Beat;class Tolvark::Data::CTQObject<unsigned char,unsigned char>;4;FIXEDSET;[1,};"
             "Metrum Offset;class Tolvark::Data::CTQObject<unsigned int,unsigned "
             "int>;0;FIXEDSET;[0,4294967295];"
             "Metrum Count;class Tolvark::Data::CTQObject<unsigned char,unsigned char>;1;FIXEDSET;[0,255];"
             "Amplify;class Tolvark::Data::CTQObject<float,float>;1.;FIXEDSET;[-3.402823e+38,3.402823e+38];"
             "Min Value;class Tolvark::Data::CTQObject<float,float>;0.;FIXEDSET;[-3.402823e+38,3.402823e+38];"
             "Type;class Tolvark::Data::CTQEnum;Hold;FIXEDSET;"
             "Hold,Ramp Up,Ramp Down,Ramp Up Reverse,Ramp Down Reverse;"
             "Advanced;" +
             kGizmo + ";<N/A>;FIXEDSET;<N/A>;" +
             "Advanced Synching;class Tolvark::Data::CTQObject<bool,bool>;false;FIXEDSET;true,false;"
             "Beat Pattern (130024..);class Tolvark::Data::CTQNumericString;;FIXEDSET;<N/A>;"},
    };
    for (Entry& e : entries) {
        IEntity* entity = e.factory->Create();
        // Leaves the test at once, as the checks that follow dereference the entity. Those use
        // EXPECT, so one wrong row does not hide the results of the others.
        ASSERT_NE(entity, nullptr) << e.typeName;
        EXPECT_EQ(entity->GetTypeName().Str(), e.typeName);
        EXPECT_TRUE(entity->IsController()) << e.typeName;
        EXPECT_FALSE(entity->IsModifier()) << e.typeName;
        // The reference form throws std::bad_cast if the entity has no IController side, so no
        // null check is needed.
        auto& controller = dynamic_cast<IController&>(*entity);
        EXPECT_EQ(controller.IsKeyFrameable(), e.keyFrameable) << e.typeName;
        EXPECT_EQ(controller.GetControlledObject(), nullptr) << e.typeName;
        EXPECT_EQ(Types(controller), e.types) << e.typeName;
        // An empty description in the table means that the entity must not be animatable at all,
        // as for "Lin Interpol"; it does not mean an animatable entity without parameters.
        EXPECT_EQ(entity->IsAnimatable(), !e.params.empty()) << e.typeName;
        if (entity->IsAnimatable()) {
            CTQString described;
            DescribeParams(entity->GetAnimatable()->GetParamBlock(), described);
            EXPECT_EQ(described.Str(), e.params) << e.typeName;
        }
        entity->Destroy();
    }
}

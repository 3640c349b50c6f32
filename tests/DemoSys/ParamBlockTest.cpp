/*
 * Checks how parameters are grouped, found by name, described as text and set. The sample entity
 * registers its fields in nested groups and a container; lookups and descriptions walk that tree
 * in the order of registration, and a text value goes through lookup, conversion and notification.
 * The expected strings depend on that order and on the fields' starting values, so a change to the
 * sample entity's constructor shows up in several tests. The last test creates an entity through a
 * factory and checks its defaults.
 */
#include "Data/CTQEnum.h"
#include "Data/CTQFileName.h"
#include "Data/TQValueTypes.h"
#include "DemoSys/CTQAnimatable.h"
#include "DemoSys/CTQEntity.h"
#include "DemoSys/CTQGizmo.h"
#include "DemoSys/CTQParamContainer.h"
#include "DemoSys/IEntityFactory.h"
#include "DemoSys/TQDescribeParams.h"

#include "support/ExceptionText.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace Tolvark::Data;
using namespace Tolvark::DemoSys;
using Tolvark::Data::Exceptions::CTQException;

using pallomir::test::Failure;

namespace {

// An entity with a top-level parameter, a group with a nested group and a container.
class CSampleEntity : public CTQEntity, public CTQAnimatable {
public:
    explicit CSampleEntity(IEntityFactory* factory = nullptr) : CTQEntity(factory)
    {
        m_CZoom = 1.0f;
        AddParam(new CTQParam(&m_CZoom, "Zoom", TQOnChange(this, &CSampleEntity::OnZoom), "[-10.0,10.0]"));
        auto* general = new CTQGizmo("General");
        AddParam(general);
        general->Add(new CTQParam(&m_CFile, "Filename", "JPG Files (*.jpg)|*.jpg"));
        auto* inner = new CTQGizmo("Inner");
        general->Add(inner);
        inner->Add(new CTQParam(&m_CFlag, "Visible", TQOnChange(this, &CSampleEntity::OnFlag)));
        // A second "Zoom", two groups down, that a lookup by that name must not reach; with no
        // range given it shows the full float range.
        inner->Add(new CTQParam(&m_CShadowZoom, "Zoom"));
        m_CMode.AddEntry(0, "Once");
        m_CMode.AddEntry(1, "Loop");
        general->Add(new CTQParam(&m_CMode, "Mode"));
        // Depth is reachable only through the container; unlike the other parameters it is a
        // member, passed by address rather than created with new.
        m_CContainer.Add(&m_CInContainer);
        AddParam(new CTQParam(&m_CContainer, "Extras"));
    }
    bool Update(const int*) override { return true; }
    const CTQString& GetTypeName() const override
    {
        // Static because the function returns a reference, which has to outlive the call.
        static const CTQString type("Sample");
        return type;
    }
    IAnimatable* GetAnimatable() override { return this; }

    void OnZoom() { ++zoomChanges; }
    void OnFlag() { ++flagChanges; }

    CTQFloat m_CZoom;
    CTQFileName m_CFile;
    CTQBool m_CFlag;
    CTQFloat m_CShadowZoom;
    CTQEnum m_CMode;
    CTQParamContainer m_CContainer;
    CTQInt m_CDepthValue;
    CTQParam m_CInContainer{&m_CDepthValue, "Depth", "[0,8]"};
    int zoomChanges = 0;
    int flagChanges = 0;
};

// The command sequence of "setparam": lookup, conversion, notification.
void SetParam(IAnimatable& params, const char* name, const char* text)
{
    // The steps must keep this order. GetParamByName throws on an unknown name and FromString can
    // throw on bad text, so Notify runs only once the value has been converted.
    CTQParam* param = params.GetParamByName(name);
    param->GetObj()->FromString(text);
    param->Notify();
}

} // namespace

TEST(ParamBlock, LookupIsDepthFirstAndFirstMatchWins)
{
    CSampleEntity e;
    CTQParamBlock& block = e.GetParamBlock();
    EXPECT_EQ(block.GetByName("zoom", true)->GetObj(), &e.m_CZoom); // top level comes first
    EXPECT_EQ(block.GetByName("VISIBLE", true)->GetObj(), &e.m_CFlag);
    EXPECT_EQ(block.GetByName("Depth", true)->GetObj(), &e.m_CDepthValue); // inside the container
    // A group can be found by name like a parameter; the object behind it is the gizmo itself.
    EXPECT_EQ(
        block.GetByName("Inner", true)->GetObj()->GetType()->GetName(),
        std::string(
            "class Tolvark::Data::CTQObject<struct Tolvark::Data::_,class Tolvark::DemoSys::CTQGizmo>"));
    // The flag chooses the outcome of a miss: null with false, while GetParamByName throws.
    EXPECT_EQ(block.GetByName("Missing", false), nullptr);
    EXPECT_EQ(Failure([&] { e.GetParamByName("Missing"); }),
              "CTQParamBlock::GetByName failed: Could not find object with name 'Missing'!");

    // A group that comes first hides a later top-level parameter of the same name.
    CTQParamBlock groupFirst;
    CTQFloat inGroup, topLevel;
    auto* group = new CTQGizmo("G");
    groupFirst.Add(group);
    group->Add(new CTQParam(&inGroup, "X"));
    groupFirst.Add(new CTQParam(&topLevel, "X"));
    EXPECT_EQ(groupFirst.GetByName("x", true)->GetObj(), &inGroup);
}

TEST(ParamBlock, DescriptionLinesOfNestedGroupsAndAContainer)
{
    CSampleEntity e;
    CTQString text;
    DescribeParams(e.GetParamBlock(), text);
    const std::string group =
        "class Tolvark::Data::CTQObject<struct Tolvark::Data::_,class Tolvark::DemoSys::CTQGizmo>";
    // Each record has five fields: name, type, value, a FIXEDSET or NONFIXEDSET mark, and range. A
    // group's members follow it at the same level with no end mark, and the group itself has N/A
    // for value and range. The container is a single record, and its members are left out.
    const std::string expected =
        "Zoom;class Tolvark::Data::CTQObject<float,float>;1.;FIXEDSET;[-10.0,10.0];"
        "General;" +
        group +
        ";<N/A>;FIXEDSET;<N/A>;"
        "Filename;class Tolvark::Data::CTQFileName;;FIXEDSET;JPG Files (*.jpg)|*.jpg;"
        "Inner;" +
        group +
        ";<N/A>;FIXEDSET;<N/A>;"
        "Visible;class Tolvark::Data::CTQObject<bool,bool>;false;FIXEDSET;true,false;"
        "Zoom;class Tolvark::Data::CTQObject<float,float>;0.;FIXEDSET;[-3.402823e+38,3.402823e+38];"
        "Mode;class Tolvark::Data::CTQEnum;Once;FIXEDSET;Once,Loop;"
        "Extras;class Tolvark::Data::CTQParamContainer;<N/A>;NONFIXEDSET;<N/A>;";
    EXPECT_EQ(text.Str(), expected);
    // The container's own range is where its members are listed.
    EXPECT_STREQ(e.m_CContainer.GetRange(),
                 "Depth;class Tolvark::Data::CTQObject<int,int>;0;FIXEDSET;[0,8];");
    EXPECT_EQ(Failure([&] { e.m_CContainer.FromString("x"); }), "Not supported!");
    EXPECT_EQ(Failure([&] { e.m_CContainer.Assign(e.m_CZoom); }), "Assign failed!");
}

TEST(ParamBlock, ContainerRangeShowsGroupMembersOneLevelDeep)
{
    CTQParamContainer container;
    CTQGizmo outer("Outer");
    CTQInt a, b;
    outer.Add(new CTQParam(&a, "A"));
    auto* nested = new CTQGizmo("Nested");
    outer.Add(nested);
    nested->Add(new CTQParam(&b, "B"));
    container.Add(&outer);
    const std::string group =
        "class Tolvark::Data::CTQObject<struct Tolvark::Data::_,class Tolvark::DemoSys::CTQGizmo>";
    // The group in the container brings A and the record of Nested, but B, one level further down,
    // is absent.
    EXPECT_EQ(std::string(container.GetRange()),
              "Outer;" + group +
                  ";<N/A>;FIXEDSET;<N/A>;A;class Tolvark::Data::CTQObject<int,int>;0;FIXEDSET;"
                  "[-2147483648,2147483647];Nested;" +
                  group + ";<N/A>;FIXEDSET;<N/A>;");
    CTQParamContainer copy;
    copy.Assign(container);
    EXPECT_TRUE(copy.Equals(container));
}

TEST(ParamBlock, SettingNotifiesOnceAndFailuresNotifyNothing)
{
    CSampleEntity e;
    SetParam(e, "Zoom", "2.5");
    EXPECT_EQ(e.zoomChanges, 1);
    EXPECT_EQ(e.m_CZoom.Get(), 2.5f);
    EXPECT_EQ(Failure([&] { SetParam(e, "Visible", "maybe"); }), "Conversion fault converting to bool!");
    EXPECT_EQ(e.flagChanges, 0);
    EXPECT_FALSE(e.m_CFlag.Get());
}

TEST(Entity, NamesAndFactories)
{
    CTQEntitityFactory<CSampleEntity> factory;
    IEntity* entity = factory.Create();
    EXPECT_EQ(entity->GetName(), "<Unnamed>");
    EXPECT_TRUE(entity->IsAnimatable());
    EXPECT_FALSE(entity->IsModifier());
    entity->SetName("Logo");
    // Passes although the name was set as "Logo", because comparing these strings ignores case.
    EXPECT_EQ(entity->GetName(), "LOGO");
    EXPECT_EQ(dynamic_cast<CTQEntity*>(entity)->GetFactory(), &factory);
    // The entity came from the factory, so it ends through Destroy rather than delete, while the
    // factory still exists.
    entity->Destroy();
}

/*
 * Tests the graph that holds connected entities and the demo operations that edit it. Entities are
 * vertices, and an edge runs from a provider to its consumer or from an animated entity to its
 * controller. BuildDFSArray turns the edges into an update order that Update then follows.
 * Connecting entities from two complexes merges them, and removing the last link between two parts
 * splits them again, so vertex pointers, names and ids change along the way. The tests read the
 * results through names, ids, log texts and the shared update trace.
 */
#include "DemoSys/CTQComplex.h"
#include "DemoSys/IEntityFactory.h"
#include "DemoSys/TQConnectModifiers.h"
#include "TestEntities.h"

#include "support/ExceptionText.h"
#include "support/FakeHost.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

using namespace Tolvark::Data;
using namespace Tolvark::DemoSys;
using namespace pallomir::test;
using Tolvark::Data::Exceptions::CTQException;

namespace {

// Lists the names in update order as of the last BuildDFSArray, with a space after each one, so
// the expected strings end in a space.
std::string Order(const CTQComplex& c)
{
    std::string out;
    for (const auto* v : c.GetDFSArray())
        out += v->value->GetName().Str() + " ";
    return out;
}

// Lists the names in the order the vertices are stored, which needs no BuildDFSArray.
std::string Names(const CTQComplex& c)
{
    std::string out;
    for (const auto* v : c.GetVertices())
        out += v->value->GetName().Str() + " ";
    return out;
}

// A plain graph over named modifiers (values not owned by the graph).
struct Graph {
    MemoryLog log;
    CTQComplex complex{"G"};
    std::map<std::string, std::unique_ptr<CTestModifier>> entities;
    Graph() { complex.SetLog(&log); }
    CTQComplex::CVertex* Add(const std::string& name)
    {
        auto e = std::make_unique<CTestModifier>();
        e->SetName(name.c_str());
        auto* v = complex.AddVertex(e.get());
        // The map keeps the entity alive while the vertex holds a plain pointer to it. Names have
        // to be unique within one Graph, since a second Add under the same name would destroy the
        // first entity and leave its vertex dangling.
        entities[name] = std::move(e);
        return v;
    }
};

// A demo whose modifiers come from a factory, each placed in a complex of its own.
struct FactoryDemo {
    CTQEntitityFactory<CTestModifier> factory; // outlives the demo that destroys through it
    FakeHost host;
    // The new entity lands in a complex of its own, named with the smallest free number, so the
    // first three calls on a fresh demo give Complex 0, 1 and 2. The returned pointer is for use
    // only, as destruction goes through the factory.
    CTestModifier* Make(const char* name)
    {
        IEntity* e = factory.Create();
        e->SetName(name);
        host.demo.PlaceNewEntity(e);
        return dynamic_cast<CTestModifier*>(e);
    }
};

} // namespace

TEST(Complex, UpdateOrderPutsControllersAndConsumersFirst)
{
    Graph g;
    auto* m = g.Add("M");
    auto* c = g.Add("C");
    ASSERT_TRUE(g.complex.AddEdge(m, c)); // animated entity -> controller
    g.complex.BuildDFSArray();
    EXPECT_EQ(Order(g.complex), "C M ");

    Graph h;
    auto* a = h.Add("A");
    auto* b = h.Add("B");
    ASSERT_TRUE(h.complex.AddEdge(a, b)); // provider -> consumer
    h.complex.BuildDFSArray();
    EXPECT_EQ(Order(h.complex), "B A ");

    // A diamond: the shared provider comes only after both consumers.
    Graph d;
    auto* top = d.Add("Top");
    auto* left = d.Add("Left");
    auto* right = d.Add("Right");
    auto* sink = d.Add("Sink");
    d.complex.AddEdge(top, left);
    d.complex.AddEdge(top, right);
    d.complex.AddEdge(left, sink);
    d.complex.AddEdge(right, sink);
    d.complex.BuildDFSArray();
    // Sink has to come first because both Left and Right feed it. It appears once although two
    // edges lead to it.
    EXPECT_EQ(Order(d.complex), "Sink Left Right Top ");

    // The trace is shared by the tests in the process, so it is emptied before each use.
    UpdateTrace().clear();
    const Tolvark::Time::CTQGenInterval<int> item(100, 200, 100);
    const int t = 150;
    d.complex.Update(&t, &item, false);
    // The entities receive the time as it was passed in, 150, and not the 50 elapsed since the
    // start of the interval.
    EXPECT_EQ(UpdateTrace(), (std::vector<std::string>{"Sink@150", "Left@150", "Right@150", "Top@150"}));
    EXPECT_EQ(d.entities["Top"]->GetActiveInterval(), &item);
}

TEST(Complex, CycleIsRefusedAndLoggedOnce)
{
    Graph g;
    auto* a = g.Add("A");
    auto* b = g.Add("B");
    auto* c = g.Add("C");
    ASSERT_TRUE(g.complex.AddEdge(a, b));
    ASSERT_TRUE(g.complex.AddEdge(b, c));
    // This edge would close the loop A, B, C, A. The next one would close the shorter loop between
    // A and B.
    EXPECT_FALSE(g.complex.AddEdge(c, a));
    EXPECT_FALSE(g.complex.AddEdge(b, a));
    EXPECT_EQ(g.log.info.text, "AddEdge failed: DAG would be cyclic otherwise.\r\n"
                               "AddEdge failed: DAG would be cyclic otherwise.\r\n");
    // A refused edge must leave no trace in the edge list of the graph or in the lists of its two
    // vertices, as a half-added edge would disturb later walks.
    EXPECT_EQ(g.complex.GetEdges().Size(), 2u);
    EXPECT_EQ(a->inEdges.Size(), 0u);
    EXPECT_EQ(b->outEdges.Size(), 1u);
    // Refused ids stay used.
    ASSERT_TRUE(g.complex.AddEdge(a, c));
    // The two accepted edges took ids 0 and 1 and the two refused ones 2 and 3, so this one gets
    // 4.
    EXPECT_EQ(g.complex.GetEdges().Last()->id, 4);
}

TEST(Complex, MergeAndSplitMakeNewIds)
{
    Graph g;
    auto* a = g.Add("A");
    auto* b = g.Add("B");
    g.complex.AddEdge(a, b);
    Graph other;
    auto* x = other.Add("X");
    auto* y = other.Add("Y");
    auto* z = other.Add("Z");
    other.complex.AddEdge(x, z);
    other.complex.AddEdge(y, z);

    // Builds an order before the merge, so that the Update below shows whether the order is
    // dropped too. A stale one would still play X, Y and Z from the emptied graph.
    other.complex.BuildDFSArray();
    // Merge returns the vertex that now stands for y in the receiving graph. The caller has to
    // continue with that one and not with y.
    auto* movedY = g.complex.Merge(other.complex, y);
    UpdateTrace().clear();
    const int now = 0;
    other.complex.Update(&now, nullptr, false); // the merged-away graph plays nothing
    EXPECT_TRUE(UpdateTrace().empty());
    EXPECT_EQ(Names(g.complex), "A B X Y Z ");
    ASSERT_NE(movedY, nullptr);
    // A and B hold ids 0 and 1, so X, Y and Z become 2, 3 and 4. The edges are renumbered as well,
    // from 1 on.
    EXPECT_EQ(movedY->id, 3);
    EXPECT_EQ(movedY->value->GetName(), "Y");
    EXPECT_TRUE(other.complex.GetVertices().IsEmpty());
    ASSERT_EQ(g.complex.GetEdges().Size(), 3u);
    EXPECT_EQ(g.complex.GetEdges()[1]->start->value->GetName(), "X");
    EXPECT_EQ(g.complex.GetEdges()[1]->id, 1);
    EXPECT_EQ(g.complex.GetEdges()[2]->start->id, 3);
    // Merge only brings the parts together; without a joining edge the graph stays in two pieces
    // until the caller adds one.
    EXPECT_FALSE(g.complex.IsConnected());

    CTQComplex target;
    // Z has incoming edges only, so reaching X and Y from it means following edges against their
    // direction. The whole connected part moves, and its ids start again at 0.
    g.complex.Split(g.complex.GetVertices()[4], target); // Z's part: X, Y, Z
    EXPECT_EQ(Names(g.complex), "A B ");
    EXPECT_EQ(Names(target), "X Y Z ");
    EXPECT_EQ(target.GetVertices()[0]->id, 0);
    EXPECT_EQ(target.GetEdges().Size(), 2u);
    EXPECT_EQ(g.complex.GetEdges().Size(), 1u);
    EXPECT_TRUE(target.IsConnected());
    // New vertices in the old graph keep counting from where it was.
    EXPECT_EQ(g.complex.AddVertex(nullptr)->id, 5);
}

TEST(Complex, SanityCheckTexts)
{
    Graph g;
    auto* a = g.Add("A");
    auto* b = g.Add("B");
    auto* c = g.Add("C");
    auto* d = g.Add("D");
    g.complex.AddEdge(a, b);
    g.complex.AddEdge(a, c);
    g.complex.AddEdge(b, d);
    g.complex.AddEdge(c, d);
    g.complex.AddEdge(a, d);
    // Without this call the order would not match the vertices, and the check would count a second
    // problem.
    g.complex.BuildDFSArray();
    EXPECT_TRUE(g.complex.IsAcyclic());
    EXPECT_TRUE(g.complex.IsConnected());
    // The return value is the number of problems found. Five edges over four vertices count as
    // one, although the graph is acyclic and connected.
    EXPECT_EQ(g.complex.SanityCheck(), 1);
    EXPECT_EQ(g.log.info.text, "[TQComplex Sanity check] Complex 'G'\r\n"
                               "DAG has more edges than vertices!\r\n"
                               "[Sanity check dump]\r\nA\r\nB\r\nC\r\nD\r\n[End of Sanity Check dump]\r\n");

    // Broken bookkeeping: an edge missing from its start's and its end's lists, a stale order.
    Graph h;
    auto* s = h.Add("S");
    auto* e = h.Add("E");
    // BuildDFSArray is left out on purpose for this graph, which accounts for the third problem
    // next to the two cleared lists.
    h.complex.AddEdge(s, e);
    s->outEdges.Clear();
    e->inEdges.Clear();
    EXPECT_EQ(h.complex.SanityCheck(), 3);
    EXPECT_EQ(h.log.info.text, "[TQComplex Sanity check] Complex 'G'\r\n"
                               "\tStartvertex 'S' has outdegree of zero!\r\n"
                               "\tEndvertex 'E' has indegree of zero!\r\n"
                               "DFSArray's size is not the size of vertices in the DAG!\r\n"
                               "[Sanity check dump]\r\nS\r\nE\r\n[End of Sanity Check dump]\r\n");

    Graph k;
    auto* p = k.Add("P");
    auto* q = k.Add("Q");
    auto* r = k.Add("R");
    auto* s2 = k.Add("S");
    k.complex.AddEdge(p, q);
    k.complex.AddEdge(r, s2);
    k.complex.BuildDFSArray();
    // The list still has one entry, so the outdegree check passes, and only the search for an edge
    // that ends at Q can fail.
    p->outEdges[0] = r->outEdges[0]; // P's list names R's edge: the edge P->Q is no longer found from P
    k.log.info.text.clear();
    EXPECT_EQ(k.complex.SanityCheck(), 1);
    EXPECT_NE(k.log.info.text.find("\tStartvertex 'P' has no edge pointing to endvertex 'Q'!\r\n"),
              std::string::npos);
    Graph clean;
    // The two Add calls may run in either order, but the edge still runs from X to Y because its
    // direction comes from the argument positions.
    clean.complex.AddEdge(clean.Add("X"), clean.Add("Y"));
    clean.complex.BuildDFSArray();
    EXPECT_EQ(clean.complex.SanityCheck(), 0);
    EXPECT_EQ(clean.log.info.text, "");
}

TEST(Demo, ComplexNamesUseTheSmallestFreeNumber)
{
    FakeHost host;
    CTQDemo& demo = host.demo;
    CTestModifier m0, m1, m2, m3;
    EXPECT_EQ(demo.PlaceNewEntity(&m0)->GetName(), "Complex 0");
    EXPECT_EQ(demo.PlaceNewEntity(&m1)->GetName(), "Complex 1");
    EXPECT_EQ(demo.PlaceNewEntity(&m2)->GetName(), "Complex 2");
    // The lookup ignores case. Renaming frees number 1, so the next new complex takes it instead
    // of 3.
    demo.FindComplex("complex 1")->SetName("Intro");
    EXPECT_EQ(demo.PlaceNewEntity(&m3)->GetName(), "Complex 1");
    // Four entities have this type; the one placed first is returned.
    EXPECT_EQ(demo.FindEntityByType("test modifier"), &m0);
    CTQComplex* found = nullptr;
    m2.SetName("Logo");
    // The complex is reported separately from the entity: found is set even when only the entity
    // is missing, and becomes null when the complex itself is unknown.
    EXPECT_EQ(demo.FindComplexEntity("COMPLEX 2", "logo", &found), &m2);
    EXPECT_EQ(found, demo.GetComplexes()[2]);
    EXPECT_EQ(demo.FindComplexEntity("Complex 2", "nobody", &found), nullptr);
    EXPECT_EQ(found, demo.GetComplexes()[2]);
    EXPECT_EQ(demo.FindComplexEntity("Complex 9", "Logo", &found), nullptr);
    EXPECT_EQ(found, nullptr);
    // m0 to m3 are declared after host and so are destroyed before it. Clearing the complexes
    // first keeps the demo from reaching entities that are gone.
    for (auto* c : demo.GetComplexes())
        c->Clear(); // the entities live on the stack here
}

TEST(Demo, DeleteConnectionSplitsOrKeepsOneComplex)
{
    FactoryDemo placed;
    FakeHost& host = placed.host;
    CTQDemo& demo = host.demo;
    CTQModifierData<RenderableData> out1, out2;
    CTestModifier* a = placed.Make("A");
    CTestModifier* b = placed.Make("B");
    CTestModifier* c = placed.Make("C");
    a->AddOutput(&out1);
    a->AddOutput(&out2);
    b->AddInput<RenderableData>();
    b->AddInput<RenderableData>();
    c->AddInput<RenderableData>();
    CTQComplex* ca = demo.GetComplexes()[0];
    CTQComplex* cb = demo.GetComplexes()[1];
    // B is merged into the complex of A, and the returned vertex is its new one. The next
    // connection uses vb, since the old vertex from cb no longer stands for B.
    auto* vb = ConnectModifiers(*ca, ca->FindVertex("A"), 0, cb->FindVertex("B"), 0);
    EXPECT_EQ(vb->dag, ca);
    // This overload leaves the emptied complex under its old name, so the test marks it as unused
    // itself. That also frees number 1 for the split further down.
    cb->SetName(CTQDemo::kUnusedName);
    ConnectModifiers(*ca, ca->FindVertex("A"), 1, vb, 1); // a parallel path between the same modifiers
    ca->BuildDFSArray();
    EXPECT_EQ(Order(*ca), "B A ");

    // The second edge still joins both: one complex stays.
    EXPECT_EQ(demo.DeleteConnection("Complex 0", "A", "B").Str(), "");
    // An emptied complex stays in the list under its unused name, so the count is still 3 after
    // the merge.
    EXPECT_EQ(demo.GetComplexes().Size(), 3u);
    EXPECT_EQ(b->GetInput(0), nullptr); // both inputs held A's outputs
    EXPECT_EQ(b->GetInput(1), nullptr);
    EXPECT_NE(host.log.info.text.find("Still one DAG."), std::string::npos);

    // The last one: B moves into a new complex with the smallest free number.
    host.log.info.text.clear();
    // A non-empty result is the name of the complex that the split created. It is appended to the
    // list and does not reuse the emptied one, which raises the count to 4.
    EXPECT_EQ(demo.DeleteConnection("complex 0", "A", "B").Str(), "Complex 1");
    EXPECT_EQ(Names(*ca), "A ");
    EXPECT_EQ(Names(*demo.GetComplexes().Last()), "B ");
    EXPECT_EQ(host.log.info.text,
              "In CTQComplex::DeleteConnection. About to delete connection from 'A' to 'B'.\r\n"
              "Deleted connection from 'A' to entity 'B'. Created new complex ''.\r\n"
              "Modifier B moved to new dag\r\n");

    EXPECT_EQ(Failure([&] { demo.DeleteConnection("Complex 0", "Nobody", "B"); }),
              "Couldn't find entity 'Nobody'");
    // C exists, but in Complex 2; the search covers only the named complex.
    EXPECT_EQ(Failure([&] { demo.DeleteConnection("Complex 0", "A", "C"); }), "Couldn't find entity 'C'");
    EXPECT_EQ(Failure([&] { demo.DeleteConnection("Complex 0", "A", "A"); }),
              "Entities 'A' and 'A' are not connected");
    EXPECT_EQ(demo.GetComplexes().Size(), 4u); // nothing was added

    // The first argument is the name of an entity, not of a complex: the complex that contains B
    // is renamed, with case ignored.
    demo.RenameComplex("b", "Split");
    EXPECT_EQ(demo.GetComplexes().Last()->GetName(), "Split");
    demo.DeleteEntity("Split", "B");
    // Removing its last entity turns a complex into an unused one. The name Split is gone with it,
    // so the second delete finds nothing.
    EXPECT_EQ(demo.GetComplexes().Last()->GetName(), "__unused__");
    EXPECT_EQ(Failure([&] { demo.DeleteEntity("Split", "B"); }),
              "OnDeleteEntity Couldn't find vertex named B!");
}

// A script or a second client may delete an entity the editor would have disconnected first.
TEST(Demo, DeletingAConnectedEntityLeavesNothingPointingIntoIt)
{
    CTQEntitityFactory<CTestLerp> lerps; // outlives the demo that destroys through it
    FactoryDemo placed;
    CTQDemo& demo = placed.host.demo;
    CTQModifierData<RenderableData> out;
    CTestModifier* a = placed.Make("A");
    CTestModifier* b = placed.Make("B");
    a->AddOutput(&out);
    b->AddInput<RenderableData>();
    demo.ConnectModifiers("A", "Complex 0", 0, "B", "Complex 1", 0);
    // Creates a controller in a complex of its own, which is the last in the list, and attaches it
    // to the parameter Value of the target. The target is looked up in Joint, so that name has to
    // be set before the first call.
    auto controller = [&](const char* name, const char* target) {
        IEntity* c = lerps.Create();
        c->SetName(name);
        demo.PlaceNewEntity(c);
        demo.AttachController(name, demo.GetComplexes().Last()->GetName(), target, "Value", "Joint");
        auto* lerp = dynamic_cast<CTestLerp*>(c);
        // A key frame gives the controller a value to write when the test updates it at the end.
        lerp->AddKeyFrame(0, "1");
        return lerp;
    };
    demo.RenameComplex("A", "Joint");
    CTestLerp* fade = controller("Fade", "A");
    controller("Pulse", "B");
    CTQParam* bValue = b->GetAnimatable()->GetParamByName("Value");
    // Makes sure that the attachment worked, otherwise the null check after the delete would prove
    // nothing.
    ASSERT_NE(bValue->GetController(), nullptr);

    demo.DeleteEntity("Joint", "Pulse");
    EXPECT_EQ(bValue->GetController(), nullptr);
    // Naming the complex through an entity it contains makes the next delete independent of what
    // the removal of Pulse did to the complexes.
    demo.RenameComplex("A", "Joint");
    demo.DeleteEntity("Joint", "A");
    // Deleting A has to clear references in both directions: the input of B that held its output,
    // and the controller that was animating it.
    EXPECT_EQ(b->GetInput(0), nullptr);
    EXPECT_EQ(fade->GetControlledObject(), nullptr);
    const int t = 500;
    fade->Update(&t); // would write into A's destroyed parameter
}

TEST(Modifier, ConnectionRulesAndTexts)
{
    FactoryDemo placed;
    FakeHost& host = placed.host;
    CTQDemo& demo = host.demo;
    CTQModifierData<RenderableData> renderable;
    CTestModifier* a = placed.Make("A");
    CTestModifier* b = placed.Make("B");
    // Slot 0 of A holds data, while slot 1 exists but is empty. The failures below tell an empty
    // slot from one that does not exist.
    a->AddOutput(&renderable);
    a->AddOutput(nullptr);
    b->AddInput<TextureData>();
    b->AddInput<RenderableData>();
    EXPECT_EQ(renderable.m_pCOwner, a);
    EXPECT_EQ(renderable.GetType()->GetName(), "class pallomir::test::RenderableData");

    EXPECT_EQ(Failure([&] { demo.ConnectModifiers("A", "Complex 0", 2, "B", "Complex 1", 0); }),
              "Output slot 2 does not exist!");
    EXPECT_EQ(Failure([&] { demo.ConnectModifiers("A", "Complex 0", 0, "B", "Complex 1", 2); }),
              "Input slot 2 does not exist!");
    EXPECT_EQ(Failure([&] { demo.ConnectModifiers("A", "Complex 0", 1, "B", "Complex 1", 0); }),
              "OutputSlot 1 of modifier A is empty!");
    // With the roles swapped B is the provider, and it has no outputs at all, so even slot 0 is
    // missing.
    EXPECT_EQ(Failure([&] { demo.ConnectModifiers("B", "Complex 1", 0, "A", "Complex 0", 0); }),
              "Output slot 0 does not exist!");
    EXPECT_EQ(Failure([&] { demo.ConnectModifiers("A", "Complex 9", 0, "B", "Complex 1", 0); }),
              "Error connecting modifiers: Couldn't find complecis for both modifiers.");
    EXPECT_EQ(Failure([&] { demo.ConnectModifiers("A", "Complex 0", 0, "X", "Complex 1", 0); }),
              "Error: Couldn't find both modifiers");
    EXPECT_EQ(demo.GetComplexes()[1]->GetName(), "Complex 1"); // failures change nothing

    CTestModifier* c = placed.Make("C"); // accepts nothing
    c->AddInput<TextureData>();
    EXPECT_EQ(Failure([&] { demo.ConnectModifiers("A", "Complex 0", 0, "C", "Complex 2", 0); }),
              "Input Slot 0 of modifier C does not allow inputtype class pallomir::test::RenderableData");

    // Slot 0 takes textures, slot 1 renderables: the type is checked against all slots.
    demo.ConnectModifiers("A", "Complex 0", 0, "B", "Complex 1", 0);
    EXPECT_EQ(b->GetInput(0), &renderable);
    EXPECT_EQ(Names(*demo.GetComplexes()[0]), "A B ");
    // The complex of B was merged into that of A. It stays in the list, empty and under the unused
    // name.
    EXPECT_EQ(demo.GetComplexes()[1]->GetName(), "__unused__");
    EXPECT_TRUE(demo.GetComplexes()[1]->GetVertices().IsEmpty());
    EXPECT_EQ(Order(*demo.GetComplexes()[0]), "B A ");

    // Re-connecting a filled slot clears it once first.
    const int before = b->clears;
    b->SetInput(0, &renderable);
    EXPECT_EQ(b->clears, before + 1);
    // Index 5 makes six slots, and the ones between the declared inputs and the new one stay null.
    b->SetInput(5, &renderable); // beyond the declared slots: extended with empty slots
    EXPECT_EQ(b->GetInputCount(), 6u);
    EXPECT_EQ(b->GetInput(4), nullptr);

    // Within one complex: the connection is made and that complex is renamed.
    demo.GetComplexes()[0]->SetName("Joint");
    demo.ConnectModifiers("A", "Joint", 0, "B", "Joint", 1);
    EXPECT_EQ(demo.GetComplexes()[0]->GetName(), "__unused__");
    EXPECT_EQ(demo.GetComplexes()[0]->GetEdges().Size(), 2u);
}

TEST(Modifier, ControllersCannotBeConnected)
{
    CTQComplex complex;
    CTestModifier m;
    CTQModifierData<RenderableData> out;
    m.AddOutput(&out);
    // Differs from an ordinary test modifier only in what IsModifier returns, so the refusal must
    // rest on that call and not on the class.
    struct CNotModifier : CTestModifier {
        bool IsModifier() const override { return false; }
    } other;
    m.SetName("M");
    other.SetName("K");
    auto* vm = complex.AddVertex(&m);
    auto* vk = complex.AddVertex(&other);
    // K has no input slots either, yet the error is about the kind of entity, so that check comes
    // before the one on the input slot.
    EXPECT_EQ(Failure([&] { ConnectModifiers(complex, vm, 0, vk, 0); }),
              "Entities M and K have to be both modifier!");
}

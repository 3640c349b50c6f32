// The demo answers lookups from its index; every answer must be the one a walk over the
// complexes in order (and their vertices in order) gives, whatever happened before: names
// that differ in letter case alone, renames made behind the demo's back, merges, splits,
// deletions and clearing.
#include "DemoSys/CTQComplexNumbers.h"
#include "DemoSys/CTQDemo.h"
#include "DemoSys/IEntityFactory.h"
#include "TestEntities.h"

#include "support/FakeHost.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace Tolvark::Data;
using namespace Tolvark::DemoSys;
using namespace pallomir::test;
using Tolvark::Data::Exceptions::CTQException;

namespace {

// Chosen to collide: names that differ in case alone, numbered names that the demo also hands out,
// look-alikes such as "Complex 01" that do not count as numbered, and the name a merged complex is
// left with.
const std::vector<std::string> kNames = {"a",         "A",          "b",          "Complex 0", "complex 1",
                                         "COMPLEX 2", "Complex 3",  "Complex 01", "x y",       "__unused__",
                                         "",          "Complex 10", "Complex -1"};

// The answers of plain walks, to compare the demo's with.
struct Walk {
    // Only a reference is kept and each call walks afresh, so the answers cannot go stale between
    // steps.
    const CTQDemo& demo;

    CTQComplex* FirstComplex(const CTQString& name) const
    {
        for (CTQComplex* c : demo.GetComplexes())
            if (c->GetName() == name) return c;
        return nullptr;
    }
    CTQComplex* LastComplex(const CTQString& name) const
    {
        CTQComplex* last = nullptr;
        for (CTQComplex* c : demo.GetComplexes())
            if (c->GetName() == name) last = c;
        return last;
    }
    static CTQComplex::CVertex* VertexIn(const CTQComplex& c, const CTQString& name)
    {
        for (CTQComplex::CVertex* v : c.GetVertices())
            if (v->value->GetName() == name) return v;
        return nullptr;
    }
    CTQComplex* Holding(const CTQString& name) const
    {
        for (CTQComplex* c : demo.GetComplexes())
            if (VertexIn(*c, name)) return c;
        return nullptr;
    }
    IEntity* OfType(const CTQString& type) const
    {
        for (CTQComplex* c : demo.GetComplexes())
            for (CTQComplex::CVertex* v : c->GetVertices())
                if (v->value->GetTypeName() == type) return v->value;
        return nullptr;
    }
    CTQString NewName() const
    {
        // Tries numbers from 0 until one is free, which must come since the demo holds finitely
        // many complexes. With "Complex 0" and "complex 1" present the answer is "Complex 2".
        for (int n = 0;; ++n)
            if (!FirstComplex(CTQString::Format("Complex %d", n))) return CTQString::Format("Complex %d", n);
    }
};

void ExpectSameAnswers(const CTQDemo& demo, const std::string& step)
{
    SCOPED_TRACE(step);
    const Walk walk{demo};
    for (const std::string& text : kNames) {
        // Each name is asked as spelled and in capitals, so an index that keyed on exact case
        // would give a different answer from the walk.
        for (const std::string& name : {text, [&] {
                                            std::string upper = text;
                                            for (char& c : upper)
                                                c = static_cast<char>(std::toupper(c));
                                            return upper;
                                        }()}) {
            SCOPED_TRACE("name '" + name + "'");
            const CTQString n(name);
            EXPECT_EQ(demo.FindComplex(n), walk.FirstComplex(n));
            EXPECT_EQ(demo.FindLastComplex(n), walk.LastComplex(n));
            EXPECT_EQ(demo.FindComplexHolding(n), walk.Holding(n));
            // An entity lookup must give the first match inside the first complex holding that
            // name, or null when none does.
            CTQComplex* holding = walk.Holding(n);
            EXPECT_EQ(demo.FindEntityByName(n), holding ? Walk::VertexIn(*holding, n)->value : nullptr);
            for (CTQComplex* c : demo.GetComplexes())
                EXPECT_EQ(c->FindVertex(n), Walk::VertexIn(*c, n));
        }
    }
    for (const char* type : {"test modifier", "TEST LERP", "nothing"})
        EXPECT_EQ(demo.FindEntityByType(type), walk.OfType(type));
    EXPECT_EQ(demo.NewComplexName(), walk.NewName());
    // Lookups by pointer must find the very complex and vertex, even where several entities share
    // a name.
    for (CTQComplex* c : demo.GetComplexes())
        for (CTQComplex::CVertex* v : c->GetVertices()) {
            EXPECT_EQ(demo.FindComplexOf(v->value), c);
            EXPECT_EQ(c->FindVertexOf(v->value), v);
        }
}

} // namespace

TEST(DemoIndex, LookupsAnswerAsAWalkWouldThroughEveryKindOfChange)
{
    CTQEntitityFactory<CTestModifier> modifiers; // outlive the demo that destroys through them
    CTQEntitityFactory<CTestLerp> controllers;
    FakeHost host;
    CTQDemo& demo = host.demo;
    // The fixed seed makes a failing step repeat on the next run. Taking a remainder instead of
    // using a library distribution keeps the picks alike across standard libraries.
    std::mt19937 random(20);
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    auto name = [&] { return CTQString(kNames[pick(kNames.size())]); };
    // A placed entity, with its complex; null when there is none.
    auto anyVertex = [&]() -> CTQComplex::CVertex* {
        std::vector<CTQComplex::CVertex*> all;
        for (CTQComplex* c : demo.GetComplexes())
            for (CTQComplex::CVertex* v : c->GetVertices())
                all.push_back(v);
        return all.empty() ? nullptr : all[pick(all.size())];
    };
    auto complexOf = [](CTQComplex::CVertex* v) { return static_cast<CTQComplex*>(v->dag); };

    // Vertices are picked anew in each step, since the change before may have deleted or moved
    // them.
    for (int step = 0; step < 400; ++step) {
        const std::size_t op = pick(10);
        std::string what = std::to_string(step) + ": op " + std::to_string(op);
        try {
            if (op <= 1) {
                IEntity* e = op == 0 ? modifiers.Create() : controllers.Create();
                e->SetName(name());
                demo.PlaceNewEntity(e);
            } else if (CTQComplex::CVertex* v = anyVertex(); !v) {
                // The operations from 2 up need a placed entity; an empty demo skips the step and
                // its check.
                continue;
            } else if (op == 2) {
                v->value->SetName(name()); // behind the demo's back
            } else if (op == 3) {
                demo.RenameEntity(complexOf(v)->GetName(), v->value->GetName(), name());
            } else if (op == 4) {
                complexOf(v)->SetName(name());
            } else if (op == 5) {
                demo.RenameComplex(v->value->GetName(), name());
            } else if (op == 6 || op == 7) {
                // Both ends are drawn independently, so they may be the same vertex or have a
                // modifier in the controller's place. Refused calls end in the catch below and the
                // index is still checked.
                CTQComplex::CVertex* t = anyVertex();
                demo.AttachController(v->value->GetName(), complexOf(v)->GetName(), t->value->GetName(),
                                      "Value", complexOf(t)->GetName());
            } else if (op == 8) {
                // One time in four the entity goes; otherwise its first outgoing edge, if it has
                // one, is cut, with the far end named first.
                if (pick(4) == 0)
                    demo.DeleteEntity(complexOf(v)->GetName(), v->value->GetName());
                else if (!v->outEdges.IsEmpty())
                    demo.DeleteConnection(complexOf(v)->GetName(), v->outEdges[0]->end->value->GetName(),
                                          v->value->GetName());
            } else if (pick(8) == 0) {
                // Reached for op 9 one time in eight, about once in 80 steps, so that complexes
                // have time to pile up between clearings.
                demo.ClearComplexes();
            }
        } catch (const CTQException& e) {
            what += std::string(" failed: ") + e.GetMessage();
        }
        // Runs after refused operations too: a change that threw must not leave the index out of
        // step with the complexes.
        ExpectSameAnswers(demo, what);
        // Stops at the first step that differs, because the steps after it would start from an
        // index already wrong.
        if (HasFailure()) break;
    }
}

TEST(DemoIndex, ComplexNumbersAreReadAsTheFormatWritesThem)
{
    struct Case {
        const char* name;
        long long number;
    };
    // Letter case is ignored, but a leading zero, a sign or a stray space gives -1. The longest
    // number read here has nine digits: 999999999 passes and 1000000000 does not.
    const Case cases[] = {{"Complex 0", 0},           {"complex 12", 12},
                          {"COMPLEX 7", 7},           {"Complex 01", -1},
                          {"Complex -1", -1},         {"Complex ", -1},
                          {"Complex 1 ", -1},         {"Complex  1", -1},
                          {"Complex1", -1},           {"Complex 999999999", 999999999},
                          {"Complex 1000000000", -1}, {"Intro", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(CTQComplexNumbers::NumberOf(c.name), c.number) << c.name;

    CTQComplexNumbers numbers;
    EXPECT_EQ(numbers.SmallestFree(), 0);
    // Takes are counted per number. 1 is taken twice and 2 is skipped, so 2 is free; once it is
    // taken, 3 is in use already and the answer jumps to 4.
    for (const char* name : {"Complex 0", "Complex 1", "complex 1", "Complex 3", "Complex 100"})
        numbers.Take(name);
    EXPECT_EQ(numbers.SmallestFree(), 2);
    numbers.Take("Complex 2");
    EXPECT_EQ(numbers.SmallestFree(), 4);
    numbers.Release("Complex 1"); // one of two
    EXPECT_EQ(numbers.SmallestFree(), 4);
    // The second release brings the count for 1 to zero, which makes it the smallest free number
    // again.
    numbers.Release("COMPLEX 1");
    EXPECT_EQ(numbers.SmallestFree(), 1);
    numbers.Release("Intro"); // never taken: nothing changes
    numbers.Release("Complex 77");
    EXPECT_EQ(numbers.SmallestFree(), 1);
}

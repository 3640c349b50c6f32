/*
 * Covers the value types that share the IObject interface: conversion to and from text, type
 * names, ranges, cloning, comparison, and storage in a CTQAny. Most tests set a value through
 * FromString or a constructor and read it back through ToString or Get. Failed conversions are
 * checked twice where it matters, once for the message and once for the value that must survive.
 * The enum tests add the mapping between keys and texts, including entries that a callback
 * supplies on demand.
 */
#include "Data/CTQEditableString.h"
#include "Data/CTQEnum.h"
#include "Data/CTQFileName.h"
#include "Data/CTQNumericString.h"
#include "Data/Color.h"
#include "Data/TQValueTypes.h"
#include "FloatTextCases.h"
#include "support/ExceptionText.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Tolvark::Data;
using pallomir::test::Failure;

TEST(ValueTypes, FloatTexts)
{
    for (const auto& c : pallomir::test::kFloatTexts)
        EXPECT_STREQ(CTQFloat(c.value).ToString(), c.text) << c.value;
}

TEST(ValueTypes, NumericParsesFollowTheRuntime)
{
    CTQUInt u;
    // 4294967040 is above the signed 32-bit maximum, so a parser that stopped there would lose the
    // value. The -1 below wraps to the largest unsigned value.
    u.FromString("4294967040");
    EXPECT_EQ(u.Get(), 0xFFFFFF00u);
    u.FromString("-1");
    EXPECT_EQ(u.Get(), 0xFFFFFFFFu);
    CTQInt i;
    i.FromString("  42abc");
    EXPECT_EQ(i.Get(), 42);
    i.FromString("xyz");
    EXPECT_EQ(i.Get(), 0);
    CTQUChar c;
    // Values that are too large are reduced to the width of the type and not refused: 300 - 256 =
    // 44, and for the unsigned short below 65537 - 65536 = 1.
    c.FromString("300");
    EXPECT_EQ(c.Get(), 44);
    EXPECT_STREQ(c.ToString(), "44");
    CTQUShort s;
    s.FromString("65537");
    EXPECT_EQ(s.Get(), 1);
    CTQInt64 l;
    l.FromString("-9223372036854775808");
    EXPECT_STREQ(l.ToString(), "-9223372036854775808");
    CTQFloat f;
    // 1e400 is beyond the range of a double as well as a float, so the parse yields infinity,
    // printed in the style of the Microsoft runtime.
    f.FromString("1e400");
    EXPECT_STREQ(f.ToString(), "1.#INF");
}

TEST(ValueTypes, BoolTexts)
{
    CTQBool b;
    EXPECT_STREQ(b.ToString(), "false");
    for (const char* t : {"True", "TRUE"}) {
        // Reset on each pass, otherwise the second spelling would pass on the value left by the
        // first.
        b.FromString("false");
        b.FromString(t);
        EXPECT_TRUE(b.Get());
    }
    b.FromString("false");
    EXPECT_FALSE(b.Get());
    // Set to true first, so that the check after the failed conversion can tell a kept value from
    // one reset to false.
    b.FromString("true");
    EXPECT_EQ(Failure([&] { b.FromString("yes"); }), "Conversion fault converting to bool!");
    EXPECT_TRUE(b.Get());
}

TEST(ValueTypes, TypeNamesRangesAndFlags)
{
    // The expected type names follow the form of the Microsoft compiler, with class or struct in
    // front and __int64 for the 64-bit integer. A range is independent of IsNumeric: a packed
    // colour reports the unsigned int range but does not count as numeric.
    const struct {
        std::shared_ptr<IObject> object;
        const char* type;
        const char* range;
        bool numeric;
    } cases[] = {
        {std::make_shared<CTQBool>(), "class Tolvark::Data::CTQObject<bool,bool>", "true,false", false},
        {std::make_shared<CTQInt>(), "class Tolvark::Data::CTQObject<int,int>", "[-2147483648,2147483647]",
         true},
        {std::make_shared<CTQUInt>(), "class Tolvark::Data::CTQObject<unsigned int,unsigned int>",
         "[0,4294967295]", true},
        {std::make_shared<CTQUChar>(), "class Tolvark::Data::CTQObject<unsigned char,unsigned char>",
         "[0,255]", true},
        {std::make_shared<CTQUShort>(), "class Tolvark::Data::CTQObject<unsigned short,unsigned short>",
         "[0,65535]", true},
        {std::make_shared<CTQInt64>(), "class Tolvark::Data::CTQObject<__int64,__int64>",
         "[-9223372036854775808,9223372036854775807]", true},
        {std::make_shared<CTQFloat>(), "class Tolvark::Data::CTQObject<float,float>",
         "[-3.402823e+38,3.402823e+38]", true},
        {std::make_shared<CTQPackedColor>(),
         "class Tolvark::Data::CTQObject<unsigned int,class quarn::Color>", "[0,4294967295]", false},
        {std::make_shared<quarn::Color>(), "class quarn::Color", "[0,4294967295]", false},
        {std::make_shared<CTQVector2>(),
         "class Tolvark::Data::CTQObject<struct D3DXVECTOR2,class quarn::Vector2>", "<N/A>", false},
        {std::make_shared<CTQVector3>(),
         "class Tolvark::Data::CTQObject<struct D3DXVECTOR3,class quarn::Vector>", "<N/A>", false},
        {std::make_shared<CTQVector4>(),
         "class Tolvark::Data::CTQObject<struct D3DXVECTOR4,class quarn::Vector4>", "<N/A>", false},
        {std::make_shared<CTQObject<_, _>>(),
         "class Tolvark::Data::CTQObject<struct Tolvark::Data::_,struct Tolvark::Data::_>", "<N/A>", false},
        {std::make_shared<CTQString>(), "class Tolvark::Data::CTQString", "<N/A>", false},
        {std::make_shared<CTQFileName>(), "class Tolvark::Data::CTQFileName", "<N/A>", false},
        {std::make_shared<CTQEditableString>(), "class Tolvark::Data::CTQEditableString", "<N/A>", false},
        {std::make_shared<CTQNumericString>(), "class Tolvark::Data::CTQNumericString", "<N/A>", false},
        {std::make_shared<CTQEnum>(), "class Tolvark::Data::CTQEnum", "", false},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(c.object->GetType()->GetName(), c.type);
        EXPECT_STREQ(c.object->GetType()->GetFullName(), c.type);
        EXPECT_STREQ(c.object->GetRange(), c.range) << c.type;
        EXPECT_EQ(c.object->IsNumeric(), c.numeric) << c.type;
        EXPECT_TRUE(c.object->IsFixedSet());
        // CreateObject hands over a new object that the caller has to delete. It must be of the
        // same type as the object whose type description made it.
        std::unique_ptr<IObject> made(c.object->GetType()->CreateObject());
        EXPECT_TRUE(made->GetType()->IsSameType(*c.object->GetType())) << c.type;
    }
    EXPECT_FALSE(CTQFileName().GetType()->IsSameType(*CTQString().GetType()));
}

TEST(ValueTypes, RangeAndCloneOfANamedValue)
{
    CTQFloat f;
    f.SetRange("[0.0,1.0]");
    EXPECT_STREQ(f.GetRange(), "[0.0,1.0]");

    CTQInt i(5);
    i.SetName("Count");
    i.SetRange("[0,10]");
    i.SetFixedSet(false);
    // Clone carries over the value but not the name, range or fixed-set flag, which return to
    // their defaults. Equals ignores those three as well, yet it tells an int 5 from a float 5.
    std::unique_ptr<IObject> copy(i.Clone());
    EXPECT_STREQ(copy->ToString(), "5");
    EXPECT_EQ(copy->GetName(), nullptr);
    EXPECT_STREQ(copy->GetRange(), "[-2147483648,2147483647]");
    EXPECT_TRUE(copy->IsFixedSet());
    EXPECT_TRUE(copy->Equals(i));
    EXPECT_FALSE(copy->Equals(CTQFloat(5.0f)));
}

TEST(ValueTypes, UnconvertibleTypesThrow)
{
    CTQVector3 v;
    // A vector has no readable text form, so only the 0x prefix is checked; rfind with position 0
    // works as a starts-with test.
    EXPECT_EQ(std::string(v.ToString()).rfind("0x", 0), 0u);
    EXPECT_EQ(Failure([&] { v.FromString("1"); }), "TQFromString failed. Type is not supported!");
    EXPECT_EQ(Failure([] { CTQObject<_, _>().FromString("1"); }),
              "TQFromString failed. Type is not supported!");
}

TEST(ValueTypes, ColourTexts)
{
    // The packed order is alpha, red, green, blue from the high byte down. Opaque red is
    // 0xFFFF0000, which is 4294901760 in decimal.
    EXPECT_STREQ(quarn::Color(1, 0, 0, 1).ToString(), "4294901760");

    quarn::Color yellow;
    yellow.FromString("4294967040");
    EXPECT_EQ(yellow.GetPacked(), 0xFFFFFF00u);
    EXPECT_FLOAT_EQ(yellow.r, 1);
    EXPECT_FLOAT_EQ(yellow.g, 1);
    EXPECT_FLOAT_EQ(yellow.b, 0);
    EXPECT_FLOAT_EQ(yellow.a, 1);

    // Brighter than 1: scaled so the largest component prints as 255.
    const quarn::Color bright(2, 1, 0.5f, 1);
    // The largest component is 2, so all four are halved, alpha included, then multiplied by 255
    // and truncated: red 255, green 127.5 to 127, blue 63.75 to 63, alpha 127.
    EXPECT_EQ(std::string(bright.ToString()),
              std::to_string((127u << 24) | (255u << 16) | (127u << 8) | 63u));

    quarn::Color assigned;
    assigned.Assign(yellow);
    EXPECT_FLOAT_EQ(assigned.g, 1);
    EXPECT_TRUE(assigned.Equals(yellow));
    std::unique_ptr<IObject> clone(yellow.Clone());
    EXPECT_STREQ(clone->GetType()->GetName(), "class quarn::Color");
    EXPECT_STREQ(clone->ToString(), "4294967040");
}

TEST(ValueTypes, EnumConversions)
{
    CTQEnum e;
    e.AddEntry(0, "Wrap");
    e.AddEntry(1, "Mirror");
    EXPECT_EQ(e.GetKey(), 0); // the first entry added becomes current
    // A key without an entry is accepted and prints as <N/A>, and that text converts back to -1.
    e.SetKey(-1);
    EXPECT_STREQ(e.ToString(), "<N/A>");
    e.FromString("<N/A>");
    EXPECT_EQ(e.GetKey(), -1);
    e.FromString("Mirror");
    EXPECT_EQ(e.GetKey(), 1);
    // Moves the key away from 1 first, so that the match ignoring case has something to change.
    e.SetKey(0);
    e.FromString("MIRROR");
    EXPECT_EQ(e.GetKey(), 1);
    EXPECT_EQ(Failure([&] { e.FromString("Clamp"); }),
              "Couldn't create enum from string 'Clamp': unkown specifier");
    EXPECT_EQ(e.GetKey(), 1);
    EXPECT_STREQ(e.GetRange(), "Wrap,Mirror");
    // The range of an enum is built from its entries, so a text set from outside has no effect.
    e.SetRange("ignored");
    EXPECT_STREQ(e.GetRange(), "Wrap,Mirror");
    EXPECT_EQ(*any_cast<int>(std::make_unique<CTQAny>(e.ToAny()).get()), 1);

    CTQEnum other;
    other.AddEntry(4, "Wrap");
    other.AddEntry(7, "Mirror");
    // The two enums number their entries differently. e stands at Mirror with key 1, and the same
    // text has key 7 in other, so copying the key would have selected nothing.
    other.Assign(e); // by text
    EXPECT_EQ(other.GetKey(), 7);
    EXPECT_FALSE(other.Equals(e));
}

TEST(ValueTypes, EnumEntrySourceFillsANonFixedSet)
{
    // The callback has no captures, so it counts through a static variable. The explicit reset
    // keeps the test valid when it is repeated in one process.
    static int calls = 0;
    calls = 0;
    CTQEnum e(false);
    e.SetEntrySource(
        [](CTQEnum& target, void* user) {
            ++calls;
            target.AddEntry(2, static_cast<const char*>(user));
            target.AddEntry(1, "One");
        },
        const_cast<char*>("Two"));
    EXPECT_FALSE(e.IsFixedSet());
    // Setting the source does not call it; the first ToString does. Two was added first and so
    // becomes current, although its key 2 is higher than the key of One.
    EXPECT_STREQ(e.ToString(), "Two");
    EXPECT_EQ(calls, 1);
    EXPECT_STREQ(e.ToString(), "Two"); // filled already: no second call
    EXPECT_EQ(calls, 1);
    // The range lists entries by key, so One with key 1 comes before Two with key 2.
    EXPECT_STREQ(e.GetRange(), "One,Two");
    EXPECT_EQ(calls, 2); // the range asks every time
}

TEST(ValueTypes, AnyHoldsValuesAndRefusesOtherTypes)
{
    CTQAny any = CTQFloat(0.5f).ToAny();
    EXPECT_EQ(*any_cast<float>(&any), 0.5f);
    // The pointer form of std::any_cast returns null on a type mismatch, but this one throws.
    EXPECT_EQ(Failure([&] { any_cast<int>(&any); }),
              "Tolvark::Data::CTQBad_Any_Cast: failed conversion using Tolvark::Data::any_cast");
    // The copy has its own value: writing 2.0 through it leaves the original at 0.5.
    CTQAny copy = any;
    *any_cast<float>(&copy) = 2.0f;
    EXPECT_EQ(*any_cast<float>(&any), 0.5f);
    CTQAny text = CTQString("x").ToAny();
    EXPECT_NO_THROW(any_cast<_>(&text));
    CTQAny colour = quarn::Color(0, 0, 1, 0).ToAny();
    // A colour is stored in its packed form, so it is read back as unsigned. Blue is the lowest
    // byte and alpha is 0, which gives 255.
    EXPECT_EQ(*any_cast<unsigned>(&colour), 255u);
}

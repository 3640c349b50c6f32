/*
 * Writes objects through contexts created by name, compares the exact output, and reads that
 * output back into a second object. The objects register their members by name and address in
 * their constructors, and the context decides how a value is written and which types it supports.
 * The output holds values without names, so writer and reader have to register the same members
 * under the same names. GetValue, which cuts one delimited value out of a stream, is also tested
 * at the limits of its buffer.
 */
#include "Data/Serialization/CTQContextManager.h"
#include "Data/Serialization/CTQSerializable.h"
#include "Data/TestStreams.h"
#include "IO/CTQMStream.h"

#include "support/ExceptionText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Tolvark::Data;
using namespace Tolvark::Data::Serialization;
using pallomir::test::StringOStream;
using Tolvark::Data::Exceptions::CTQException;
using Tolvark::IO::CTQIMStream;

using pallomir::test::Failure;

namespace {

// b is registered before A, yet A comes out first in the tests below, so the order follows the
// names and not the calls.
struct Sample : CTQSerializable {
    int b = 5;
    float a = 0.5f;
    Sample()
    {
        AddMember("b", &b);
        AddMember("A", &a);
    }
};

// Several values need the full width of their type: -5000000000 does not fit in 32 bits,
// 4000000000 exceeds a signed int, and 18000000000000000000 exceeds a signed 64-bit integer. A
// handler that went through a narrower or signed type would change them.
struct Everything : CTQSerializable {
    signed char c = -3;
    short s = -300;
    std::int64_t l = -5000000000;
    unsigned char uc = 200;
    unsigned short us = 60000;
    unsigned int ui = 4000000000u;
    std::uint64_t ul = 18000000000000000000ull;
    double d = 0.1;
    CTQString text = "hello world";
    Sample inner;
    CTQSerializable* innerPtr = &inner;
    Everything()
    {
        AddMember("c", &c);
        AddMember("s", &s);
        AddMember("l", &l);
        AddMember("uc", &uc);
        AddMember("us", &us);
        AddMember("ui", &ui);
        AddMember("ul", &ul);
        AddMember("d", &d);
        AddMember("text", &text);
        // A nested object is registered through the address of a base class pointer, so innerPtr
        // has to stay a member that lives as long as the object.
        AddMember("zinner", &innerPtr);
    }
};

CTQIMStream<char> InputOf(const std::string& bytes)
{
    return CTQIMStream<char>(std::vector<char>(bytes.begin(), bytes.end()));
}

} // namespace

TEST(Serialization, TextWritesMembersInNameOrder)
{
    // Context names ignore letter case, and the kind name reported back can differ from the name
    // asked for: TEXT gives txt.
    auto context = CTQContextManager::Instance().CreateContext("TEXT");
    ASSERT_TRUE(context);
    EXPECT_STREQ(context->GetKindName().c_str(), "txt");
    EXPECT_EQ(context->GetVersion(), -1);
    EXPECT_EQ(context->GetPackingFlags(), 0);
    Sample sample;
    StringOStream out;
    sample.Serialize(&out, context.Get());
    EXPECT_EQ(out.text, "0.5;5;");
}

TEST(Serialization, BinaryWritesRawBytes)
{
    auto context = CTQContextManager::Instance().CreateContext("binary");
    Sample sample;
    StringOStream out;
    sample.Serialize(&out, context.Get());
    // Four bytes for the float and four for the int, with no delimiter between them. A sorts
    // before b, so the float is at offset 0 and the int at offset 4.
    ASSERT_EQ(out.text.size(), 8u);
    float f;
    int i;
    std::memcpy(&f, out.text.data(), 4);
    std::memcpy(&i, out.text.data() + 4, 4);
    EXPECT_EQ(f, 0.5f);
    EXPECT_EQ(i, 5);

    Sample back;
    // A new Sample already holds the expected 0.5 and 5, so without this reset a Deserialize that
    // did nothing would pass.
    back.a = 0;
    back.b = 0;
    auto in = InputOf(out.text);
    back.Deserialize(&in, context.Get());
    EXPECT_EQ(back.a, 0.5f);
    EXPECT_EQ(back.b, 5);
}

TEST(Serialization, TextRoundTripsEveryTypeAndNestedObjects)
{
    auto context = CTQContextManager::Instance().CreateContext("text");
    Everything source;
    source.inner.b = 77;
    StringOStream out;
    source.Serialize(&out, context.Get());
    // Sorted by name, the members are c, d, l, s, text, uc, ui, ul, us and zinner. The nested
    // object adds its own A and b as 0.5;77; with no marker around them.
    EXPECT_EQ(out.text,
              "-3;0.1;-5000000000;-300;hello world;200;4000000000;18000000000000000000;60000;0.5;77;");

    Everything back;
    back.c = 0, back.s = 0, back.l = 0, back.uc = 0, back.us = 0, back.ui = 0, back.ul = 0, back.d = 0;
    back.text = "";
    back.inner.b = 0;
    auto in = InputOf(out.text);
    back.Deserialize(&in, context.Get());
    EXPECT_EQ(back.c, -3);
    EXPECT_EQ(back.s, -300);
    EXPECT_EQ(back.l, -5000000000);
    EXPECT_EQ(back.uc, 200);
    EXPECT_EQ(back.us, 60000);
    EXPECT_EQ(back.ui, 4000000000u);
    EXPECT_EQ(back.d, 0.1);
    EXPECT_STREQ(back.text.c_str(), "hello world");
    EXPECT_EQ(back.inner.b, 77);
}

TEST(Serialization, UnsupportedMembersFailWithTheirNames)
{
    struct WithString : CTQSerializable {
        CTQString text = "x";
        WithString() { AddMember("Name", &text); }
    } object;
    StringOStream out;
    auto binary = CTQContextManager::Instance().CreateContext("binary");
    // The binary context has no handler for strings, and the error names the member and its type.
    EXPECT_EQ(Failure([&] { object.Serialize(&out, binary.Get()); }),
              "Could not serialize object Name of type class Tolvark::Data::CTQString const *");
    auto compression = CTQContextManager::Instance().CreateContext("Compression");
    EXPECT_STREQ(compression->GetKindName().c_str(), "compression");
    auto in = InputOf("x;");
    EXPECT_EQ(Failure([&] { object.Deserialize(&in, compression.Get()); }),
              "Could not deserialize object Name of type class Tolvark::Data::CTQString const *");
    // An unknown context name gives an empty pointer instead of an exception, so callers have to
    // test the result.
    EXPECT_FALSE(CTQContextManager::Instance().CreateContext("xml"));

    struct WithLongDouble : CTQSerializable {
        long double v = 1.5;
        WithLongDouble() { AddMember("v", &v); }
    } ld;
    auto text = CTQContextManager::Instance().CreateContext("text");
    ld.Serialize(&out, text.Get());
    // The stream is the one from the failed binary call above, so this exact match also shows that
    // the failure wrote nothing. A long double can be written as text but not read back.
    EXPECT_EQ(out.text, "1.5;");
    auto ldIn = InputOf("2;");
    EXPECT_EQ(Failure([&] { ld.Deserialize(&ldIn, text.Get()); }),
              "TQFromString failed. Type is not supported!");
}

TEST(Serialization, GetValueBounds)
{
    // A value of 254 characters fits. The delimiter is consumed but not returned, which is why the
    // next call starts cleanly at next.
    auto exact = InputOf(std::string(254, 'a') + ";next;");
    EXPECT_EQ(std::string(GetValue(&exact)), std::string(254, 'a'));
    EXPECT_STREQ(GetValue(&exact), "next");
    EXPECT_STREQ(GetValue(&exact), ""); // the end of the stream ends a value
    auto unterminated = InputOf("tail");
    EXPECT_STREQ(GetValue(&unterminated), "tail");

    // With no delimiter in 300 characters the value cannot fit. The error quotes the 255
    // characters gathered by then.
    auto overflow = InputOf(std::string(300, 'b'));
    EXPECT_EQ(Failure([&] { GetValue(&overflow); }),
              "Buffer overflow at GetValue (TQSerializationHandlers.cpp:90)! val: " + std::string(255, 'b'));
}

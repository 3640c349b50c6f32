/*
 * Compares the output of CTQString::Format, the float conversion and the number parsers with fixed
 * expected texts and values. Format is driven by a table of cases, and the float conversion by the
 * table it shares with the value type tests.
 */
#include "Data/CTQString.h"
#include "Data/TQFloatText.h"
#include "FloatTextCases.h"

#include <gtest/gtest.h>

using Tolvark::Data::CTQString;
using Tolvark::Data::TQGcvt;

TEST(TQFormat, Specifiers)
{
    const CTQString name("angry.jpg");
    const Tolvark::Data::IObject* none = nullptr;
    // %b writes a sign and the magnitude, so -5 gives -101, while %x shows the two's complement
    // bits, so -1 gives ffffffff. An unknown specifier stays in the text and uses up no argument:
    // %q%d with 3 gives %q3.
    const struct {
        CTQString actual;
        const char* expected;
    } cases[] = {
        {CTQString::Format("%d|%d", 42, -7), "42|-7"},
        {CTQString::Format("%b|%b", 5, -5), "101|-101"},
        {CTQString::Format("%x|%x", 255u, -1), "ff|ffffffff"},
        {CTQString::Format("%s|%s", "text", static_cast<const char*>(nullptr)), "text|<NULL>"},
        {CTQString::Format("'%o'", name), "'angry.jpg'"},
        {CTQString::Format("%o", none), "<NULLOBJ>"},
        {CTQString::Format("%f", 0.1), "0.10000000149"},
        {CTQString::Format("100%z"), "100%z"},
        {CTQString::Format("%q%d", 3), "%q3"},
        {CTQString::Format("[%s]", ""), "[]"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(c.actual.c_str(), c.expected);
}

TEST(TQFormat, KeepsAtMost1023Characters)
{
    const std::string longName(3000, 'x');
    const CTQString text = CTQString::Format("Unknown '%s'", longName);
    // The 9 characters of the prefix leave room for 1014 of the 3000 x characters, and the closing
    // quote is cut off.
    EXPECT_EQ(text.GetLength(), 1023u);
    EXPECT_EQ(text.Str().substr(0, 9), "Unknown '");
}

TEST(TQGcvt, TwelveSignificantDigits)
{
    for (const auto& c : pallomir::test::kFloatTexts)
        EXPECT_EQ(TQGcvt(c.value), c.text) << c.value;
}

TEST(TQAtol, RuntimeLibraryParsing)
{
    EXPECT_EQ(Tolvark::Data::TQAtol("  42abc"), 42);
    EXPECT_EQ(Tolvark::Data::TQAtol("-17"), -17);
    EXPECT_EQ(Tolvark::Data::TQAtol("x1"), 0);
    EXPECT_EQ(Tolvark::Data::TQAtol(""), 0);
    EXPECT_EQ(Tolvark::Data::TQAtoi64("4294967040"), 4294967040LL);
    EXPECT_DOUBLE_EQ(Tolvark::Data::TQAtof("1.5e2x"), 150.0);
}

/*
 * Checks that a message is written as "size;type;text;" and that it can be read back from a
 * stream. Expected bytes are spelled out by hand, so a change in the format shows up here and not
 * only in the listener. Reading goes by the semicolons and doesn't use the size to find the end of
 * the text, which is why wrong sizes and cut-off input still give a result. The checked read is
 * compared with the plain one on the same bytes: it may refuse a token, but must not read an
 * accepted one differently.
 */
#include "protocol/CTQMessage.h"
#include "protocol/TQTestStreams.h"

#include "Data/Exceptions/CTQException.h"
#include "IO/CTQMStream.h"

#include <gtest/gtest.h>

using pallomir::test::CaptureOutput;
using pallomir::test::StringInput;
using Tolvark::Data::CTQMessage;
using Tolvark::Data::CTQString;

namespace {

std::string Written(const std::string& text, int type)
{
    CaptureOutput out;
    CTQMessage(CTQString(text), type).WriteTo(&out);
    return out.bytes;
}

} // namespace

TEST(Message, SizeCountsTheFieldsAndItsOwnDigits)
{
    // The size is one type digit, the text and the size's own digits. With 7 bytes that is 1 + 7 +
    // 1 = 9, but with 8 bytes the sum reaches 10, which needs a second digit and gives 11. The
    // other pairs straddle the same jump at 100 and 1000.
    struct Case {
        std::size_t length;
        int type;
        int size;
    } cases[] = {{0, 3, 2},    {2, 1, 4},    {7, 1, 9},     {8, 1, 11},    {96, 3, 99},
                 {97, 3, 101}, {98, 3, 102}, {995, 1, 999}, {996, 1, 1001}};
    for (const Case& c : cases) {
        CTQMessage msg(CTQString(std::string(c.length, 'x')), c.type);
        EXPECT_EQ(msg.GetSize(), c.size) << c.length << " bytes, type " << c.type;
        const std::string bytes = Written(std::string(c.length, 'x'), c.type);
        // The size is the byte count without the three separators.
        EXPECT_EQ(static_cast<int>(bytes.size()) - 3, c.size);
    }
}

TEST(Message, WritesSizeTypeAndTextSeparatedBySemicolons)
{
    EXPECT_EQ(Written("setdemolength", 1), "16;1;setdemolength;");
    EXPECT_EQ(Written("", 3), "2;3;;");
    // A semicolon inside the text is written as it is, without escaping.
    EXPECT_EQ(Written("OK;Complex 1", 1), "15;1;OK;Complex 1;");
    CTQMessage msg;
    EXPECT_EQ(msg.GetType(), 2);
    msg.SetType(5);
    EXPECT_EQ(msg.GetTypeCopy(), 5);
    // SetText brings the size up to date: 9 bytes, one type digit and two size digits make 12.
    msg.SetText("(EnumEnd)");
    EXPECT_EQ(msg.GetSize(), 12);
}

TEST(Message, ReadsScriptWithNulAfterEveryToken)
{
    // The lengths are given because a string built from the literal alone would stop at the NUL.
    StringInput in(std::string("8;3;133000;\0", 12) + std::string("16;1;setdemolength;\0", 20));
    CTQMessage msg;
    msg.ReadFrom(&in);
    EXPECT_EQ(msg.GetSize(), 8);
    EXPECT_EQ(msg.GetType(), 3);
    EXPECT_EQ(msg.GetText().Str(), "133000");
    msg.ReadFrom(&in);
    // The NUL left over from the first token becomes the first byte of this size field, which then
    // converts to 0. Type and text are unaffected.
    EXPECT_EQ(msg.GetSize(), 0);
    EXPECT_EQ(msg.GetType(), 1);
    EXPECT_EQ(msg.GetTypeCopy(), 1);
    EXPECT_EQ(msg.GetText().Str(), "setdemolength");
}

TEST(Message, EndOfStreamCompletesTheTokenWithWhatWasRead)
{
    // The size promises more than the stream holds, and is still reported as read.
    StringInput in("12;3;abc");
    CTQMessage msg;
    msg.ReadFrom(&in);
    EXPECT_EQ(msg.GetSize(), 12);
    EXPECT_EQ(msg.GetType(), 3);
    EXPECT_EQ(msg.GetText().Str(), "abc");
    msg.ReadFrom(&in);
    EXPECT_EQ(msg.GetSize(), 0);
    EXPECT_EQ(msg.GetType(), 0);
    EXPECT_TRUE(msg.GetText().IsEmpty());
}

TEST(Message, TextBytesPassThroughUnchanged)
{
    // The byte 0xFF equals -1 as a signed char and must not be taken for an end-of-stream mark.
    const std::string text = "caf\xe9 \xff\x01 \\path";
    StringInput in(Written(text, 3));
    CTQMessage msg;
    msg.ReadFrom(&in);
    EXPECT_EQ(msg.GetText().Str(), text);
}

TEST(Message, FieldOf255BytesIsAcceptedAnd256Overflow)
{
    const std::string full(255, 'a');
    StringInput ok(full + ";next;");
    EXPECT_EQ(CTQMessage::GetValue(&ok).Str(), full);
    EXPECT_EQ(CTQMessage::GetValue(&ok).Str(), "next");

    StringInput over(std::string(256, 'b') + ";");
    try {
        CTQMessage::GetValue(&over);
        FAIL() << "no overflow";
    } catch (const Tolvark::Data::Exceptions::CTQException& e) {
        // The 256th byte triggers the overflow, so the message quotes only the 255 that fitted.
        EXPECT_EQ(std::string(e.GetMessage()),
                  "Buffer overflow at GetValue (.\\Data\\TQMessage:144)! val: " + std::string(255, 'b'));
    }
}

TEST(Message, CheckedReadRefusesWhatCannotBeAToken)
{
    // The largest size a token can have is 259: 255 text bytes, one type digit and three size
    // digits. So 259 passes, even with a text that doesn't match it, and 260 is refused.
    // Unprintable bytes appear as \xNN in the refusal.
    struct Case {
        std::string bytes;
        // Empty: read as ReadFrom reads it.
        std::string refusal;
    } cases[] = {
        {"16;1;setdemolength;", ""},
        {std::string("\0", 1) + "16;1;setdemolength;", ""},
        {"\r\n 4;3;ab;", ""},
        {"259;3;ab;", ""},
        {"3;7;;", ""},
        {"12;3;ab", ""},
        {"260;3;ab;", "Malformed token: bad size field '260'"},
        {"999999999999;3;ab;", "Malformed token: bad size field '999999999999'"},
        {"-5;3;ab;", "Malformed token: bad size field '-5'"},
        {"4x;3;ab;", "Malformed token: bad size field '4x'"},
        {";3;ab;", "Malformed token: bad size field ''"},
        {std::string("\0\0;3;ab;", 8), "Malformed token: bad size field '\\x00\\x00'"},
        {"5;12;ab;", "Malformed token: bad type field '12'"},
        {"4;;ab;", "Malformed token: bad type field ''"},
        {"4;\xff;ab;", "Malformed token: bad type field '\\xFF'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        StringInput checkedIn(c.bytes);
        CTQMessage checked;
        try {
            checked.ReadCheckedFrom(&checkedIn);
            // Reached only when nothing was thrown, so a case that expects a refusal fails here.
            EXPECT_EQ(c.refusal, "");
        } catch (const Tolvark::Data::Exceptions::CTQException& e) {
            EXPECT_EQ(std::string(e.GetMessage()), c.refusal);
            continue;
        }
        // The checked read has consumed its stream, so the plain read needs a fresh one.
        StringInput plainIn(c.bytes);
        CTQMessage plain;
        plain.ReadFrom(&plainIn);
        EXPECT_EQ(checked.GetSize(), plain.GetSize());
        EXPECT_EQ(checked.GetType(), plain.GetType());
        EXPECT_EQ(checked.GetTypeCopy(), plain.GetTypeCopy());
        EXPECT_EQ(checked.GetText().Str(), plain.GetText().Str());
    }
}

/*
 * Reads a resource linked into the test program through the byte stream, and checks the error for
 * one that doesn't exist.
 */
#include "Data/Exceptions/CTQException.h"
#include "IO/CTQIResByteStream.h"

#include <gtest/gtest.h>

using Tolvark::IO::CTQIResByteStream;

TEST(CTQIResByteStream, ReadsAResourceBuiltIntoTheExecutable)
{
    CTQIResByteStream in("777");
    ASSERT_EQ(in.GetLength(), 15);
    char text[16] = {};
    EXPECT_EQ(in.Read(text, 15), 15);
    EXPECT_STREQ(text, "resource bytes\n");
    in.Close(); // the bytes belong to the executable and must not be freed
    try {
        CTQIResByteStream missing("404");
        FAIL();
    } catch (const Tolvark::Data::Exceptions::CTQException& e) {
        // Finding the text at position 0 makes this a prefix check; what follows the colon is left
        // open.
        EXPECT_EQ(std::string(e.GetMessage()).rfind("Finding resource of type 'IMAGE' failed: ", 0), 0u);
    }
}

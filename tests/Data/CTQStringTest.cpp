#include "Data/CTQString.h"

#include <gtest/gtest.h>

using Tolvark::Data::CTQString;

TEST(CTQString, ComparesWithoutLetterCase)
{
    EXPECT_TRUE(CTQString("Zoom") == CTQString("zoom"));
    EXPECT_FALSE(CTQString("Zoom") == CTQString("Zoom2"));
    EXPECT_LT(CTQString("abc").compare(CTQString("ABD")), 0);
    // Lower-casing decides the order, as _stricmp does: '_' sorts before letters.
    EXPECT_LT(CTQString("A_").compare(CTQString("aa")), 0);
}

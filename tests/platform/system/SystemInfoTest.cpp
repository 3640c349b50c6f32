/*
 * Tests the description of processor and memory in two ways: with made-up CPUID answers and fixed
 * values, where the exact result is known, and with the running machine, where only form and
 * ranges can be checked. Leaves builds the register values that TQDecodeCpuid turns into vendor
 * and flags, and TQFormatSystemInfo turns a filled TQSystemInfo into text. The fixed dump is
 * compared byte for byte, so its tabs and line ends must not change.
 */
#include "platform/system/TQSystemInfo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <string>
#include <vector>

namespace {

TQCpuidLeaves Leaves(const char* vendor, std::uint32_t eax1, std::uint32_t edx1,
                     std::uint32_t highestExtended = 0, std::uint32_t edxExtended = 0)
{
    TQCpuidLeaves leaves;
    leaves.available = true;
    // The highest basic leaf is 1, so the leaf 1 values below count as answered.
    leaves.leaf0[0] = 1;
    // The arrays hold EAX, EBX, ECX, EDX, but CPUID spells the vendor in EBX, EDX, ECX, hence the
    // indexes 1, 3, 2. The text needs 12 characters: "Genu", "ineI", "ntel".
    std::memcpy(&leaves.leaf0[1], vendor, 4);
    std::memcpy(&leaves.leaf0[3], vendor + 4, 4);
    std::memcpy(&leaves.leaf0[2], vendor + 8, 4);
    leaves.leaf1[0] = eax1;
    // Bits 16 to 23 of EBX give the logical processors in a package, here 2 whatever the caller
    // passes.
    leaves.leaf1[1] = 2u << 16;
    leaves.leaf1[3] = edx1;
    leaves.highestExtended = highestExtended;
    leaves.extended1[3] = edxExtended;
    return leaves;
}

// These are bits of EDX in leaf 1, except k3DNow, which is read from EDX of the extended leaf.
constexpr std::uint32_t kRdtsc = 1u << 4, kCmov = 1u << 15, kMmx = 1u << 23, kSse = 1u << 25,
                        kSse2 = 1u << 26, kHtt = 1u << 28, k3DNow = 1u << 31;

} // namespace

TEST(SystemInfo, CpuidAnswersBecomeVendorAndFlags)
{
    struct Case {
        const char* name;
        TQCpuidLeaves leaves;
        const char* vendor;
        bool has3DNow, cmov, ht, mmx, rdtsc, sse, sse2;
    };
    // The family stands in bits 8 to 11 of EAX and the extended family from bit 20: 0xF29 is
    // family 15, 0x6F2 is family 6, and 0x100000 | 0x600 is family 6 with extended family 1. The
    // 3DNow! bit counts only when the highest extended leaf is above 0x80000000.
    const Case cases[] = {
        {"Pentium 4 with hyper-threading",
         Leaves("GenuineIntel", 0xF29, kRdtsc | kCmov | kMmx | kSse | kSse2 | kHtt), "GenuineIntel", false,
         true, true, true, true, true, true},
        {"later Intel by extended family", Leaves("GenuineIntel", 0x100000 | 0x600, kHtt), "GenuineIntel",
         false, false, true, false, false, false, false},
        {"Intel family 6 does not count bit 28", Leaves("GenuineIntel", 0x6F2, kHtt | kMmx), "GenuineIntel",
         false, false, false, true, false, false, false},
        {"another vendor never has hyper-threading", Leaves("AuthenticAMD", 0xF48, kHtt | kSse),
         "AuthenticAMD", false, false, false, false, false, true, false},
        {"3DNow! needs an extended leaf above the base",
         Leaves("AuthenticAMD", 0x662, 0, 0x80000001u, k3DNow), "AuthenticAMD", true, false, false, false,
         false, false, false},
        {"3DNow! ignored without extended leaves", Leaves("AuthenticAMD", 0x662, 0, 0x80000000u, k3DNow),
         "AuthenticAMD", false, false, false, false, false, false, false},
        {"no cpuid", TQCpuidLeaves{}, "Generic_x86", false, false, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh object for each case keeps flags from carrying over to the next.
        TQSystemInfo info;
        TQDecodeCpuid(c.leaves, info);
        EXPECT_EQ(info.vendor, c.vendor);
        EXPECT_EQ(info.has3DNow, c.has3DNow);
        EXPECT_EQ(info.hasCMOV, c.cmov);
        EXPECT_EQ(info.hasHyperThreading, c.ht);
        EXPECT_EQ(info.hasMMX, c.mmx);
        EXPECT_EQ(info.hasRDTSC, c.rdtsc);
        EXPECT_EQ(info.hasSSE, c.sse);
        EXPECT_EQ(info.hasSSE2, c.sse2);
        // The built leaves all say 2, but that number counts only together with hyper-threading;
        // otherwise the answer is 1.
        EXPECT_EQ(info.logicalPerPackage, c.ht ? 2u : 1u);
    }
}

TEST(SystemInfo, MemoryRoundsUpToWholeMegabytes)
{
    // The ull suffix keeps 3 GB from overflowing 32 bits. A started megabyte counts whole: 1572864
    // bytes are 1.5 MB and 1048577 are one byte over 1 MB, so both give 2.
    EXPECT_EQ(TQBytesToMB(3ull << 30), 3072u);
    EXPECT_EQ(TQBytesToMB(1572864), 2u);
    EXPECT_EQ(TQBytesToMB(1048577), 2u);
    EXPECT_EQ(TQBytesToMB(0), 0u);
}

TEST(SystemInfo, DumpLinesInTheirOrderAndFormat)
{
    TQSystemInfo info;
    // The version ends with a line feed of its own and the dump adds CR LF after it, so the
    // expected text has both.
    info.version = "Debian GNU/Linux 12 (bookworm) Linux 6.1.0 x86_64 (Build #1 SMP)\n";
    info.vendor = "GenuineIntel";
    // Megahertz are cut, not rounded: 2999999999 Hz reads 2999.
    info.clockHz = 2'999'999'999;
    info.hasSSE = info.hasSSE2 = info.hasMMX = true;
    info.totalMemoryMB = 3072;
    info.availableMemoryMB = 2;
    EXPECT_EQ(TQFormatSystemInfo(info),
              "Debian GNU/Linux 12 (bookworm) Linux 6.1.0 x86_64 (Build #1 SMP)\n\r\n"
              "GenuineIntel at 2999MHZ.\r\n"
              "Supports 3DNOW:\t\t\t\tfalse\r\n"
              "Supports 'CMOV' instr:\t\tfalse\r\n"
              "Supports Hyperthreading:\t\tfalse\r\n"
              "Support MMX:\t\t\t\t\ttrue\r\n"
              "Supports 'RDTSC' instr.\t\tfalse\r\n"
              "Supports SSE:\t\t\t\ttrue\r\n"
              "Supports SSE2:\t\t\t\ttrue\r\n"
              "Total physical memory:\t\t3072MB\r\n"
              "Available physical memory:\t2MB\r\n");
    // Without a time-stamp counter the clock is 0, without a reference clock -1: both read 0.
    for (std::int64_t clock : {0, -1}) {
        info.clockHz = clock;
        EXPECT_NE(TQFormatSystemInfo(info).find("GenuineIntel at 0MHZ.\r\n"), std::string::npos);
    }
}

TEST(SystemInfo, ThisMachineIsDescribed)
{
    const TQSystemInfo& info = TQGetSystemInfo();
    EXPECT_EQ(&info, &TQGetSystemInfo()) << "gathered once";
    EXPECT_FALSE(info.vendor.empty());
    // A CPUID vendor text has 12 bytes, and the fallback name Generic_x86 has 11.
    EXPECT_LE(info.vendor.size(), 12u);
    ASSERT_FALSE(info.version.empty());
    EXPECT_EQ(info.version.back(), '\n');
    EXPECT_NE(info.version.find("Linux"), std::string::npos);
    EXPECT_GT(info.totalMemoryMB, 0u);
    EXPECT_GT(info.availableMemoryMB, 0u);
    EXPECT_LE(info.availableMemoryMB, info.totalMemoryMB);
    // The clock is measured with the time-stamp counter, so without one there is no speed to
    // check.
    if (info.hasRDTSC) {
        EXPECT_GT(info.clockHz, 1'000'000) << "a time-stamp counter ticks faster than 1 MHz";
    }
}

TEST(SystemInfo, ThisMachinesDumpHasTheFormOfEveryLine)
{
    const std::string dump = TQFormatSystemInfo(TQGetSystemInfo());
    std::vector<std::string> lines;
    // The loop head has no step because the body moves past each CR LF. A lone line feed inside
    // the version text does not split a line.
    for (std::size_t at = 0; at < dump.size();) {
        const std::size_t end = dump.find("\r\n", at);
        ASSERT_NE(end, std::string::npos) << "every line ends with CR LF";
        lines.push_back(dump.substr(at, end - at));
        at = end + 2;
    }
    // The version text may span lines of its own; the last ten lines are fixed in form.
    ASSERT_GE(lines.size(), 11u) << "the version text and ten more lines";
    // Each form must match a whole line, so nothing may follow it. Total memory has to start with
    // a digit other than 0, while available memory may be 0.
    const std::vector<std::string> forms = {
        R"(.{1,12} at \d+MHZ\.)",
        "Supports 3DNOW:\t\t\t\t(true|false)",
        "Supports 'CMOV' instr:\t\t(true|false)",
        "Supports Hyperthreading:\t\t(true|false)",
        "Support MMX:\t\t\t\t\t(true|false)",
        "Supports 'RDTSC' instr\\.\t\t(true|false)",
        "Supports SSE:\t\t\t\t(true|false)",
        "Supports SSE2:\t\t\t\t(true|false)",
        "Total physical memory:\t\t[1-9]\\d*MB",
        "Available physical memory:\t\\d+MB",
    };
    // Counting from the end lets the version text take several lines. With at least 11 lines and
    // ten forms, first is 1 or more, so first - 1 is a valid index.
    const std::size_t first = lines.size() - forms.size();
    EXPECT_FALSE(lines[first - 1].empty()) << "the version text comes first";
    for (std::size_t k = 0; k < forms.size(); ++k)
        EXPECT_TRUE(std::regex_match(lines[first + k], std::regex(forms[k]))) << lines[first + k];
}

/*
 * Collects the system version, processor features, clock rate and memory sizes into one record,
 * kept in a function-local static. Gather runs the steps in a fixed order: the cpuid answers are
 * decoded before the clock is measured, because the time-stamp flag decides whether there is a
 * counter to measure. Reading the registers is separate from decoding them, so TQDecodeCpuid works
 * on whatever leaf values it is given.
 */
#include "platform/system/TQSystemInfo.h"

#include "Data/Exceptions/CTQException.h"

#include <sys/sysinfo.h>
#include <sys/utsname.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <string_view>

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#include <x86intrin.h>
#define PALLOMIR_HAS_CPUID 1
#endif

namespace {

constexpr std::uint32_t Bit(std::uint32_t value, unsigned bit)
{
    return (value >> bit) & 1u;
}

// The values index the leaf arrays, so their order must match the eax, ebx, ecx, edx order stored
// there.
enum Register { EAX, EBX, ECX, EDX };

TQCpuidLeaves ReadCpuid()
{
    TQCpuidLeaves leaves;
#ifdef PALLOMIR_HAS_CPUID
    unsigned* l0 = leaves.leaf0;
    // A zero answer means cpuid cannot be used; the leaves then go back with `available` still
    // false.
    if (!__get_cpuid(0, &l0[EAX], &l0[EBX], &l0[ECX], &l0[EDX])) return leaves;
    leaves.available = true;
    unsigned* l1 = leaves.leaf1;
    // Leaf 0 returns the highest basic leaf in eax. When that is 0, leaf 1 stays all zero and its
    // features decode as missing.
    if (l0[EAX] >= 1) __cpuid(1, l1[EAX], l1[EBX], l1[ECX], l1[EDX]);
    leaves.highestExtended = __get_cpuid_max(0x80000000u, nullptr);
    unsigned* e1 = leaves.extended1;
    if (leaves.highestExtended > 0x80000000u) __cpuid(0x80000001u, e1[EAX], e1[EBX], e1[ECX], e1[EDX]);
#endif
    return leaves;
}

std::uint64_t ReadTimeStamp()
{
#ifdef PALLOMIR_HAS_CPUID
    return __rdtsc();
#else
    return 0;
#endif
}

// Time-stamp ticks in 1/32 second of the monotonic clock, times 32. The monotonic clock is the
// reference the performance counter was on the other system.
std::int64_t MeasureClock()
{
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const std::uint64_t ticks = ReadTimeStamp();
    // Spins for 31,250,000 ns. If the counter advances by 93,750,000 meanwhile, the result is
    // 3,000,000,000 Hz.
    while (Clock::now() - start < std::chrono::nanoseconds(1'000'000'000 / 32)) {
    }
    return static_cast<std::int64_t>(ReadTimeStamp() - ticks) * 32;
}

std::string ReadPrettyName()
{
    std::ifstream file("/etc/os-release");
    std::string line;
    constexpr std::string_view key = "PRETTY_NAME=";
    while (std::getline(file, line)) {
        if (line.compare(0, key.size(), key) != 0) continue;
        std::string value = line.substr(key.size());
        // The os-release format lets the value stand in double or single quotes, which are dropped
        // here.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\''))
            value = value.substr(1, value.size() - 2);
        return value;
    }
    return {};
}

// "<distribution> <kernel> <release> <machine> (Build <kernel version>)\n": the parts the
// other system's version line carried, from uname and os-release.
std::string ReadVersion()
{
    std::string text;
    const std::string pretty = ReadPrettyName();
    if (!pretty.empty()) text += pretty + " ";
    utsname names{};
    if (uname(&names) == 0) {
        text += std::string(names.sysname) + " " + names.release + " " + names.machine + " ";
        text += std::string("(Build ") + names.version + ")";
    }
    return text + "\n";
}

// MemAvailable counts the page cache the kernel can give back, which is what "available"
// means to a user; older kernels lack it, and then free memory is the best answer.
std::uint64_t ReadAvailableBytes(const struct sysinfo& status)
{
    std::ifstream file("/proc/meminfo");
    std::string key;
    std::uint64_t kilobytes = 0;
    std::string unit;
    // Takes a name, a number and a unit per round. Entries without a unit would put this out of
    // step, but the kernel lists them after MemAvailable.
    while (file >> key >> kilobytes >> unit)
        if (key == "MemAvailable:") return kilobytes * 1024;
    // freeram counts blocks of mem_unit bytes; widening before the multiplication keeps the
    // product from wrapping where long has 32 bits.
    return static_cast<std::uint64_t>(status.freeram) * status.mem_unit;
}

void ReadMemory(TQSystemInfo& info)
{
    struct sysinfo status {};
    // The exception leaves Gather before the static in TQGetSystemInfo is set, so the next call
    // gathers again.
    if (sysinfo(&status) != 0) throw Tolvark::Data::Exceptions::CTQException(std::strerror(errno));
    info.totalMemoryMB = TQBytesToMB(static_cast<std::uint64_t>(status.totalram) * status.mem_unit);
    info.availableMemoryMB = TQBytesToMB(ReadAvailableBytes(status));
}

TQSystemInfo Gather()
{
    TQSystemInfo info;
    info.version = ReadVersion();
    TQDecodeCpuid(ReadCpuid(), info);
    if (info.hasRDTSC) info.clockHz = MeasureClock();
    ReadMemory(info);
    return info;
}

} // namespace

void TQDecodeCpuid(const TQCpuidLeaves& leaves, TQSystemInfo& info)
{
    if (!leaves.available) {
        info.vendor = "Generic_x86";
        return;
    }
    // The vendor text is spread over ebx, edx, ecx in that order: "Genu", "ineI", "ntel". The
    // array has no terminator, hence the bounded strnlen.
    char vendor[12];
    std::memcpy(vendor, &leaves.leaf0[EBX], 4);
    std::memcpy(vendor + 4, &leaves.leaf0[EDX], 4);
    std::memcpy(vendor + 8, &leaves.leaf0[ECX], 4);
    info.vendor.assign(vendor, strnlen(vendor, sizeof vendor));

    const std::uint32_t edx = leaves.leaf1[EDX];
    info.hasRDTSC = Bit(edx, 4);
    info.hasCMOV = Bit(edx, 15);
    info.hasMMX = Bit(edx, 23);
    info.hasSSE = Bit(edx, 25);
    info.hasSSE2 = Bit(edx, 26);
    info.has3DNow = leaves.highestExtended > 0x80000000u && Bit(leaves.extended1[EDX], 31);

    // Only Intel's processors of the Pentium 4 family and later meant hyper-threading by bit 28.
    const std::uint32_t eax = leaves.leaf1[EAX];
    const bool intel = info.vendor == "GenuineIntel";
    // Bits 8 to 11 hold the base family and bits 20 to 27 the extended one. An eax of 0xF29 passes
    // with base family 15; 0x306C3 has family 6 and extended family 0 and does not.
    const bool family = ((eax >> 8) & 0xF) == 0xF || ((eax >> 20) & 0xFF) != 0;
    info.hasHyperThreading = intel && family && Bit(edx, 28);
    info.logicalPerPackage = info.hasHyperThreading ? (leaves.leaf1[EBX] >> 16) & 0xFF : 1;
}

std::uint64_t TQBytesToMB(std::uint64_t bytes)
{
    constexpr std::uint64_t mb = 1048576;
    // Testing the remainder, instead of adding mb - 1 first, cannot overflow for sizes near the
    // 64-bit limit.
    return bytes / mb + (bytes % mb != 0);
}

const TQSystemInfo& TQGetSystemInfo()
{
    static const TQSystemInfo info = Gather();
    return info;
}

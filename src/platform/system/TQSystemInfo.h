#pragma once
#include <cstdint>
#include <string>

// A short description of the machine, gathered once per process for the support lines of the
// debug log.
struct TQSystemInfo {
    std::string version;      // the operating system, ending in a line feed
    std::string vendor;       // the processor's vendor text, at most 12 characters
    std::int64_t clockHz = 0; // 0 without a time-stamp counter, -1 without a reference clock
    bool has3DNow = false;
    bool hasCMOV = false;
    bool hasMMX = false;
    bool hasRDTSC = false;
    bool hasSSE = false;
    bool hasSSE2 = false;
    bool hasHyperThreading = false;
    unsigned logicalPerPackage = 1;
    std::uint64_t totalMemoryMB = 0;
    std::uint64_t availableMemoryMB = 0;
};

// The register values of the cpuid leaves the description reads; `available` is false on a
// processor (or architecture) without the instruction.
struct TQCpuidLeaves {
    bool available = false;
    std::uint32_t leaf0[4] = {}; // eax, ebx, ecx, edx of leaf 0
    std::uint32_t leaf1[4] = {}; // of leaf 1
    std::uint32_t highestExtended = 0;
    std::uint32_t extended1[4] = {}; // of leaf 0x80000001, read when the highest is above 0x80000000
};

// Fills the vendor text and the feature flags of `info` from cpuid's answers.
void TQDecodeCpuid(const TQCpuidLeaves& leaves, TQSystemInfo& info);

// Bytes to megabytes, rounded up: 1.5 MB counts as 2.
std::uint64_t TQBytesToMB(std::uint64_t bytes);

// The description, gathered on the first call (which measures the clock for 1/32 second).
const TQSystemInfo& TQGetSystemInfo();

// The dump's lines, each ended by CR LF.
std::string TQFormatSystemInfo(const TQSystemInfo& info);

#pragma once
#include "IO/rar/CTQRarEntry.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace pallomir::test::rar {

// A file of the repository's test data (tests/data).
std::filesystem::path TestData(const std::string& relative);
std::string ReadTestData(const std::string& relative);

// The member's content through the reader; ok tells whether it was found.
std::string Extract(const std::string& archive, const std::string& name, bool* ok = nullptr);
std::vector<Tolvark::IO::Rar::CTQRarEntry> Entries(const std::string& archive);

std::string ToString(const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> ToBytes(const std::string& text);

// Sample contents the packer must carry intact.
std::string TextSample(std::size_t size);
std::string RandomSample(std::size_t size, std::uint32_t seed);
std::string WaveSample(std::size_t frames); // 16-bit stereo PCM with a RIFF header
std::string RunsSample(std::size_t size);   // long repeats near and far

} // namespace pallomir::test::rar

/*
 * Answers shader compilations from memory, then from disk, and runs the isolated compiler only
 * when both miss. Disk hits are copied into memory, and new results go to both places. One mutex
 * guards the folder, the memory tables and the counts, but file work and compiling run outside it.
 * Since the mutex is not recursive, EntryPath, ReadEntry and WriteEntry must be called without it,
 * while Remember needs it held.
 */
#include "platform/fx/CompileCache.h"

#include "platform/fx/CompileResultCodec.h"
#include "platform/fx/FxCompilerVersion.h"
#include "platform/fx/IsolatedHlslCompiler.h"
#include "platform/fx/Sha256.h"

#include <glslang/build_info.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace pallomir::fx {
namespace {

constexpr char kMagic[8] = {'P', 'M', 'F', 'X', 'C', '0', '1', '\n'};
// 8 + 4 + 32 + 32 = 76 bytes, after which the payload runs to the end of the file.
constexpr size_t kHeaderBytes = sizeof kMagic + 4 + 32 + 32; // magic, size, key, checksum
constexpr size_t kMaxMemoryBytes = 64u << 20;

std::string DefaultDirectory()
{
    if (const char* chosen = std::getenv("PALLOMIR_FX_CACHE")) {
        const std::string text = chosen;
        return text == "off" ? std::string() : text;
    }
    // The cache folder is taken only as an absolute path; a relative one is passed over and HOME
    // is tried instead.
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg == '/')
        return std::string(xdg) + "/pallomir/fx";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.cache/pallomir/fx";
    return {};
}

// Gives the 32 raw bytes of the hash, not hexadecimal text, as the header has 32 bytes for it.
std::string Digest(const std::string& bytes)
{
    Sha256 hash;
    hash.Add(bytes);
    const auto digest = hash.Digest();
    return std::string(digest.begin(), digest.end());
}

// Packs two hexadecimal digits into each byte, so "0aff" becomes 0x0A 0xFF and a 64-digit key
// fills the header's 32 bytes. The key must be hexadecimal, because std::stoi throws on a pair it
// cannot read.
std::string KeyBytes(const std::string& key)
{
    std::string bytes;
    for (size_t i = 0; i + 1 < key.size(); i += 2)
        bytes += static_cast<char>(std::stoi(key.substr(i, 2), nullptr, 16));
    return bytes;
}

// An estimate: the two long texts plus a flat 256 bytes for the rest. It must give the same number
// when an entry is added and when it is dropped, or m_memoryBytes would drift.
size_t Footprint(const HlslCompileResult& result)
{
    return result.shader.glsl.size() + result.errors.size() + 256;
}

} // namespace

const std::string& FxCompilerVersion()
{
    static const std::string version =
        "pallomir-fx " PALLOMIR_FX_COMPILER_DIGEST " glslang " + std::to_string(GLSLANG_VERSION_MAJOR) + "." +
        std::to_string(GLSLANG_VERSION_MINOR) + "." + std::to_string(GLSLANG_VERSION_PATCH);
    return version;
}

CompileCache& CompileCache::Instance()
{
    static CompileCache cache;
    return cache;
}

CompileCache::CompileCache() : m_directory(DefaultDirectory()) {}

// Affects later lookups and writes only; results already in memory stay usable, as their keys do
// not depend on the folder.
void CompileCache::SetDirectory(const std::string& directory)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_directory = directory;
}

std::string CompileCache::Directory() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_directory;
}

void CompileCache::SetMemoryEnabled(bool enabled)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_memoryEnabled = enabled;
    // The map, the order list and the byte count describe the same entries and have to be emptied
    // together. Entries on disk are left alone.
    if (!enabled) {
        m_memory.clear();
        m_order.clear();
        m_memoryBytes = 0;
    }
}

void CompileCache::ClearMemory()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_memory.clear();
    m_order.clear();
    m_memoryBytes = 0;
}

CompileCacheCounts CompileCache::Counts() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_counts;
}

std::string CompileCache::Key(const std::string& source, const std::string& entryPoint,
                              const std::string& profile)
{
    Sha256 hash;
    // Every part with its length, so that no two different requests run together alike.
    for (const std::string* part : {&FxCompilerVersion(), &profile, &entryPoint, &source}) {
        // With the lengths, "ab" and "c" hash as "2:ab1:c" but "a" and "bc" as "1:a2:bc"; without
        // them both would be "abc".
        const std::string size = std::to_string(part->size()) + ":";
        hash.Add(size);
        hash.Add(*part);
    }
    return hash.Hex();
}

std::string CompileCache::EntryPath(const std::string& key) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_directory.empty() ? std::string() : m_directory + "/" + key + ".fxc";
}

bool CompileCache::Find(const std::string& key, HlslCompileResult& result)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto found = m_memory.find(key);
        if (found != m_memory.end()) {
            result = found->second;
            ++m_counts.memoryHits;
            return true;
        }
    }
    // The lock is released by now, since ReadEntry takes it itself and reading a file should not
    // hold up other threads.
    if (ReadEntry(key, result)) {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_counts.diskHits;
        Remember(key, result);
        return true;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_counts.misses;
    return false;
}

void CompileCache::Store(const std::string& key, const HlslCompileResult& result)
{
    // Ordinary compile errors do get stored, so a shader that is wrong fails again with the same
    // messages without a compiler run.
    if (result.compilerFailed) return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        Remember(key, result);
    }
    WriteEntry(key, result);
}

void CompileCache::Remember(const std::string& key, const HlslCompileResult& result)
{
    // Skipping a known key keeps each key once in m_order. Two threads may miss on the same key
    // and both store it; a second entry in the list would later look up a key already erased.
    if (!m_memoryEnabled || m_memory.count(key)) return;
    m_memory[key] = result;
    m_order.push_back(key);
    m_memoryBytes += Footprint(result);
    // Drops entries by age of insertion, not by last use. A single result whose footprint exceeds
    // the 64 MiB limit ends up evicting itself too, leaving the memory empty.
    while (m_memoryBytes > kMaxMemoryBytes && !m_order.empty()) {
        const auto oldest = m_memory.find(m_order.front());
        m_memoryBytes -= Footprint(oldest->second);
        m_memory.erase(oldest);
        m_order.pop_front();
    }
}

// A missing file is a plain miss, while one that opens but fails a check also counts as damaged.
// Find goes on to count a miss in both cases.
bool CompileCache::ReadEntry(const std::string& key, HlslCompileResult& result)
{
    const std::string path = EntryPath(key);
    if (path.empty()) return false;
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    std::stringstream contents;
    contents << file.rdbuf();
    const std::string bytes = contents.str();
    // The size is stored lowest byte first: 10 27 00 00 reads as 0x2710, or 10000. It stays 0 when
    // the file is shorter than a header.
    std::uint32_t size = 0;
    if (bytes.size() >= kHeaderBytes)
        for (int k = 0; k < 4; ++k)
            size |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[sizeof kMagic + k]))
                    << (8 * k);
    // The length test comes first so that the later comparisons stay inside the bytes. The stored
    // key must match as well, which catches an entry lying under another key's name.
    const bool whole =
        bytes.size() >= kHeaderBytes && std::memcmp(bytes.data(), kMagic, sizeof kMagic) == 0 &&
        size == bytes.size() - kHeaderBytes && bytes.compare(sizeof kMagic + 4, 32, KeyBytes(key)) == 0;
    const std::string payload = whole ? bytes.substr(kHeaderBytes) : std::string();
    // The checksum is compared before decoding, so altered bytes do not reach the decoder.
    if (!whole || bytes.compare(sizeof kMagic + 4 + 32, 32, Digest(payload)) != 0 ||
        !DecodeCompileResult(payload, result)) {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_counts.damaged;
        return false;
    }
    return true;
}

void CompileCache::WriteEntry(const std::string& key, const HlslCompileResult& result) const
{
    const std::string path = EntryPath(key);
    if (path.empty()) return;
    const std::string payload = EncodeCompileResult(result);
    std::string bytes(kMagic, sizeof kMagic);
    for (int k = 0; k < 4; ++k)
        bytes += static_cast<char>(payload.size() >> (8 * k) & 0xFF);
    bytes += KeyBytes(key);
    bytes += Digest(payload);
    bytes += payload;
    // A cache that cannot be written is no cache; the compilation stands without it.
    std::error_code error;
    const std::filesystem::path target(path);
    std::filesystem::create_directories(target.parent_path(), error);
    // The process id keeps processes apart and the counter keeps threads of one process apart, so
    // no two writers share a temporary file. It lies in the target's own folder because a rename
    // cannot cross file systems.
    static std::atomic<unsigned> counter{0};
    const std::filesystem::path temporary =
        target.parent_path() /
        ("." + key + "." + std::to_string(getpid()) + "." + std::to_string(counter++) + ".tmp");
    {
        // The inner block closes the stream, and so flushes it, before the rename makes the file
        // visible under its final name.
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        if (!file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
            std::filesystem::remove(temporary, error);
            return;
        }
    }
    // Replaces an existing entry in one step: a reader opens either the old file or the new one.
    std::filesystem::rename(temporary, target, error);
    if (error) std::filesystem::remove(temporary, error);
}

HlslCompileResult CompileHlslCached(const std::string& source, const std::string& entryPoint,
                                    const std::string& profile, int timeoutSeconds)
{
    CompileCache& cache = CompileCache::Instance();
    const std::string key = CompileCache::Key(source, entryPoint, profile);
    HlslCompileResult result;
    if (cache.Find(key, result)) return result;
    result = CompileHlslIsolated(source, entryPoint, profile, timeoutSeconds);
    cache.Store(key, result);
    return result;
}

} // namespace pallomir::fx

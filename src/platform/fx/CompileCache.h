#pragma once
// Compiled shader functions kept for the next load: in memory for the life of the process
// and on disk between runs, keyed by a hash of all that decides the result (the text the
// compiler gets, with the effect's includes and mends in it, the entry point, the profile
// and the compiler's version), so that loading a demo's effects again compiles nothing. An
// entry on disk is written whole or not at all (a temporary file, renamed); one that does not
// read back whole and unchanged (header, key, checksum) is ignored and made again. Results
// of a compiler that died or ran out of time are not kept.
//
// The disk folder is $PALLOMIR_FX_CACHE when that is set (empty or "off" turn the disk
// cache off), else $XDG_CACHE_HOME/pallomir/fx, else $HOME/.cache/pallomir/fx.
#include "platform/fx/HlslCompiler.h"

#include <cstddef>
#include <list>
#include <mutex>
#include <string>
#include <unordered_map>

namespace pallomir::fx {

struct CompileCacheCounts {
    size_t memoryHits = 0;
    size_t diskHits = 0;
    size_t misses = 0;
    size_t damaged = 0; // disk entries ignored because they did not read back whole
};

class CompileCache {
public:
    static CompileCache& Instance();

    // The disk folder; empty turns the disk cache off.
    void SetDirectory(const std::string& directory);
    std::string Directory() const;
    void SetMemoryEnabled(bool enabled);
    void ClearMemory();
    CompileCacheCounts Counts() const;

    // The key of a compilation: 64 hexadecimal digits.
    static std::string Key(const std::string& source, const std::string& entryPoint,
                           const std::string& profile);
    bool Find(const std::string& key, HlslCompileResult& result);
    void Store(const std::string& key, const HlslCompileResult& result);
    // Where the entry of a key lives on disk (empty without a disk cache).
    std::string EntryPath(const std::string& key) const;

private:
    CompileCache();
    bool ReadEntry(const std::string& key, HlslCompileResult& result);
    void WriteEntry(const std::string& key, const HlslCompileResult& result) const;
    void Remember(const std::string& key, const HlslCompileResult& result);

    mutable std::mutex m_mutex;
    std::string m_directory;
    bool m_memoryEnabled = true;
    std::unordered_map<std::string, HlslCompileResult> m_memory;
    std::list<std::string> m_order; // oldest first, to keep the memory within bounds
    size_t m_memoryBytes = 0;
    CompileCacheCounts m_counts;
};

// The text in every key: this layer's and the compiler libraries' digest.
const std::string& FxCompilerVersion();

// Compiles through the cache: memory, then disk, then the compiler worker
// (CompileHlslIsolated).
HlslCompileResult CompileHlslCached(const std::string& source, const std::string& entryPoint,
                                    const std::string& profile, int timeoutSeconds = 30);

} // namespace pallomir::fx

#pragma once
// How the records of one scene file are encoded: the file's version, the packing flags of
// its body, and a budget of bytes the decoded vertex data may take, so that a small
// hostile file cannot make the reader allocate without limit.
#include "Data/Exceptions/CTQException.h"

#include <cstddef>
#include <string>

namespace quarn {

struct QrnContext {
    // Packing flags.
    static constexpr int kNormals = 0x1;
    static constexpr int kTransformKeys = 0x2;
    static constexpr int kPositions = 0x4;
    static constexpr int kTexCoords = 0x8;
    static constexpr int kAll = 0xF;

    int version = 35;
    int packing = 0;
    std::size_t budget = std::size_t(1) << 31;

    void Spend(std::size_t bytes)
    {
        if (bytes > budget)
            throw Tolvark::Data::Exceptions::CTQException(
                "[quarn][importer]: The file's vertex data would take more memory than a file of its size "
                "can describe (" +
                std::to_string(bytes) + " bytes more).");
        budget -= bytes;
    }
};

} // namespace quarn

#pragma once
#include "CTQBitWriter.h"
#include "CTQHuffmanCode.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Tolvark::Tools {

// Compresses with the archive's 2.0 method: greedy LZ77 over hash chains and Huffman tables
// rebuilt for every block of tokens. For a solid archive one encoder packs every member in
// turn, so matches may reach back into earlier members as the decoder's window does.
class CTQRar20Encoder {
public:
    // Longest distance used; it fits the 256 KiB dictionary the headers announce.
    static constexpr std::uint32_t kMaxDistance = 0x3FFFF;

    // Packs one member. With continueSolid the decoder still holds this encoder's tables and
    // window from the previous member.
    std::vector<std::uint8_t> Encode(const std::uint8_t* data, std::size_t size, bool continueSolid);

private:
    struct Token {
        std::uint16_t symbol; // literal byte or length slot symbol
        std::uint16_t lengthExtra;
        std::uint32_t distance; // 0 for literals
    };

    void FindTokens(std::size_t begin, std::size_t end, std::vector<Token>& tokens);
    void Insert(std::size_t pos);
    void WriteBlock(CTQBitWriter& out, const std::vector<Token>& tokens, std::size_t from, std::size_t to);
    void WriteTables(CTQBitWriter& out);

    std::vector<std::uint8_t> m_history;
    std::vector<std::int64_t> m_head;
    std::vector<std::int64_t> m_prev;
    CTQHuffmanCode m_main, m_dist;
    bool m_haveTables = false;
};

} // namespace Tolvark::Tools

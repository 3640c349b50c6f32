#pragma once
#include "IO/rar/CTQRarBlockScanner.h"
#include "IO/rar/CTQRarEntry.h"
#include "IO/rar/CTQRarUnpack15.h"
#include "IO/rar/CTQRarUnpack20.h"
#include "IO/rar/CTQRarWindow.h"
#include "IO/rar/ITQRarSink.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Tolvark::IO::Rar {

// Decodes the members of one archive in order, keeping the window and the decoder state that
// solid archives share from member to member.
class CTQRarExtractor {
public:
    // Members larger than this are refused whatever their header says.
    static constexpr std::uint32_t kMaxMemberSize = 1u << 30;

    enum class Want { Skip, Decode, Keep };
    // Asked for every file header: Skip it, Decode it only to keep a solid stream right, or
    // Keep its content. Return false to stop the walk.
    using Chooser = std::function<Want(const CTQRarEntry&)>;
    // Told about every kept member: its content and whether it decoded intact.
    using Receiver = std::function<bool(const CTQRarEntry&, std::vector<char>& content, bool ok)>;
    // Asked for every kept member before it is decoded: where its bytes go.
    using SinkFor = std::function<ITQRarSink*(const CTQRarEntry&)>;
    // Told about every kept member once its bytes have gone to its sink: whether they were
    // whole and right. Return false to stop the walk.
    using Finished = std::function<bool(const CTQRarEntry&, bool ok)>;

    // False when the data is not an archive of this format.
    bool Open(const void* archive, std::uint32_t size);
    bool IsSolid() const { return m_scanner.IsSolid(); }
    void Walk(const Chooser& choose, const Receiver& receive);
    // The same walk with the kept members streamed: nothing is held beyond the window.
    void Walk(const Chooser& choose, const SinkFor& sinkFor, const Finished& finished);
    // Decodes one member; content receives it when not null. True when it came out whole
    // with the right CRC.
    bool Decode(const CTQRarEntry& entry, std::vector<char>* content);
    // Decodes one member into a sink as it comes; without a sink only the decoder's state
    // moves on (nothing is checked). True when it came out whole with the right CRC.
    bool Decode(const CTQRarEntry& entry, ITQRarSink* sink);

private:
    bool DecodePacked(const CTQRarEntry& entry, ITQRarSink* sink);

    CTQRarBlockScanner m_scanner;
    std::unique_ptr<CTQRarWindow> m_window;
    std::unique_ptr<CTQRarUnpack20> m_unpack20;
    std::unique_ptr<CTQRarUnpack15> m_unpack15;
    CTQRarBitInput m_input;
    unsigned m_decodedCount = 0;
};

} // namespace Tolvark::IO::Rar

#pragma once
// One RAR archive held in memory (a mapped file, or the block appended to the executable)
// and the member opened last, decompressed whole.
#include "Data/CTQSmartPtr.h"
#include "IO/CTQIFStream.h"
#include "IO/CTQMStream.h"

#include <memory>
#include <vector>

namespace Tolvark::IO {

template <class C> class CTQIRARStream : public CTQIStream<C>, public CTQSeekableStream {
public:
    // Maps the archive file at path (mode 0x21); throws when it cannot be opened.
    explicit CTQIRARStream(const Data::CTQString& path);
    // Reads the archive where it lies; the block must outlive the stream.
    CTQIRARStream(const C* archive, std::uint32_t size);
    ~CTQIRARStream() override;

    // Decompresses the member; a missing or unreadable member leaves an open, empty stream.
    void Open(const Data::CTQString& name) override;
    std::int32_t Read(C* buffer, std::int32_t count) override;
    std::int32_t Seek(std::int32_t offset, std::int32_t origin) override;
    void Close() override;

    const C* GetMemberData() const { return m_member.empty() ? nullptr : m_member.data(); }
    std::int32_t GetMemberLength() const { return static_cast<std::int32_t>(m_member.size()); }
    // Hands the member's bytes to a new memory stream and forgets them.
    Common::CTQSmartPtr<ITQIStream<C>> TakeMember();
    // Stops reading from the archive block (the executable's mapping is going away);
    // later opens yield empty members.
    void DetachArchive();

private:
    std::unique_ptr<CTQIFStream<C>> m_file;
    const C* m_pArchive = nullptr;
    std::uint32_t m_archiveSize = 0;
    std::vector<C> m_member;
};

} // namespace Tolvark::IO

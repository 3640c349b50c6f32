#pragma once
// A file on disk with the open-mode dispositions of the system (see ITQStream.h).
#include "Data/CTQString.h"
#include "IO/ITQSeekableStream.h"

namespace Tolvark::IO {

enum : std::int32_t { TQ_ACCESS_READ = 1, TQ_ACCESS_WRITE = 2 };

template <class C> class CTQFStream : public CTQSeekableStream {
public:
    ~CTQFStream() override;
    std::int32_t Seek(std::int32_t offset, std::int32_t origin) override;
    void Close() override;

    const Data::CTQString& GetFileName() const { return m_CFileName; }
    void SetAccess(int access) { m_iAccess = access; }

    // The open(2) flags for a mode's creation disposition, or -1 when the disposition is
    // not one of the five the system knows.
    static int OpenFlagsForMode(std::int32_t mode);

protected:
    CTQFStream() = default;
    // Opens the file; throws CTQFileNotFoundException on failure.
    void OpenFile(const Data::CTQString& name, std::int32_t mode, int access);
    int Handle() const { return m_iHandle; }

    Data::CTQString m_CFileName;
    int m_iHandle = -1;
    int m_iAccess = TQ_ACCESS_READ | TQ_ACCESS_WRITE;
};

} // namespace Tolvark::IO

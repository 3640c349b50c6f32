#pragma once
// The data-file opener: every loader opens a data file by name through it, without
// knowing whether the file lies on disk, in the archive appended to the executable or in
// a RAR file named on the command line.
//
// Open ... Close (or Open ... GetStream) must complete before the next Open: the data
// pointer and length describe only the file opened last.
#include "Data/CTQSingleton.h"
#include "Data/CTQSmartPtr.h"
#include "IO/CTQIFStream.h"
#include "IO/CTQIRARStream.h"
#include "IO/CTQOFStream.h"

#include <memory>

namespace Tolvark::DemoSys {

class CTQStreamDispatcher : public Common::CTQSingleton<CTQStreamDispatcher, 0> {
public:
    enum SourceKind { SOURCE_NONE = 0, SOURCE_FILES = 1, SOURCE_MEMORY_RAR = 2, SOURCE_RAR_FILE = 3 };
    using StreamPtr = Common::CTQSmartPtr<IO::ITQIStream<char>>;

    ~CTQStreamDispatcher() override;

    virtual IO::ITQIStream<char>* Open(const char* name);
    virtual void Close();
    virtual StreamPtr& GetStream(StreamPtr& out);
    virtual void ReleaseStream(StreamPtr& stream);

    // Kind 1: files on disk; 2: an archive in memory at (where, length); 3: the archive
    // file at path where.
    void SetSource(const char* where, int kind, int length);
    const char* GetData() const { return m_pData; }
    int GetDataLength() const { return m_iDataLength; }
    int GetSourceKind() const { return m_iKind; }

    // "filelist.txt" in the current directory receives every name opened while on.
    void SetFileListing(bool on);
    bool IsFileListing() const { return static_cast<bool>(m_fileList); }

    // The memory holding the archive is being released: later opens of archive members
    // fail cleanly (empty member) instead of reading released memory.
    void DetachArchive();

    // Back to the state at start-up (used between runs in one process, e.g. tests).
    void Reset();

private:
    void ListName(const char* name);

    int m_iKind = SOURCE_NONE;
    const char* m_pData = nullptr;
    int m_iDataLength = 0;
    bool m_bInitialised = false;
    std::unique_ptr<IO::CTQIFStream<char>> m_file;
    std::unique_ptr<IO::CTQIRARStream<char>> m_archive;
    std::unique_ptr<IO::CTQOFStream<char>> m_fileList;
};

} // namespace Tolvark::DemoSys

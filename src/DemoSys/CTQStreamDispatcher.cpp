/*
 * Opens data files by name from the disk or from a RAR archive, depending on the source kind
 * chosen in SetSource. Open publishes a data pointer and length for the current file; GetStream
 * then passes the stream on to the caller, or Close ends it here. Both clear the pointer and
 * length. The kind decides which of the two stream members is in use, so it must change only after
 * the old stream has been closed.
 */
#include "DemoSys/CTQStreamDispatcher.h"

#include "Data/Exceptions/CTQException.h"

#include <filesystem>

namespace Tolvark::DemoSys {

using Data::CTQString;
using Data::Exceptions::CTQException;

CTQStreamDispatcher::~CTQStreamDispatcher() = default;

void CTQStreamDispatcher::SetSource(const char* where, int kind, int length)
{
    // Runs while m_iKind still names the old source, because Close uses it to choose between file
    // and archive.
    Close();
    m_fileList.reset();
    switch (kind) {
    case SOURCE_FILES:
        m_archive.reset();
        break;
    case SOURCE_MEMORY_RAR:
        m_archive = std::make_unique<IO::CTQIRARStream<char>>(
            where, static_cast<std::uint32_t>(length < 0 ? 0 : length));
        break;
    case SOURCE_RAR_FILE:
        m_archive = std::make_unique<IO::CTQIRARStream<char>>(CTQString(where));
        break;
    default:
        throw CTQException("Unkown stream type for Init");
    }
    // Reached only when the new source was set up; an unknown kind throws above and leaves the
    // previous kind in force.
    m_iKind = kind;
    m_bInitialised = true;
}

void CTQStreamDispatcher::ListName(const char* name)
{
    if (!m_fileList) return;
    std::string line = name ? name : "";
    // Relative names are listed with the current directory in front; a name starting with a slash
    // is written as given, and an empty one yields a blank line.
    if (!line.empty() && line[0] != '/') line = std::filesystem::current_path().string() + "/" + line;
    line += "\r\n";
    IO::TQWrite(m_fileList.get(), line);
}

IO::ITQIStream<char>* CTQStreamDispatcher::Open(const char* name)
{
    // Without a SetSource call, the first Open falls back to files on disk.
    if (!m_bInitialised) {
        Close();
        m_fileList.reset();
        m_iKind = SOURCE_FILES;
        m_bInitialised = true;
    }
    ListName(name);
    switch (m_iKind) {
    case SOURCE_FILES:
        // The old file and its pointers go before the new one is opened, so a failing open leaves
        // no pointer into a destroyed stream.
        m_file.reset();
        m_pData = nullptr;
        m_iDataLength = 0;
        m_file = std::make_unique<IO::CTQIFStream<char>>(CTQString(name ? name : ""),
                                                         IO::TQ_MODE_IN | IO::TQ_MODE_OPEN_EXISTING);
        m_pData = m_file->GetData();
        m_iDataLength = m_file->GetLength();
        return m_file.get();
    case SOURCE_MEMORY_RAR:
    case SOURCE_RAR_FILE:
        m_archive->Open(CTQString(name ? name : ""));
        m_pData = m_archive->GetMemberData();
        m_iDataLength = m_archive->GetMemberLength();
        // The archive itself serves as the stream and stays owned here, ready for the next member.
        return m_archive.get();
    default:
        throw CTQException("Unkown stream type for Open");
    }
}

CTQStreamDispatcher::StreamPtr& CTQStreamDispatcher::GetStream(StreamPtr& out)
{
    switch (m_iKind) {
    case SOURCE_FILES:
        // Ownership leaves m_file, so a later Close no longer touches this stream.
        out.Reset(m_file.release());
        break;
    case SOURCE_MEMORY_RAR:
    case SOURCE_RAR_FILE:
        out = m_archive->TakeMember();
        break;
    default:
        out.Reset();
        break;
    }
    m_pData = nullptr;
    m_iDataLength = 0;
    return out;
}

void CTQStreamDispatcher::ReleaseStream(StreamPtr& stream)
{
    stream.Reset();
}

void CTQStreamDispatcher::Close()
{
    if (m_iKind == SOURCE_FILES && m_file) {
        // Taking the file into a local empties m_file at once and destroys the stream on leaving
        // the block, even if its Close throws.
        std::unique_ptr<IO::CTQIFStream<char>> file = std::move(m_file);
        if (file->IsOpen()) file->Close();
    } else if ((m_iKind == SOURCE_MEMORY_RAR || m_iKind == SOURCE_RAR_FILE) && m_archive) {
        m_archive->Close();
    }
    m_pData = nullptr;
    m_iDataLength = 0;
}

void CTQStreamDispatcher::SetFileListing(bool on)
{
    m_fileList.reset();
    if (on)
        m_fileList = std::make_unique<IO::CTQOFStream<char>>(CTQString("filelist.txt"),
                                                             IO::TQ_MODE_CREATE_ALWAYS | IO::TQ_MODE_OUT);
}

void CTQStreamDispatcher::DetachArchive()
{
    // Only the in-memory archive depends on the caller's buffer; the other kinds have nothing to
    // let go.
    if (m_iKind == SOURCE_MEMORY_RAR && m_archive) m_archive->DetachArchive();
}

void CTQStreamDispatcher::Reset()
{
    Close();
    m_file.reset();
    m_archive.reset();
    m_fileList.reset();
    m_iKind = SOURCE_NONE;
    m_bInitialised = false;
}

} // namespace Tolvark::DemoSys

/*
 * Chooses where commands come from: a script on disk, a script inside an archive, a network
 * connection, or an archive appended to the executable. Each choice sets up the stream dispatcher
 * for the data files, hands a stream to SetCommandInput and sets m_pReplyOutput, which is null
 * except for the network. The selecting methods return true on failure, which is what the option
 * parser expects. The appended archive is used in place through m_CExeFile, so that file has to
 * stay open until the listener has detached it.
 */
#include "shell/CPallomir.h"

#include "Data/TQFloatText.h"
#include "DemoSys/CTQStreamDispatcher.h"
#include "IO/CTQLog.h"
#include "IO/CTQOFStream.h"
#include "Net/CTQIOServerSocketStream.h"
#include "Net/CTQWinSock.h"

#include <algorithm>
#include <cctype>
#include <cstring>

using Tolvark::Data::CTQString;
using Tolvark::DemoSys::CTQStreamDispatcher;

namespace {

std::string Lower(std::string text)
{
    // The lambda takes unsigned char because tolower is undefined for negative values other than
    // EOF, which a plain char above 127 could give.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The archive still becomes the source (its data files stay reachable), but an archive
// without a readable script plays nothing, and the user should learn why.
void WarnIfNoScript(const CTQStreamDispatcher& dispatcher, const std::string& archive)
{
    if (dispatcher.GetDataLength() > 0) return;
    Tolvark::IO::CTQLog::Instance().Error(
        "No script: 'script.txt' is missing, empty or unreadable in the archive " + archive + "\r\n");
}

} // namespace

bool CPallomir::SelectInputSource()
{
    if (CTQString(m_szInputKind).EqualsText("FILE")) return SelectFileSource(m_szInputValue);
    if (CTQString(m_szInputKind).EqualsText("NET")) return SelectNetSource();
    // Any kind other than the two tested above ends up here, including one that was never set.
    return SelectAppendedSource();
}

bool CPallomir::SelectFileSource(const std::string& path)
{
    CTQStreamDispatcher& dispatcher = CTQStreamDispatcher::Instance();
    StreamPtr stream;
    // The path is compared in lower case, so "Demo.RAR" is opened as an archive too. The script is
    // then looked up by its fixed name inside it, while any other path is itself the script.
    if (Lower(path).find(".rar") != std::string::npos) {
        dispatcher.Close();
        dispatcher.SetSource(path.c_str(), CTQStreamDispatcher::SOURCE_RAR_FILE, 0);
        dispatcher.Open("script.txt");
        WarnIfNoScript(dispatcher, path);
        dispatcher.GetStream(stream);
        Tolvark::IO::CTQLog::Instance().Debug("Input has been set to rar streams. Reading from " + path +
                                              "\r\n");
    } else {
        dispatcher.Close();
        dispatcher.SetSource(nullptr, CTQStreamDispatcher::SOURCE_FILES, 0);
        dispatcher.Open(path.c_str());
        dispatcher.GetStream(stream);
        Tolvark::IO::CTQLog::Instance().Debug("Input has been set to file stream. Reading from " + path +
                                              "\r\n");
    }
    SetCommandInput(stream);
    // A script has nobody to answer. Handlers that exist just to send information test this
    // pointer and return at once.
    m_pReplyOutput = nullptr;
    return m_pCommandInput == nullptr;
}

bool CPallomir::SelectNetSource()
{
    const std::int32_t port = Tolvark::Data::TQAtol(m_szInputValue);
    // Checked before anything is changed: 0 and 70000 are refused with the previous input still in
    // place.
    if (port < 1 || port > 65535) return true;
    Tolvark::Net::CTQWinSock::Instance().Startup();
    auto* socket = new Tolvark::Net::CTQIOServerSocketStream(port);
    StreamPtr stream(socket);
    SetCommandInput(stream);
    // Both raw pointers refer to the object already held by the stream pointer, so one socket
    // carries the commands in and the replies out.
    m_pSocketStream = socket;
    m_pReplyOutput = socket;
    CTQStreamDispatcher& dispatcher = CTQStreamDispatcher::Instance();
    dispatcher.Close();
    dispatcher.SetSource(nullptr, CTQStreamDispatcher::SOURCE_FILES, 0);
    Tolvark::IO::CTQLog::Instance().Debug(
        CTQString::Format("Input has been set to socket streams. Listening on port %d\r\n", port).Str());
    return false;
}

bool CPallomir::SelectAppendedSource()
{
    const char* archive = nullptr;
    const std::int32_t length = LocateAppendedArchive(&archive);
    if (length <= 0) return true;
    CTQStreamDispatcher& dispatcher = CTQStreamDispatcher::Instance();
    // The dispatcher gets a pointer into m_CExeFile together with its length, not a file name.
    // Listen therefore calls DetachArchive before it closes that file.
    dispatcher.SetSource(archive, CTQStreamDispatcher::SOURCE_MEMORY_RAR, length);
    dispatcher.Open("script.txt");
    WarnIfNoScript(dispatcher, "appended to " + m_executablePath);
    StreamPtr stream;
    dispatcher.GetStream(stream);
    SetCommandInput(stream);
    m_pReplyOutput = nullptr;
    Tolvark::IO::CTQLog::Instance().Debug("Input has been set to memory rar stream.\r\n");
    return m_pCommandInput == nullptr;
}

// Expects the archive right before a four-byte length at the very end of the file. With a file of
// 1000 bytes and a length of 200, the length sits at 996 and the archive covers 796 to 995.
// Returns 0 and a null pointer when nothing fits.
std::int32_t CPallomir::LocateAppendedArchive(const char** begin)
{
    *begin = nullptr;
    // The file may be open from an earlier call. Both seeks count from the end, so its current
    // position does not matter.
    if (!m_CExeFile.IsOpen()) {
        m_CExeFile.SetMode(Tolvark::IO::TQ_MODE_IN | Tolvark::IO::TQ_MODE_OPEN_EXISTING);
        m_CExeFile.Open(CTQString(m_executablePath));
    }
    const std::int32_t size = m_CExeFile.GetLength();
    if (size < 4 || m_CExeFile.Seek(-4, Tolvark::IO::TQ_SEEK_END) < 0) return 0;
    unsigned char bytes[4] = {};
    if (m_CExeFile.Read(reinterpret_cast<char*>(bytes), 4) != 4) return 0;
    // The length is stored lowest byte first: 10 02 00 00 in hexadecimal gives 16 + 512 = 528. The
    // bytes are widened to unsigned before shifting, since a high last byte would not fit a signed
    // int; such a length turns out negative and is refused below.
    const auto length = static_cast<std::int32_t>(
        static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
        static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24);
    // A length that reaches before the start of the file is no archive.
    if (length <= 0 || length > size - 4) return 0;
    if (m_CExeFile.Seek(-(length + 4), Tolvark::IO::TQ_SEEK_END) < 0) return 0;
    *begin = m_CExeFile.GetCurrent();
    return length;
}

void CPallomir::DumpArchive()
{
    Tolvark::IO::CTQOFStream<char> out(CTQString("demo.rar"),
                                       Tolvark::IO::TQ_MODE_OUT | Tolvark::IO::TQ_MODE_CREATE_ALWAYS);
    const char* archive = nullptr;
    const std::int32_t length = LocateAppendedArchive(&archive);
    if (length <= 0) return;
    // The archive is copied without its four-byte length, and the count shown to the user is what
    // Write returned.
    const std::int32_t written = out.Write(archive, length);
    ShowError(CTQString::Format("Dumped %s. %d bytes written.", "demo.rar", written).c_str());
}

/*
 * Carries out the tool's commands and reports to the given streams. TQPackMain hands the whole
 * argument list to one handler, which checks its own arguments and returns the exit status. Create
 * feeds files and folders through Packer into a CTQRarWriter and writes the archive once it is
 * complete. List, Extract and Test map the archive with ReadArchive, then drive the extractor's
 * Walk with callbacks that choose members, supply a sink and take the result. Demo joins a player,
 * an archive and the archive's length into one executable file.
 */
#include "TQPackCommands.h"

#include "CTQMappedFile.h"
#include "CTQRarWriter.h"
#include "IO/rar/CTQRarExtractor.h"
#include "TQStripCopy.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>

namespace Tolvark::Tools {

namespace {

namespace fs = std::filesystem;
using Tolvark::IO::Rar::CTQRarEntry;
using Tolvark::IO::Rar::CTQRarExtractor;
using Tolvark::IO::Rar::ITQRarSink;

constexpr const char* kUsage =
    "usage: pallomir-pack create [--store] [--solid] ARCHIVE FILE|DIR...\n"
    "       pallomir-pack list ARCHIVE\n"
    "       pallomir-pack extract ARCHIVE DIR\n"
    "       pallomir-pack test ARCHIVE\n"
    "       pallomir-pack demo [--keep-symbols] PLAYER ARCHIVE OUTPUT\n"
    "A folder is stored under its own name; name it as DIR/. to store its content at the top.\n"
    "A finished demo holds a stripped copy of the player unless --keep-symbols is given.\n";

// Opens at the end so that tellg gives the size, then rewinds and reads it all at once. A short
// read counts as a failure; an empty file gives an empty vector, not nullopt.
std::optional<std::vector<std::uint8_t>> ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return std::nullopt;
    const std::streamoff size = in.tellg();
    if (size < 0 || !in.seekg(0)) return std::nullopt;
    std::vector<std::uint8_t> data(static_cast<std::size_t>(size));
    if (!in.read(reinterpret_cast<char*>(data.data()), size)) return std::nullopt;
    return data;
}

bool WriteAll(const fs::path& path, const std::uint8_t* data, std::size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    // A failed open or write leaves the stream in a failed state, so this one test after the flush
    // covers all three steps.
    return static_cast<bool>(out.flush());
}

// Packs local time into the DOS layout: years since 1980 from bit 25, month from 21, day from 16,
// hour from 11, minute from 5, and seconds halved to fit five bits. 13:45:31 stores 13, 45 and 15,
// so an odd second is lost. Times that cannot be read, or lie before 1980, become the default.
std::uint32_t DosTime(const fs::path& path)
{
    std::error_code ec;
    const auto stamp = fs::last_write_time(path, ec);
    if (ec) return CTQRarWriter::kDefaultTime;
    const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::file_clock::to_sys(stamp));
    std::tm tm{};
    if (!localtime_r(&t, &tm) || tm.tm_year < 80) return CTQRarWriter::kDefaultTime;
    return (std::uint32_t(tm.tm_year - 80) << 25) | (std::uint32_t(tm.tm_mon + 1) << 21) |
           (std::uint32_t(tm.tm_mday) << 16) | (std::uint32_t(tm.tm_hour) << 11) |
           (std::uint32_t(tm.tm_min) << 5) | std::uint32_t(tm.tm_sec / 2);
}

// Walks the inputs and passes them to the writer. An unreadable input is reported and clears ok,
// but packing goes on with the rest; exceptions from the writer or the file system pass through to
// Create.
struct Packer {
    CTQRarWriter& writer;
    CTQRarWriter::Method method;
    std::ostream& err;
    bool ok = true;

    void AddFile(const fs::path& path, const std::string& name)
    {
        const auto data = ReadAll(path);
        if (!data) {
            err << "pallomir-pack: cannot read " << path.string() << "\n";
            ok = false;
            return;
        }
        writer.AddFile(name, *data, method, DosTime(path));
    }

    // Folders first in name order, so the archive's order does not depend on the file system.
    void AddTree(const fs::path& dir, const std::string& prefix)
    {
        std::vector<fs::path> children;
        std::error_code ec;
        // An error while listing ends the loop, and the children found up to then are still
        // packed, with ok cleared.
        for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
            children.push_back(it->path());
        if (ec) {
            err << "pallomir-pack: cannot read " << dir.string() << "\n";
            ok = false;
        }
        // Files and folders are sorted together by path. A folder's own entry is added before the
        // recursion adds its content.
        std::sort(children.begin(), children.end());
        for (const auto& child : children) {
            const std::string name =
                prefix.empty() ? child.filename().string() : prefix + "\\" + child.filename().string();
            // Both tests follow symbolic links, so a link is packed as what it points to. Anything
            // neither folder nor regular file is left out without a message.
            if (fs::is_directory(child)) {
                writer.AddDirectory(name, DosTime(child));
                AddTree(child, name);
            } else if (fs::is_regular_file(child)) {
                AddFile(child, name);
            }
        }
    }

    void Add(const fs::path& path)
    {
        if (fs::is_regular_file(path)) return AddFile(path, path.filename().string());
        if (!fs::is_directory(path)) {
            err << "pallomir-pack: cannot read " << path.string() << "\n";
            ok = false;
            return;
        }
        // Normalizing "a/b/" leaves an empty last part, so the parent path supplies the name "b".
        // The original path is tested for "." as well, because normalizing "DIR/." would give
        // "DIR" and lose the request for content at the top. Paths that yield no usable name, such
        // as "/" or "..", also put their content at the top.
        const fs::path clean = path.lexically_normal();
        std::string name = (clean.has_filename() ? clean : clean.parent_path()).filename().string();
        if (path.filename() == "." || name.empty() || name == "." || name == "..") return AddTree(path, "");
        writer.AddDirectory(name, DosTime(path));
        AddTree(path, name);
    }
};

int Create(const std::vector<std::string>& args, std::ostream& err)
{
    bool store = false, solid = false;
    std::size_t i = 1;
    // args[0] is the command, so options start at 1 and end at the first argument without "--".
    // After the loop, i is the index of the archive's name and the inputs follow it.
    for (; i < args.size() && args[i].rfind("--", 0) == 0; ++i) {
        if (args[i] == "--store")
            store = true;
        else if (args[i] == "--solid")
            solid = true;
        else
            return err << kUsage, 2;
    }
    if (args.size() < i + 2) return err << kUsage, 2;
    CTQRarWriter writer(solid);
    Packer packer{writer, store ? CTQRarWriter::Method::Store : CTQRarWriter::Method::Compress, err};
    try {
        for (std::size_t k = i + 1; k < args.size(); ++k)
            packer.Add(args[k]);
        // The output file is first touched here, after every input has been read, so an exception
        // while packing leaves an existing archive as it was. Unreadable inputs do not prevent the
        // write; they only turn the exit status into 1.
        const std::vector<std::uint8_t> archive = writer.Finish();
        if (!WriteAll(args[i], archive.data(), archive.size())) {
            err << "pallomir-pack: cannot write " << args[i] << "\n";
            return 1;
        }
    } catch (const std::exception& e) {
        err << "pallomir-pack: " << e.what() << "\n";
        return 1;
    }
    return packer.ok ? 0 : 1;
}

// Maps the archive and opens the extractor on the mapped bytes. The caller must hold the returned
// mapping while it walks the extractor. Null means that the reason has already been printed.
std::unique_ptr<CTQMappedFile> ReadArchive(const std::string& path, CTQRarExtractor& extractor,
                                           std::ostream& err)
{
    auto data = CTQMappedFile::Open(path);
    if (!data) {
        err << "pallomir-pack: cannot read " << path << "\n";
        return nullptr;
    }
    // The size is checked before the cast, which would otherwise cut it to its low 32 bits. Demo
    // relies on this limit too for its four-byte length.
    if (data->Size() > 0xFFFFFFFFu ||
        !extractor.Open(data->Data(), static_cast<std::uint32_t>(data->Size()))) {
        err << "pallomir-pack: " << path << " is not an archive\n";
        return nullptr;
    }
    return data;
}

// Method 0x35 with version 20 reads "m5/v20".
std::string MethodText(const CTQRarEntry& e)
{
    if (e.IsDirectory()) return "folder";
    if (e.method == 0x30) return "stored";
    return "m" + std::to_string(e.method - 0x30) + "/v" + std::to_string(e.version);
}

int List(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    if (args.size() != 2) return err << kUsage, 2;
    CTQRarExtractor extractor;
    const auto data = ReadArchive(args[1], extractor, err);
    if (!data) return 1;
    extractor.Walk(
        [&](const CTQRarEntry& e) {
            // Only the fixed columns go through the buffer; the name is streamed after them and
            // may have any length.
            char line[64];
            std::snprintf(line, sizeof line, "%10u %10u %-8s ", e.unpackedSize, e.packedSize,
                          MethodText(e).c_str());
            out << line << e.DisplayName() << "\n";
            return CTQRarExtractor::Want::Skip;
        },
        [](const CTQRarEntry&, std::vector<char>&, bool) { return true; });
    return 0;
}

// The member's path below the target folder, or nothing when it would lead outside it.
std::optional<fs::path> SafePath(const CTQRarEntry& e)
{
    // Backslashes become slashes first, or the path functions would take a whole stored name as
    // one part. Normalizing then resolves inner steps: "a\..\b" becomes "b" and is accepted, while
    // "a\..\..\b" becomes "../b" and is refused, as is an absolute path.
    std::string name = e.DisplayName();
    std::replace(name.begin(), name.end(), '\\', '/');
    const fs::path p = fs::path(name).lexically_normal();
    if (name.empty() || p.is_absolute() || p.empty()) return std::nullopt;
    for (const auto& part : p)
        if (part == "..") return std::nullopt;
    return p;
}

// Writes a member to its file as it is decoded.
class CFileSink : public ITQRarSink {
public:
    bool Open(const fs::path& path)
    {
        m_out.open(path, std::ios::binary | std::ios::trunc);
        return m_out.is_open();
    }
    void Write(const char* data, std::size_t size) override
    {
        m_out.write(data, static_cast<std::streamsize>(size));
    }
    // Closing flushes what is still buffered, so a late write error shows here. It also reports
    // failure when the file was never opened.
    bool Close()
    {
        m_out.close();
        return !m_out.fail();
    }

private:
    std::ofstream m_out;
};

// Takes a member's bytes only for the check of their size and CRC.
class CDiscardSink : public ITQRarSink {
public:
    void Write(const char*, std::size_t) override {}
};

int Extract(const std::vector<std::string>& args, std::ostream& err)
{
    if (args.size() != 3) return err << kUsage, 2;
    CTQRarExtractor extractor;
    const auto data = ReadArchive(args[1], extractor, err);
    if (!data) return 1;
    const fs::path target = args[2];
    std::error_code ec;
    fs::create_directories(target, ec);
    bool ok = true;
    auto fail = [&](const CTQRarEntry& e, const char* why) {
        err << "pallomir-pack: " << why << " " << e.DisplayName() << "\n";
        ok = false;
    };
    // The callbacks share these: the second one sets path and opened for the current member, and
    // the third reads them when that member ends. One stream serves all members in turn.
    CFileSink file;
    fs::path path;
    bool opened = false;
    extractor.Walk(
        [&](const CTQRarEntry& e) {
            const auto rel = SafePath(e);
            if (!rel) {
                fail(e, "refusing to extract");
                // In a solid archive later members may refer back to this one's bytes, so it is
                // still decoded though no file is made for it.
                return extractor.IsSolid() ? CTQRarExtractor::Want::Decode : CTQRarExtractor::Want::Skip;
            }
            if (!e.IsDirectory()) return CTQRarExtractor::Want::Keep;
            std::error_code dirError;
            fs::create_directories(target / *rel, dirError);
            if (dirError) fail(e, "cannot create");
            return CTQRarExtractor::Want::Skip;
        },
        [&](const CTQRarEntry& e) -> ITQRarSink* {
            // The dereference relies on the first callback, which answers Keep only for a name
            // that SafePath accepts.
            path = target / *SafePath(e);
            std::error_code dirError;
            // Parent folders are made here because an archive may hold a file without an entry for
            // its folder.
            if (path.has_parent_path()) fs::create_directories(path.parent_path(), dirError);
            opened = file.Open(path);
            // The sink is returned even when the open failed; writes then have no effect and the
            // last callback reports the member.
            return &file;
        },
        [&](const CTQRarEntry& e, bool decoded) {
            // Close stands first so that it runs even when opened is false.
            const bool written = file.Close() && opened;
            if (!decoded) {
                // What came out of a damaged member is not kept.
                std::error_code removeError;
                // Removed only if this run opened it; otherwise the path may name something that
                // was there before.
                if (opened) fs::remove(path, removeError);
                fail(e, "cannot extract");
            } else if (!written) {
                fail(e, "cannot write");
            }
            return true;
        });
    return ok ? 0 : 1;
}

int Test(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    if (args.size() != 2) return err << kUsage, 2;
    CTQRarExtractor extractor;
    const auto data = ReadArchive(args[1], extractor, err);
    if (!data) return 1;
    // One sink serves every member, since it keeps nothing between them.
    CDiscardSink sink;
    unsigned intact = 0, damaged = 0;
    extractor.Walk(
        [](const CTQRarEntry& e) {
            // Folders have no data to check and are not counted.
            return e.IsDirectory() ? CTQRarExtractor::Want::Skip : CTQRarExtractor::Want::Keep;
        },
        [&](const CTQRarEntry&) -> ITQRarSink* { return &sink; },
        [&](const CTQRarEntry& e, bool ok) {
            if (ok) {
                ++intact;
            } else {
                err << "pallomir-pack: damaged " << e.DisplayName() << "\n";
                ++damaged;
            }
            return true;
        });
    out << "pallomir-pack: " << args[1] << ": " << intact << " files intact";
    if (damaged) out << ", " << damaged << " damaged";
    out << "\n";
    return damaged ? 1 : 0;
}

// Writes the player's bytes, the archive's bytes and the archive's length as four bytes, lowest
// first. A reader finds the archive from the end: with a player of 1000 bytes and an archive of
// 300, the file has 1304 bytes, ends in 2C 01 00 00, and the archive starts at 1304 - 4 - 300 =
// 1000.
int Demo(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    const bool keepSymbols = args.size() > 1 && args[1] == "--keep-symbols";
    const std::size_t first = keepSymbols ? 2 : 1;
    if (args.size() != first + 3) return err << kUsage, 2;
    const std::string& playerPath = args[first];
    const std::string& archivePath = args[first + 1];
    const std::string& outputPath = args[first + 2];
    auto player = ReadAll(playerPath);
    if (!player) return err << "pallomir-pack: cannot read " << playerPath << "\n", 1;
    CTQRarExtractor extractor;
    // Opening the archive with the extractor refuses a file that is not one before any output is
    // written.
    auto archive = ReadArchive(archivePath, extractor, err);
    if (!archive) return 1;
    // Taken now, because player is replaced by the stripped copy below and the closing message
    // names both sizes.
    const std::size_t fullPlayer = player->size();
    if (!keepSymbols) {
        // Symbols and debug information make up most of a built player and are no use to
        // the people a finished demo is sent to.
        std::string why;
        player = TQStripCopy(playerPath, &why);
        if (!player)
            return err << "pallomir-pack: " << why << " (--keep-symbols packs the player as it is)\n", 1;
    }
    std::vector<std::uint8_t> demo(std::move(*player));
    const std::size_t playerSize = demo.size();
    demo.insert(demo.end(), archive->Data(), archive->Data() + archive->Size());
    const auto length = static_cast<std::uint32_t>(archive->Size());
    for (int i = 0; i < 4; ++i)
        demo.push_back(static_cast<std::uint8_t>(length >> (8 * i)));
    if (!WriteAll(outputPath, demo.data(), demo.size()))
        return err << "pallomir-pack: cannot write " << outputPath << "\n", 1;
    std::error_code ec;
    // The execute bits are added to the permissions the new file already has, so its read and
    // write bits stay.
    fs::permissions(outputPath, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                    fs::perm_options::add, ec);
    if (ec) return err << "pallomir-pack: cannot mark " << outputPath << " executable\n", 1;
    out << "pallomir-pack: " << outputPath << ": " << demo.size() << " bytes (player " << playerSize;
    if (keepSymbols)
        out << " with symbols";
    else
        out << ", stripped from " << fullPlayer;
    out << "; archive " << archive->Size() << ")\n";
    return 0;
}

} // namespace

int TQPackMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    // args[0] is read next, so an empty list must be answered first. The comma prints the usage
    // and then yields 2 as the status.
    if (args.empty()) return err << kUsage, 2;
    const std::string& command = args[0];
    if (command == "create") return Create(args, err);
    if (command == "list") return List(args, out, err);
    if (command == "extract") return Extract(args, err);
    if (command == "test") return Test(args, out, err);
    if (command == "demo") return Demo(args, out, err);
    err << kUsage;
    return 2;
}

} // namespace Tolvark::Tools

#pragma once
// Writes an AVI 1.0 file: RIFF 'AVI ' with the stream headers ('hdrl' with one 'strl' per
// stream), the samples as chunks of the 'movi' list in the order they are written, and the
// 'idx1' index. Data goes straight to disk; the headers, whose counts are known only at the
// end, are written into room kept in front of the data when the file is closed. Streams may
// be added while data is being written (a sound track that starts late).
//
// RIFF sizes are 32-bit and many readers take them as signed, so a file is kept below its
// size limit (2 GiB by default): a write that would pass it fails and the file stays valid.
// Not thread-safe: one writer at a time. Chunks are written with positioned writes straight from
// the caller's memory.
#include "platform/video/ITQAviStream.h"
#include "platform/video/TQAviTypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Tolvark::Platform {

class CTQAviFile : public std::enable_shared_from_this<CTQAviFile> {
public:
    static constexpr std::uint64_t kDefaultSizeLimit = 0x7FFFFFFF;

    // Creates the file, replacing one of that name. Null with the reason in `result` when it
    // cannot be created.
    static std::shared_ptr<CTQAviFile> Create(const std::string& path, std::int32_t* result = nullptr,
                                              std::uint64_t sizeLimit = kDefaultSizeLimit);
    // Closes the file if Close was not called.
    ~CTQAviFile();
    CTQAviFile(const CTQAviFile&) = delete;
    CTQAviFile& operator=(const CTQAviFile&) = delete;

    // Adds a stream; its handle keeps the file object alive but writes nothing once the file
    // is closed.
    std::int32_t CreateStream(const TQAviStreamInfo& info, std::shared_ptr<ITQAviStream>* stream);
    // Writes the index and the headers and closes the file. Later writes fail.
    std::int32_t Close();

    bool IsOpen() const { return m_iFile >= 0; }
    // Bytes in the file so far, not counting the index still to come.
    std::uint64_t GetSize() const { return m_uEnd; }

private:
    friend class CTQAviFileStream;
    struct Key {
        explicit Key() = default;
    };

public:
    CTQAviFile(Key, int fileDescriptor, std::uint64_t sizeLimit);

private:
    struct Stream {
        TQAviStreamInfo info;
        std::vector<std::uint8_t> format;
        std::uint32_t chunkId = 0;
        std::uint32_t length = 0;
        std::uint32_t largestChunk = 0;
        std::uint64_t bytes = 0;
        std::vector<std::uint8_t> padded; // scratch for frames given without row padding
    };
    struct IndexEntry {
        std::uint32_t chunkId, flags, offset, size;
    };

    std::int32_t SetFormat(std::size_t index, const void* format, std::uint32_t bytes);
    std::int32_t Write(std::size_t index, std::int32_t start, std::int32_t samples, const void* data,
                       std::uint32_t bytes, std::uint32_t flags, std::int32_t* samplesWritten,
                       std::int32_t* bytesWritten);
    std::int32_t GetLength(std::size_t index) const;

    std::int32_t FillGap(std::size_t index, std::uint32_t missing);
    std::int32_t WriteChunk(Stream& stream, const void* data, std::uint32_t bytes, std::uint32_t flags);
    const std::uint8_t* PadRows(Stream& stream, const void* data, std::uint32_t* bytes) const;
    bool WriteAt(std::uint64_t offset, const void* data, std::size_t bytes);
    bool WritePiecesAt(std::uint64_t offset, const void* const* pieces, const std::size_t* sizes, int count);
    std::vector<std::uint8_t> BuildHeaders() const;
    bool HeadersFit() const;
    void Abandon();

    int m_iFile;
    std::uint64_t m_uSizeLimit;
    std::uint64_t m_uEnd;
    std::vector<Stream> m_streams;
    std::vector<IndexEntry> m_index;
};

} // namespace Tolvark::Platform

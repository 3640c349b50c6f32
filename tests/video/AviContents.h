#pragma once
// Reads back what the recordings hold, independently of the writer: the headers of each
// stream and the payloads of its chunks in file order.
#include "platform/audio/TQWaveFormat.h"
#include "platform/video/TQAviTypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pallomir::test {

struct AviStreamContents {
    std::uint32_t type = 0;
    std::uint32_t handler = 0;
    std::uint32_t scale = 0;
    std::uint32_t rate = 0;
    std::uint32_t length = 0;
    std::uint32_t sampleSize = 0;
    std::string format; // the 'strf' record
    std::string name;
    std::vector<std::string> chunks;

    Tolvark::Platform::TQBitmapInfoHeader Bitmap() const;
    Tolvark::Platform::TQWaveFormat Wave() const;
    // Every chunk's payload, one after the other.
    std::string Joined() const;
};

struct AviContents {
    bool valid = false; // a RIFF AVI file with headers, data and index
    std::uint32_t totalFrames = 0;
    std::vector<AviStreamContents> streams;

    const AviStreamContents* Find(std::uint32_t type) const;
};

AviContents ReadAviContents(const std::string& path);

// The four-character code of a text such as "vids".
std::uint32_t FourCC(const char* text);

} // namespace pallomir::test

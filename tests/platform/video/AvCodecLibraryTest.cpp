// The codec libraries are opened only when a compressed recording asks for them; a machine
// without them plays demos and says plainly what a compressed recording lacks.
#include "platform/video/CTQAvCodecLibrary.h"
#include "platform/video/TQVideoCompressors.h"

#include <gtest/gtest.h>

using Tolvark::Platform::CTQAvCodecLibrary;

TEST(AvCodecLibrary, MissingLibraryIsNamedWithItsPackageAndTheWayAround)
{
    struct Case {
        const char* what;
        CTQAvCodecLibrary::Names names;
        const char* missing;
        const char* package;
    };
    const CTQAvCodecLibrary::Names real = CTQAvCodecLibrary::DefaultNames();
    const Case cases[] = {
        {"codec",
         {real.avutil, real.swscale, "libpallomir-absent-codec.so.59"},
         "libpallomir-absent-codec.so.59",
         "Debian package libpallomir-absent-codec59"},
        {"utilities",
         {"libpallomir-absent-util.so.57", real.swscale, real.avcodec},
         "libpallomir-absent-util.so.57",
         "Debian package libpallomir-absent-util57"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(CTQAvCodecLibrary::Open(c.names, &error), nullptr) << c.what;
        EXPECT_NE(error.find(c.missing), std::string::npos) << error;
        EXPECT_NE(error.find(c.package), std::string::npos) << error;
        EXPECT_NE(error.find("--video-codec none"), std::string::npos) << error;
    }
}

// The sonames come from the headers the build used; the runtime packages must provide them
// with every function the compressors call.
TEST(AvCodecLibrary, TheLibrariesOfTheBuildOpenByTheirSonames)
{
    const CTQAvCodecLibrary::Names names = CTQAvCodecLibrary::DefaultNames();
    for (const std::string& soname : {names.avutil, names.swscale, names.avcodec})
        EXPECT_NE(soname.find(".so."), std::string::npos) << soname;
    std::string error;
    const auto library = CTQAvCodecLibrary::Open(names, &error);
    ASSERT_NE(library, nullptr) << error;
    EXPECT_NE(library->avcodec_find_encoder(AV_CODEC_ID_FFV1), nullptr);
    std::string why;
    std::uint32_t mjpeg = 0;
    ASSERT_TRUE(Tolvark::Platform::TQFindVideoCompressor("mjpeg", &mjpeg));
    EXPECT_TRUE(Tolvark::Platform::TQVideoCompressorAvailable(mjpeg, &why)) << why;
}

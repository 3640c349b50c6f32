// pallomir-scene: brings 3D models into demos.
//   pallomir-scene convert [--compress] MODEL OUT.qrn
//   pallomir-scene info FILE.qrn
#include "ModelConverter.h"
#include "SceneReport.h"

#include "Data/Exceptions/CTQException.h"
#include "engine/scene/SceneImporter.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <iostream>
#include <iterator>

namespace {

// Returns the exit status as well, so main can return the call directly; 2 marks a wrong command
// line, while 1 stands for a failed conversion or read.
int Usage()
{
    std::cerr << "usage: pallomir-scene convert [--compress] MODEL OUT.qrn\n"
                 "       pallomir-scene info FILE.qrn\n";
    return 2;
}

// Writes the scene file first and copies textures after it, so a failed write returns before a
// texture is touched. Features that were not converted and textures that could not be copied are
// reported on stderr but leave the status at 0.
int Convert(bool compress, const std::filesystem::path& model, const std::filesystem::path& output)
{
    pallomir::scene::Conversion conversion = pallomir::scene::ModelConverter::Convert(model);
    for (const std::string& line : conversion.unsupported)
        std::cerr << model.string() << ": not converted: " << line << "\n";
    const std::vector<std::uint8_t> bytes = quarn::SceneImporter::Export(*conversion.scene, compress);
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // A file that could not be opened leaves the stream failed and makes the write a no-op, so
    // this test covers that case too.
    if (!out) {
        std::cerr << output.string() << ": cannot write the scene file\n";
        return 1;
    }
    for (const std::filesystem::path& texture : conversion.textures) {
        // Only the file name is kept: for output demos/a.qrn, the texture models/wood.png goes to
        // demos/wood.png. An output without a directory has an empty parent path, which puts the
        // textures in the working directory.
        const std::filesystem::path target = output.parent_path() / texture.filename();
        std::error_code error;
        // A file already present under that name is left as it is. The error code is new in each
        // round, so it stays clear when the copy is skipped.
        if (!std::filesystem::exists(target)) std::filesystem::copy_file(texture, target, error);
        if (error) std::cerr << texture.string() << ": not copied: " << error.message() << "\n";
    }
    std::cout << output.string() << ": " << bytes.size() << " bytes\n"
              << pallomir::scene::DescribeScene(*conversion.scene);
    return 0;
}

int Info(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::cerr << file.string() << ": cannot open\n";
        return 1;
    }
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    const auto scene = quarn::SceneImporter::ImportBytes(bytes.data(), bytes.size(), file.string());
    // A refused file shows up in two ways: as a null scene here, or as a CTQException that passes
    // through to main.
    if (!scene) {
        std::cerr << file.string() << ": not a scene file of version 22 to 35 (see Error.log)\n";
        return 1;
    }
    std::cout << file.string() << ": " << pallomir::scene::DescribeScene(*scene);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    try {
        if (argc >= 2 && std::strcmp(argv[1], "convert") == 0) {
            // The flag counts only with five arguments, which shifts both paths by one: "convert
            // --compress a.fbx a.qrn" takes them from argv[3] and argv[4], "convert a.fbx a.qrn"
            // from argv[2] and argv[3].
            const bool compress = argc == 5 && std::strcmp(argv[2], "--compress") == 0;
            if (argc != (compress ? 5 : 4)) return Usage();
            return Convert(compress, argv[compress ? 3 : 2], argv[compress ? 4 : 3]);
        }
        if (argc == 3 && std::strcmp(argv[1], "info") == 0) return Info(argv[2]);
    } catch (const Tolvark::Data::Exceptions::CTQException& e) {
        // Only reading a scene file throws these: the file is the last argument.
        std::cerr << argv[argc - 1] << ": " << e.what() << "\n";
        return 1;
    } catch (const std::exception& e) {
        // No file name is put in front here, because the converter's own errors already name the
        // file.
        std::cerr << e.what() << "\n";
        return 1;
    }
    return Usage();
}

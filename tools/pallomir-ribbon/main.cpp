// pallomir-ribbon DESCRIPTION OUTPUT.rbp: writes a ribbon file from a text description (see
// RibbonText.h) and reads it back to check it.
#include "RibbonText.h"

#include "Data/Exceptions/CTQException.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

// Returns 2 for a wrong number of arguments, 1 when the input cannot be opened, an exception
// arrives or the output stream has failed, and 0 otherwise.
int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: pallomir-ribbon DESCRIPTION OUTPUT.rbp\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::cerr << "pallomir-ribbon: cannot read " << argv[1] << "\n";
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    try {
        // Parsing, writing to memory and reading back all come before the output is opened, so an
        // exception from them leaves an existing output file as it was.
        const quarn::RibbonFile file = pallomir::tools::ParseRibbonText(text.str());
        const std::vector<std::uint8_t> bytes = file.Write();
        (void)quarn::RibbonFile::Read(bytes.data(), bytes.size(), argv[2]);
        std::ofstream out(argv[2], std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        // A failed open leaves the stream in a failed state, so this test catches that too.
        if (!out) {
            std::cerr << "pallomir-ribbon: cannot write " << argv[2] << "\n";
            return 1;
        }
        std::cout << argv[2] << ": " << file.materials.size() << " materials, " << file.ribbons.size()
                  << " ribbons, " << bytes.size() << " bytes\n";
    } catch (const std::exception& e) {
        std::cerr << "pallomir-ribbon: " << argv[1] << ": " << e.what() << "\n";
        return 1;
    }
    return 0;
}

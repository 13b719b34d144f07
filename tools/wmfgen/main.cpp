// wmfgen: writes the main window's picture, a placeable Windows metafile.
#include "buildinfo/Version.h"
#include "tools/wmfgen/BackgroundPicture.h"

#include <fstream>
#include <iostream>
#include <string_view>

// The two options are recognised only as the sole argument; a single argument of another form is
// taken as the output path. Exits with 0 on success, 1 when writing fails and 2 on wrong usage.
int main(int argc, char** argv) {
    if (argc == 2 && std::string_view(argv[1]) == "--version") {
        std::cout << buildinfo::VersionLine("wmfgen");
        return 0;
    }
    if (argc == 2 && std::string_view(argv[1]) == "--help") {
        std::cout << "usage: wmfgen OUTPUT.wmf\n"
                     "Writes the background picture of the setup's main window (a blue gradient of\n"
                     "bands with the product's name) as a placeable Windows metafile. The program's\n"
                     "copy is resources/setup.wmf.\n";
        return 0;
    }
    if (argc != 2) {
        std::cerr << "usage: wmfgen OUTPUT.wmf (see --help)\n";
        return 2;
    }
    const std::vector<std::uint8_t> bytes = tools::wmfgen::BackgroundPicture();
    // Binary mode keeps bytes equal to a line feed from being expanded on Windows.
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Flushing before the test brings out buffered write errors; a failed open shows up here as
    // well.
    if (!out.flush()) {
        std::cerr << "wmfgen: cannot write \"" << argv[1] << "\"\n";
        return 1;
    }
    return 0;
}

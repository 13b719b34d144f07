// demo-media: writes a small PE32 program or DLL that carries a version resource, for the
// demo installation's media (examples/demo/make-media.sh).
#include "buildinfo/Version.h"
#include "tools/peimage/ImageBuilder.h"

#include <array>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

namespace {

namespace peimage = tools::peimage;

const char* const Usage = "usage: demo-media dll|exe OUTPUT VERSION\n";

// What a program prints before its version; the same for every program, so that two
// programs of one version are the same bytes.
constexpr std::string_view kProduct = "Morvane Demo Client";

const char* const Help =
    "Writes OUTPUT, a PE32 image (a DLL or a program) whose version resource holds the\n"
    "file and product version VERSION, four numbers a.b.c.d (for example 2.0.0.0).\n"
    "A DLL holds nothing but its headers and the version resource: enough for vercopy\n"
    "to compare versions. A program (exe) runs on a 32-bit Windows or under Wine: a\n"
    "console program that writes the product and its version (\"Morvane Demo Client\n"
    "2.0.0.0\") and exits with 0.\n"
    "\n"
    "Exit status: 0 when the file is written, 1 when it cannot be, 2 for a command line\n"
    "that is not usable.\n";

// a.b.c.d, each 0 to 65535; none for any other text.
std::optional<std::array<std::uint16_t, 4>> ParseVersion(const std::string& text) {
    std::array<std::uint16_t, 4> parts{};
    std::istringstream in(text);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        unsigned long value = 0;
        // The range is tested before the value is narrowed to 16 bits; otherwise 65536 would
        // silently become 0. Text that is not a number, or is too large for unsigned long, fails
        // the extraction itself.
        if (!(in >> value) || value > 0xFFFF) return std::nullopt;
        parts[i] = static_cast<std::uint16_t>(value);
        // A dot has to follow each of the first three numbers. For "1.2.3" the third pass meets
        // the end of the text instead and the version is refused.
        if (i + 1 < parts.size() && in.get() != '.') return std::nullopt;
    }
    // Nothing may follow the fourth number: "1.2.3.4.5" leaves ".5" and is refused.
    if (in.peek() != std::char_traits<char>::eof()) return std::nullopt;
    return parts;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string_view(argv[1]) == "--version") {
        std::cout << buildinfo::VersionLine("demo-media");
        return 0;
    }
    if (argc == 2 && std::string_view(argv[1]) == "--help") {
        std::cout << Usage << '\n' << Help;
        return 0;
    }
    // With a wrong number of arguments kind is empty and parts has no value, so the one test below
    // rejects that case too, without touching argv beyond its end.
    const std::string kind = argc == 4 ? argv[1] : "";
    const auto parts = argc == 4 ? ParseVersion(argv[3]) : std::nullopt;
    if ((kind != "dll" && kind != "exe") || !parts) {
        // The extra line appears only when the argument count was right and the version was at
        // fault; otherwise the usage says enough.
        std::cerr << "demo-media: " << (argc == 4 && !parts ? "the version is not four numbers a.b.c.d\n" : "")
                  << Usage;
        return 2;
    }
    peimage::VersionFields fields;
    fields.fileVersionMS = fields.productVersionMS = (std::uint32_t{(*parts)[0]} << 16) | (*parts)[1];
    fields.fileVersionLS = fields.productVersionLS = (std::uint32_t{(*parts)[2]} << 16) | (*parts)[3];
    fields.fileType = kind == "dll" ? 2 : 1;  // VFT_DLL, VFT_APP
    const auto resource = peimage::BuildVersionResource(fields, platform::version::VersionLayout::Wide32);
    // Both kinds carry the same version resource. The program also gets the line it prints, with
    // the version as it was typed and a CR LF for the Windows console.
    const auto image = kind == "dll"
                           ? peimage::BuildPe(resource, false)
                           : peimage::BuildConsoleProgram(resource, std::string(kProduct) + " " + argv[3] + "\r\n");
    // Binary mode keeps bytes of value 10 inside the image from being expanded to CR LF on
    // Windows.
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(image.bytes.data()), static_cast<std::streamsize>(image.bytes.size()));
    // The stream keeps its failed state, so this one test covers the open, the write and the final
    // flush of buffered bytes.
    if (!out.flush()) {
        std::cerr << "demo-media: cannot write \"" << argv[2] << "\"\n";
        return 1;
    }
    return 0;
}

// Builds the images field by field, as a linker and a resource compiler lay them out.
#include "tools/peimage/ImageBuilder.h"

#include <algorithm>
#include <utility>

namespace tools::peimage {

using platform::version::VersionLayout;

namespace {

// Writes the low byte first whatever the host's byte order: 0x014C becomes 4C 01.
void Append16(std::vector<std::uint8_t>& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void Append32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    Append16(out, static_cast<std::uint16_t>(value));
    Append16(out, static_cast<std::uint16_t>(value >> 16));
}

// Counts from the start of out, so it aligns offsets within that buffer. A size of 13 grows to 16
// for an alignment of 4, and a size of 16 stays.
void PadTo(std::vector<std::uint8_t>& out, std::size_t alignment) {
    while (out.size() % alignment != 0) out.push_back(0);
}

// One node of a VS_VERSIONINFO tree.
struct Node {
    std::string key;
    // The bytes are already encoded for the layout, including the terminating zero of a text.
    std::vector<std::uint8_t> value;
    // In the Wide32 layout this sets the type word to 1 and makes the value length count 16-bit
    // units.
    bool text = false;
    std::vector<Node> children;
};

// The terminator is part of the value and of its length: "1.0" takes 8 bytes in Wide32 and 4
// otherwise. The cast to an unsigned byte keeps characters from 0x80 up from being sign-extended
// into the high byte.
std::vector<std::uint8_t> TextValue(const std::string& text, VersionLayout layout) {
    std::vector<std::uint8_t> bytes;
    for (char c : text) {
        if (layout == VersionLayout::Wide32)
            Append16(bytes, static_cast<std::uint8_t>(c));
        else
            bytes.push_back(static_cast<std::uint8_t>(c));
    }
    if (layout == VersionLayout::Wide32)
        Append16(bytes, 0);
    else
        bytes.push_back(0);
    return bytes;
}

// Offsets are aligned from the start of the output, which is the resource's start.
void AppendNode(std::vector<std::uint8_t>& out, const Node& node, VersionLayout layout) {
    const bool wide = layout == VersionLayout::Wide32;
    const std::size_t start = out.size();
    // Holds the place of the node's length, which is known only once the children are written.
    Append16(out, 0);
    // "1.0" in Wide32 is 8 bytes but is recorded as 4 units; binary values and the narrow layout
    // count bytes.
    const std::size_t valueLength = wide && node.text ? node.value.size() / 2 : node.value.size();
    Append16(out, static_cast<std::uint16_t>(valueLength));
    // The narrow layout has no type word, so its key starts two bytes earlier.
    if (wide) Append16(out, node.text ? 1 : 0);
    const std::vector<std::uint8_t> key = TextValue(node.key, layout);
    out.insert(out.end(), key.begin(), key.end());
    PadTo(out, 4);
    out.insert(out.end(), node.value.begin(), node.value.end());
    for (const Node& child : node.children) {
        // The padding stands before a child and not after it, so it counts towards the parent's
        // length but not towards that of the sibling before it.
        PadTo(out, 4);
        AppendNode(out, child, layout);
    }
    // Covers the header, key, value and all children. The field has 16 bits, so a node has to stay
    // below 65536 bytes.
    Put16(out, start, static_cast<std::uint16_t>(out.size() - start));
}

// The result is 13 fields of 32 bits, 52 bytes, and is the same for both layouts. The order is
// that of VS_FIXEDFILEINFO and must not change.
std::vector<std::uint8_t> FixedFileInfo(const VersionFields& fields) {
    std::vector<std::uint8_t> fixed;
    // The signature by which readers recognize the structure.
    Append32(fixed, 0xFEEF04BDu);
    Append32(fixed, 0x00010000);  // dwStrucVersion
    Append32(fixed, fields.fileVersionMS);
    Append32(fixed, fields.fileVersionLS);
    Append32(fixed, fields.productVersionMS);
    Append32(fixed, fields.productVersionLS);
    Append32(fixed, 0x3F);        // dwFileFlagsMask
    Append32(fixed, 0);           // dwFileFlags
    Append32(fixed, 0x00040004);  // dwFileOS: VOS_NT_WINDOWS32
    Append32(fixed, fields.fileType);
    Append32(fixed, fields.fileSubtype);
    Append32(fixed, 0);  // dwFileDateMS
    Append32(fixed, 0);  // dwFileDateLS
    return fixed;
}

}  // namespace

// Overwrites bytes that exist already and does not grow the vector; at() throws std::out_of_range
// when the field reaches past the end.
void Put16(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint16_t value) {
    bytes.at(offset) = static_cast<std::uint8_t>(value);
    bytes.at(offset + 1) = static_cast<std::uint8_t>(value >> 8);
}

void Put32(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value) {
    Put16(bytes, offset, static_cast<std::uint16_t>(value));
    Put16(bytes, offset + 2, static_cast<std::uint16_t>(value >> 16));
}

// Builds the tree from the leaves up, because each node is copied into its parent: a change made
// to table after it was added to root would not arrive there. The version numbers come from
// fields, while the FileVersion text is a fixed "1.0".
std::vector<std::uint8_t> BuildVersionResource(const VersionFields& fields, VersionLayout layout) {
    Node root{"VS_VERSION_INFO", FixedFileInfo(fields), false, {}};
    Node fileVersion{"FileVersion", TextValue("1.0", layout), true, {}};
    Node table{"040904E4", {}, true, {fileVersion}};
    root.children.push_back(Node{"StringFileInfo", {}, true, {table}});
    Node varFileInfo{"VarFileInfo", {}, true, {}};
    // Without a translation VarFileInfo is still written, just without children.
    if (fields.translation) {
        std::vector<std::uint8_t> translation;
        Append16(translation, fields.language);
        Append16(translation, fields.codePage);
        varFileInfo.children.push_back(Node{"Translation", translation, false, {}});
    }
    root.children.push_back(varFileInfo);
    std::vector<std::uint8_t> out;
    AppendNode(out, root, layout);
    return out;
}

namespace {

// The DOS header: the signature and e_lfanew, nothing a Windows loader reads besides; the
// new header follows at once.
void StartDosHeader(Image& image, std::size_t newHeader) {
    // Replaces all earlier contents, so this has to be the first step. newHeader must be at least
    // 0x40, since the field at 0x3C takes four bytes; the callers pass 0x80 and 0x40.
    image.bytes.assign(newHeader, 0);
    image.bytes[0] = 'M';
    image.bytes[1] = 'Z';
    image.newHeader = newHeader;
    Put32(image.bytes, 0x3C, static_cast<std::uint32_t>(newHeader));
}

}  // namespace

// The file has three parts: headers up to 0x200, .text up to 0x400 and .rsrc from there on.
// Positions that depend on later data are noted in image and patched once known.
Image BuildPe(const std::vector<std::uint8_t>& versionResource, bool pe32Plus) {
    constexpr std::uint32_t FileAlignment = 0x200;
    constexpr std::uint32_t ResourceRva = 0x2000;
    Image image;
    // The positions in image are offsets and not pointers, so they stay valid when this vector
    // grows and moves.
    std::vector<std::uint8_t>& out = image.bytes;

    StartDosHeader(image, 0x80);

    // 16 data directories of 8 bytes behind a fixed part of 112 or 96 bytes.
    const std::uint16_t optionalSize = pe32Plus ? 240 : 224;
    out.push_back('P');
    out.push_back('E');
    Append16(out, 0);
    Append16(out, pe32Plus ? 0x8664 : 0x014C);  // Machine
    Append16(out, 2);                           // NumberOfSections
    Append32(out, 0);                           // TimeDateStamp
    Append32(out, 0);                           // PointerToSymbolTable
    Append32(out, 0);                           // NumberOfSymbols
    Append16(out, optionalSize);
    Append16(out, 0x2102);  // Characteristics: executable, 32-bit, DLL

    // The signature and the file header take 24 bytes, so this is 0x98.
    image.optionalHeader = out.size();
    out.resize(out.size() + optionalSize, 0);
    const std::size_t opt = image.optionalHeader;
    Put16(out, opt, pe32Plus ? 0x20B : 0x10B);
    // The start of .text, where the single return instruction stands.
    Put32(out, opt + 16, 0x1000);         // AddressOfEntryPoint
    Put32(out, opt + 32, 0x1000);         // SectionAlignment
    Put32(out, opt + 36, FileAlignment);  // FileAlignment
    // One 0x1000 step each for headers, .text and .rsrc. The size is fixed, so the resource
    // section has to fit in 0x1000 bytes.
    Put32(out, opt + 56, 0x3000);         // SizeOfImage
    Put32(out, opt + 60, 0x200);          // SizeOfHeaders
    image.rvaCountField = opt + (pe32Plus ? 108 : 92);
    Put32(out, image.rvaCountField, 16);
    // The resource directory is entry 2 of the data directories, 8 bytes each, which start right
    // after the count field.
    image.resourceDataDirectory = opt + (pe32Plus ? 112 : 96) + 2 * 8;

    // Section table: .text, then .rsrc.
    const std::size_t textHeader = out.size();
    out.resize(out.size() + 2 * 40, 0);
    image.resourceSection = textHeader + 40;
    const char* names[] = {".text", ".rsrc"};
    for (int i = 0; i < 2; ++i) {
        // The terminating zero is not copied; the rest of the 8-byte name field is zero from the
        // resize above.
        for (int c = 0; names[i][c] != '\0'; ++c) out[textHeader + 40 * i + c] = static_cast<std::uint8_t>(names[i][c]);
    }
    Put32(out, textHeader + 8, 0x10);     // VirtualSize
    Put32(out, textHeader + 12, 0x1000);  // VirtualAddress
    Put32(out, textHeader + 16, FileAlignment);
    Put32(out, textHeader + 20, 0x200);  // PointerToRawData
    Put32(out, textHeader + 36, 0x60000020);

    // The section table ends at 0x1C8 for PE32 and at 0x1D8 for PE32+, so both fit into the 0x200
    // bytes of headers. Another section header of 40 bytes would fit only just: PE32+ would then
    // end at exactly 0x200.
    out.resize(0x200, 0);
    out.push_back(0xC3);  // the code: a return
    out.resize(0x400, 0);

    // .rsrc: the root directory with a named type, RT_ICON and RT_VERSION (named entries
    // first, ids ascending, as resource compilers sort them), an empty directory for the
    // other two types, the name and language directories, the data entry, a type name
    // and the version data.
    image.resourceStart = out.size();
    // A directory is 16 bytes plus 8 for each entry. From root the parts lie at 0x28 (empty
    // directory), 0x38 (name), 0x50 (language), 0x68 (data entry), 0x78 (type name) and 0x88
    // (version data). 0x88 is a multiple of 4, so the alignment inside the version resource also
    // holds in the file.
    const std::size_t root = image.resourceStart;
    const std::size_t emptyDirectory = root + 16 + 3 * 8;
    image.nameDirectory = emptyDirectory + 16;
    image.languageDirectory = image.nameDirectory + 16 + 8;
    image.dataEntry = image.languageDirectory + 16 + 8;
    const std::size_t typeName = image.dataEntry + 16;
    image.versionData = typeName + 16;
    // The zero fill already makes a valid empty directory, since both of its entry counts are
    // zero.
    out.resize(image.versionData, 0);

    // The count of named entries stands at offset 12 and that of numbered ones at 14. They have to
    // match the three entries below.
    Put16(out, root + 12, 1);
    Put16(out, root + 14, 2);
    // In an entry's first word the high bit marks a name offset instead of a number; in its second
    // word it marks a subdirectory instead of a data entry. The offsets count from the start of
    // the resources.
    Put32(out, root + 16, 0x80000000u | image.ResourceOffset(typeName));
    Put32(out, root + 20, 0x80000000u | image.ResourceOffset(emptyDirectory));
    Put32(out, root + 24, 3);  // RT_ICON
    Put32(out, root + 28, 0x80000000u | image.ResourceOffset(emptyDirectory));
    image.versionTypeEntry = root + 32;
    Put32(out, root + 32, 16);  // RT_VERSION
    Put32(out, root + 36, 0x80000000u | image.ResourceOffset(image.nameDirectory));

    Put16(out, image.nameDirectory + 14, 1);
    Put32(out, image.nameDirectory + 16, 1);  // VS_VERSION_INFO is resource 1
    Put32(out, image.nameDirectory + 20, 0x80000000u | image.ResourceOffset(image.languageDirectory));

    Put16(out, image.languageDirectory + 14, 1);
    Put32(out, image.languageDirectory + 16, 0x0409);
    // No high bit here: this entry leads to the data entry and ends the walk through the
    // directories.
    Put32(out, image.languageDirectory + 20, image.ResourceOffset(image.dataEntry));

    // Unlike the directory offsets this is an address relative to the image: 0x2000 + 0x88 =
    // 0x2088.
    Put32(out, image.dataEntry, ResourceRva + image.ResourceOffset(image.versionData));
    Put32(out, image.dataEntry + 4, static_cast<std::uint32_t>(versionResource.size()));

    // The type name is a count of characters followed by UTF-16 units without a terminator, 10 of
    // the 16 bytes set aside.
    Put16(out, typeName, 4);
    for (int i = 0; i < 4; ++i) Put16(out, typeName + 2 + 2 * i, static_cast<std::uint8_t>("TYPE"[i]));

    out.insert(out.end(), versionResource.begin(), versionResource.end());
    image.versionEnd = out.size();
    // Taken before the padding, because the directory entry and VirtualSize give the real length,
    // while SizeOfRawData below gives the padded one. A version resource of 0x200 bytes makes them
    // 0x288 and 0x400.
    const std::uint32_t resourceSize = static_cast<std::uint32_t>(out.size() - image.resourceStart);
    PadTo(out, FileAlignment);

    Put32(out, image.resourceDataDirectory, ResourceRva);
    Put32(out, image.resourceDataDirectory + 4, resourceSize);
    Put32(out, image.resourceSection + 8, resourceSize);
    Put32(out, image.resourceSection + 12, ResourceRva);
    Put32(out, image.resourceSection + 16, static_cast<std::uint32_t>(out.size() - image.resourceStart));
    Put32(out, image.resourceSection + 20, static_cast<std::uint32_t>(image.resourceStart));
    Put32(out, image.resourceSection + 36, 0x40000040);
    return image;
}

// Starts from the PE32 image of BuildPe and rewrites its header fields and its .text block in
// place. The size of the file and the resource section stay as they are.
Image BuildConsoleProgram(const std::vector<std::uint8_t>& versionResource, std::string_view output) {
    constexpr std::uint32_t ImageBase = 0x400000;
    constexpr std::uint32_t TextRva = 0x1000;
    constexpr std::size_t TextFile = 0x200;
    // The .text section of BuildPe's layout, one file block: code, text, imports.
    constexpr std::uint32_t TextRoom = 0x200;
    // Leaves 0x40 bytes for the code, which takes 40.
    constexpr std::uint32_t OutputRva = TextRva + 0x40;
    // Four bytes in which WriteFile stores the number of bytes written, just below the import
    // descriptors.
    constexpr std::uint32_t WrittenRva = TextRva + 0xFC;
    // Two descriptors of 20 bytes put the lookup table at 0x1128, the address table at 0x1138 and
    // the names at 0x1148. The names end at 0x117F, within the block's limit of 0x1200.
    constexpr std::uint32_t DescriptorRva = TextRva + 0x100;  // KERNEL32's, then the empty one
    constexpr std::uint32_t LookupRva = DescriptorRva + 40;   // three names and the end, twice:
    constexpr std::uint32_t AddressRva = LookupRva + 16;      // the lookup table and the IAT
    constexpr std::uint32_t NamesRva = AddressRva + 16;
    Image image = BuildPe(versionResource, false);
    std::vector<std::uint8_t>& out = image.bytes;
    // Longer text is cut without notice. 0x40 + 0xB0 = 0xF0 keeps it clear of the count at 0xFC
    // and of the imports.
    if (output.size() > 0xB0) output = output.substr(0, 0xB0);

    // The file header: an executable without relocations, not a DLL.
    Put16(out, image.newHeader + 22, 0x0103);
    const std::size_t opt = image.optionalHeader;
    Put32(out, opt + 4, TextRoom);            // SizeOfCode
    Put32(out, opt + 20, TextRva);            // BaseOfCode
    Put32(out, opt + 28, ImageBase);          // ImageBase
    Put16(out, opt + 40, 4);                  // MajorOperatingSystemVersion
    Put16(out, opt + 48, 4);                  // MajorSubsystemVersion
    Put16(out, opt + 68, 3);                  // Subsystem: console
    Put32(out, opt + 72, 0x100000);           // SizeOfStackReserve
    Put32(out, opt + 76, 0x1000);             // SizeOfStackCommit
    Put32(out, opt + 80, 0x100000);           // SizeOfHeapReserve
    Put32(out, opt + 84, 0x1000);             // SizeOfHeapCommit
    // Data directory 1; its size of 40 includes the empty descriptor that ends the list.
    Put32(out, opt + 96 + 8, DescriptorRva);  // the import directory
    Put32(out, opt + 96 + 12, 40);
    // Data directory 12, with three addresses and the closing zero, 16 bytes.
    Put32(out, opt + 96 + 12 * 8, AddressRva);  // the IAT
    Put32(out, opt + 96 + 12 * 8 + 4, 16);
    const std::size_t textHeader = image.resourceSection - 40;
    // The 0x10 bytes set by BuildPe would not cover the text and the imports.
    Put32(out, textHeader + 8, TextRoom);     // VirtualSize
    Put32(out, textHeader + 36, 0xE0000060);  // code and data, read, write (the IAT), execute

    // Two views of one address: 0x1040 lies at 0x240 in the file and at 0x401040 in memory. The
    // code holds such absolute addresses and the image has no relocations, so it depends on being
    // loaded at ImageBase.
    auto file = [&](std::uint32_t rva) { return TextFile + (rva - TextRva); };
    auto va = [&](std::uint32_t rva) { return ImageBase + rva; };
    // Removes the return instruction of BuildPe. The zeros also serve as the empty descriptor, the
    // table ends, the hints and the string terminators, none of which is written below.
    std::fill(out.begin() + TextFile, out.begin() + TextFile + TextRoom, 0);

    // push -11; call [GetStdHandle]; push 0; push &written; push length; push text; push eax;
    // call [WriteFile]; push 0; call [ExitProcess]
    std::vector<std::uint8_t> code = {0x6A, 0xF5, 0xFF, 0x15};
    // FF 15 calls through a pointer in memory, so the operand is the address of the table slot and
    // not of the function. Slots 0, 4 and 8 follow the order of the names below.
    Append32(code, va(AddressRva));
    code.insert(code.end(), {0x6A, 0x00, 0x68});
    Append32(code, va(WrittenRva));
    code.push_back(0x68);
    // The length is fixed when the image is built, so the text needs no terminator.
    Append32(code, static_cast<std::uint32_t>(output.size()));
    code.push_back(0x68);
    Append32(code, va(OutputRva));
    // eax still holds the handle that GetStdHandle returned. It is pushed last because it is
    // WriteFile's first argument.
    code.insert(code.end(), {0x50, 0xFF, 0x15});
    Append32(code, va(AddressRva + 4));
    code.insert(code.end(), {0x6A, 0x00, 0xFF, 0x15});
    Append32(code, va(AddressRva + 8));
    std::copy(code.begin(), code.end(), out.begin() + file(TextRva));
    std::copy(output.begin(), output.end(), out.begin() + file(OutputRva));

    // The hint/name entries, then the library's name.
    std::uint32_t at = NamesRva;
    std::vector<std::uint32_t> names;
    // The order decides which slot each function gets, so it must match the calls in the code
    // above.
    for (std::string_view name : {"GetStdHandle", "WriteFile", "ExitProcess"}) {
        names.push_back(at);
        // The two bytes skipped are the hint, left at zero.
        std::copy(name.begin(), name.end(), out.begin() + file(at + 2));
        at += static_cast<std::uint32_t>(2 + name.size() + 1);
        // Entries have to start at even addresses: GetStdHandle needs 2 + 12 + 1 = 15 bytes and
        // takes 16.
        at += at % 2;
    }
    const std::uint32_t libraryRva = at;
    const std::string_view library = "KERNEL32.dll";
    std::copy(library.begin(), library.end(), out.begin() + file(libraryRva));
    // Both tables start out alike. The loader overwrites the address table with the functions'
    // addresses, while the lookup table keeps pointing to the names.
    for (std::size_t i = 0; i < names.size(); ++i) {
        Put32(out, file(LookupRva) + 4 * i, names[i]);
        Put32(out, file(AddressRva) + 4 * i, names[i]);
    }
    Put32(out, file(DescriptorRva), LookupRva);  // OriginalFirstThunk
    Put32(out, file(DescriptorRva) + 12, libraryRva);
    Put32(out, file(DescriptorRva) + 16, AddressRva);  // FirstThunk
    return image;
}

// Lays out the 16-bit format: the header at 0x40, the resource table at 0x80, the resident names,
// then the icon and version data on 16-byte boundaries.
Image BuildNe(const std::vector<std::uint8_t>& versionResource) {
    // Resource positions and lengths are stored in units of 1 << 4 = 16 bytes.
    constexpr std::uint16_t AlignShift = 4;
    Image image;
    std::vector<std::uint8_t>& out = image.bytes;

    StartDosHeader(image, 0x40);

    out.resize(image.newHeader + 0x40, 0);
    out[image.newHeader] = 'N';
    out[image.newHeader + 1] = 'E';
    out[image.newHeader + 2] = 5;  // linker version

    // Resource table: the shift, RT_ICON with one resource, the version with one,
    // the terminating zero type, then the resident-name table.
    image.resourceTable = out.size();
    Append16(out, AlignShift);
    // The high bit marks a numbered type, here 3; the version type below is 16, written as 0x8010.
    Append16(out, 0x8003);
    Append16(out, 1);
    Append32(out, 0);
    // The 12-byte entry is reserved now and filled in below, once the position of the data is
    // known.
    const std::size_t iconNameInfo = out.size();
    out.resize(out.size() + 12, 0);
    Append16(out, 0x8010);
    Append16(out, 1);
    Append32(out, 0);
    image.versionNameInfo = out.size();
    out.resize(out.size() + 12, 0);
    // A zero type ends the table; without it a reader would take the resident names for another
    // type.
    Append16(out, 0);
    const std::size_t residentNames = out.size();
    // A name is its length, its characters and a 16-bit ordinal; a zero length ends the list.
    out.push_back(4);
    for (char c : std::string("TEST")) out.push_back(static_cast<std::uint8_t>(c));
    Append16(out, 0);
    out.push_back(0);
    // These two offsets count from the new header and not from the start of the file, so the
    // resource table is entered as 0x40.
    Put16(out, image.newHeader + 0x24, static_cast<std::uint16_t>(image.resourceTable - image.newHeader));
    Put16(out, image.newHeader + 0x26, static_cast<std::uint16_t>(residentNames - image.newHeader));

    // The table keeps just the offset divided by 16, so data that began between two multiples
    // could not be found. Here the size grows from 0xB4 to 0xC0, and the icon is entered as 0x0C.
    PadTo(out, 1u << AlignShift);
    const std::size_t icon = out.size();
    out.resize(out.size() + 16, 0);
    Put16(out, iconNameInfo, static_cast<std::uint16_t>(icon >> AlignShift));
    Put16(out, iconNameInfo + 2, 1);
    Put16(out, iconNameInfo + 6, 1);

    image.versionData = out.size();
    out.insert(out.end(), versionResource.begin(), versionResource.end());
    // Taken before the padding, so it marks the real end of the version data.
    image.versionEnd = out.size();
    PadTo(out, 1u << AlignShift);
    Put16(out, image.versionNameInfo, static_cast<std::uint16_t>(image.versionData >> AlignShift));
    // Rounded up to whole units: 100 bytes give (100 + 15) >> 4 = 7 units, or 112 bytes, which the
    // padding above has made present in the file.
    Put16(out, image.versionNameInfo + 2,
          static_cast<std::uint16_t>((image.versionEnd - image.versionData + 15) >> AlignShift));
    Put16(out, image.versionNameInfo + 4, 0x0030);  // rnFlags: moveable, pure
    Put16(out, image.versionNameInfo + 6, 0x8001);  // rnID: resource 1
    return image;
}

}  // namespace tools::peimage

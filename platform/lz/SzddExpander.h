// Expands an SZDD stream with libmspack's decoder, reading through a SourceReader and writing through a CopySink.
#pragma once

#include <cstdint>
#include <span>

namespace platform::lz {

class SourceReader;
class CopySink;

class SzddExpander {
public:
    // "SZDD" 88 F0 27 33: the file was written by COMPRESS.EXE (or mscompress).
    static bool HasSignature(std::span<const std::uint8_t> head);

    // The source stands at the signature. The header's length is the file's: the data
    // must expand to exactly that many bytes (one exception: a single group of data under
    // the length 0, which mscompress writes for an empty file, is an empty file).
    // Returns 0, or the LZERROR_* of the failure: UNKNOWNALG for an algorithm other than
    // 'A', BADVALUE for a length of 2 GiB or more, READ for a read error or data that do
    // not expand to the length, WRITE for a write error, GLOBALLOC without memory. A
    // stopped copy gives READ or WRITE; the caller tells it by the reader's and the sink's
    // failure.
    static std::int32_t Expand(SourceReader& source, CopySink& sink);
};

}  // namespace platform::lz

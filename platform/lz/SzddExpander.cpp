#include "platform/lz/SzddExpander.h"

#include "platform/lz/CopySink.h"
#include "platform/lz/LzExpand.h"
#include "platform/lz/SourceReader.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <mspack.h>

namespace platform::lz {

namespace {

constexpr std::uint8_t kSignature[8] = {'S', 'Z', 'D', 'D', 0x88, 0xF0, 0x27, 0x33};
// The most one group of the data can take: a flag byte and eight matches of two bytes.
constexpr std::size_t kGroupBytes = 1 + 8 * 2;

// libmspack passes the "file name" given to open and extract through to our open unread:
// it names the two ends of this one expansion, and the files it opens are views of them.
struct Ends {
    SourceReader* source;
    CopySink* sink;
};

struct EndFile {
    bool input;
    Ends* ends;
};

mspack_file* ToFile(EndFile* file) { return reinterpret_cast<mspack_file*>(file); }
EndFile* FromFile(mspack_file* file) { return reinterpret_cast<EndFile*>(file); }

struct Session {
    Ends ends;
    EndFile input{true, &ends};
    EndFile output{false, &ends};
};

mspack_file* Open(mspack_system* /*self*/, const char* name, int mode) {
    // The name is the Session of Expand.
    auto* session = reinterpret_cast<Session*>(const_cast<char*>(name));
    if (mode == MSPACK_SYS_OPEN_READ) return ToFile(&session->input);
    if (mode == MSPACK_SYS_OPEN_WRITE) return ToFile(&session->output);
    return nullptr;
}

void Close(mspack_file* /*file*/) {}

int Read(mspack_file* file, void* buffer, int bytes) {
    EndFile* end = FromFile(file);
    if (!end->input || bytes < 0) return -1;
    const std::size_t n = end->ends->source->Read(buffer, static_cast<std::size_t>(bytes));
    if (end->ends->source->Failed() != SourceReader::Failure::None) return -1;
    return static_cast<int>(n);
}

int Write(mspack_file* file, void* buffer, int bytes) {
    EndFile* end = FromFile(file);
    if (end->input || bytes < 0) return -1;
    CopySink& sink = *end->ends->sink;
    // The decoder writes one byte per call.
    if (bytes == 1) return sink.Put(*static_cast<const std::uint8_t*>(buffer)) ? 1 : -1;
    return sink.Write(buffer, static_cast<std::size_t>(bytes)) ? bytes : -1;
}

int Seek(mspack_file* file, off_t offset, int mode) {
    EndFile* end = FromFile(file);
    if (!end->input) return -1;
    SourceReader& source = *end->ends->source;
    std::int64_t target;
    if (mode == MSPACK_SYS_SEEK_START)
        target = offset;
    else if (mode == MSPACK_SYS_SEEK_CUR)
        target = static_cast<std::int64_t>(source.Position()) + offset;
    else
        return -1;  // the SZDD decoder never asks for the end
    if (target < 0) return -1;
    return source.Seek(static_cast<std::uint64_t>(target)) ? 0 : -1;
}

off_t Tell(mspack_file* file) {
    EndFile* end = FromFile(file);
    return end->input ? static_cast<off_t>(end->ends->source->Position())
                      : static_cast<off_t>(end->ends->sink->Total());
}

void Message(mspack_file* /*file*/, const char* /*format*/, ...) {}

void* Alloc(mspack_system* /*self*/, size_t bytes) { return std::malloc(bytes); }
void Free(void* pointer) { std::free(pointer); }
void Copy(void* source, void* destination, size_t bytes) { std::memmove(destination, source, bytes); }

mspack_system kSystem = {Open, Close, Read, Write, Seek, Tell, Message, Alloc, Free, Copy, nullptr};

// The library was built with the off_t of this program (MSPACK_SYS_SELFTEST).
bool LibraryFits() {
    static const bool fits = [] {
        int result = MSPACK_ERR_OK;
        MSPACK_SYS_SELFTEST(result);
        return result == MSPACK_ERR_OK;
    }();
    return fits;
}

struct DecompressorDeleter {
    void operator()(msszdd_decompressor* decompressor) const { mspack_destroy_szdd_decompressor(decompressor); }
};

std::int32_t FailureOf(const SourceReader& source, const CopySink& sink, int mspackError) {
    if (sink.Failed() == CopySink::Failure::WriteError || sink.Failed() == CopySink::Failure::Cancelled)
        return LZERROR_WRITE;
    if (mspackError == MSPACK_ERR_NOMEMORY || source.Failed() == SourceReader::Failure::NoMemory)
        return LZERROR_GLOBALLOC;
    // A read error, a stopped read, and damaged data (longer than the header says) alike.
    return LZERROR_READ;
}

}  // namespace

bool SzddExpander::HasSignature(std::span<const std::uint8_t> head) {
    return head.size() >= sizeof kSignature && std::memcmp(head.data(), kSignature, sizeof kSignature) == 0;
}

std::int32_t SzddExpander::Expand(SourceReader& source, CopySink& sink) {
    // A library built with another off_t cannot expand anything here.
    if (!LibraryFits()) return LZERROR_UNKNOWNALG;
    std::unique_ptr<msszdd_decompressor, DecompressorDeleter> decompressor(mspack_create_szdd_decompressor(&kSystem));
    if (!decompressor) return LZERROR_GLOBALLOC;
    Session session{{&source, &sink}};
    const char* name = reinterpret_cast<const char*>(&session);

    msszddd_header* header = decompressor->open(decompressor.get(), name);
    if (header == nullptr) {
        const int error = decompressor->last_error(decompressor.get());
        // The signature was there, so a format error is the algorithm byte.
        if (error == MSPACK_ERR_DATAFORMAT) return LZERROR_UNKNOWNALG;
        return FailureOf(source, sink, error);
    }
    // Only the signature of COMPRESS.EXE reaches here, never QBasic's variant.
    const bool normal = header->format == MSSZDD_FMT_NORMAL;
    const off_t length = header->length;
    if (!normal || length < 0 || length > INT32_MAX) {
        decompressor->close(decompressor.get(), header);
        return normal ? LZERROR_BADVALUE : LZERROR_UNKNOWNALG;
    }
    // mscompress writes one group (a flag byte and a literal) after the header of an empty
    // file; a group, at most 17 bytes, under the length 0 is an empty file.
    if (length == 0 && source.Peek(kGroupBytes + 1).size() <= kGroupBytes) {
        decompressor->close(decompressor.get(), header);
        return source.Failed() == SourceReader::Failure::None ? 0 : LZERROR_READ;
    }
    sink.SetLimit(static_cast<std::uint64_t>(length));
    const int error = decompressor->extract(decompressor.get(), header, name);
    decompressor->close(decompressor.get(), header);
    if (error != MSPACK_ERR_OK) return FailureOf(source, sink, error);
    // The decoder stops quietly where the data end: a truncated file expands short.
    if (source.Failed() != SourceReader::Failure::None || sink.Total() != static_cast<std::uint64_t>(length))
        return LZERROR_READ;
    return 0;
}

}  // namespace platform::lz

#include "platform/lz/Copier.h"

#include "platform/lz/CopySink.h"
#include "platform/lz/HandleTable.h"
#include "platform/lz/LzExpand.h"
#include "platform/lz/SzddExpander.h"

#include <climits>
#include <new>

namespace platform::lz {

namespace {

constexpr std::uint64_t kMaxResult = INT32_MAX;

std::int32_t CopyUnchanged(SourceReader& source, CopySink& sink) {
    // A file that cannot be counted in the result is refused before anything is written.
    auto size = source.File().Size();
    if (size && *size > source.Position() && *size - source.Position() > kMaxResult) return LZERROR_BADVALUE;
    for (auto chunk = source.Next(); !chunk.empty(); chunk = source.Next()) {
        if (!sink.Write(chunk.data(), chunk.size()))
            return sink.Failed() == CopySink::Failure::TooLong ? LZERROR_BADVALUE : LZERROR_WRITE;
    }
    if (source.Failed() == SourceReader::Failure::NoMemory) return LZERROR_GLOBALLOC;
    if (source.Failed() != SourceReader::Failure::None) return LZERROR_READ;
    // A file that ends short of the size it had at the start was cut while it was copied.
    return size && source.Position() < *size ? LZERROR_READ : 0;
}

// The control lives as long as one copy; the reader must not keep it.
class ControlScope {
public:
    ControlScope(SourceReader& source, const CopyControl& control) : source_(source) { source_.SetControl(&control); }
    ~ControlScope() { source_.SetControl(nullptr); }
    ControlScope(const ControlScope&) = delete;
    ControlScope& operator=(const ControlScope&) = delete;

private:
    SourceReader& source_;
};

// Expands or copies from where the source stands; the bytes written or an LZERROR_*.
std::int32_t Transfer(SourceReader& source, kernel::FileReplacement& destination, const CopyControl& control) {
    CopySink sink(destination, control, kMaxResult);
    source.ClearFailure();
    ControlScope scope(source, control);
    // Only a file read from its start can be one compressed file.
    const bool compressed = source.Position() == 0 && SzddExpander::HasSignature(source.Peek(8));
    std::int32_t result = compressed ? SzddExpander::Expand(source, sink) : CopyUnchanged(source, sink);
    if (result == 0 && !sink.Finish()) result = LZERROR_WRITE;
    if (result == 0) {
        // The copy looks like PlainCopy's: the source's last-write time. A time that cannot
        // be set loses no data, so it does not fail the copy.
        if (auto time = source.File().LastWriteTime()) (void)destination.Content().SetLastWriteTime(*time);
    }
    if (result < 0 &&
        (source.Failed() == SourceReader::Failure::Cancelled || sink.Failed() == CopySink::Failure::Cancelled)) {
        if (control.destinationClosed != nullptr && control.destinationClosed->load()) return LZERROR_BADOUTHANDLE;
        if (control.sourceClosed != nullptr && control.sourceClosed->load()) return LZERROR_BADINHANDLE;
        return LZERROR_WRITE;
    }
    return result < 0 ? result : static_cast<std::int32_t>(sink.Total());
}

}  // namespace

std::int32_t Copier::Run(int source, int destination, CopyControl control) {
    auto& table = HandleTable::Instance();
    auto from = table.Find(source);
    if (!from || from->GetKind() != LzFile::Kind::Source) return LZERROR_BADINHANDLE;
    auto to = table.Find(destination);
    if (!to || to->GetKind() != LzFile::Kind::Destination) return LZERROR_BADOUTHANDLE;
    if (!from->BeginCopy()) return LZERROR_BADINHANDLE;
    if (!to->BeginCopy()) {
        from->EndCopy(false);
        return LZERROR_BADOUTHANDLE;
    }
    control.sourceClosed = &from->ClosedFlag();
    control.destinationClosed = &to->ClosedFlag();
    std::int32_t result;
    try {
        result = Transfer(from->Reader(), to->Destination(), control);
    } catch (const std::bad_alloc&) {
        result = LZERROR_GLOBALLOC;
    }
    // A handle closed under the copy makes it fail, even when the last chunk was through.
    if (!from->EndCopy(result >= 0) && result >= 0) result = LZERROR_BADINHANDLE;
    if (!to->EndCopy(result >= 0) && result >= 0) result = LZERROR_BADOUTHANDLE;
    return result;
}

}  // namespace platform::lz

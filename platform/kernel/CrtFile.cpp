// Stream files of the C runtime on machine paths, with the text-mode translation.
#include "platform/kernel/CrtFile.h"

#include <algorithm>
#include <mutex>
#include <set>
#include <utility>

namespace platform::kernel {

namespace {

constexpr std::size_t kBufferSize = 64 * 1024;
// The C runtime ends a text-mode file at a Ctrl-Z, the end mark of DOS text files.
constexpr char kControlZ = 0x1A;

// Every file object of the process, for FlushAll.
std::mutex registryMutex;
// Built on first use, so a file object constructed during static initialisation finds the set
// ready. Callers hold registryMutex.
std::set<CrtFile*>& Registry() {
    static std::set<CrtFile*> files;
    return files;
}

}  // namespace

CrtFile::CrtFile() {
    const std::lock_guard lock(registryMutex);
    Registry().insert(this);
}

// Delegates to the default constructor because the registry holds addresses: the new object needs
// its own entry, and the old one keeps its entry until it is destroyed.
CrtFile::CrtFile(CrtFile&& other) noexcept : CrtFile() { *this = std::move(other); }

CrtFile& CrtFile::operator=(CrtFile&& other) noexcept {
    if (this != &other) {
        Close();
        file_ = std::move(other.file_);
        textMode_ = other.textMode_;
        append_ = other.append_;
        canRead_ = other.canRead_;
        canWrite_ = other.canWrite_;
        readBuffer_ = std::move(other.readBuffer_);
        readPosition_ = other.readPosition_;
        endOfFile_ = other.endOfFile_;
        writeBuffer_ = std::move(other.writeBuffer_);
        writeFailed_ = other.writeFailed_;
        other.readBuffer_.clear();
        other.writeBuffer_.clear();
    }
    return *this;
}

CrtFile::~CrtFile() {
    Close();
    const std::lock_guard lock(registryMutex);
    Registry().erase(this);
}

void CrtFile::FlushAll() {
    const std::lock_guard lock(registryMutex);
    for (CrtFile* file : Registry()) {
        if (file->IsOpen() && file->canWrite_) file->FlushWriteBuffer();
    }
}

// Needs r, w or a first, then at most one + and one of t or b in either order: rb+ and r+b pass,
// rbt and rw do not.
bool CrtFile::IsValidMode(const std::string& mode) {
    if (mode.empty() || (mode[0] != 'r' && mode[0] != 'w' && mode[0] != 'a')) return false;
    static const char* const kSuffixes[] = {"", "+", "t", "b", "+t", "+b", "t+", "b+"};
    std::string suffix = mode.substr(1);
    return std::any_of(std::begin(kSuffixes), std::end(kSuffixes), [&](const char* s) { return suffix == s; });
}

Result<CrtFile> CrtFile::Open(const std::string& windowsPath, const std::string& mode) {
    if (!IsValidMode(mode)) return Result<CrtFile>::Failure(ERROR_INVALID_PARAMETER);
    const bool plus = mode.find('+') != std::string::npos;
    std::uint32_t access = 0;
    std::uint32_t disposition = 0;
    switch (mode[0]) {
    case 'r':
        access = GENERIC_READ | (plus ? GENERIC_WRITE : 0);
        disposition = OPEN_EXISTING;
        break;
    case 'w':
        access = GENERIC_WRITE | (plus ? GENERIC_READ : 0);
        disposition = CREATE_ALWAYS;
        break;
    default:
        access = GENERIC_WRITE | (plus ? GENERIC_READ : 0);
        disposition = OPEN_ALWAYS;
        break;
    }
    auto file = File::Create(windowsPath, access, disposition);
    if (!file) return Result<CrtFile>::Failure(file.Error());
    CrtFile crt;
    crt.file_ = std::move(*file);
    crt.textMode_ = mode.find('b') == std::string::npos;
    // Appending is not part of the access asked for; FlushWriteBuffer seeks to the end before it
    // writes.
    crt.append_ = mode[0] == 'a';
    crt.canRead_ = (access & GENERIC_READ) != 0;
    crt.canWrite_ = (access & GENERIC_WRITE) != 0;
    return crt;
}

// Replaces the buffer with the next block, so callers have to use up the old one first. A read
// error and the end of the file both give false.
bool CrtFile::FillReadBuffer() {
    if (endOfFile_) return false;
    readBuffer_.resize(kBufferSize);
    auto n = file_.Read(readBuffer_.data(), readBuffer_.size());
    readPosition_ = 0;
    if (!n || *n == 0) {
        readBuffer_.clear();
        return false;
    }
    readBuffer_.resize(*n);
    return true;
}

int CrtFile::GetChar() {
    if (readPosition_ >= readBuffer_.size() && !FillReadBuffer()) return EOF;
    char c = readBuffer_[readPosition_++];
    if (textMode_) {
        if (c == kControlZ) {
            // Stays set until Write or Close clears it, so later reads end here too, whatever
            // follows the mark.
            endOfFile_ = true;
            readBuffer_.clear();
            readPosition_ = 0;
            return EOF;
        }
        if (c == '\r') {
            // The line feed after a carriage return may lie in the next block.
            if (readPosition_ >= readBuffer_.size() && !FillReadBuffer()) return '\r';
            if (readBuffer_[readPosition_] == '\n') {
                ++readPosition_;
                return '\n';
            }
        }
    }
    // Without the cast, byte 0xFF could be a negative char and look like EOF.
    return static_cast<unsigned char>(c);
}

// As with fgets, size counts the terminator: at most size - 1 characters come back, including the
// line feed if it was reached. A size of 1 gives an empty line without reading. Pending output is
// written first, so that it reaches the file before the read.
std::optional<std::string> CrtFile::ReadLine(std::size_t size) {
    if (!IsOpen() || !canRead_ || size == 0) return std::nullopt;
    if (!FlushWriteBuffer()) return std::nullopt;
    std::string line;
    while (line.size() + 1 < size) {
        if (readPosition_ >= readBuffer_.size() && !FillReadBuffer()) break;
        // Copy a run of plain characters at once; the special ones go through GetChar.
        const std::size_t limit = std::min(readBuffer_.size(), readPosition_ + (size - 1 - line.size()));
        std::size_t end = readPosition_;
        while (end < limit) {
            char c = readBuffer_[end];
            if (c == '\n' || (textMode_ && (c == '\r' || c == kControlZ))) break;
            ++end;
        }
        line.append(readBuffer_, readPosition_, end - readPosition_);
        readPosition_ = end;
        // A stop before the limit means a special character: for ab, carriage return, line feed in
        // text mode, the copy gives ab and GetChar one line feed. Otherwise the block or the size
        // ran out, and the loop condition decides.
        if (end < limit) {
            int c = GetChar();
            if (c == EOF) break;
            line += static_cast<char>(c);
            if (c == '\n') break;
        }
    }
    if (line.empty() && size > 1) return std::nullopt;
    return line;
}

// Reading ahead leaves the file position past what the caller has consumed: with 65536 bytes read
// and 100 used it seeks back 65436, so that a write lands where reading stopped.
bool CrtFile::DropReadBuffer() {
    bool ok = true;
    if (readPosition_ < readBuffer_.size()) {
        auto back = static_cast<std::int64_t>(readBuffer_.size() - readPosition_);
        ok = file_.Seek(-back, SeekOrigin::Current).Ok();
    }
    readBuffer_.clear();
    readPosition_ = 0;
    return ok;
}

// A failure drops the pending text and sets writeFailed_, which makes Write refuse and this method
// return false until Close resets it.
bool CrtFile::FlushWriteBuffer() {
    if (writeBuffer_.empty()) return !writeFailed_;
    bool ok = true;
    if (append_) ok = file_.Seek(0, SeekOrigin::End).Ok();
    if (ok) ok = file_.Write(writeBuffer_.data(), writeBuffer_.size()).Ok();
    writeBuffer_.clear();
    if (!ok) writeFailed_ = true;
    return ok;
}

// True may mean only that the text is buffered; a later flush can still fail.
bool CrtFile::Write(const std::string& text) {
    if (!IsOpen() || !canWrite_ || writeFailed_) return false;
    if (!readBuffer_.empty() && !DropReadBuffer()) return false;
    endOfFile_ = false;
    if (textMode_) {
        writeBuffer_.reserve(writeBuffer_.size() + text.size() + text.size() / 16);
        for (char c : text) {
            // Each line feed gets a carriage return, even one that already has it: CR LF is stored
            // as CR CR LF.
            if (c == '\n') writeBuffer_ += '\r';
            writeBuffer_ += c;
        }
    } else {
        writeBuffer_ += text;
    }
    if (writeBuffer_.size() >= kBufferSize) return FlushWriteBuffer();
    return true;
}

bool CrtFile::Flush() {
    if (!IsOpen()) return false;
    bool ok = FlushWriteBuffer();
    // The call stands left of && so that the file is flushed even after a failed write.
    if (canWrite_) ok = file_.Flush() == ERROR_SUCCESS && ok;
    return ok;
}

// The result of the last write is lost here, so a caller who needs it calls Flush first.
void CrtFile::Close() {
    if (IsOpen()) FlushWriteBuffer();
    file_.Close();
    readBuffer_.clear();
    readPosition_ = 0;
    writeBuffer_.clear();
    endOfFile_ = false;
    writeFailed_ = false;
}

}  // namespace platform::kernel

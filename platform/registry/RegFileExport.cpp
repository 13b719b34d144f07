// Writes .reg files as regedit does: CR LF line ends, a blank line after each key, hex data
// wrapped with ",\" before column 80 and continued after two blanks; version 5 in UTF-16LE,
// string data in hex(n) as UTF-16 too.
#include "platform/registry/RegFile.h"

#include "platform/registry/KeyName.h"
#include "platform/registry/RegFileUnicode.h"
#include "platform/registry/RegistryAccess.h"

#include <cstdio>
#include <sstream>

namespace platform::registry {

namespace {

// The parser takes LF as well, but the writer ends its lines with CR LF throughout.
constexpr const char* kLineEnd = "\r\n";
// The width is tested after a byte and its comma were added, so a line that was still short at 75
// characters grows to 78, and the backslash makes it 79. Raising this value by more than one or
// two would push wrapped lines past column 79.
constexpr std::size_t kHexLineWidth = 76;
constexpr std::size_t kProgressInterval = 1000;

// The format is read line by line and has no escape for a line break, so a name that holds one
// cannot be written as a key or value line.
bool HoldsLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

// Puts a backslash before each backslash and quote, the two escapes that the parser's QuotedText
// accepts: a\b becomes "a\\b".
std::string Quoted(std::string_view text) {
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '\\' || c == '"') quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

// Text that reads back as the same bytes: one terminating NUL, no other, and no line break.
bool IsPlainText(const std::string& data) {
    // The first NUL must be the last byte. The test for empty data has to come first: there size()
    // - 1 wraps round to npos, which is also what find returns.
    return !data.empty() && data.find('\0') == data.size() - 1 && !HoldsLineBreak(data);
}

// Walks a key and its subkeys depth first and writes them as text, counting as it goes. It keeps
// references to the stream, the store and the progress callback, so these must outlive it.
class Writer {
public:
    Writer(std::ostream& out, RegistryStore& store, const RegFileProgress& progress, RegFileFormat format)
        : out_(out), store_(store), progress_(progress), format_(format) {}

    void Tree(KeyId key, const std::string& path) {
        out_ << '[' << path << ']' << kLineEnd;
        for (const ValueEntry& value : store_.Values(key)) Value(path, value);
        out_ << kLineEnd;
        ++counts_.keys;
        // The total is passed as 0 because keys are counted during the walk and their number is
        // not known beforehand.
        if (progress_ && counts_.keys % kProgressInterval == 0) progress_(counts_.keys, 0);
        for (const KeyEntry& child : store_.Children(key)) {
            // Skipping a key leaves out its whole subtree, since Tree is not called for it, yet it
            // adds a single entry to the skipped list.
            if (HoldsLineBreak(child.name)) {
                Skip("the key", path + "\\" + child.name);
                continue;
            }
            Tree(child.id, path + "\\" + child.name);
        }
    }

    RegFileCounts Counts() const { return counts_; }

private:
    void Skip(const char* what, const std::string& name) {
        counts_.skipped.push_back(std::string(what) + " \"" + name +
                                  "\" has a line break in its name, which REGEDIT4 cannot hold");
    }

    // Tries the readable forms first and falls back to hex, which can hold data of any type and
    // length, such as a REG_SZ without its NUL or a REG_DWORD that is not four bytes long.
    void Value(const std::string& path, const ValueEntry& value) {
        if (HoldsLineBreak(value.name)) {
            Skip("a value of", path);
            return;
        }
        // The value with the empty name is the key's default value, written as @ without quotes.
        std::string line = value.name.empty() ? "@=" : Quoted(value.name) + "=";
        if (value.type == REG_SZ && IsPlainText(value.data)) {
            // The terminating NUL is dropped here, and the parser adds it again after quoted text.
            out_ << line << Quoted(std::string_view(value.data).substr(0, value.data.size() - 1)) << kLineEnd;
        } else if (value.type == REG_DWORD && value.data.size() == 4) {
            std::uint32_t number = 0;
            // The data is little-endian, so the loop starts at the highest byte: 10 27 00 00
            // becomes dword:00002710.
            for (int i = 3; i >= 0; --i) number = number << 8 | static_cast<unsigned char>(value.data[i]);
            char digits[16];
            std::snprintf(digits, sizeof digits, "dword:%08x", number);
            out_ << line << digits << kLineEnd;
        } else {
            char prefix[24];
            // Binary data has the short prefix; other types carry their number in hexadecimal,
            // which the parser reads back with the same base.
            if (value.type == REG_BINARY)
                std::snprintf(prefix, sizeof prefix, "hex:");
            else
                std::snprintf(prefix, sizeof prefix, "hex(%x):", value.type);
            // Just these three types hold text that version 5 stores as UTF-16. Converting other
            // types would change their bytes.
            const bool text = value.type == REG_SZ || value.type == REG_EXPAND_SZ || value.type == REG_MULTI_SZ;
            HexLines(line + prefix,
                     format_ == RegFileFormat::Regedit5 && text ? Cp1252DataToUtf16(value.data) : value.data);
        }
        ++counts_.values;
    }

    // The line comes in with name and prefix already in it, so they count towards the width of the
    // first line. Empty data writes the prefix alone.
    void HexLines(std::string line, const std::string& data) {
        for (std::size_t i = 0; i < data.size(); ++i) {
            char byte[4];
            std::snprintf(byte, sizeof byte, "%02x", static_cast<unsigned char>(data[i]));
            line += byte;
            // The last byte gets no comma, because the parser refuses a list that ends in one
            // without a continuation.
            if (i + 1 == data.size()) break;
            line += ',';
            if (line.size() >= kHexLineWidth) {
                out_ << line << '\\' << kLineEnd;
                line = "  ";
            }
        }
        out_ << line << kLineEnd;
    }

    std::ostream& out_;
    RegistryStore& store_;
    const RegFileProgress& progress_;
    RegFileFormat format_;
    RegFileCounts counts_;
};

// The text of the file in code page 1252.
RegFileCounts WriteText(std::ostream& out, std::string_view keyPath, const RegFileProgress& progress,
                        RegFileFormat format) {
    RegistryStore& store = CurrentStore();
    // The whole export runs in one read transaction, so the lookup of the key and the walk below
    // it belong together.
    return store.InTransaction(false, [&] {
        Writer writer(out, store, progress, format);
        out << (format == RegFileFormat::Regedit5 ? kRegedit5Header : "REGEDIT4") << kLineEnd << kLineEnd;
        if (keyPath.empty()) {
            // HKEY_CLASSES_ROOT is left out because it is a key below HKEY_LOCAL_MACHINE and is
            // written with it. PredefinedKey has a fixed id for both of these roots, so the result
            // can be dereferenced.
            for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER})
                writer.Tree(*PredefinedKey(store, root, false), RootKeyName(root));
            return writer.Counts();
        }
        const std::string_view rootName = keyPath.substr(0, keyPath.find('\\'));
        const std::optional<HKEY> root = RootKeyOfName(rootName);
        if (!root) throw StoreError(kernel::ERROR_FILE_NOT_FOUND, "unknown root key \"" + std::string(rootName) + "\"");
        // HKEY_CLASSES_ROOT may not exist yet. An export does not create it but ends in the "no
        // key" error below.
        const std::optional<KeyId> rootKey = PredefinedKey(store, *root, false);
        std::vector<std::string_view> names;
        bool found =
            rootKey.has_value() && SplitKeyPath(keyPath.substr(rootName.size()), names) == kernel::ERROR_SUCCESS;
        // The 0 is a mere placeholder: found is false whenever it is used, so neither the loop nor
        // Tree sees it.
        KeyId key = rootKey.value_or(0);
        std::string path = RootKeyName(*root);
        for (std::size_t i = 0; found && i < names.size(); ++i) {
            const std::optional<KeyId> child = store.FindChild(key, names[i]);
            found = child.has_value();
            key = child.value_or(0);
            // The path is built from the stored names and the full root name, so the file does not
            // repeat the caller's spelling, such as HKLM.
            if (found) path += "\\" + store.Name(key);
        }
        if (!found) throw StoreError(kernel::ERROR_FILE_NOT_FOUND, "no key \"" + std::string(keyPath) + "\"");
        writer.Tree(key, path);
        return writer.Counts();
    });
}

}  // namespace

RegFileCounts ExportRegFile(std::ostream& out, std::string_view keyPath, const RegFileProgress& progress,
                            RegFileFormat format) {
    if (format == RegFileFormat::Regedit4) return WriteText(out, keyPath, progress, format);
    // Version 5 is collected as code page 1252 text first and converted in one go, which puts a
    // single byte-order mark in front. If WriteText throws, nothing has reached out.
    std::ostringstream text;
    const RegFileCounts counts = WriteText(text, keyPath, progress, format);
    out << Utf16FileOf(text.view());
    return counts;
}

}  // namespace platform::registry

/*
 * Renders a run and its change plan for output, either as headed groups of plain lines or as one
 * JSON object. Both plan writers walk the same lists in the plan's order and share the wording of
 * actions and of registry data, so a change there shows in both outputs. The JSON path sends each
 * text through one quoting routine, after a code page conversion for Windows texts and without one
 * for host paths. Nothing is kept between calls; the writers only append to the stream they are
 * given.
 */
#include "platform/journal/ChangeReport.h"

#include "platform/journal/UtcTime.h"
#include "platform/kernel/HostNames.h"

#include <cstdio>
#include <functional>
#include <string_view>
#include <vector>

namespace platform::journal {

namespace {

// Two digits for each byte with commas between, so the bytes 01 FF give "01,ff"; empty data gives
// an empty text.
std::string Hex(const std::string& data) {
    std::string text;
    char byte[4];
    for (std::size_t i = 0; i < data.size(); ++i) {
        // The cast keeps bytes from 0x80 up from being sign-extended: as a negative int, FF would
        // print as ffffffff and be cut to fit the buffer.
        std::snprintf(byte, sizeof byte, "%02x", static_cast<unsigned char>(data[i]));
        if (i > 0) text += ',';
        text += byte;
    }
    return text;
}

// The Windows form is code page 1252; the host's terminal reads UTF-8, as host names are.
std::string PathText(const std::string& windows, const std::string& host, PathForm form) {
    // An entry without a Windows form falls back to its host path, whichever form was asked for.
    return windows.empty() || form == PathForm::Host ? host : kernel::HostNameOf(windows);
}

// The kind matters only for a deletion, where a directory is "removed"; a caller that wants one
// word for all kinds passes File.
const char* ActionWord(PathAction action, PathKind kind) {
    switch (action) {
    case PathAction::Created: return "created";
    case PathAction::Replaced: return "replaced";
    case PathAction::Deleted: return kind == PathKind::Directory ? "removed" : "deleted";
    }
    return "";
}

const char* KindWords(PathKind kind) {
    switch (kind) {
    case PathKind::File: return "Files";
    case PathKind::Directory: return "Directories";
    case PathKind::Shortcut: return "Shortcuts";
    }
    return "";
}

// A missing value and an empty one stay distinct: (none) against a pair of quotes.
std::string IniValue(const std::optional<std::string>& value) { return value ? "\"" + *value + "\"" : "(none)"; }

std::string RegistryValueText(const std::optional<RegistryValueData>& value) {
    return value ? RegistryDataText(*value) : "(none)";
}

// An empty name stands for the key's default value, which registry files write as @.
std::string ValueName(const std::string& name) { return name.empty() ? "@" : "\"" + name + "\""; }

// Four hex digits are enough for the codes passed in, control characters and 0xDC80 to 0xDCFF;
// backslash, u, digits and terminator take 7 of the 8 bytes.
std::string Escape(unsigned code) {
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\u%04x", code);
    return escape;
}

// The length of the well-formed UTF-8 sequence at the start of text, 0 for none.
std::size_t Utf8Length(std::string_view text) {
    // The text must not be empty, since its first byte is read unchecked; the loop in JsonUtf8
    // guarantees that.
    const auto lead = static_cast<unsigned char>(text[0]);
    // The high bits of the lead byte give the length: C3 >> 5 is 6, so 2 bytes; E2 >> 4 is 14, so
    // 3. A continuation byte such as 82 matches no case and gives 0.
    const std::size_t length = lead < 0x80         ? 1
                               : (lead >> 5) == 6  ? 2
                               : (lead >> 4) == 14 ? 3
                               : (lead >> 3) == 30 ? 4
                                                   : 0;
    if (length == 0 || length > text.size()) return 0;
    // The shift leaves only the payload bits of the lead: 0x1F, 0x0F or 0x07 for lengths 2, 3 and
    // 4. E2 82 AC thus starts as 2, becomes 0x82 and ends as 0x20AC.
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[k]);
        if ((next & 0xC0) != 0x80) return 0;
        c = (c << 6) | (next & 0x3F);
    }
    // Indexed by length, the smallest code that needs that many bytes. C0 80 decodes to 0, below
    // 0x80, and is refused as overlong. Encoded surrogates are refused as well, otherwise ED B3 BF
    // (U+DCFF) could not be told from an escaped byte FF.
    static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kSmallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    return length;
}

// A JSON string of UTF-8 text; a byte that is not part of well-formed UTF-8 becomes the lone
// surrogate U+DC80..U+DCFF, as Python's os.fsdecode writes it, so os.fsencode gives the
// bytes back exactly.
std::string JsonUtf8(std::string_view text) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const std::size_t length = Utf8Length(text.substr(i));
        if (length == 0) {
            out += Escape(0xDC00 + c);
            ++i;
            continue;
        }
        // Longer sequences are copied as they are; the tests after this one see only single ASCII
        // bytes.
        if (length > 1) {
            out += text.substr(i, length);
        } else if (c == '"') {
            out += "\\\"";
        } else if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7F) {
            out += Escape(c);
        } else {
            out += static_cast<char>(c);
        }
        i += length;
    }
    return out + "\"";
}

// A text of the Windows side (paths, names, INI and registry texts): code page 1252.
std::string Json(const std::string& text) { return JsonUtf8(kernel::HostNameOf(text)); }

// A host path: its bytes, in the lossless form of JsonUtf8.
std::string JsonHost(const std::string& path) { return JsonUtf8(path); }

// The bare word null marks a missing text, while an empty one is written as a quoted empty string.
std::string JsonOptional(const std::optional<std::string>& text) { return text ? Json(*text) : "null"; }

// The hex data carries the exact bytes, because the readable text beside it can lose some: a
// string is cut there at its first NUL.
std::string JsonValue(const std::optional<RegistryValueData>& value) {
    if (!value) return "null";
    return "{\"type\": " + std::to_string(value->type) + ", \"data\": " + Json(Hex(value->data)) +
           ", \"text\": " + Json(RegistryDataText(*value)) + "}";
}

}  // namespace

std::string RegistryDataText(const RegistryValueData& value) {
    if (value.type == 1) {
        std::string text = "\"";
        // Stored strings usually end in a NUL, which must not be shown. Without one, find gives
        // npos and substr takes the whole data.
        for (char c : value.data.substr(0, value.data.find('\0'))) {
            // Backslash and quote are escaped as in a registry file, so C:\A is shown as "C:\\A".
            if (c == '\\' || c == '"') text += '\\';
            text += c;
        }
        return text + "\"";
    }
    // A type 4 value of another size is no valid number and falls through to the hex form, shown
    // as hex(4): with its bytes.
    if (value.type == 4 && value.data.size() == 4) {
        std::uint32_t number = 0;
        // The bytes are stored lowest first, so they are taken from the last to the first: 10 27
        // 00 00 gives dword:00002710.
        for (int i = 3; i >= 0; --i) number = (number << 8) | static_cast<unsigned char>(value.data[i]);
        char buffer[20];
        std::snprintf(buffer, sizeof buffer, "dword:%08x", number);
        return buffer;
    }
    if (value.type == 3) return "hex:" + Hex(value.data);
    return "hex(" + std::to_string(value.type) + "):" + Hex(value.data);
}

// An ended run without a recorded exit code is shown with 0 here, while the JSON writes null for
// it.
std::string RunHeadline(const RunRecord& run) {
    std::string line = "Run " + std::to_string(run.id) + ": " + run.script;
    for (const std::string& argument : run.arguments) line += " " + argument;
    line += " (started " + UtcTimeText(run.started);
    if (run.ended)
        line += ", ended " + UtcTimeText(*run.ended) + ", exit code " + std::to_string(run.exitCode.value_or(0));
    else
        line += ", never ended";
    if (run.undone) line += ", undone";
    return line + ")";
}

void WriteRunsText(std::ostream& out, const std::vector<RunRecord>& runs) {
    if (runs.empty()) {
        out << "The journal holds no runs.\n";
        return;
    }
    out << "run  started                  exit  undone  script\n";
    for (const RunRecord& run : runs) {
        // The buffer takes only the short columns; script and arguments go straight to the stream,
        // so their length is not bound by it.
        char line[64];
        // A dash in the exit column means the run has not ended.
        const std::string exitCode = run.ended ? std::to_string(run.exitCode.value_or(0)) : "-";
        std::snprintf(line, sizeof line, "%3lld  %s  %4s  %-6s  ", static_cast<long long>(run.id),
                      UtcTimeText(run.started).c_str(), exitCode.c_str(), run.undone ? "yes" : "no");
        out << line << kernel::HostNameOf(run.script);
        for (const std::string& argument : run.arguments) out << " " << kernel::HostNameOf(argument);
        out << (run.ended ? "" : " (never ended)") << "\n";
    }
}

void WritePlanText(std::ostream& out, const ChangePlan& plan, PathForm form) {
    bool any = false;
    // Each group passes through here, so an empty one leaves no heading, and any tells at the end
    // whether something was written.
    auto group = [&](const std::string& heading, const std::vector<std::string>& lines) {
        if (lines.empty()) return;
        out << heading << ":\n";
        for (const std::string& line : lines) out << "  " << line << "\n";
        any = true;
    };
    // The loops fix the order of the headings, Files before Directories before Shortcuts, and
    // within a heading the plan's own order is kept. The path form applies to these lines only.
    for (PathKind kind : {PathKind::File, PathKind::Directory, PathKind::Shortcut}) {
        for (PathAction action : {PathAction::Created, PathAction::Replaced, PathAction::Deleted}) {
            std::vector<std::string> lines;
            for (const PathChange& change : plan.paths)
                if (change.kind == kind && change.action == action)
                    lines.push_back(PathText(change.windows, change.host, form));
            group(std::string(KindWords(kind)) + " " + ActionWord(action, kind), lines);
        }
    }
    std::vector<std::string> lines;
    for (const IniChange& line : plan.iniLines)
        lines.push_back(line.file + " [" + line.section + "] " + line.key + ": " + IniValue(line.before) + " -> " +
                        IniValue(line.after));
    group("INI lines", lines);
    // The list is reused from group to group and must be emptied first, or earlier lines would
    // show again under the next heading.
    lines.clear();
    // The destination NUL marks a deletion, so the source is named as the file to delete rather
    // than as one to move.
    for (const PendingRenameChange& rename : plan.pendingRenames)
        lines.push_back(rename.destination == "NUL" ? "delete " + rename.source
                                                    : rename.destination + " <- " + rename.source);
    group("Pending renames", lines);
    for (bool created : {true, false}) {
        lines.clear();
        for (const RegistryKeyChange& key : plan.registryKeys)
            if (key.created == created) lines.push_back(key.key);
        group(created ? "Registry keys created" : "Registry keys deleted", lines);
    }
    lines.clear();
    for (const RegistryValueChange& value : plan.registryValues)
        lines.push_back(value.key + " " + ValueName(value.name) + ": " + RegistryValueText(value.before) + " -> " +
                        RegistryValueText(value.after));
    group("Registry values", lines);
    // Notes count as content: a plan with nothing but notes does not end in "No changes."
    group("Notes", plan.notes);
    if (!any) out << "No changes.\n";
}

void WritePlanJson(std::ostream& out, const RunRecord& run, const ChangePlan& plan) {
    out << "{\"run\": " << run.id << ", \"script\": " << Json(run.script) << ", \"arguments\": [";
    for (std::size_t i = 0; i < run.arguments.size(); ++i) out << (i > 0 ? ", " : "") << Json(run.arguments[i]);
    out << "], \"started\": " << Json(UtcIsoTime(run.started))
        << ", \"ended\": " << (run.ended ? Json(UtcIsoTime(*run.ended)) : "null")
        << ", \"exitCode\": " << (run.exitCode ? std::to_string(*run.exitCode) : "null")
        << ", \"undone\": " << (run.undone ? "true" : "false") << ", \"changes\": [";
    // The first item follows the opening bracket without a comma; item then switches the
    // separator, so each later one is preceded by a comma.
    const char* separator = "\n  ";
    auto item = [&](const std::string& body) {
        out << separator << "{" << body << "}";
        separator = ",\n  ";
    };
    for (const PathChange& change : plan.paths) {
        const char* kind = change.kind == PathKind::File        ? "file"
                           : change.kind == PathKind::Directory ? "directory"
                                                                : "shortcut";
        // File is passed whatever the real kind, so that tools read "deleted" for directories too.
        // The host path goes through JsonHost because its bytes must not be converted from the
        // Windows code page.
        item(std::string("\"kind\": \"") + kind + "\", \"action\": \"" + ActionWord(change.action, PathKind::File) +
             "\", \"windows\": " + Json(change.windows) + ", \"host\": " + JsonHost(change.host));
    }
    for (const IniChange& line : plan.iniLines)
        item("\"kind\": \"iniLine\", \"file\": " + Json(line.file) + ", \"section\": " + Json(line.section) +
             ", \"key\": " + Json(line.key) + ", \"before\": " + JsonOptional(line.before) +
             ", \"after\": " + JsonOptional(line.after));
    for (const PendingRenameChange& rename : plan.pendingRenames)
        item("\"kind\": \"pendingRename\", \"destination\": " + Json(rename.destination) +
             ", \"source\": " + Json(rename.source));
    for (const RegistryKeyChange& key : plan.registryKeys)
        item(std::string("\"kind\": \"registryKey\", \"action\": \"") + (key.created ? "created" : "deleted") +
             "\", \"key\": " + Json(key.key));
    for (const RegistryValueChange& value : plan.registryValues)
        item("\"kind\": \"registryValue\", \"key\": " + Json(value.key) + ", \"name\": " + Json(value.name) +
             ", \"before\": " + JsonValue(value.before) + ", \"after\": " + JsonValue(value.after));
    for (const std::string& note : plan.notes) item("\"kind\": \"note\", \"text\": " + Json(note));
    // The closing bracket gets its own line only when an item was written. The test must name each
    // list written above, so a list added to the plan belongs here too.
    out << (plan.paths.empty() && plan.iniLines.empty() && plan.pendingRenames.empty() && plan.registryKeys.empty() &&
                    plan.registryValues.empty() && plan.notes.empty()
                ? "]}"
                : "\n]}");
}

}  // namespace platform::journal

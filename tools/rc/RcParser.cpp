/*
 * Reads a resource script from disk and collects its string tables, dialogs, file resources and
 * symbols into one RcScript. Parser takes a statement at a time from its lexer and hands each
 * DIALOG to ParseDialog, which works on that same lexer and returns it positioned after END. The
 * first error throws, so the caller gets a complete script or none.
 */
#include "tools/rc/RcDialogParser.h"
#include "tools/rc/RcLexer.h"
#include "tools/rc/RcScript.h"

#include <fstream>
#include <iterator>
#include <set>

namespace tools::rc {

namespace {

std::string ReadWhole(const std::filesystem::path& path) {
    // Binary mode keeps the bytes of embedded files unchanged; text mode on Windows would
    // translate line endings.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw RcError("cannot open \"" + path.string() + "\"");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool IsBegin(const RcToken& t) { return (t.kind == RcToken::Name && t.text == "BEGIN") || t.text == "{"; }
bool IsEnd(const RcToken& t) { return (t.kind == RcToken::Name && t.text == "END") || t.text == "}"; }

class Parser {
public:
    Parser(const std::filesystem::path& path, const std::string& source)
        : lexer_(source, path.filename().string()), directory_(path.parent_path()) {}

    RcScript Run() {
        for (RcToken token = lexer_.Next(); token.kind != RcToken::End; token = lexer_.Next()) {
            if (token.kind == RcToken::Name && token.text == "STRINGTABLE") {
                ParseStringTable();
            } else if (token.kind == RcToken::Number || token.kind == RcToken::Name) {
                ParseNamedOrNumberedResource(token);
            } else {
                lexer_.Fail(token.line, "unexpected \"" + token.text + "\"");
            }
        }
        // Copied only at the end, because the lexer adds symbols as it meets their #define lines
        // throughout the script.
        script_.symbols = lexer_.Defined();
        return std::move(script_);
    }

private:
    void ParseStringTable() {
        // Names between STRINGTABLE and BEGIN, such as memory options, are skipped without effect.
        RcToken token = lexer_.Next();
        while (token.kind == RcToken::Name && !IsBegin(token)) token = lexer_.Next();
        if (!IsBegin(token)) lexer_.Fail(token.line, "STRINGTABLE without BEGIN");
        for (token = lexer_.Next(); !IsEnd(token); token = lexer_.Next()) {
            if (token.kind != RcToken::Number) lexer_.Fail(token.line, "string id expected");
            RcToken text = lexer_.Next();
            // The comma is optional: both 7, "Open" and 7 "Open" define string 7.
            if (text.text == ",") text = lexer_.Next();
            if (text.kind != RcToken::String) lexer_.Fail(text.line, "string text expected");
            // The set belongs to the parser, so an id must be unique across all string tables of
            // the script, not just within one.
            if (!stringIds_.insert(token.number).second) {
                lexer_.Fail(token.line, "string id " + std::to_string(token.number) + " defined twice");
            }
            script_.strings.push_back({token.number, text.text});
        }
    }

    void ParseNamedOrNumberedResource(const RcToken& id) {
        const RcToken type = lexer_.Next();
        if (type.kind != RcToken::Name) lexer_.Fail(type.line, "resource type expected");
        if (type.text == "DIALOG") {
            script_.dialogs.push_back(ParseDialog(lexer_, id));
            return;
        }
        // Only a dialog may go by a name. For other types the type word is stored as written,
        // unchecked.
        if (id.kind != RcToken::Number) lexer_.Fail(id.line, "file resources need a number");
        const RcToken file = lexer_.Next();
        if (file.kind != RcToken::String) lexer_.Fail(file.line, "file name expected after " + type.text);
        // The path is resolved against the script's directory, not the working directory.
        const std::string bytes = ReadWhole(directory_ / file.text);
        script_.files.push_back({type.text, id.number, std::vector<std::uint8_t>(bytes.begin(), bytes.end())});
    }

    RcLexer lexer_;
    std::filesystem::path directory_;
    std::set<unsigned> stringIds_;
    RcScript script_;
};

}  // namespace

RcScript ParseRcFile(const std::filesystem::path& path) {
    // The lexer holds only a view of this text, so it must outlive the parser.
    const std::string source = ReadWhole(path);
    return Parser(path, source).Run();
}

}  // namespace tools::rc

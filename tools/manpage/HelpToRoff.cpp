/*
 * Turns a help text of fixed layout into a man page in one pass over its lines. The usage forms
 * and the one-line summary are taken off the front first, since they become SYNOPSIS and NAME, and
 * a text without them is refused with LayoutError. The remaining lines go in order to BodyWriter,
 * which decides by indentation and by the line before whether each is a heading, a paragraph, an
 * item or literal text. The lines are views into the caller's text, which therefore has to outlive
 * the conversion.
 */
#include "tools/manpage/HelpToRoff.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <vector>

namespace tools::manpage {

namespace {

// A newline at the very end does not produce an extra empty line, while an empty line in the
// middle is kept. A last line without a newline is taken whole.
std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        lines.push_back(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    return lines;
}

// Only spaces count; a tab is already text. A line of nothing but spaces returns its full length,
// which is what Blank relies on.
std::size_t Indent(std::string_view line) {
    const std::size_t first = line.find_first_not_of(' ');
    return first == std::string_view::npos ? line.size() : first;
}

bool Blank(std::string_view line) { return Indent(line) == line.size(); }

std::string_view Trimmed(std::string_view line) {
    line.remove_prefix(Indent(line));
    while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
    return line;
}

// Text as roff prints it: a backslash is \e, a minus \- (so options copy as typed), and a
// line that would begin with a control character is protected by \&.
std::string Escaped(std::string_view text) {
    std::string out;
    // The protection is needed only at the start of an output line. Within a line \& prints
    // nothing, so fragments may be escaped separately and joined.
    if (!text.empty() && (text[0] == '.' || text[0] == '\'')) out += "\\&";
    for (const char c : text) {
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
    }
    return out;
}

std::string Upper(std::string_view text) {
    std::string out(text);
    // The parameter is unsigned char because toupper is undefined for negative values other than
    // EOF.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::toupper(c); });
    return out;
}

// The section a heading line opens, or none for any other line.
std::optional<std::string> Heading(std::string_view line) {
    // Only a known name at column 0 with the colon as its last character opens a section:
    // "Options:" gives "OPTIONS", while "Note:" stays paragraph text.
    if (line.empty() || line.back() != ':' || Indent(line) != 0) return std::nullopt;
    const std::string_view name = line.substr(0, line.size() - 1);
    for (const std::string_view heading : HeadingNames)
        if (heading == name) return Upper(name);
    return std::nullopt;
}

// Writes the body below NAME and SYNOPSIS line by line, keeping track of the open
// paragraph, item and literal block.
class BodyWriter {
public:
    explicit BodyWriter(std::string& out) : out_(out) {}

    // The order of the tests matters: headings also stand at column 0, so they have to be
    // recognized before paragraphs.
    void Line(std::string_view line) {
        // A blank line ends the paragraph but leaves the item open, so deeper text after the gap
        // still belongs to that item.
        if (Blank(line)) {
            EndLiteral();
            inParagraph_ = false;
            return;
        }
        if (const std::optional<std::string> heading = Heading(line)) {
            EndLiteral();
            out_ += ".SH " + *heading + "\n";
            inItem_ = inParagraph_ = false;
            return;
        }
        const std::size_t indent = Indent(line);
        if (indent == 0) {
            EndLiteral();
            // Only the first line of a paragraph writes .PP; the next ones at column 0 are joined
            // to it by roff's filling.
            if (!inParagraph_) out_ += ".PP\n";
            inItem_ = false;
            inParagraph_ = true;
            out_ += Escaped(Trimmed(line)) + "\n";
        } else if (indent == 2) {
            Item(Trimmed(line));
        } else if (inItem_ && (!textIndent_ || indent <= *textIndent_)) {
            EndLiteral();
            // The first text line below an item fixes its text column. If that is 6, later lines
            // indented 3 to 6 continue the text and a line at 8 becomes literal.
            textIndent_ = textIndent_.value_or(indent);
            out_ += Escaped(Trimmed(line)) + "\n";
        } else {
            // Removes the item's own text column and keeps the extra depth: with text at 6, a line
            // at 8 keeps two blanks. textIndent_ has a value whenever inItem_ is set here, since
            // an item without one takes the branch above.
            Literal(line.substr(inItem_ ? *textIndent_ : 0));
        }
    }

    // Has to follow the last line, or a literal block at the end of the text would stay without
    // its .fi.
    void End() { EndLiteral(); }

private:
    void Item(std::string_view text) {
        EndLiteral();
        // Single blanks belong to the term, so "create ARCHIVE [--stored] FILE..." is one term,
        // and "--help      shows this help" splits after "--help".
        const std::size_t gap = text.find("  ");
        const std::string_view term = text.substr(0, gap);
        out_ += ".TP\n\\fB" + Escaped(term) + "\\fR\n";
        if (gap != std::string_view::npos) out_ += Escaped(Trimmed(text.substr(gap))) + "\n";
        inItem_ = true;
        inParagraph_ = false;
        // Each item finds its text column anew from its next deeper line.
        textIndent_.reset();
    }

    void Literal(std::string_view line) {
        if (!inLiteral_) out_ += ".nf\n";
        inLiteral_ = true;
        // Leading blanks stay: in no-fill mode roff keeps them as the indentation.
        out_ += Escaped(line) + "\n";
    }

    // Does nothing when no block is open, so each branch that writes ordinary text can call it
    // first.
    void EndLiteral() {
        if (inLiteral_) out_ += ".fi\n";
        inLiteral_ = false;
    }

    std::string& out_;
    bool inParagraph_ = false;
    bool inItem_ = false;
    bool inLiteral_ = false;
    std::optional<std::size_t> textIndent_;
};

}  // namespace

std::string HelpToRoff(std::string_view help, const PageInfo& info) {
    const std::vector<std::string_view> lines = Lines(help);
    constexpr std::string_view usagePrefix = "usage: ";
    if (lines.empty() || !lines[0].starts_with(usagePrefix))
        throw LayoutError("the help text does not begin with \"usage: \"");
    std::size_t next = 0;
    std::vector<std::string_view> forms{lines[next++].substr(usagePrefix.size())};
    // Further forms are the indented lines directly below. A line at column 0 ends them too, so
    // the blank line before the sentence is not required.
    while (next < lines.size() && !Blank(lines[next]) && Indent(lines[next]) > 0)
        forms.push_back(Trimmed(lines[next++]));
    while (next < lines.size() && Blank(lines[next])) ++next;
    // A heading in this place means that the sentence is missing, and NAME would have nothing to
    // say.
    if (next >= lines.size() || Indent(lines[next]) != 0 || Heading(lines[next]))
        throw LayoutError("the usage is not followed by a sentence saying what the program does");
    std::string summary(Trimmed(lines[next++]));
    // NAME takes a single line, so a sentence running on is refused rather than cut.
    if (next < lines.size() && !Blank(lines[next]))
        throw LayoutError("the sentence after the usage is longer than one line");
    if (summary.ends_with('.')) summary.pop_back();

    std::string out =
        ".TH " + Escaped(Upper(info.program)) + " 1 \"\" \"" + Escaped(info.source) + "\" \"User Commands\"\n";
    // Paths, registry keys and options are never hyphenated across lines.
    out += ".nh\n";
    out += ".SH NAME\n" + Escaped(info.program) + " \\- " + Escaped(summary) + "\n";
    out += ".SH SYNOPSIS\n.nf\n";
    for (const std::string_view form : forms) {
        // Only the leading program name is set in bold; a form that starts otherwise is written
        // plain.
        if (form.starts_with(info.program))
            out += "\\fB" + Escaped(info.program) + "\\fR" + Escaped(form.substr(info.program.size())) + "\n";
        else
            out += Escaped(form) + "\n";
    }
    out += ".fi\n";
    while (next < lines.size() && Blank(lines[next])) ++next;
    // The text before the first heading describes the program.
    if (next < lines.size() && !Heading(lines[next])) out += ".SH DESCRIPTION\n";
    // Appends to the same string, so it may start only once the header sections are complete.
    BodyWriter body(out);
    for (; next < lines.size(); ++next) body.Line(lines[next]);
    body.End();
    return out;
}

}  // namespace tools::manpage

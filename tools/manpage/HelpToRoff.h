// A program's --help text turned into its manual page (roff, the man macros).
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace tools::manpage {

// A help text that does not have the layout below.
struct LayoutError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The help text's layout, which every program's --help keeps:
//
//   usage: PROGRAM ...                 SYNOPSIS: one line per form, further forms
//          PROGRAM ...                 indented under the first
//                                      (blank line)
//   One sentence: what it does.        NAME
//                                      (blank line)
//   Text at column 0                   paragraphs of DESCRIPTION
//   Options:                           a heading (one of HeadingNames) opens a section
//     TERM    text                     an item: TERM at column 2, its text after two
//         text continued                blanks or on the next, deeper lines
//             literal line             deeper than the item's text: kept as written
//   Text at column 0                   a paragraph of the section
//
// Other text, indented but outside any item, is kept as written.
struct PageInfo {
    std::string program;  // the page's name, e.g. "bunch"
    std::string source;   // the footer, e.g. "setup-engine 1.0.0"
};

// The headings a help text may use, in the order a manual page has its sections.
inline constexpr std::string_view HeadingNames[] = {"Commands",    "Verbs", "Options",  "Environment",
                                                    "Exit status", "Files", "Examples", "See also"};

std::string HelpToRoff(std::string_view help, const PageInfo& info);

}  // namespace tools::manpage

/*
 * Turns the tokens of one DIALOG statement into a DialogResource: position and size first, then
 * frame options up to BEGIN, then one control per statement up to END. The lexer is shared by
 * reference with the caller, so parsing starts where that lexer stands and leaves it just after
 * END. The helpers consume tokens as they check them and report a wrong one through the lexer's
 * Fail, which throws, so a half-read dialog is never returned. Two tables supply the style bits by
 * name and the class and default style of the short control statements.
 */
#include "tools/rc/RcDialogParser.h"

#include "platform/gui/DialogTemplate.h"

#include <map>

namespace tools::rc {

namespace gui = platform::gui;

namespace {

// The lookup is case-sensitive, and a name missing here stops the parse in Style. A script can
// still use other bits by writing them as a number or as a symbol it has defined, since neither
// goes through this table.
const std::map<std::string, std::uint32_t>& StyleNames() {
    static const std::map<std::string, std::uint32_t> names = {
        {"WS_POPUP", gui::WS_POPUP},
        {"WS_CHILD", gui::WS_CHILD},
        {"WS_VISIBLE", gui::WS_VISIBLE},
        {"WS_DISABLED", gui::WS_DISABLED},
        {"WS_CAPTION", gui::WS_CAPTION},
        {"WS_BORDER", gui::WS_BORDER},
        {"WS_VSCROLL", gui::WS_VSCROLL},
        {"WS_HSCROLL", gui::WS_HSCROLL},
        {"WS_SYSMENU", gui::WS_SYSMENU},
        {"WS_GROUP", gui::WS_GROUP},
        {"WS_TABSTOP", gui::WS_TABSTOP},
        {"DS_SETFONT", gui::DS_SETFONT},
        {"DS_MODALFRAME", gui::DS_MODALFRAME},
        {"BS_PUSHBUTTON", gui::BS_PUSHBUTTON},
        {"BS_DEFPUSHBUTTON", gui::BS_DEFPUSHBUTTON},
        {"BS_AUTOCHECKBOX", gui::BS_AUTOCHECKBOX},
        {"BS_GROUPBOX", gui::BS_GROUPBOX},
        {"ES_LEFT", gui::ES_LEFT},
        {"ES_MULTILINE", gui::ES_MULTILINE},
        {"ES_AUTOVSCROLL", gui::ES_AUTOVSCROLL},
        {"ES_AUTOHSCROLL", gui::ES_AUTOHSCROLL},
        {"ES_READONLY", gui::ES_READONLY},
        {"SS_LEFT", gui::SS_LEFT},
        {"SS_CENTER", gui::SS_CENTER},
        {"SS_RIGHT", gui::SS_RIGHT},
        {"SS_PATHELLIPSIS", gui::SS_PATHELLIPSIS},
    };
    return names;
}

// What a short control statement leaves unsaid. The default style omits WS_CHILD and WS_VISIBLE,
// which Control adds for every kind. Where hasText is false the statement starts with its id, and
// reading a text first would fail on that number.
struct ControlKind {
    const char* className;
    std::uint32_t defaultStyle;
    bool hasText;
};

// The control statements and their default styles, as the resource compiler of the
// system gives them; every control is also a visible child window.
const std::map<std::string, ControlKind>& ControlKinds() {
    static const std::map<std::string, ControlKind> kinds = {
        {"LTEXT", {"STATIC", gui::SS_LEFT | gui::WS_GROUP, true}},
        {"RTEXT", {"STATIC", gui::SS_RIGHT | gui::WS_GROUP, true}},
        {"CTEXT", {"STATIC", gui::SS_CENTER | gui::WS_GROUP, true}},
        {"PUSHBUTTON", {"BUTTON", gui::BS_PUSHBUTTON | gui::WS_TABSTOP, true}},
        {"DEFPUSHBUTTON", {"BUTTON", gui::BS_DEFPUSHBUTTON | gui::WS_TABSTOP, true}},
        {"AUTOCHECKBOX", {"BUTTON", gui::BS_AUTOCHECKBOX | gui::WS_TABSTOP, true}},
        {"GROUPBOX", {"BUTTON", gui::BS_GROUPBOX, true}},
        {"EDITTEXT", {"EDIT", gui::ES_LEFT | gui::WS_BORDER | gui::WS_TABSTOP, false}},
    };
    return kinds;
}

class DialogParser {
public:
    explicit DialogParser(RcLexer& lexer) : lexer_(lexer) {}

    DialogResource Run(const RcToken& nameOrNumber) {
        DialogResource dialog;
        // The lexer has already replaced defined symbols, so a dialog headed by a #define name
        // arrives here as a number; only an undefined name is kept as text.
        if (nameOrNumber.kind == RcToken::Number)
            dialog.number = nameOrNumber.number;
        else
            dialog.name = nameOrNumber.text;
        dialog.x = Integer();
        Comma();
        dialog.y = Integer();
        Comma();
        dialog.width = Integer();
        Comma();
        dialog.height = Integer();
        // The options may come in any order or be absent. End of input is not a Name token, so a
        // missing BEGIN fails here instead of looping.
        for (RcToken option = lexer_.Next();; option = lexer_.Next()) {
            if (IsBegin(option)) break;
            if (option.kind != RcToken::Name) lexer_.Fail(option.line, "dialog option expected");
            if (option.text == "STYLE") {
                dialog.style = Style(0);
            } else if (option.text == "CAPTION") {
                dialog.caption = String();
            } else if (option.text == "FONT") {
                dialog.fontPointSize = Integer();
                Comma();
                dialog.fontName = String();
                // A dialog template holds a point size and face name only when DS_SETFONT is set,
                // so the FONT option brings the bit along without the script naming it.
                dialog.style |= gui::DS_SETFONT;
            } else {
                lexer_.Fail(option.line, "unknown dialog option " + option.text);
            }
        }
        // End of input does not count as END: it goes to Control, matches no statement there and
        // fails, which ends the loop.
        for (RcToken statement = lexer_.Next(); !IsEnd(statement); statement = lexer_.Next()) {
            dialog.controls.push_back(Control(statement));
        }
        return dialog;
    }

private:
    static bool IsBegin(const RcToken& t) { return t.text == "BEGIN" || t.text == "{"; }
    static bool IsEnd(const RcToken& t) { return t.text == "END" || t.text == "}"; }

    // The lexer has no signed numbers, so a minus sign arrives as a token of its own: -5 is read
    // as "-" and then 5, and is negated here.
    int Integer() {
        RcToken token = lexer_.Next();
        bool negative = false;
        if (token.text == "-") {
            negative = true;
            token = lexer_.Next();
        }
        if (token.kind != RcToken::Number) lexer_.Fail(token.line, "number expected");
        return negative ? -static_cast<int>(token.number) : static_cast<int>(token.number);
    }

    std::string String() {
        const RcToken token = lexer_.Next();
        if (token.kind != RcToken::String) lexer_.Fail(token.line, "quoted text expected");
        return token.text;
    }

    void Comma() {
        const RcToken token = lexer_.Next();
        if (token.text != ",") lexer_.Fail(token.line, "\",\" expected");
    }

    // Peeks, because without a comma the next token already belongs to the following control
    // statement or is the closing END.
    bool OptionalComma() {
        if (lexer_.Peek().text != ",") return false;
        lexer_.Next();
        return true;
    }

    // Style names joined by "|"; "NOT name" takes a style away from the defaults.
    std::uint32_t Style(std::uint32_t defaults) {
        // Terms apply from left to right, so a later one wins. From 0, "1 | 4 | NOT 1" gives 1,
        // then 5, then 4; "NOT 1 | 1" from 1 gives 0, then 1 again.
        std::uint32_t style = defaults;
        for (;;) {
            RcToken token = lexer_.Next();
            bool remove = false;
            if (token.kind == RcToken::Name && token.text == "NOT") {
                remove = true;
                token = lexer_.Next();
            }
            std::uint32_t value = 0;
            if (token.kind == RcToken::Number) {
                value = token.number;
            } else {
                const auto found = StyleNames().find(token.text);
                // Fail throws, so found is a valid entry on the next line.
                if (found == StyleNames().end()) lexer_.Fail(token.line, "unknown style " + token.text);
                value = found->second;
            }
            style = remove ? style & ~value : style | value;
            // Only a "|" continues the expression; whatever else follows is left in the lexer for
            // the caller, such as the comma that CONTROL expects after its style.
            if (lexer_.Peek().text != "|") return style;
            lexer_.Next();
        }
    }

    void Place(ControlResource& control) {
        control.x = Integer();
        Comma();
        control.y = Integer();
        Comma();
        control.width = Integer();
        Comma();
        control.height = Integer();
    }

    ControlResource Control(const RcToken& statement) {
        constexpr std::uint32_t kChild = gui::WS_CHILD | gui::WS_VISIBLE;
        ControlResource control;
        // CONTROL spells everything out and puts its style before the position, while the short
        // statements put an optional style last. Its class name is taken as written, with no check
        // against the table.
        if (statement.text == "CONTROL") {
            control.text = String();
            Comma();
            control.id = Integer();
            Comma();
            control.className = String();
            Comma();
            control.style = Style(kChild);
            Comma();
            Place(control);
            return control;
        }
        const auto kind = ControlKinds().find(statement.text);
        if (kind == ControlKinds().end()) lexer_.Fail(statement.line, "unknown control statement " + statement.text);
        control.className = kind->second.className;
        if (kind->second.hasText) {
            control.text = String();
            Comma();
        }
        control.id = Integer();
        Comma();
        Place(control);
        // Set before the optional style is read, so that style edits the defaults instead of
        // replacing them: an LTEXT ending in ", NOT WS_GROUP" loses that one bit and stays a
        // visible child.
        control.style = kChild | kind->second.defaultStyle;
        if (OptionalComma()) control.style = Style(control.style);
        return control;
    }

    RcLexer& lexer_;
};

}  // namespace

DialogResource ParseDialog(RcLexer& lexer, const RcToken& nameOrNumber) {
    return DialogParser(lexer).Run(nameOrNumber);
}

}  // namespace tools::rc

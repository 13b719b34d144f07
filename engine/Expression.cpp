#include "engine/Expression.h"

#include "engine/CommandMap.h"
#include "engine/Diagnostics.h"
#include "engine/VariableTable.h"
#include "platform/kernel/CharCase.h"
#include "resources/ResourceIds.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace engine {

namespace kernel = platform::kernel;

namespace {

constexpr int kStackLimit = 9;

// The evaluation stack with its count. Taking from an empty stack gives 0 and lets the
// count go below zero, so that the underflow checks after each term see what the
// calculation did, while no value is ever read from outside the stack. The values live
// in the object up to a depth the checks allow, beyond it on the heap: an expression is
// evaluated for every eval and if, and a heap block for each was much of their cost.
class Calculator {
public:
    void Push(std::int32_t value) {
        if (++depth_ <= 0) return;
        if (count_ < inline_.size())
            inline_[count_] = value;
        else
            overflow_.push_back(value);
        ++count_;
    }
    std::int32_t Pop() {
        --depth_;
        if (count_ == 0) return 0;
        return Take();
    }
    int Depth() const { return depth_; }
    std::int32_t Top() const { return count_ <= inline_.size() ? inline_[count_ - 1] : overflow_.back(); }
    int radix = 10;

private:
    std::int32_t Take() {
        --count_;
        if (count_ < inline_.size()) return inline_[count_];
        const std::int32_t value = overflow_.back();
        overflow_.pop_back();
        return value;
    }

    std::array<std::int32_t, kStackLimit + 2> inline_{};
    std::vector<std::int32_t> overflow_;
    std::size_t count_ = 0;
    int depth_ = 0;
};

std::int32_t Wrap(std::int64_t value) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(value)); }

// S is the value below the top, T the top. Division by zero and the one quotient that
// does not fit in 32 bits are script errors; the calculation goes on with 0.
std::int32_t Divide(std::string_view op, std::int32_t s, std::int32_t t) {
    if (t == 0) {
        ScriptError(resources::IDS_DIVISION_BY_ZERO);
        return 0;
    }
    if (s == std::numeric_limits<std::int32_t>::min() && t == -1) {
        if (op != "/") return 0;
        ScriptError(resources::IDS_QUOTIENT_OVERFLOW);
        return 0;
    }
    return op == "/" ? s / t : s % t;
}

bool ApplyBinary(std::string_view op, Calculator& calc) {
    static constexpr std::array<std::string_view, 14> kOperators = {"+", "-", "*",  "/", "mod", "&",  "|",
                                                                    "^", "=", "!=", "<", ">",   "<=", ">="};
    if (std::find(kOperators.begin(), kOperators.end(), op) == kOperators.end()) return false;
    const std::int32_t t = calc.Pop();
    const std::int32_t s = calc.Pop();
    const std::int64_t a = s;
    const std::int64_t b = t;
    std::int32_t result = 0;
    if (op == "+")
        result = Wrap(a + b);
    else if (op == "-")
        result = Wrap(a - b);
    else if (op == "*")
        result = Wrap(a * b);
    else if (op == "/" || op == "mod")
        result = Divide(op, s, t);
    else if (op == "&")
        result = s & t;
    else if (op == "|")
        result = s | t;
    else if (op == "^")
        result = s ^ t;
    else if (op == "=")
        result = s == t;
    else if (op == "!=")
        result = s != t;
    else if (op == "<")
        result = t < s;
    else if (op == ">")
        result = t > s;
    else if (op == "<=")
        result = t <= s;
    else
        result = t >= s;
    calc.Push(result);
    return true;
}

std::string RadixText(std::int32_t value, int radix) {
    // A radix that no digits can express keeps the decimal text.
    if (radix == 10 || radix < 2 || radix > 36) return std::to_string(value);
    auto bits = static_cast<std::uint32_t>(value);
    const auto base = static_cast<std::uint32_t>(radix);
    std::string text;
    do {
        text.insert(text.begin(), "0123456789abcdefghijklmnopqrstuvwxyz"[bits % base]);
        bits /= base;
    } while (bits != 0);
    return text;
}

// The operator a word names: its letters lower-cased. Longer words are no operators.
constexpr std::size_t kLongestOperator = 5;

void ApplyTerm(Calculator& calc, const Token& term) {
    if (term.IsNumber()) {
        calc.Push(term.number);
        return;
    }
    char lower[kLongestOperator];
    const std::size_t length = std::min(term.text.size(), kLongestOperator);
    for (std::size_t i = 0; i < length; ++i) lower[i] = kernel::ToLowerAscii(term.text[i]);
    const std::string_view word = term.text.size() <= kLongestOperator ? std::string_view(lower, length) : "";
    // A one-character word is always an operator, so one-letter variables cannot be used.
    if (word.size() == 1 && std::string_view("+-*/&|^=<>!~").find(word[0]) == std::string_view::npos) {
        ScriptError(resources::IDS_UNRECOGNIZED_OPERATOR, {term.text});
        return;
    }
    if (ApplyBinary(word, calc)) return;
    if (word == "!") {
        calc.Push(calc.Pop() == 0);
    } else if (word == "~") {
        calc.Push(~calc.Pop());
    } else if (word == "dup") {
        const std::int32_t t = calc.Pop();
        calc.Push(t);
        calc.Push(t);
    } else if (word == "drop") {
        calc.Pop();
    } else if (word == "swap") {
        const std::int32_t t = calc.Pop();
        const std::int32_t s = calc.Pop();
        calc.Push(t);
        calc.Push(s);
    } else if (word == "radix") {
        calc.radix = calc.Pop();
    } else {
        calc.Push(Variables().GetVarNumber(term.text));
    }
}

}  // namespace

CommandResult EvaluateInto(std::string_view variable, TokenPos position, TokenPos end) {
    Calculator calc;
    for (; position != end && (position->IsWord() || position->IsNumber()); ++position) {
        ApplyTerm(calc, *position);
        if (calc.Depth() < 1) ScriptError(resources::IDS_STACK_UNDERFLOW);
        if (calc.Depth() > kStackLimit) ScriptError(resources::IDS_STACK_OVERFLOW);
    }
    if (calc.Depth() >= 1) Variables().SetVar(variable, RadixText(calc.Top(), calc.radix));
    if (calc.Depth() != 1) ScriptError(resources::IDS_STACK_NOT_SINGLE);
    if (calc.Depth() < 1) ScriptError(resources::IDS_STACK_UNDERFLOW);
    return CommandResult::Next(position);
}

CommandResult EvalCommand(TokenPos position) {
    if (!position->IsWord()) return CommandResult::Code(resources::IDS_SYNTAX_ERROR);
    return EvaluateInto(position->text, position + 1, nullptr);
}

CommandResult IfCommand(TokenPos position) {
    TokenPos then = position;
    while (then->kind != TK_END && !(then->IsWord() && kernel::EqualsIgnoreCase(then->text, "then"))) ++then;
    if (then->kind == TK_END) return CommandResult::Code(resources::IDS_SYNTAX_ERROR);

    const CommandResult evaluation = EvaluateInto("IF", position, then);
    if (evaluation.Position() != then) return evaluation;

    const std::int32_t value = Variables().GetVarNumber("IF");
    DebugPrint("Eval is %ld\n", {value});
    const CommandResult result = Variables().GetVarNumber("IF") != 0 ? Dispatch(then + 1) : CommandResult::Code(0);
    Variables().RemoveVar("IF");
    return result;
}

}  // namespace engine

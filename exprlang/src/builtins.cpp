// The built-in natives, special forms, macros and constants, in the order in
// which a fresh environment enters them.
#include "exprlang/builtins.h"

#include <iterator>

#include "natives.h"

namespace exprlang {

std::int32_t TruncateToInt32(double value) {
    constexpr double kInt64Low = -0x1p63;
    constexpr double kInt64High = 0x1p63;
    if (!(value >= kInt64Low && value < kInt64High)) return 0;  // also NaN
    const auto whole = static_cast<std::int64_t>(value);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(whole)));
}

double PlaceholderNative(ExprMachine*, std::int32_t, const double*) {
    return 0.0;
}

namespace {

using namespace natives;

constexpr double kE = 2.718281828459045;
constexpr double kPi = 3.141592653589793;

using Kind = BuiltinRow::Kind;

constexpr BuiltinRow Native(const char* name, std::int32_t minArgs, bool variadic, ExprNative* native) {
    return {Kind::Native, name, minArgs, variadic, native, nullptr, 0.0, nullptr};
}
constexpr BuiltinRow Form(const char* name, std::int32_t minArgs, bool variadic,
                          std::int32_t ExprEnvironment::*idField) {
    return {Kind::SpecialForm, name, minArgs, variadic, &PlaceholderNative, nullptr, 0.0, idField};
}
constexpr BuiltinRow Macro(const char* name, std::int32_t argCount, const char* templateText) {
    return {Kind::Macro, name, argCount, false, nullptr, templateText, 0.0, nullptr};
}
constexpr BuiltinRow Constant(const char* name, double value) {
    return {Kind::Constant, name, 0, false, nullptr, nullptr, value, nullptr};
}

constexpr bool kFixed = false;
constexpr bool kVariadic = true;

constexpr BuiltinRow kRows[] = {
    Native("abs", 1, kFixed, &Abs),
    Native("acos", 1, kFixed, &Acos),
    Native("acosh", 1, kFixed, &Acosh),
    Native("add", 0, kVariadic, &Add),
    Native("and", 0, kVariadic, &And),
    Form("aref", 2, kFixed, &ExprEnvironment::arefId),
    Form("aset", 3, kFixed, &ExprEnvironment::asetId),
    Native("asin", 1, kFixed, &Asin),
    Native("asinh", 1, kFixed, &Asinh),
    Native("asub", 2, kFixed, &Asub),
    Native("atan", 1, kFixed, &Atan),
    Native("atan2", 2, kFixed, &Atan2),
    Native("atanh", 1, kFixed, &Atanh),
    Native("avg", 1, kVariadic, &Avg),
    Form("block", 0, kVariadic, &ExprEnvironment::blockId),
    Native("ceil", 1, kFixed, &Ceil),
    Native("clamp", 3, kFixed, &Clamp),
    Native("cos", 1, kFixed, &Cos),
    Native("cosh", 1, kFixed, &Cosh),
    Macro("dec", 1, "(set %0 (sub %0 1))"),
    Form("dim", 3, kFixed, &ExprEnvironment::dimId),
    Native("div", 1, kVariadic, &Div),
    Constant("e", kE),
    Native("eq", 2, kVariadic, &Eq),
    Native("exp", 1, kFixed, &Exp),
    Native("floor", 1, kFixed, &Floor),
    Macro("for", 5,
          "(set %0 %1) (label @0) (when (eq %0 %2) (goto @1)) %4 (set %0 (add %0 %3)) (goto @0) (label @1)"),
    Native("frac", 1, kFixed, &Frac),
    Native("ge", 2, kVariadic, &Ge),
    Native("gnoise", 0, kFixed, &Gnoise),
    Form("goto", 1, kFixed, &ExprEnvironment::gotoId),
    Native("gt", 2, kVariadic, &Gt),
    Native("hypot", 2, kFixed, &Hypot),
    Form("if", 3, kFixed, &ExprEnvironment::ifId),
    Macro("inc", 1, "(set %0 (add %0 1))"),
    Native("inv", 1, kFixed, &Inv),
    Form("label", 1, kFixed, &ExprEnvironment::labelId),
    Native("le", 2, kVariadic, &Le),
    Native("lerp", 3, kFixed, &Lerp),
    Native("ln", 1, kFixed, &Ln),
    Native("log", 1, kFixed, &Log),
    Native("log2", 1, kFixed, &Log2),
    Native("logn", 2, kFixed, &Logn),
    Macro("loop", 3,
          "(set %0 0) (label @0) (when (ge %0 %1) (goto @1)) %2 (set %0 (add %0 1)) (goto @0) (label @1)"),
    Native("lt", 2, kVariadic, &Lt),
    Native("max", 2, kVariadic, &Max),
    Native("min", 2, kVariadic, &Min),
    Native("mod", 2, kVariadic, &Mod),
    Native("modnp", 2, kVariadic, &Modnp),
    Native("mul", 0, kVariadic, &Mul),
    Native("ne", 2, kVariadic, &Ne),
    Native("neg", 1, kFixed, &Neg),
    Native("norm", 3, kFixed, &Norm),
    Native("not", 1, kFixed, &Not),
    Native("or", 0, kVariadic, &Or),
    Constant("pi", kPi),
    Native("pow", 2, kVariadic, &Pow),
    Macro("repeat", 2,
          "(set $0 0) (label @0) (when (ge $0 %0) (goto @1)) %1 (set $0 (add $0 1)) (goto @0) (label @1)"),
    Native("rnd", 0, kFixed, &Rnd),
    Form("set", 2, kFixed, &ExprEnvironment::setId),
    Native("sign", 1, kFixed, &Sign),
    Native("sin", 1, kFixed, &Sin),
    Native("sinc", 1, kFixed, &Sinc),
    Native("sinh", 1, kFixed, &Sinh),
    Native("sqr", 1, kFixed, &Sqr),
    Native("sqrt", 1, kFixed, &Sqrt),
    Native("sub", 2, kVariadic, &Sub),
    Native("tan", 1, kFixed, &Tan),
    Native("tanh", 1, kFixed, &Tanh),
    Native("unisub", 1, kVariadic, &Unisub),
    Macro("unless", 2, "(if %0 0 %1)"),
    Macro("until", 2, "(label @0) (when %0 (goto @1)) %1 (goto @0) (label @1)"),
    Macro("when", 2, "(if %0 %1 0)"),
    Macro("while", 2, "(label @0) (unless %0 (goto @1)) %1 (goto @0) (label @1)"),
    Native("whole", 1, kFixed, &Whole),
    Native("wnoise", 0, kFixed, &Wnoise),
    Native("xor", 0, kVariadic, &Xor),
};

}  // namespace

BuiltinTable Builtins() {
    return {kRows, std::size(kRows)};
}

}  // namespace exprlang

#include "exprlang/environment.h"

#include "exprlang/builtins.h"

namespace {

char FoldCase(char character) {
    return (character >= 'A' && character <= 'Z') ? static_cast<char>(character - 'A' + 'a') : character;
}

}  // namespace

bool NoCaseLess::operator()(const char* left, const char* right) const {
    for (;; ++left, ++right) {
        const auto leftByte = static_cast<unsigned char>(FoldCase(*left));
        const auto rightByte = static_cast<unsigned char>(FoldCase(*right));
        if (leftByte != rightByte) return leftByte < rightByte;
        if (leftByte == 0) return false;
    }
}

ExprEnvironment::ExprEnvironment() {
    RegisterBuiltins();
}

ExprEnvironment::~ExprEnvironment() = default;

const char* ExprEnvironment::InternName(const char* name) {
    auto found = names_.find(std::string_view(name));
    if (found == names_.end()) found = names_.emplace(name).first;
    return found->c_str();
}

void ExprEnvironment::SetVariable(const char* name, double value) {
    auto found = variables_.find(name);
    if (found == variables_.end()) {
        ExprVariable variable;
        variable.name = name;
        variable.value = value;
        variables_.emplace(name, std::move(variable));
    } else {
        found->second.value = value;
    }
}

void ExprEnvironment::SetVariableByName(const char* name, double value) {
    SetVariable(InternName(name), value);
}

ExprVariable* ExprEnvironment::FindVariable(const char* name) {
    auto found = variables_.find(name);
    return found == variables_.end() ? nullptr : &found->second;
}

double ExprEnvironment::GetVariable(const char* name, bool* found) {
    const ExprVariable* variable = FindVariable(name);
    if (found != nullptr) *found = variable != nullptr;
    return variable != nullptr ? variable->value : 0.0;
}

ExprVariable* ExprEnvironment::FindOrCreateVariable(const char* name) {
    if (ExprVariable* variable = FindVariable(name)) return variable;
    const char* stored = InternName(name);
    SetVariable(stored, 0.0);
    return FindVariable(stored);
}

void ExprEnvironment::DefineFunction(const char* name, std::int32_t minArgs, bool variadic,
                                     ExprNative* native, std::int32_t id) {
    auto found = functions_.find(name);
    if (found == functions_.end()) {
        functions_.emplace(name, BuiltinEntry{name, id, minArgs, variadic, native});
        return;
    }
    BuiltinEntry& entry = found->second;
    if (entry.minArgs != minArgs || entry.variadic != variadic || entry.native != native) ++functionRevision_;
    entry.minArgs = minArgs;
    entry.variadic = variadic;
    entry.native = native;
}

void ExprEnvironment::AddFunction(const char* name, std::int32_t minArgs, bool variadic, ExprNative* native) {
    const std::int32_t id = ++nextFunctionId;
    DefineFunction(InternName(name), minArgs, variadic, native, id);
}

void ExprEnvironment::DefineMacro(const char* name, std::int32_t argCount, const char* templateText) {
    auto found = macros_.find(name);
    if (found == macros_.end()) {
        macros_.emplace(name, MacroEntry{name, argCount, templateText});
    } else {
        found->second.argCount = argCount;
        found->second.templateText = templateText;
    }
}

void ExprEnvironment::RegisterBuiltins() {
    using Kind = exprlang::BuiltinRow::Kind;
    const exprlang::BuiltinTable table = exprlang::Builtins();
    for (std::size_t i = 0; i < table.count; ++i) {
        const exprlang::BuiltinRow& row = table.rows[i];
        switch (row.kind) {
            case Kind::Native:
            case Kind::SpecialForm:
                ++nextFunctionId;
                DefineFunction(row.name, row.argCount, row.variadic, row.native, nextFunctionId);
                if (row.kind == Kind::SpecialForm) this->*row.specialFormId = FindFunction(row.name)->id;
                break;
            case Kind::Macro:
                DefineMacro(row.name, row.argCount, row.templateText);
                break;
            case Kind::Constant:
                SetVariable(row.name, row.constant);
                break;
        }
    }
}

const BuiltinEntry* ExprEnvironment::FindFunction(const char* name) const {
    auto found = functions_.find(name);
    return found == functions_.end() ? nullptr : &found->second;
}

const MacroEntry* ExprEnvironment::FindMacro(const char* name) const {
    auto found = macros_.find(name);
    return found == macros_.end() ? nullptr : &found->second;
}

void ExprEnvironment::CountArray(ExprVariable& variable) {
    arrayElements_ = arrayElements_ - variable.countedElements + variable.array.capacity();
    variable.countedElements = variable.array.capacity();
}

// The counters wrap instead of overflowing; the names they make stay unique
// far beyond any use.
std::int32_t ExprEnvironment::NextTempVariableNumber() {
    tempVariableCounter = static_cast<std::int32_t>(static_cast<std::uint32_t>(tempVariableCounter) + 1u);
    return tempVariableCounter;
}

std::int32_t ExprEnvironment::NextLabelNumber() {
    labelCounter = static_cast<std::int32_t>(static_cast<std::uint32_t>(labelCounter) + 1u);
    return labelCounter;
}

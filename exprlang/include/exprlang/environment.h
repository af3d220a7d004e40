// The symbol tables of the expression language: names, functions, variables
// with their arrays, and macros.  Programs that share one environment see each
// other's variables; instructions point straight at the records kept here.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

class ExprMachine;

// Every native function, built in or added by an embedder: the arguments come
// in source order, the first one first.
using ExprNative = double(ExprMachine* machine, std::int32_t count, const double* args);

struct BuiltinEntry {
    const char* name = nullptr;
    std::int32_t id = 0;
    std::int32_t minArgs = 0;
    bool variadic = false;
    ExprNative* native = nullptr;  // null: calls of the name do not compile
};

struct ExprVariable {
    const char* name = nullptr;  // the spelling under which it was first created
    double value = 0.0;
    std::vector<double> array;        // sized by dim
    std::size_t countedElements = 0;  // the array's part of its environment's count
};

struct MacroEntry {
    const char* name = nullptr;
    std::int32_t argCount = 0;
    const char* templateText = nullptr;  // placeholders %d, @d and $d
};

// Orders names byte by byte with ASCII letters folded to lower case, whatever
// the process locale.
struct NoCaseLess {
    bool operator()(const char* left, const char* right) const;
};

class ExprEnvironment {
  public:
    ExprEnvironment();
    virtual ~ExprEnvironment();
    ExprEnvironment(const ExprEnvironment&) = delete;
    ExprEnvironment& operator=(const ExprEnvironment&) = delete;

    // Stable characters of the name, one stored copy per exact spelling.
    const char* InternName(const char* name);

    void SetVariable(const char* name, double value);
    void SetVariableByName(const char* name, double value);
    ExprVariable* FindVariable(const char* name);
    double GetVariable(const char* name, bool* found = nullptr);
    // The record of the name, created with the value 0.0 under the interned
    // name when missing.  Its address is stable: an engine keeps it and writes
    // `value` once per sample.
    ExprVariable* FindOrCreateVariable(const char* name);

    void DefineFunction(const char* name, std::int32_t minArgs, bool variadic, ExprNative* native,
                        std::int32_t id);
    void AddFunction(const char* name, std::int32_t minArgs, bool variadic, ExprNative* native);
    void DefineMacro(const char* name, std::int32_t argCount, const char* templateText);
    void RegisterBuiltins();

    const BuiltinEntry* FindFunction(const char* name) const;
    const MacroEntry* FindMacro(const char* name) const;

    std::size_t FunctionCount() const { return functions_.size(); }
    std::size_t MacroCount() const { return macros_.size(); }
    std::size_t VariableCount() const { return variables_.size(); }

    // Changes whenever an existing function takes another routine or argument
    // rule, so that compiled programs know to bind their calls again.
    std::uint32_t FunctionRevision() const { return functionRevision_; }

    // The elements that the arrays of this environment hold together, as
    // counted when dim last sized each of them.
    std::size_t ArrayElements() const { return arrayElements_; }
    // Counts the variable's array again after dim has sized it.
    void CountArray(ExprVariable& variable);

    // Fresh numbers for the temporaries and labels of macro expansion.
    std::int32_t NextTempVariableNumber();
    std::int32_t NextLabelNumber();

    std::int32_t nextFunctionId = 0;
    std::int32_t tempVariableCounter = 0;
    std::int32_t labelCounter = 0;
    std::int32_t blockId = 0;
    std::int32_t ifId = 0;
    std::int32_t setId = 0;
    std::int32_t dimId = 0;
    std::int32_t arefId = 0;
    std::int32_t asetId = 0;
    std::int32_t labelId = 0;
    std::int32_t gotoId = 0;

  private:
    std::set<std::string, std::less<>> names_;
    std::map<const char*, BuiltinEntry, NoCaseLess> functions_;
    std::map<const char*, ExprVariable, NoCaseLess> variables_;
    std::map<const char*, MacroEntry, NoCaseLess> macros_;
    std::uint32_t functionRevision_ = 0;
    std::size_t arrayElements_ = 0;
};

#include "plugins/convolve/kernel_programs.h"

#include "plugins/convolve/kernel_bits.h"

#include <exprlang/environment.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace qorv {
namespace {

void DeclareZeroes(ExprEnvironment& environment, std::initializer_list<const char*> names) {
    for (const char* name : names)
        environment.SetVariableByName(name, 0.0);
}

// The list of the program that runs the native; none for a program that
// has no list (a native is visible to every program of the kernel).
const ValueList* ListOf(ExprMachine* machine) {
    const auto* program = dynamic_cast<const ListProgram*>(machine->owner);
    return program != nullptr ? &program->List() : nullptr;
}

// A position argument: truncated toward zero; false when it is no number.
bool ToPosition(double argument, double& position) {
    if (std::isnan(argument)) return false;
    position = std::trunc(argument);
    return true;
}

// The 0-based range [first, last] that the range arguments name; false for
// an empty or invalid range, or for too many arguments.
bool RangeOf(std::size_t count, std::int32_t argCount, const double* args, std::size_t& first,
             std::size_t& last) {
    if (argCount > 2 || count == 0) return false;
    double from = 1.0;
    double to = static_cast<double>(count);
    if (argCount >= 1 && !ToPosition(args[0], from)) return false;
    if (argCount == 2 && !ToPosition(args[1], to)) return false;
    const double size = static_cast<double>(count);
    if (from < 1.0 || from > size || to < 1.0 || to > size || to < from) return false;
    first = static_cast<std::size_t>(from) - 1;
    last = static_cast<std::size_t>(to) - 1;
    return true;
}

template <class Reduce>
double OverRange(ExprMachine* machine, std::int32_t argCount, const double* args, Reduce reduce) {
    const ValueList* list = ListOf(machine);
    std::size_t first = 0;
    std::size_t last = 0;
    if (list == nullptr || !RangeOf(list->count, argCount, args, first, last)) return 0.0;
    return reduce(list->values + first, last - first + 1);
}

double AddNative(ExprMachine* machine, std::int32_t argCount, const double* args) {
    return OverRange(machine, argCount, args, natives::Sum);
}

double AverageNative(ExprMachine* machine, std::int32_t argCount, const double* args) {
    return OverRange(machine, argCount, args, [](const double* values, std::size_t count) {
        return natives::Sum(values, count) / static_cast<double>(count);
    });
}

double MulNative(ExprMachine* machine, std::int32_t argCount, const double* args) {
    return OverRange(machine, argCount, args, [](const double* values, std::size_t count) {
        double product = 1.0;
        for (std::size_t index = 0; index < count; ++index)
            product *= values[index];
        return product;
    });
}

double MaxNative(ExprMachine* machine, std::int32_t argCount, const double* args) {
    return OverRange(machine, argCount, args, [](const double* values, std::size_t count) {
        double largest = values[0];
        for (std::size_t index = 1; index < count; ++index) {
            if (values[index] > largest) largest = values[index];
        }
        return largest;
    });
}

double MinNative(ExprMachine* machine, std::int32_t argCount, const double* args) {
    return OverRange(machine, argCount, args, [](const double* values, std::size_t count) {
        double smallest = values[0];
        for (std::size_t index = 1; index < count; ++index) {
            if (!(smallest <= values[index])) smallest = values[index];
        }
        return smallest;
    });
}

// The logical natives: (scale), (scale, from), (scale, from, to).
template <class Combine>
double BitsOverRange(ExprMachine* machine, std::int32_t argCount, const double* args, std::uint32_t start,
                     Combine combine) {
    if (argCount > 3) return 0.0;
    const double scale = argCount >= 1 ? args[0] : 1.0;
    if (scale == 0.0 || std::isnan(scale)) return 0.0;
    const std::int32_t rangeArgs = argCount >= 1 ? argCount - 1 : 0;
    return OverRange(machine, rangeArgs, args + 1, [&](const double* values, std::size_t count) {
        std::uint32_t bits = start;
        for (std::size_t index = 0; index < count; ++index)
            bits = combine(bits, LowBits(values[index], scale));
        return BitsToValue(bits, scale);
    });
}

double AndNative(ExprMachine* machine, std::int32_t argCount, const double* args) {
    return BitsOverRange(machine, argCount, args, ~std::uint32_t{0},
                         [](std::uint32_t left, std::uint32_t right) { return left & right; });
}
double OrNative(ExprMachine* machine, std::int32_t argCount, const double* args) {
    return BitsOverRange(machine, argCount, args, 0,
                         [](std::uint32_t left, std::uint32_t right) { return left | right; });
}
double XorNative(ExprMachine* machine, std::int32_t argCount, const double* args) {
    return BitsOverRange(machine, argCount, args, 0,
                         [](std::uint32_t left, std::uint32_t right) { return left ^ right; });
}

// The 0-based index of a 1-based position argument inside a list of count
// values; false outside it.
bool IndexOf(double argument, std::size_t count, std::size_t& index) {
    double position = 0.0;
    if (!ToPosition(argument, position) || position < 1.0 || position > static_cast<double>(count))
        return false;
    index = static_cast<std::size_t>(position) - 1;
    return true;
}

double CellNative(ExprMachine* machine, std::int32_t, const double* args) {
    const ValueList* list = ListOf(machine);
    std::size_t index = 0;
    if (list == nullptr || !IndexOf(args[0], list->count, index)) return 0.0;
    return list->values[index];
}

double RankNative(ExprMachine* machine, std::int32_t, const double* args) {
    const ValueList* list = ListOf(machine);
    if (list == nullptr) return 0.0;
    return natives::RankValue(list->values, list->count, args[0]);
}

double RankExcludingNative(ExprMachine* machine, std::int32_t, const double* args) {
    const ValueList* list = ListOf(machine);
    std::size_t index = 0;
    if (list == nullptr || !IndexOf(args[0], list->count, index)) return 0.0;
    double* values = list->values;
    const std::size_t count = list->count;
    natives::SortDescending(values, count);
    const double ranked = values[index];
    if (ranked == values[0]) {
        for (std::size_t position = 0; position < count; ++position) {
            if (values[position] != ranked) return values[position];
        }
        return values[count - 1];
    }
    if (ranked == values[count - 1]) {
        for (std::size_t position = count; position-- > 0;) {
            if (values[position] != ranked) return values[position];
        }
    }
    return ranked;
}

double ModeNative(ExprMachine* machine, std::int32_t, const double* args) {
    const auto* program = dynamic_cast<const ReduceProgram*>(machine->owner);
    if (program == nullptr) return 0.0;
    const ValueList& list = program->List();
    const unsigned binCount = program->BinCount();
    std::size_t rank = 0;
    if (binCount == 0 || !IndexOf(args[0], binCount, rank)) return 0.0;
    const double width = 1.0 / binCount;
    struct Bin {
        std::uint32_t count;
        std::uint32_t index;
    };
    std::vector<Bin> bins(binCount);
    for (unsigned index = 0; index < binCount; ++index)
        bins[index] = {0, index};
    const double top = static_cast<double>(binCount - 1);
    for (std::size_t position = 0; position < list.count; ++position) {
        const double bin = std::trunc(list.values[position] / width);
        // Negative bins, and what is no number, count at the top as well.
        const unsigned index = bin >= 0.0 && bin < top ? static_cast<unsigned>(bin) : binCount - 1;
        ++bins[index].count;
    }
    // Equal counts keep the order of their bins.
    std::stable_sort(bins.begin(), bins.end(),
                     [](const Bin& left, const Bin& right) { return left.count > right.count; });
    return (bins[rank].index + 0.5) * width;
}

struct NativeEntry {
    const char* name;
    ExprNative* native;
    bool variadic;  // else exactly one argument
};

void Register(ExprEnvironment& environment, std::initializer_list<NativeEntry> entries) {
    for (const NativeEntry& entry : entries)
        environment.AddFunction(entry.name, entry.variadic ? 0 : 1, entry.variadic, entry.native);
}

}  // namespace

namespace natives {

double Sum(const double* values, std::size_t count) {
    double sum = 0.0;
    for (std::size_t index = 0; index < count; ++index)
        sum += values[index];
    return sum;
}

namespace {

// One comparator of a sorting network, larger value first; a true
// exchange also for equal values (0 and -0), which keep their places.  The
// two forms are those of the processor's maximum and minimum instructions.
inline void Order(double& first, double& second) {
    const double a = first;
    const double b = second;
    first = b > a ? b : a;
    second = a < b ? a : b;
}

// The 3 x 3 neighbourhood: a network of 25 comparators, on values held in
// registers.
constexpr unsigned char kNinePairs[][2] = {
    {0, 3}, {1, 7}, {2, 5}, {4, 8}, {0, 7}, {2, 4}, {3, 8}, {5, 6}, {0, 2}, {1, 3}, {4, 5}, {7, 8}, {1, 4},
    {3, 6}, {5, 7}, {0, 1}, {2, 4}, {3, 5}, {6, 8}, {2, 3}, {4, 5}, {6, 7}, {1, 2}, {3, 4}, {5, 6}};

template <std::size_t... Pair>
void RunNetwork(std::array<double, 9>& values, std::index_sequence<Pair...>) {
    (Order(values[kNinePairs[Pair][0]], values[kNinePairs[Pair][1]]), ...);
}

void SortNine(double* v) {
    std::array<double, 9> values;
    std::copy_n(v, 9, values.begin());
    RunNetwork(values, std::make_index_sequence<std::size(kNinePairs)>());
    std::copy_n(values.begin(), 9, v);
}

}  // namespace

void SortDescending(double* values, std::size_t count) {
    // What is no number goes to the back first, so that the numbers sort
    // with a plain comparison.
    double* const numbers = values;
    double* const end =
        std::partition(values, values + count, [](double value) { return !std::isnan(value); });
    constexpr std::ptrdiff_t kNetworkSize = 9;
    if (end - numbers == kNetworkSize) {
        SortNine(numbers);
        return;
    }
    constexpr std::ptrdiff_t kInsertionLimit = 32;
    if (end - numbers > kInsertionLimit) {
        std::sort(numbers, end, std::greater<>());
        return;
    }
    for (double* next = numbers + 1; next < end; ++next) {
        const double value = *next;
        double* place = next;
        for (; place > numbers && place[-1] < value; --place)
            *place = place[-1];
        *place = value;
    }
}

bool IsSingleRankCall(const ExprFunction& program, double& position) {
    const std::vector<ExprInstruction>& code = program.Instructions();
    if (!program.IsCompiled() || code.size() != 2) return false;
    if (code[0].operation != ExprOperation::PushConstant || code[1].operation != ExprOperation::Call)
        return false;
    if (code[1].integer != 1 || code[1].native != RankNative) return false;
    position = code[0].constant;
    return true;
}

double RankValue(double* values, std::size_t count, double position) {
    std::size_t index = 0;
    if (!IndexOf(position, count, index)) return 0.0;
    SortDescending(values, count);
    return values[index];
}

}  // namespace natives

KernelProgram::~KernelProgram() = default;
CellProgram::~CellProgram() = default;
ListProgram::~ListProgram() = default;
ReduceProgram::~ReduceProgram() = default;
BiasProgram::~BiasProgram() = default;
CombineProgram::~CombineProgram() = default;

void KernelProgram::DeclareSymbols() {
    DeclareZeroes(*GetEnvironment(), {"Width", "Height", "Kernelsize", "X", "Y", "Val", "LogOpScale"});
}

void CellProgram::DeclareSymbols() {
    DeclareZeroes(*GetEnvironment(), {"X", "Y", "Val0", "CellN", "ValN"});
}

void ReduceProgram::DeclareSymbols() {
    ExprEnvironment& environment = *GetEnvironment();
    Register(environment, {{"addcells", AddNative, true},
                           {"andcells", AndNative, true},
                           {"avgcells", AverageNative, true},
                           {"maxcell", MaxNative, true},
                           {"mincell", MinNative, true},
                           {"mulcells", MulNative, true},
                           {"orcells", OrNative, true},
                           {"xorcells", XorNative, true},
                           {"cell", CellNative, false},
                           {"rankcell", RankNative, false},
                           {"rankexcell", RankExcludingNative, false},
                           {"modecell", ModeNative, false}});
    DeclareZeroes(environment, {"X", "Y", "Val0"});
}

void BiasProgram::DeclareSymbols() {
    DeclareZeroes(*GetEnvironment(), {"x", "y", "Val0", "ReducedVal"});
}

void CombineProgram::DeclareSymbols() {
    ExprEnvironment& environment = *GetEnvironment();
    Register(environment, {{"addresults", AddNative, true},
                           {"andresults", AndNative, true},
                           {"avgresults", AverageNative, true},
                           {"maxresult", MaxNative, true},
                           {"minresult", MinNative, true},
                           {"mulresults", MulNative, true},
                           {"orresults", OrNative, true},
                           {"xorresults", XorNative, true},
                           {"result", CellNative, false}});
    DeclareZeroes(environment, {"Val0"});
}

}  // namespace qorv

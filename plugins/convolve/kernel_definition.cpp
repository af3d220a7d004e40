#include "plugins/convolve/kernel_definition.h"

#include <algorithm>
#include <cmath>

namespace qorv {

const std::array<const char*, kCellOpCount> kCellOpLabels = {"(mul CellN ValN)",
                                                             "(div CellN ValN)",
                                                             "(div ValN CellN)",
                                                             "(add CellN ValN)",
                                                             "(sub CellN ValN)",
                                                             "(sub ValN CellN)",
                                                             "(asub CellN ValN)",
                                                             "(and CellN ValN)",
                                                             "(or CellN ValN)",
                                                             "(xor CellN ValN)",
                                                             "ValN",
                                                             "(mul Val0 ValN)",
                                                             "(div Val0 ValN)",
                                                             "(div ValN Val0)",
                                                             "(add Val0 ValN)",
                                                             "(sub Val0 ValN)",
                                                             "(sub ValN Val0)",
                                                             "(asub Val0 ValN)",
                                                             "(and Val0 ValN)",
                                                             "(or Val0 ValN)",
                                                             "(xor Val0 ValN)",
                                                             "<CUSTOM>"};

const std::array<const char*, 3> kNormalizationLabels = {"<NONE>", "Differentiation", "Integration"};

const std::array<ProgramKindLabels, kProgramKindCount> kProgramKinds = {{
    {"Init: proc(Width,Height,LogOpScale,KernelSize)=", "<NOTHING>", "<CUSTOM>"},
    {"Generate Mask Weight: f(X,Y,KernelSize)=", "<N/A>", "<CUSTOM>"},
    {"Per-row: proc(Width,Height,Y,LogOpScale)=", "<NOTHING>", "<CUSTOM>"},
    {"Per-pixel: proc(Width,Height,X,Y,Val,LogOpScale)=", "<NOTHING>", "<CUSTOM>"},
    {"Mask cell: f(Width,Height,X,Y,Val0,CellN,ValN)=", nullptr, nullptr},
    {"Mask reduce: f(Width,Height,X,Y,Val0)=", "(addcells)", "<CUSTOM>"},
    {"Mask bias: f(Width,Height,X,Y,Val0,ReducedVal)=", "ReducedVal", "<CUSTOM>"},
    {"Combine masks: f(Width,Height,Val0)=", "(addresults)", "<CUSTOM>"},
}};

bool CompileProgram(ExprFunction& program, const std::string& text, KernelProgram& perImage) {
    program.SetSource(text.c_str());
    program.SetEnvironment(perImage.GetEnvironment());
    return program.Compile();
}

namespace {

// An empty source bound to the kernel's environment.
void ClearProgram(ExprFunction& program, std::string& text, KernelProgram& perImage) {
    text.clear();
    program.SetSource("");
    program.SetEnvironment(perImage.GetEnvironment());
}

}  // namespace

KernelMask::KernelMask() = default;

void KernelMask::Reset(KernelProgram& perImage) {
    weights.Resize(1, 1);
    weights.Row(0)[0] = 1.0;
    cellOp = 0;
    ClearProgram(cellProgram, cellText, perImage);
    ClearProgram(reduceProgram, reduceText, perImage);
    ClearProgram(biasProgram, biasText, perImage);
}

void KernelMask::Resize(int size) {
    const int old = Size();
    PixelRowBuffer<double> resized;
    resized.Resize(static_cast<std::uint32_t>(size), static_cast<std::uint32_t>(size));
    resized.Fill(0.0);
    if (old < size) {
        const int offset = (size - old) / 2;
        for (int row = 0; row < old; ++row)
            std::copy_n(weights.Row(row), old, resized.Row(offset + row) + offset);
    } else {
        const int offset = (old - size) / 2;
        for (int row = 0; row < size; ++row)
            std::copy_n(weights.Row(offset + row) + offset, size, resized.Row(row));
    }
    weights = std::move(resized);
}

void KernelMask::SetSize(int size) {
    weights.Resize(static_cast<std::uint32_t>(size), static_cast<std::uint32_t>(size));
    weights.Fill(0.0);
    if (size > 0) weights.Row(size / 2)[size / 2] = 1.0;
}

bool KernelMask::IsShadedCell(int row, int column) const {
    const int centre = Size() / 2;
    const double distance = std::sqrt(
        static_cast<double>((column - centre) * (column - centre) + (row - centre) * (row - centre)));
    return static_cast<long>(std::floor(distance)) % 2 == 1;
}

bool KernelMask::CompileCell(KernelProgram& perImage) {
    return CompileProgram(cellProgram, cellText, perImage);
}
bool KernelMask::CompileReduce(KernelProgram& perImage) {
    return CompileProgram(reduceProgram, reduceText, perImage);
}
bool KernelMask::CompileBias(KernelProgram& perImage) {
    return CompileProgram(biasProgram, biasText, perImage);
}

void KernelDefinition::Reset(const std::string& newName) {
    name = newName;
    ResetVariables(variables);
    isComputedMask = false;
    computedNormalization = 0;
    perImageText.clear();
    perImageProgram.SetSource("");
    // The per-image program keeps the environment it has, or makes one.
    perImageProgram.GetEnvironment();
    ClearProgram(computedMaskProgram, computedMaskText, perImageProgram);
    ClearProgram(perRowProgram, perRowText, perImageProgram);
    ClearProgram(perPixelProgram, perPixelText, perImageProgram);
    if (masks.empty()) masks.emplace_back();
    masks.resize(1);
    masks.front().Reset(perImageProgram);
    ClearProgram(combineProgram, combineText, perImageProgram);
}

void KernelDefinition::RebuildMasks(int count) {
    if (count <= 0) return;
    const std::size_t old = masks.size();
    const int size = masks.empty() ? 1 : masks.front().Size();
    masks.resize(static_cast<std::size_t>(count));
    for (std::size_t index = old; index < masks.size(); ++index) {
        masks[index].Reset(perImageProgram);
        masks[index].SetSize(size);
    }
}

void KernelDefinition::DeclareVariables() {
    qorv::DeclareVariables(variables, Environment());
}

void KernelDefinition::DeclareVariablesAtMidpoint() {
    qorv::DeclareVariablesAtMidpoint(variables, Environment());
}

bool KernelDefinition::IsShadedCell(int mask, int row, int column) const {
    if (mask < 0 || static_cast<std::size_t>(mask) >= masks.size()) return false;
    return masks[static_cast<std::size_t>(mask)].IsShadedCell(row, column);
}

bool KernelDefinition::CompilePerImage() {
    perImageProgram.SetSource(perImageText.c_str());
    DeclareVariables();
    return perImageProgram.Compile();
}

bool KernelDefinition::CompileComputedMask() {
    return CompileProgram(computedMaskProgram, computedMaskText, perImageProgram);
}
bool KernelDefinition::CompilePerRow() {
    return CompileProgram(perRowProgram, perRowText, perImageProgram);
}
bool KernelDefinition::CompilePerPixel() {
    return CompileProgram(perPixelProgram, perPixelText, perImageProgram);
}
bool KernelDefinition::CompileCombine() {
    return CompileProgram(combineProgram, combineText, perImageProgram);
}

int KernelDefinition::LargestMaskSize() const {
    int largest = 0;
    for (const KernelMask& mask : masks)
        largest = std::max(largest, mask.Size());
    return largest;
}

}  // namespace qorv

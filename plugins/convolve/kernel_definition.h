// The kernel that the convolution plug-in edits, stores and applies: either
// one computed mask whose weights a program gives for any odd size, or
// explicit masks of fixed odd sizes with typed weights.  Each mask carries a
// cell operation, a reduction and a bias; a combination merges the masks'
// results into the new sample.  All programs of a kernel share one
// environment, owned by the per-image program.
#pragma once

#include "framework/core/pixel_row_buffer.h"
#include "plugins/common/user_variable.h"
#include "plugins/convolve/kernel_programs.h"

#include <qorv/abi.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qorv {

inline constexpr const char* kNewKernelName = "<NEW KERNEL>";
inline constexpr const char* kKernelExtension = "krn";

// Cell operations: 0 to 9 combine the weight with the sample, 10 to 20 use
// no weights (the sample alone or with the centre sample), 21 runs the mask's
// cell program.
inline constexpr int kCellOpCount = 22;
inline constexpr int kFirstWeightlessOp = 10;
inline constexpr int kLastWeightlessOp = 20;
inline constexpr int kCustomCellOp = 21;
inline bool IsWeightlessOp(int op) {
    return op >= kFirstWeightlessOp && op <= kLastWeightlessOp;
}
extern const std::array<const char*, kCellOpCount> kCellOpLabels;

// Mask sizes: odd, 1 to 99.
inline constexpr int kMaxMaskSize = 99;
inline constexpr int kMaxMaskCount = 99;

struct KernelRunSettings;

enum class Normalization : std::int32_t { None = 0, Differentiation = 1, Integration = 2 };
extern const std::array<const char*, 3> kNormalizationLabels;

// The program kinds in the editor's order, with the two choices of each
// (the cell kind offers the cell operations instead).
enum ProgramKind : int {
    kPerImageKind = 0,
    kComputedMaskKind,
    kPerRowKind,
    kPerPixelKind,
    kCellKind,
    kReduceKind,
    kBiasKind,
    kCombineKind,
    kProgramKindCount
};
struct ProgramKindLabels {
    const char* label;
    const char* builtIn;
    const char* custom;
};
extern const std::array<ProgramKindLabels, kProgramKindCount> kProgramKinds;

class KernelMask {
  public:
    KernelMask();

    // One 1 x 1 weight of 1.0, operation 0, empty programs bound to the
    // kernel's environment.
    void Reset(KernelProgram& perImage);
    // A new size keeping the weights centred; a mask of size 0 grows into
    // all zeros.
    void Resize(int size);
    // size x size weights, all 0 but the centre, which is 1.0.
    void SetSize(int size);
    int Size() const { return static_cast<int>(weights.Width()); }
    double Weight(int row, int column) const { return weights.Row(row)[column]; }
    void SetWeight(int row, int column, double value) { weights.Row(row)[column] = value; }
    // Shades the editor's grid in rings.
    bool IsShadedCell(int row, int column) const;

    bool CompileCell(KernelProgram& perImage);
    bool CompileReduce(KernelProgram& perImage);
    bool CompileBias(KernelProgram& perImage);

    PixelRowBuffer<double> weights;  // size x size, row-major
    std::int32_t cellOp = 0;
    std::string cellText;
    CellProgram cellProgram;
    std::string reduceText;
    ReduceProgram reduceProgram;
    std::string biasText;
    BiasProgram biasProgram;
};

class KernelDefinition {
  public:
    KernelDefinition() = default;
    // Copies name, variables, parameters, texts and masks; every program
    // copies only its source and starts unparsed without environment (an
    // assigned program first drops the environment it owned).  The kernel
    // is compiled again before it is applied.
    KernelDefinition(const KernelDefinition& other) = default;
    KernelDefinition& operator=(const KernelDefinition& other) = default;

    void Reset(const std::string& newName);
    // Sets the number of masks; added ones have the first mask's size and a
    // single centre weight 1.0.  0 changes nothing.
    void RebuildMasks(int count);

    void DeclareVariables();
    void DeclareVariablesAtMidpoint();
    bool IsShadedCell(int mask, int row, int column) const;

    bool CompilePerImage();
    bool CompileComputedMask();
    bool CompilePerRow();
    bool CompilePerPixel();
    bool CompileCombine();

    // The shared environment, created when missing.
    ExprEnvironment& Environment() { return *perImageProgram.GetEnvironment(); }

    // The largest mask size.
    int LargestMaskSize() const;

    // The component work of an Apply (kernel_engine.h): every sample inside
    // the domain window gets the kernel's result, the others are copied.
    // False when a host call failed, the user cancelled, or a program run
    // was abandoned (evaluationError then holds the language's words).
    bool Process(ImageHandle readImage, ImageHandle writeImage, const KernelRunSettings& settings,
                 std::string& evaluationError);

    // Files: folder/name.krn.  Load expects a kernel reset to
    // "<NEW KERNEL>"; on failure errorText says why (it may stay empty) and
    // the kernel is reset again, unless the file could not be opened.
    bool Save(const std::string& folder, const std::string& saveName);
    bool Load(const std::string& folder, const std::string& loadName, std::string& errorText);
    void TextsToFile();
    void TextsFromFile();

    std::string name;
    UserVariables variables;
    bool isComputedMask = false;
    std::int32_t computedNormalization = 0;
    std::string perImageText;
    KernelProgram perImageProgram;
    std::string computedMaskText;
    KernelProgram computedMaskProgram;
    std::string perRowText;
    KernelProgram perRowProgram;
    std::string perPixelText;
    KernelProgram perPixelProgram;
    std::vector<KernelMask> masks;
    std::string combineText;
    CombineProgram combineProgram;
};

// Sets a program's source and compiles it on the kernel's environment.
bool CompileProgram(ExprFunction& program, const std::string& text, KernelProgram& perImage);

}  // namespace qorv

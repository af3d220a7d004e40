// KernelDefinition::Process: prepare (sizes, wrapped buffers, variables,
// per-image program, computed mask, extraction), the row loop, store.  The
// row loop takes one of two roads chosen before it starts: sample by sample
// as the kernel's programs demand, or, for kernels whose masks need no
// program per sample, mask cell by mask cell across the whole row.  Both
// add the same numbers in the same order, so they give the same samples.
#include "plugins/convolve/kernel_engine.h"
#include "framework/core/host_guards.h"
#include "framework/core/processor_plugin.h"
#include "plugins/convolve/cell_operations.h"
#include "plugins/convolve/kernel_definition.h"

#include <exprlang/environment.h>
#include <qorv/sample.h>

#include <algorithm>
#include <cfloat>
#include <optional>
#include <vector>

namespace qorv {
namespace {

// The variables that the engine sets, found once per run: their records
// stay where they are while the run lasts.
struct EngineVariables {
    explicit EngineVariables(ExprEnvironment& environment)
        : width(environment.FindOrCreateVariable("Width")),
          height(environment.FindOrCreateVariable("Height")),
          kernelSize(environment.FindOrCreateVariable("KernelSize")),
          logOpScale(environment.FindOrCreateVariable("LogOpScale")),
          x(environment.FindOrCreateVariable("X")),
          y(environment.FindOrCreateVariable("Y")),
          val(environment.FindOrCreateVariable("Val")),
          val0(environment.FindOrCreateVariable("Val0")),
          cellN(environment.FindOrCreateVariable("CellN")),
          valN(environment.FindOrCreateVariable("ValN")),
          reducedVal(environment.FindOrCreateVariable("ReducedVal")) {}

    ExprVariable* width;
    ExprVariable* height;
    ExprVariable* kernelSize;
    ExprVariable* logOpScale;
    ExprVariable* x;
    ExprVariable* y;
    ExprVariable* val;
    ExprVariable* val0;
    ExprVariable* cellN;
    ExprVariable* valN;
    ExprVariable* reducedVal;
};

// A program with no expression is skipped.
bool HasCode(const ExprFunction& program) {
    return !program.Tokens().empty();
}

// Runs a program; false when the language abandoned the run.
bool Run(ExprFunction& program, double& value, std::string& error) {
    value = program.Evaluate();
    if (!program.HasEvaluationError()) return true;
    error = program.EvaluationError();
    return false;
}

// The rows that the masks of one sample row read, as values, each padded by
// the boundary mode on both sides: K rows of width + K - 1 values, kept as a
// ring so that each new image row converts one row.  Inside the image the
// values come straight from the input buffer; outside, each sample through
// the host's boundary rule.
class PaddedWindow {
  public:
    PaddedWindow(const PixelRowBuffer<Sample>& input, ImageHandle handle, int size, BoundaryMode mode,
                 Sample constant)
        : input_(input),
          handle_(handle),
          size_(size),
          half_(size / 2),
          width_(static_cast<int>(input.Width())),
          height_(static_cast<int>(input.Height())),
          stride_(static_cast<std::size_t>(width_) + static_cast<std::size_t>(size) - 1),
          mode_(mode),
          constant_(constant),
          storage_(stride_ * static_cast<std::size_t>(size)),
          rows_(static_cast<std::size_t>(size)) {}

    // Makes the rows row - K/2 .. row + K/2 available; rows come in order.
    bool MoveTo(int row) {
        const int first = row == 0 ? -half_ : row + half_;
        for (int image = first; image <= row + half_; ++image) {
            if (!FillRow(image, Slot(image))) return false;
        }
        for (int index = 0; index < size_; ++index)
            rows_[static_cast<std::size_t>(index)] = Data(Slot(row - half_ + index));
        return true;
    }

    // Row index (0 .. K-1) of the window; element j is column j - K/2.
    const double* Row(int index) const { return rows_[static_cast<std::size_t>(index)]; }

  private:
    int Slot(int imageRow) const { return ((imageRow % size_) + size_) % size_; }
    double* Data(int slot) { return storage_.data() + stride_ * static_cast<std::size_t>(slot); }

    bool Outside(int row, int column, double& value) const {
        Sample sample = 0;
        if (Host().getPixel == nullptr ||
            Host().getPixel(handle_, row, column, static_cast<int>(mode_), constant_, &sample) == 0)
            return false;
        value = SampleToUnit(sample);
        return true;
    }

    bool FillRow(int row, int slot) {
        double* out = Data(slot);
        if (row < 0 || row >= height_) {
            for (int column = -half_; column < width_ + half_; ++column) {
                if (!Outside(row, column, out[column + half_])) return false;
            }
            return true;
        }
        const Sample* samples = input_.Row(static_cast<std::uint32_t>(row));
        for (int column = 0; column < width_; ++column)
            out[column + half_] = SampleToUnit(samples[column]);
        for (int border = 0; border < half_; ++border) {
            if (!Outside(row, border - half_, out[border])) return false;
            if (!Outside(row, width_ + border, out[width_ + half_ + border])) return false;
        }
        return true;
    }

    const PixelRowBuffer<Sample>& input_;
    ImageHandle handle_;
    int size_;
    int half_;
    int width_;
    int height_;
    std::size_t stride_;
    BoundaryMode mode_;
    Sample constant_;
    std::vector<double> storage_;
    std::vector<const double*> rows_;
};

// What one run holds besides the kernel.
struct RunState {
    KernelDefinition& kernel;
    const KernelRunSettings& settings;
    EngineVariables vars;
    int width;
    int height;
    int windowSize;
    std::string& error;
    // Working storage, sized once the window is known.
    std::vector<double> values;
    std::vector<double> cellValues;
    std::vector<double> results;
    std::vector<double> sums;
    // Per mask: a reduction that is one "rankcell" of a constant position,
    // run without the machine (it gives what the program gives).
    std::vector<char> rankReduce;
    std::vector<double> rankPosition;

    void SizeStorage() {
        const std::size_t cells = static_cast<std::size_t>(windowSize) * static_cast<std::size_t>(windowSize);
        values.resize(cells);
        cellValues.resize(cells);
        results.resize(kernel.masks.size());
        sums.resize(static_cast<std::size_t>(width) * kernel.masks.size());
        rankReduce.assign(kernel.masks.size(), 0);
        rankPosition.assign(kernel.masks.size(), 0.0);
        if (!settings.rowPaths) return;
        for (std::size_t index = 0; index < kernel.masks.size(); ++index) {
            double position = 0.0;
            if (natives::IsSingleRankCall(kernel.masks[index].reduceProgram, position)) {
                rankReduce[index] = 1;
                rankPosition[index] = position;
            }
        }
    }
};

// What the cells of a mask leave in the cell variables: the last cell's
// weight and value, and the centre sample.
void NoteLastCell(EngineVariables& vars, double weight, double value, double centre) {
    vars.cellN->value = weight;
    vars.valN->value = value;
    vars.val0->value = centre;
}

// The sample-wise road.  The cell values of one mask at one sample.
bool EvaluateCells(RunState& run, const KernelMask& mask, int x, int y, double centre, double scale,
                   const double* values, double* cellValues) {
    const int size = mask.Size();
    const std::size_t cells = static_cast<std::size_t>(size) * static_cast<std::size_t>(size);
    if (mask.cellOp == kCustomCellOp) {
        auto& program = const_cast<CellProgram&>(mask.cellProgram);
        for (std::size_t cell = 0; cell < cells; ++cell) {
            run.vars.x->value = x;
            run.vars.y->value = y;
            run.vars.val0->value = centre;
            run.vars.cellN->value = mask.Weight(static_cast<int>(cell) / size, static_cast<int>(cell) % size);
            run.vars.valN->value = values[cell];
            if (!Run(program, cellValues[cell], run.error)) return false;
        }
        return true;
    }
    const bool known = WithCellOp(mask.cellOp, [&](auto op) {
        for (int row = 0; row < size; ++row) {
            const double* weights = mask.weights.Row(static_cast<std::uint32_t>(row));
            for (int column = 0; column < size; ++column) {
                const std::size_t cell = static_cast<std::size_t>(row) * static_cast<std::size_t>(size) +
                                         static_cast<std::size_t>(column);
                cellValues[cell] =
                    CellValue<decltype(op)::value>(weights[column], values[cell], centre, scale);
            }
        }
    });
    // An operation no file may carry: cells of no value.
    if (!known) {
        std::fill_n(cellValues, cells, 0.0);
        return true;
    }
    // The cell variables stand as the last cell left them: later programs
    // of the sample (reduction, bias, combination) may read them.
    NoteLastCell(run.vars, mask.Weight(size - 1, size - 1), values[cells - 1], centre);
    return true;
}

bool ProcessRowBySample(RunState& run, const PaddedWindow& window, int y, const Sample* in, Sample* out) {
    KernelDefinition& kernel = run.kernel;
    std::vector<double>& values = run.values;
    std::vector<double>& cellValues = run.cellValues;
    std::vector<double>& results = run.results;
    const bool perPixel = HasCode(kernel.perPixelProgram);
    const bool combine = HasCode(kernel.combineProgram);
    const int half = run.windowSize / 2;
    for (int x = 0; x < run.width; ++x) {
        const double value = SampleToUnit(in[x]);
        if (value < run.settings.low || value >= run.settings.high) {
            out[x] = in[x];
            continue;
        }
        double ignored = 0.0;
        if (perPixel) {
            run.vars.x->value = x;
            run.vars.y->value = y;
            run.vars.val->value = value;
            if (!Run(kernel.perPixelProgram, ignored, run.error)) return false;
        }
        const double scale = run.vars.logOpScale->value;
        int gathered = 0;
        for (std::size_t index = 0; index < kernel.masks.size(); ++index) {
            KernelMask& mask = kernel.masks[index];
            const int size = mask.Size();
            if (size != gathered) {
                const int offset = half - size / 2;
                double* gather = values.data();
                for (int row = 0; row < size; ++row) {
                    const double* from = window.Row(offset + row) + x + offset;
                    for (int column = 0; column < size; ++column)
                        *gather++ = from[column];
                }
                gathered = size;
            }
            const std::size_t cells = static_cast<std::size_t>(size) * static_cast<std::size_t>(size);
            if (!EvaluateCells(run, mask, x, y, value, scale, values.data(), cellValues.data())) return false;
            if (run.rankReduce[index] != 0) {
                run.vars.x->value = x;
                run.vars.y->value = y;
                run.vars.val0->value = value;
                results[index] = natives::RankValue(cellValues.data(), cells, run.rankPosition[index]);
            } else if (HasCode(mask.reduceProgram)) {
                mask.reduceProgram.SetList(cellValues.data(), cells);
                mask.reduceProgram.SetBinCount(run.settings.levels);
                run.vars.x->value = x;
                run.vars.y->value = y;
                run.vars.val0->value = value;
                if (!Run(mask.reduceProgram, results[index], run.error)) return false;
            } else {
                results[index] = natives::Sum(cellValues.data(), cells);
            }
            if (HasCode(mask.biasProgram)) {
                run.vars.x->value = x;
                run.vars.y->value = y;
                run.vars.val0->value = value;
                run.vars.reducedVal->value = results[index];
                if (!Run(mask.biasProgram, results[index], run.error)) return false;
            }
        }
        double result = 0.0;
        if (combine) {
            kernel.combineProgram.SetList(results.data(), results.size());
            run.vars.val0->value = value;
            if (!Run(kernel.combineProgram, result, run.error)) return false;
        } else {
            result = natives::Sum(results.data(), results.size());
        }
        out[x] = UnitToSample(result);
    }
    return true;
}

// The row-wise road: for kernels without per-pixel, cell, reduction and
// bias programs.  Each mask's sum is built cell by cell over the whole row,
// which adds, for every sample, the same cell values in the same order as
// the sample-wise road.
bool RowWiseApplies(const KernelDefinition& kernel) {
    if (HasCode(kernel.perPixelProgram)) return false;
    const bool combine = HasCode(kernel.combineProgram);
    for (const KernelMask& mask : kernel.masks) {
        if (mask.cellOp < 0 || mask.cellOp >= kCustomCellOp) return false;
        if (HasCode(mask.reduceProgram) || HasCode(mask.biasProgram)) return false;
        // The combination could change the bit scale between two samples.
        if (combine && UsesBitScale(mask.cellOp)) return false;
    }
    return true;
}

template <int Op>
void AccumulateMask(const KernelMask& mask, const PaddedWindow& window, int half, int width, double scale,
                    double* __restrict sums) {
    const int size = mask.Size();
    const int offset = half - size / 2;
    const double* __restrict centre = window.Row(half) + half;
    std::fill_n(sums, width, 0.0);
    for (int row = 0; row < size; ++row) {
        const double* weights = mask.weights.Row(static_cast<std::uint32_t>(row));
        for (int column = 0; column < size; ++column) {
            const double weight = weights[column];
            const double* __restrict values = window.Row(offset + row) + offset + column;
            for (int x = 0; x < width; ++x)
                sums[x] = sums[x] + CellValue<Op>(weight, values[x], centre[x], scale);
        }
    }
}

bool ProcessRowWise(RunState& run, const PaddedWindow& window, const Sample* in, Sample* out) {
    KernelDefinition& kernel = run.kernel;
    const std::size_t width = static_cast<std::size_t>(run.width);
    const std::size_t maskCount = kernel.masks.size();
    std::vector<double>& sums = run.sums;
    std::vector<double>& results = run.results;
    const double scale = run.vars.logOpScale->value;
    const int half = run.windowSize / 2;
    for (std::size_t index = 0; index < maskCount; ++index) {
        const KernelMask& mask = kernel.masks[index];
        double* maskSums = sums.data() + index * width;
        WithCellOp(mask.cellOp, [&](auto op) {
            AccumulateMask<decltype(op)::value>(mask, window, half, run.width, scale, maskSums);
        });
    }
    const bool combine = HasCode(kernel.combineProgram);
    // The last cell of the last mask, whose weight and value the cell
    // variables hold after each processed sample.
    const KernelMask& lastMask = kernel.masks.back();
    const int lastSize = lastMask.Size();
    const int lastOffset = half - lastSize / 2;
    const double lastWeight = lastMask.Weight(lastSize - 1, lastSize - 1);
    const double* lastValues = window.Row(lastOffset + lastSize - 1) + lastOffset + lastSize - 1;
    std::size_t processed = width;  // the last processed column, none yet
    for (std::size_t x = 0; x < width; ++x) {
        const double value = SampleToUnit(in[x]);
        if (value < run.settings.low || value >= run.settings.high) {
            out[x] = in[x];
            continue;
        }
        processed = x;
        if (combine) NoteLastCell(run.vars, lastWeight, lastValues[x], value);
        double result = 0.0;
        if (maskCount == 1 && !combine) {
            result = 0.0 + sums[x];
        } else {
            for (std::size_t index = 0; index < maskCount; ++index)
                results[index] = sums[index * width + x];
            if (combine) {
                kernel.combineProgram.SetList(results.data(), maskCount);
                run.vars.val0->value = value;
                if (!Run(kernel.combineProgram, result, run.error)) return false;
            } else {
                result = natives::Sum(results.data(), maskCount);
            }
        }
        out[x] = UnitToSample(result);
    }
    if (processed < width)
        NoteLastCell(run.vars, lastWeight, lastValues[processed], SampleToUnit(in[processed]));
    return true;
}

// The computed mask: the program's weight for every cell of an n x n mask,
// then the normalization.
bool ComputeMask(RunState& run, int size) {
    KernelDefinition& kernel = run.kernel;
    KernelMask& mask = kernel.masks.front();
    mask.weights.Resize(static_cast<std::uint32_t>(size), static_cast<std::uint32_t>(size));
    const bool program = HasCode(kernel.computedMaskProgram);
    double sum = 0.0;
    double smallest = DBL_MAX;
    double largest = DBL_MIN;     // the smallest positive double, as the format has always had it
    const int centre = size / 2;  // x and y count from the centre cell
    for (int row = 0; row < size; ++row) {
        double* weights = mask.weights.Row(static_cast<std::uint32_t>(row));
        for (int column = 0; column < size; ++column) {
            double weight = 0.0;
            if (program) {
                run.vars.x->value = column - centre;
                run.vars.y->value = row - centre;
                run.vars.val->value = 0.0;
                if (!Run(kernel.computedMaskProgram, weight, run.error)) return false;
            }
            weights[column] = weight;
            sum += weight;
            if (weight < smallest) smallest = weight;
            if (weight > largest) largest = weight;
        }
    }
    const auto forEachWeight = [&](auto change) {
        for (int row = 0; row < size; ++row) {
            double* weights = mask.weights.Row(static_cast<std::uint32_t>(row));
            for (int column = 0; column < size; ++column)
                weights[column] = change(weights[column]);
        }
    };
    switch (static_cast<Normalization>(kernel.computedNormalization)) {
        case Normalization::Differentiation: {
            const double shift = (1.0 - sum) / (static_cast<double>(size) * size);
            forEachWeight([shift](double weight) { return weight + shift; });
            break;
        }
        case Normalization::Integration:
            if (largest > smallest && smallest != 0.0) {
                forEachWeight([smallest](double weight) { return weight - smallest; });
                sum = 0.0;
                forEachWeight([&sum](double weight) {
                    sum += weight;
                    return weight;
                });
            }
            if (sum != 0.0) forEachWeight([sum](double weight) { return weight / sum; });
            break;
        default:
            break;
    }
    return true;
}

bool ValidSize(int size) {
    return size >= 1 && size % 2 == 1;
}

}  // namespace

bool KernelDefinition::Process(ImageHandle readImage, ImageHandle writeImage,
                               const KernelRunSettings& settings, std::string& evaluationError) {
    const HostServices& host = Host();
    ImageSize size;
    if (!GetImageSize(host, readImage, size) || masks.empty()) return false;
    WrappedBuffer<Sample> input(host);
    WrappedBuffer<Sample> output(host);
    if (!input.ok() || !output.ok()) return false;

    int windowSize = LargestMaskSize();
    if (isComputedMask) {
        if (!ValidSize(settings.kernelSize)) return false;
        windowSize = std::max(windowSize, settings.kernelSize);
    }
    for (const KernelMask& mask : masks) {
        if (!ValidSize(mask.Size()) && !(isComputedMask && &mask == &masks.front())) return false;
    }

    RunState run{*this,
                 settings,
                 EngineVariables(Environment()),
                 size.width,
                 size.height,
                 windowSize,
                 evaluationError,
                 {},
                 {},
                 {},
                 {},
                 {},
                 {}};
    run.vars.width->value = size.width;
    run.vars.height->value = size.height;
    run.vars.kernelSize->value = windowSize;
    run.vars.logOpScale->value = 1.0;

    double ignored = 0.0;
    if (HasCode(perImageProgram)) {
        run.vars.x->value = 0.0;
        run.vars.y->value = 0.0;
        run.vars.val->value = 0.0;
        if (!Run(perImageProgram, ignored, evaluationError)) return false;
    }
    if (isComputedMask && !ComputeMask(run, settings.kernelSize)) return false;
    windowSize = std::max(windowSize, LargestMaskSize());
    run.windowSize = windowSize;
    run.SizeStorage();

    if (host.extractComponent == nullptr ||
        host.extractComponent(settings.componentId, readImage, 0, input.handle()) == 0)
        return false;
    const PixelRowBuffer<Sample>& in = input.buffer();
    if (static_cast<int>(in.Width()) != size.width || static_cast<int>(in.Height()) != size.height)
        return false;
    if (!output.buffer().Resize(in.Width(), in.Height())) return false;

    PaddedWindow window(in, input.handle(), windowSize, settings.boundaryMode, settings.constantSample);
    const bool rowWise = settings.rowPaths && RowWiseApplies(*this);
    for (int y = 0; y < size.height; ++y) {
        if (HasCode(perRowProgram)) {
            run.vars.x->value = 0.0;
            run.vars.y->value = y;
            run.vars.val->value = 0.0;
            if (!Run(perRowProgram, ignored, evaluationError)) return false;
        }
        if (!window.MoveTo(y)) return false;
        const Sample* inRow = in.Row(static_cast<std::uint32_t>(y));
        Sample* outRow = output.buffer().Row(static_cast<std::uint32_t>(y));
        const bool done = rowWise ? ProcessRowWise(run, window, inRow, outRow)
                                  : ProcessRowBySample(run, window, y, inRow, outRow);
        if (!done) return false;
        if (host.progress != nullptr &&
            host.progress(HostCookieValue(), kProgressStep, 1, nullptr, nullptr) == 0)
            return false;
    }

    if (host.storeComponent == nullptr ||
        host.storeComponent(settings.componentId, writeImage, 0, output.handle()) == 0)
        return false;
    if (isComputedMask) {
        // Computed weights never outlive the run.
        masks.front().weights.Resize(1, 1);
        masks.front().weights.Row(0)[0] = 0.0;
    }
    return true;
}

ApplyResult ApplyKernelToImage(KernelDefinition& kernel, const KernelApplySettings& settings, bool cumulative,
                               ImageHandle srcColour, ImageHandle dstColour, std::string& evaluationError) {
    const HostServices& host = Host();
    KernelRunSettings run;
    run.componentId = settings.componentId;
    run.low = static_cast<double>(settings.zoneLow) / settings.levels;
    run.high = static_cast<double>(settings.zoneHigh + 1) / settings.levels;
    run.boundaryMode = settings.boundaryMode;
    run.constantSample = UnitToSample(settings.boundaryConstant);
    run.kernelSize = settings.kernelSize;
    run.levels = settings.levels;

    // Every way out of a failed Apply leaves the source in the destination.
    const auto failed = [&] {
        RestoreSource(srcColour, dstColour);
        return ApplyResult::Failed;
    };
    const ImageHandle readImage = cumulative ? dstColour : srcColour;
    ImageSize size;
    if (!GetImageSize(host, readImage, size)) return failed();
    // In cumulative mode the destination is read, so the result goes to a
    // private copy first.
    std::optional<WrappedBuffer<RgbSample>> copy;
    ImageHandle writeImage = dstColour;
    if (cumulative) {
        copy.emplace(host);
        if (!copy->ok()) return failed();
        writeImage = copy->handle();
    }
    if (host.copyColorImage == nullptr || host.copyColorImage(readImage, 0, writeImage) == 0) return failed();

    ProgressScope progress(host, HostCookieValue());
    progress.Begin(size.height, nullptr, "Applying kernel operation");
    if (kernel.Process(readImage, writeImage, run, evaluationError)) {
        if (cumulative) host.copyColorImage(writeImage, 0, dstColour);
        progress.End();
        if (host.imageChanged != nullptr) host.imageChanged(kSameSize, 1, 0, dstColour, nullptr);
        return ApplyResult::Applied;
    }
    RestoreSource(srcColour, dstColour);
    progress.End();
    return ApplyResult::Failed;
}

}  // namespace qorv

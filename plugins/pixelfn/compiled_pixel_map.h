// CompiledPixelMap: a pixel mapping ready to run.  It holds the definition,
// one compiled pass per program kind (all sharing one environment, so that
// every program sees the variables of the others), and the work buffer into
// which the mapped component is written.  It runs the mapping three ways:
// the preview prescan, single points of the preview curve, and the mapping
// of a whole component.
#pragma once

#include "framework/core/host_guards.h"
#include "plugins/common/job_time_budget.h"
#include "plugins/pixelfn/pass_context.h"
#include "plugins/pixelfn/pixel_map_function.h"

#include <qorv/abi.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace qorv::pixelfn {

// The domain window as values: a sample takes part when
// low <= its value < high.
struct ValueWindow {
    double low = 0.0;
    double high = 1.0;
    bool Contains(double value) const { return value >= low && value < high; }
};

class CompiledPixelMap {
  public:
    CompiledPixelMap();
    CompiledPixelMap(const CompiledPixelMap&) = delete;
    CompiledPixelMap& operator=(const CompiledPixelMap&) = delete;
    ~CompiledPixelMap();

    PixelMapFunction function;

    // The new, empty mapping, compiled without an image.
    void ResetToNew();
    // Compiles the six programs in kind order for a component image; at the
    // first that fails, failedKind receives its kind and the result is false.
    bool CompileAll(ImageHandle image, int componentId, bool atMidpoint, int boundaryMode,
                    Sample boundaryValue, int* failedKind);
    bool HasError() const;
    const std::string& CompileError(int kind) const { return passes_[kind].CompileError(); }
    // The boundary handling of the natives, at once for every pass.
    void SetBoundary(int boundaryMode, Sample boundaryValue);
    // The environment that the six passes share.
    ExprEnvironment& Environment() { return *passes_[0].GetEnvironment(); }
    // Sets the used variables to their current values, as a slider does.
    void DeclareVariables() { function.DeclareVariables(passes_[0]); }
    // Whether a kind's last parse gave any token.
    bool Present(int kind) const { return !passes_[kind].Tokens().empty(); }

    // Runs the prescan programs over every tenth row of the component, to
    // fill their variables for the preview curve; writes nothing.  This and
    // EvaluateAt run within the time of the job they belong to (a preview
    // and its curve share one), the pre-image and per-image programs with
    // their allowance for the image's pixels; without a job each run has
    // the language's preview time.  ApplyChannel gives each run its Apply
    // time.
    bool PreviewPrescan(ImageHandle image, int componentId, ValueWindow window, JobTimeBudget* job = nullptr);
    // The per-row and per-pixel programs at one point, clamped to [0,1];
    // none when a run was abandoned or the job's time is spent.
    std::optional<double> EvaluateAt(int x, int y, double val, JobTimeBudget* job = nullptr);
    // Maps every sample of the component image inside the window and stores
    // the result as the component of destination.  Takes one progress step
    // per row of each pass over the rows.
    bool ApplyChannel(ImageHandle image, ImageHandle destination, int componentId, ValueWindow window);

    // After a run that failed because a program was abandoned or its job's
    // time was spent, the reason; empty otherwise.
    const std::string& EvaluationError() const { return evaluationError_; }

    // The definition file: folder/name.pmf.
    bool SaveFile(const std::string& folder, const std::string& name);
    bool LoadFile(const std::string& folder, const std::string& name, std::string& errorText);

  private:
    // The variables that the runs set, by their stable records.
    struct RunVariables {
        ExprVariable* x;
        ExprVariable* y;
        ExprVariable* val;
    };

    // A preview waits for each program a shorter time than an Apply does;
    // a program that may walk the whole image gets more on a larger one.
    void SetTimeLimit(std::chrono::milliseconds limit, std::uint64_t pixels);
    bool PrepareRun(ImageHandle image, int componentId, std::chrono::milliseconds limit);
    // Runs a pass with the three variables set, within the job when there
    // is one; false when it was abandoned.
    bool Run(int kind, double x, double y, double val, JobTimeBudget* job, double* result = nullptr);
    bool MapRows(ImageHandle image, ValueWindow window, bool stepEveryRow, std::uint32_t rowStep,
                 JobTimeBudget* job);
    bool WriteMappedRows(ImageHandle image, ValueWindow window);

    std::array<PassContext, kPassCount> passes_;
    RunVariables variables_{};
    // What the pre-image and per-image programs get on top of a job's time,
    // for the pixels of the image of the last run.
    std::chrono::milliseconds wholeImageAllowance_{};
    std::string evaluationError_;
    WrappedBuffer<Sample> work_;
};

}  // namespace qorv::pixelfn

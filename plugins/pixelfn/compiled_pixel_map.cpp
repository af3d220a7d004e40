#include "plugins/pixelfn/compiled_pixel_map.h"

#include <qorv/sample.h>

#include <algorithm>

namespace qorv::pixelfn {
namespace {

// The preview prescan visits about a tenth of the rows.
constexpr std::uint32_t kPreviewRowFraction = 10;

// False when the user cancelled: the host answers exactly 1 to go on.
bool StepProgress() {
    const HostProgressFn progress = Host().progress;
    return progress == nullptr || progress(HostCookieValue(), kProgressStep, 0, nullptr, nullptr) == 1;
}

double ClampUnit(double value) {
    if (value >= 1.0) return 1.0;
    if (!(value >= 0.0)) return 0.0;  // below 0, or not a number
    return value;
}

}  // namespace

CompiledPixelMap::CompiledPixelMap() : work_(Host()) {
    ResetToNew();
}

CompiledPixelMap::~CompiledPixelMap() = default;

void CompiledPixelMap::ResetToNew() {
    function.Reset(kNewFunctionName);
    int failedKind = -1;
    CompileAll(nullptr, kComponentRed, true, static_cast<int>(BoundaryMode::Constant), 0, &failedKind);
}

bool CompiledPixelMap::CompileAll(ImageHandle image, int componentId, bool atMidpoint, int boundaryMode,
                                  Sample boundaryValue, int* failedKind) {
    ImageSize size;
    if (image != nullptr) GetImageSize(Host(), image, size);
    ExprEnvironment* environment = passes_[0].GetEnvironment();
    for (int kind = 0; kind < kPassCount; ++kind) {
        PassContext& pass = passes_[kind];
        pass.SetSource(function.Source(kind).c_str());
        if (kind > 0) pass.SetEnvironment(environment);
        pass.width = static_cast<std::uint32_t>(size.width);
        pass.height = static_cast<std::uint32_t>(size.height);
        pass.channel = componentId;
        pass.image = image;
        pass.boundaryMode = boundaryMode;
        pass.boundaryValue = boundaryValue;
    }
    environment->SetVariableByName("width", static_cast<double>(static_cast<std::uint32_t>(size.width)));
    environment->SetVariableByName("height", static_cast<double>(static_cast<std::uint32_t>(size.height)));
    environment->SetVariableByName("channel", componentId);
    if (atMidpoint) {
        function.DeclareVariablesAtMidpoint(passes_[0]);
    } else {
        function.DeclareVariables(passes_[0]);
    }
    for (int kind = 0; kind < kPassCount; ++kind) {
        if (!passes_[kind].Compile()) {
            if (failedKind != nullptr) *failedKind = kind;
            return false;
        }
    }
    return true;
}

bool CompiledPixelMap::HasError() const {
    return std::any_of(passes_.begin(), passes_.end(),
                       [](const PassContext& pass) { return pass.HasCompileError(); });
}

void CompiledPixelMap::SetBoundary(int boundaryMode, Sample boundaryValue) {
    for (PassContext& pass : passes_) {
        pass.boundaryMode = boundaryMode;
        pass.boundaryValue = boundaryValue;
    }
}

// The pre-image and per-image programs run once and may walk the whole
// image: their time grows with its pixel count.
void CompiledPixelMap::SetTimeLimit(std::chrono::milliseconds limit, std::uint64_t pixels) {
    wholeImageAllowance_ = exprlang::WholeImageTimeLimit(std::chrono::milliseconds{0}, pixels);
    for (int kind = 0; kind < kPassCount; ++kind) {
        const bool wholeImage = kind == kPreImage || kind == kPerImage;
        passes_[kind].SetTimeLimit(wholeImage ? exprlang::WholeImageTimeLimit(limit, pixels) : limit);
    }
}

bool CompiledPixelMap::PrepareRun(ImageHandle image, int componentId, std::chrono::milliseconds limit) {
    evaluationError_.clear();
    ImageSize size;
    if (!GetImageSize(Host(), image, size)) return false;
    SetTimeLimit(limit, static_cast<std::uint64_t>(static_cast<std::uint32_t>(size.width)) *
                            static_cast<std::uint32_t>(size.height));
    for (PassContext& pass : passes_) {
        pass.width = static_cast<std::uint32_t>(size.width);
        pass.height = static_cast<std::uint32_t>(size.height);
        pass.channel = componentId;
    }
    ExprEnvironment& environment = *passes_[0].GetEnvironment();
    environment.SetVariableByName("width", static_cast<double>(static_cast<std::uint32_t>(size.width)));
    environment.SetVariableByName("height", static_cast<double>(static_cast<std::uint32_t>(size.height)));
    environment.SetVariableByName("channel", componentId);
    variables_ = {environment.FindOrCreateVariable("x"), environment.FindOrCreateVariable("y"),
                  environment.FindOrCreateVariable("val")};
    return true;
}

bool CompiledPixelMap::Run(int kind, double x, double y, double val, JobTimeBudget* job, double* result) {
    PassContext& pass = passes_[kind];
    variables_.x->value = x;
    variables_.y->value = y;
    variables_.val->value = val;
    double value = 0.0;
    if (job != nullptr) {
        const bool wholeImage = kind == kPreImage || kind == kPerImage;
        if (!job->Run(pass, value, wholeImage ? wholeImageAllowance_ : std::chrono::milliseconds{0})) {
            evaluationError_ = job->Error();
            return false;
        }
    } else {
        value = pass.Evaluate();
    }
    if (pass.HasEvaluationError()) {
        evaluationError_ = pass.EvaluationError();
        return false;
    }
    if (result != nullptr) *result = value;
    return true;
}

// The pre-row and pre-pixel programs over the rows 0, rowStep, 2 rowStep ...
bool CompiledPixelMap::MapRows(ImageHandle image, ValueWindow window, bool stepEveryRow,
                               std::uint32_t rowStep, JobTimeBudget* job) {
    const bool preRow = Present(kPreRow);
    const bool prePixel = Present(kPrePixel);
    if (!preRow && !prePixel) return true;
    const PassContext& pass = passes_[kPrePixel];
    for (std::uint32_t row = 0; row < pass.height; row += rowStep) {
        if (preRow && !Run(kPreRow, 0.0, row, 0.0, job)) return false;
        if (!prePixel) continue;
        LockedRow<Sample> samples = LockMonoRow(Host(), image, static_cast<int>(row));
        if (!samples) return false;
        for (std::uint32_t column = 0; column < pass.width; ++column) {
            const double value = SampleToUnit(samples[column]);
            if (window.Contains(value) && !Run(kPrePixel, column, row, value, job)) return false;
        }
        samples.Unlock();
        if (stepEveryRow && !StepProgress()) return false;
    }
    return true;
}

bool CompiledPixelMap::PreviewPrescan(ImageHandle image, int componentId, ValueWindow window,
                                      JobTimeBudget* job) {
    if (!PrepareRun(image, componentId, exprlang::kPreviewTimeLimit)) return false;
    if (Present(kPreImage) && !Run(kPreImage, 0.0, 0.0, 0.0, job)) return false;
    const std::uint32_t step = std::max<std::uint32_t>(1, passes_[0].height / kPreviewRowFraction);
    if (!MapRows(image, window, false, step, job)) return false;
    return !Present(kPerImage) || Run(kPerImage, 0.0, 0.0, 0.0, job);
}

std::optional<double> CompiledPixelMap::EvaluateAt(int x, int y, double val, JobTimeBudget* job) {
    evaluationError_.clear();
    // Only the per-row and per-pixel programs run; a job sets each run's time.
    if (job == nullptr) SetTimeLimit(exprlang::kPreviewTimeLimit, 0);
    if (variables_.x == nullptr) {
        ExprEnvironment& environment = *passes_[0].GetEnvironment();
        variables_ = {environment.FindOrCreateVariable("x"), environment.FindOrCreateVariable("y"),
                      environment.FindOrCreateVariable("val")};
    }
    if (Present(kPerRow) && !Run(kPerRow, x, y, 0.0, job)) return std::nullopt;
    double result = 0.0;
    if (!Run(kPerPixel, x, y, val, job, &result)) return std::nullopt;
    return ClampUnit(result);
}

// The per-row and per-pixel programs over every row, into the work buffer.
bool CompiledPixelMap::WriteMappedRows(ImageHandle image, ValueWindow window) {
    const bool perRow = Present(kPerRow);
    PassContext& perPixel = passes_[kPerPixel];
    ExprVariable& x = *variables_.x;
    ExprVariable& y = *variables_.y;
    ExprVariable& val = *variables_.val;
    for (std::uint32_t row = 0; row < perPixel.height; ++row) {
        if (perRow && !Run(kPerRow, 0.0, row, 0.0, nullptr)) return false;
        LockedRow<Sample> source = LockMonoRow(Host(), image, static_cast<int>(row));
        LockedRow<Sample> target = LockMonoRow(Host(), work_.handle(), static_cast<int>(row));
        if (!source || !target) return false;
        for (std::uint32_t column = 0; column < perPixel.width; ++column) {
            const Sample sample = source[column];
            const double value = SampleToUnit(sample);
            if (!window.Contains(value)) {
                target[column] = sample;
                continue;
            }
            x.value = column;
            y.value = row;
            val.value = value;
            const double result = perPixel.Evaluate();
            if (perPixel.HasEvaluationError()) {
                evaluationError_ = perPixel.EvaluationError();
                return false;
            }
            target[column] = UnitToSample(result);
        }
        source.Unlock();
        target.Unlock();
        if (!StepProgress()) return false;
    }
    return true;
}

bool CompiledPixelMap::ApplyChannel(ImageHandle image, ImageHandle destination, int componentId,
                                    ValueWindow window) {
    if (!PrepareRun(image, componentId, exprlang::kApplyTimeLimit)) return false;
    const PassContext& pass = passes_[0];
    if (Host().resizeImage == nullptr ||
        Host().resizeImage(work_.handle(), static_cast<int>(pass.width), static_cast<int>(pass.height)) == 0)
        return false;
    if (Present(kPreImage) && !Run(kPreImage, 0.0, 0.0, 0.0, nullptr)) return false;
    if (!MapRows(image, window, true, 1, nullptr)) return false;
    if (Present(kPerImage) && !Run(kPerImage, 0.0, 0.0, 0.0, nullptr)) return false;
    if (!WriteMappedRows(image, window)) return false;
    return Host().storeComponent != nullptr &&
           Host().storeComponent(componentId, destination, 0, work_.handle()) != 0;
}

}  // namespace qorv::pixelfn

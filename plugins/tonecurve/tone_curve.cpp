#include "plugins/tonecurve/tone_curve.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qorv::tonecurve {

void ToneCurveProgram::DeclareSymbols() {
    GetEnvironment()->SetVariableByName("Val", 0.0);
}

ToneCurve::ToneCurve() {
    Reset();
}

void ToneCurve::Reset() {
    MappingFunction::Reset(kNewMappingName);
    points = {{0.0, 0.0}, {1.0, 1.0}};
    pointCount = static_cast<std::uint32_t>(points.size());
    selection = 0;
}

void ToneCurve::MarkHandEdited() {
    MappingFunction::Reset(kNewMappingName);
    pointCount = static_cast<std::uint32_t>(points.size());
}

CurveLookup::CurveLookup(const std::vector<CurvePoint>& points) : points_(points) {
    runningMaximum_.reserve(points.size());
    double largest = -std::numeric_limits<double>::infinity();
    for (const CurvePoint& point : points) {
        largest = std::max(largest, point.x);  // keeps largest when x is not a number
        runningMaximum_.push_back(largest);
    }
}

double CurveLookup::Evaluate(double value) const {
    const std::size_t next = FirstBeyond(value);
    if (next == points_.size()) return 1.0;
    if (next == 0) return 0.0;
    const CurvePoint& before = points_[next - 1];
    const CurvePoint& after = points_[next];
    const double t = (value - before.x) / (after.x - before.x);
    return (1 - t) * before.y + t * after.y;
}

double ToneCurve::Evaluate(double value) const {
    return CurveLookup(points).Evaluate(value);
}

bool ToneCurve::CanAddPoint() const {
    if (selection == 0 || selection >= points.size()) return false;
    return points[selection].x - points[selection - 1].x > step;
}

int ToneCurve::AddPoint() {
    if (!CanAddPoint()) return -1;
    const CurvePoint before = points[selection - 1];
    const CurvePoint after = points[selection];
    const double x = (after.x + before.x) * 0.5;
    const double t = (x - before.x) / (after.x - before.x);
    points.insert(points.begin() + selection, CurvePoint{x, (1 - t) * before.y + t * after.y});
    MarkHandEdited();
    return static_cast<int>(selection);
}

bool ToneCurve::DeletePoint() {
    if (points.size() <= 2 || selection == 0 || selection + 1 >= points.size()) return false;
    points.erase(points.begin() + selection);
    --selection;
    MarkHandEdited();
    return true;
}

bool ToneCurve::MovePoint(int dx, int dy) {
    if (selection >= points.size()) return false;
    CurvePoint& point = points[selection];
    bool changed = false;
    const bool inner = selection > 0 && selection + 1 < points.size();
    if (dx != 0 && inner) {
        const double moved = point.x + dx * step;
        if (dx > 0) {
            const double limit = points[selection + 1].x - step;
            if (moved <= limit) {
                point.x = moved;
                changed = true;
            } else if (limit > point.x) {
                point.x = limit;
                changed = true;
            }
        } else {
            const double limit = points[selection - 1].x + step;
            if (moved >= limit) {
                point.x = moved;
                changed = true;
            } else if (limit < point.x) {
                point.x = limit;
                changed = true;
            }
        }
    }
    if (dy != 0) {
        const double moved = point.y + dy * step;
        point.y = dy > 0 ? std::min(moved, 1.0) : std::max(moved, 0.0);
        changed = true;
    }
    if (changed) MarkHandEdited();
    return changed;
}

namespace {

double Clip(double value) {
    if (value >= 1.0) return 1.0;
    if (!(value >= 0.0)) return 0.0;
    return value;
}

// Scales the values so that the finite ones span [0,1]: infinities go to
// the matching end, values that are not numbers to 0.  Equal values leave
// nothing to scale and are clipped instead.
void ScaleIntoUnit(std::vector<CurvePoint>& points) {
    double smallest = std::numeric_limits<double>::infinity();
    double largest = -std::numeric_limits<double>::infinity();
    for (const CurvePoint& point : points) {
        if (!std::isfinite(point.y)) continue;
        smallest = std::min(smallest, point.y);
        largest = std::max(largest, point.y);
    }
    const double range = largest - smallest;
    for (CurvePoint& point : points) {
        if (std::isnan(point.y)) {
            point.y = 0.0;
        } else if (std::isinf(point.y)) {
            point.y = point.y > 0 ? 1.0 : 0.0;
        } else if (range > 0.0 && std::isfinite(range)) {
            point.y = Clip((point.y - smallest) / range);
        } else {
            point.y = Clip(point.y);
        }
    }
}

}  // namespace

bool ToneCurve::BuildFromFunction(ToneCurveProgram& program, const MappingFunction& definition,
                                  std::string* error, JobTimeBudget* job) {
    const std::uint32_t count = definition.pointCount;
    if (count < kMinPointCount) return true;
    const MappingFunction source = definition;  // the definition may be this curve
    std::vector<CurvePoint> built(count);
    ExprVariable* val = program.GetEnvironment()->FindOrCreateVariable("Val");
    for (std::uint32_t i = 0; i < count; ++i) {
        const double x = static_cast<double>(i) / (count - 1);
        val->value = x;
        double y = 0.0;
        bool finished = true;
        if (job != nullptr) {
            finished = job->Run(program, y);
        } else {
            y = program.Evaluate();
        }
        if (program.HasCompileError()) {
            y = 0.0;
        } else if (!finished || program.HasEvaluationError()) {
            if (error != nullptr) *error = job != nullptr ? job->Error() : program.EvaluationError();
            return false;
        }
        built[i] = {x, source.scaleOutOfRange ? y : Clip(y)};
    }
    if (source.scaleOutOfRange) ScaleIntoUnit(built);
    static_cast<MappingFunction&>(*this) = source;
    points = std::move(built);
    pointCount = count;
    if (selection >= count) selection = 0;
    return true;
}

void ToneCurve::MapHistogram(const std::vector<std::uint32_t>& sourceBins, ImageHistogram& target,
                             unsigned lowBin, unsigned highBin) const {
    const auto binCount = static_cast<unsigned>(sourceBins.size());
    target.Resize(static_cast<int>(binCount));
    target.sampleCount = 0;
    const CurveLookup curve(points);
    for (unsigned i = 0; i < binCount; ++i) {
        unsigned to = i;
        if (i >= lowBin && i <= highBin) {
            const double mapped = Clip(curve.Evaluate(static_cast<double>(i) / binCount));
            to = std::min(static_cast<unsigned>(binCount * mapped), binCount - 1);
        }
        target.bins[to] += sourceBins[i];
        target.sampleCount += sourceBins[i];
    }
    target.ComputeBinStatistics();
}

}  // namespace qorv::tonecurve

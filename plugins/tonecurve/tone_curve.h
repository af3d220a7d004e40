// ToneCurve: the curve of the tone-curve processor, a piecewise-linear map
// from [0,1] to [0,1] given by points in order of increasing x, the first at
// x = 0 and the last at x = 1.  The user edits the points by hand or has
// them computed from a function f(Val), sampled at evenly spaced points and
// clipped or scaled into [0,1].  The curve also gives the histogram that
// its mapping would produce, for the preview, and maps a component.
#pragma once

#include "framework/core/host_guards.h"
#include "framework/core/image_histogram.h"
#include "plugins/common/job_time_budget.h"
#include "plugins/common/mapping_function.h"

#include <qorv/abi.h>

#include <exprlang/program.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qorv::tonecurve {

// The name of a curve that has not been saved, or has been edited by hand.
inline constexpr const char* kNewMappingName = "<NEW MAPPING>";
// The point counts that a function may be sampled at.
inline constexpr std::uint32_t kMinPointCount = 2;
inline constexpr std::uint32_t kMaxPointCount = 65536;

struct CurvePoint {
    double x;
    double y;
    bool operator==(const CurvePoint&) const = default;
};

// Finds the first point whose x lies beyond a value, as the curve's
// evaluation asks for it, for points in any order (a file may hold them so):
// built once for many values.
class CurveLookup {
  public:
    explicit CurveLookup(const std::vector<CurvePoint>& points);
    // The index of the first point, in order, with x > value; the point
    // count when there is none, also for a value that is not a number.
    std::size_t FirstBeyond(double value) const { return FirstBeyond(value, 0, runningMaximum_.size()); }
    // The same when the answer is known to lie in [from, to].  Inline, as
    // a curve's Apply asks it for every sample: mostly the answer is from
    // itself or a step on, so a few steps are walked before the search.
    std::size_t FirstBeyond(double value, std::size_t from, std::size_t to) const {
        constexpr std::size_t kSteps = 4;
        std::size_t next = from;
        for (const std::size_t walked = std::min(to, from + kSteps); next < walked; ++next)
            if (value < runningMaximum_[next]) return next;
        if (next == to) return to;
        const auto begin = runningMaximum_.begin();
        return static_cast<std::size_t>(std::upper_bound(begin + static_cast<std::ptrdiff_t>(next),
                                                         begin + static_cast<std::ptrdiff_t>(to), value) -
                                        begin);
    }
    // ToneCurve::Evaluate.
    double Evaluate(double value) const;

  private:
    const std::vector<CurvePoint>& points_;
    // The largest x so far: it first passes a value at the first point
    // beyond that value, and it never falls, so a binary search finds that
    // point.  An x that is not a number passes nothing.
    std::vector<double> runningMaximum_;
};

// The program of f(Val).
class ToneCurveProgram : public ExprFunction {
  public:
    void DeclareSymbols() override;
};

class ToneCurve : public MappingFunction {
  public:
    // The identity curve.
    ToneCurve();

    std::vector<CurvePoint> points;
    // The selected point.
    std::uint32_t selection = 0;
    // One step of every point movement: one histogram bin, 1 / levels.
    double step = 1.0 / 256;

    // The identity "<NEW MAPPING>": two points (0,0) and (1,1), the first
    // selected, no function.
    void Reset();
    using MappingFunction::Reset;

    // The linear interpolation between the point before value and the first
    // point beyond it; 0 before the first point, 1 from the last one on.
    double Evaluate(double value) const;

    bool CanAddPoint() const;
    // Inserts a point halfway before the selected one, on the curve, and
    // selects it; -1 when there is no room.
    int AddPoint();
    // Removes the selected inner point and selects the one before it.
    bool DeletePoint();
    // Moves the selected point by steps: inner points also in x, up to one
    // step from their neighbours; every point in y within [0,1].  True when
    // anything counts as changed, which makes the curve hand-edited.
    bool MovePoint(int dx, int dy);

    // The points of f(Val), sampled at the definition's point count, which
    // the curve takes together with the definition's name, text, policy and
    // variables (the definition may be the curve itself).  The program has
    // been compiled and its variables declared.  With a job, all the points
    // together have the job's time.  False, changing nothing, when a run
    // was abandoned or the job's time was spent; error then holds the
    // reason.
    bool BuildFromFunction(ToneCurveProgram& program, const MappingFunction& definition,
                           std::string* error = nullptr, JobTimeBudget* job = nullptr);

    // The histogram that mapping the source bins would produce: bins outside
    // [lowBin, highBin] stay where they are.
    void MapHistogram(const std::vector<std::uint32_t>& sourceBins, ImageHistogram& target, unsigned lowBin,
                      unsigned highBin) const;

    // Copies source to destination and maps the component there, for the
    // samples whose value lies in [low, high); one progress step per row.
    // The component goes through work, a buffer that a caller may keep from
    // one Apply to the next (without one, a buffer of its own); it is lent
    // to the host for this call only.
    bool ApplyToChannel(ImageHandle source, ImageHandle destination, int componentId, double low, double high,
                        PixelRowBuffer<Sample>* work = nullptr) const;

    // The definition file folder/name.hmf.
    bool SaveFile(const std::string& folder, const std::string& name);
    bool LoadFile(const std::string& folder, const std::string& name, std::string& errorText);

  private:
    // Turns the curve into an unnamed, hand-edited one that keeps its points.
    void MarkHandEdited();
};

}  // namespace qorv::tonecurve

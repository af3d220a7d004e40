// The five histogram operations of the levels processor, each in two forms:
// on the bins of a histogram (what the dialog shows before anything is
// applied) and on the samples of one component of a colour plane (what Apply
// and a repeat on a further image do).  Bins and samples outside the domain
// window are never changed.  No Qt here: the dialog calls these.
#pragma once

#include "framework/core/host_guards.h"
#include "framework/core/image_histogram.h"

#include <qorv/abi.h>

#include <cstdint>
#include <vector>

namespace qorv::levels {

enum class HistogramOperation : int { Shift = 0, Rotate = 1, Scale = 2, Reverse = 3, Equalize = 4 };

using Bins = std::vector<std::uint32_t>;

// The domain window as sample values: lo <= v < hi is inside.
struct ValueWindow {
    double lo;
    double hi;
};
// [low / levels, (high + 1) / levels).
ValueWindow WindowOfBins(unsigned low, unsigned high, int levels);

// The factor by which Scale stretches the window: amount / span + 1, or 1
// for amount 0.  high is cut to binCount - 1 and amount to span - 1 with its
// sign; both are written back.
double HistogramScaleFactor(unsigned binCount, int& amount, unsigned& high, unsigned low);

// Where each bin of the window goes when the window is equalized: to the
// position of its cumulative share of the window's count, itself included.
// Bins outside the window, and every bin of a window that holds no count,
// stay where they are.
Bins EqualizeMap(const Bins& bins, unsigned low, unsigned high, double windowCount);
// The window's count as the bins hold it.
Bins EqualizeMapOfBins(const Bins& bins, unsigned low, unsigned high);

// Bin forms: dst receives the result of src; dst's bin statistics are
// recomputed.  Shift, Rotate, Scale and Reverse do nothing when the two
// differ in their number of bins.
void ShiftHistogram(ImageHistogram& dst, const ImageHistogram& src, int amount, unsigned low, unsigned high);
void RotateHistogram(ImageHistogram& dst, const ImageHistogram& src, int amount, unsigned low, unsigned high);
void ScaleHistogram(ImageHistogram& dst, const ImageHistogram& src, int amount, unsigned low, unsigned high);
void ReverseHistogram(ImageHistogram& dst, const ImageHistogram& src, unsigned low, unsigned high);
// total: the pixels of the image, width x height.
void EqualizeHistogram(ImageHistogram& dst, const ImageHistogram& src, unsigned low, unsigned high,
                       std::uint32_t total);

// The plug-in's buffer in which a component is changed, lent to the host
// for one operation at a time.  A dialog keeps one for all its Applies, so
// that only the first one takes the memory.
using ComponentBuffer = PixelRowBuffer<Sample>;

// Sample forms: dst becomes a copy of source with one component changed in
// the window; component is wrapped for the operation and released at its
// end.  False when a host call is refused or the progress is cancelled (one
// step per row); dst then holds the plain copy.
bool ShiftComponent(ComponentBuffer& component, ImageHandle source, ImageHandle dst, int componentId,
                    double shift, ValueWindow window);
bool RotateComponent(ComponentBuffer& component, ImageHandle source, ImageHandle dst, int componentId,
                     double shift, ValueWindow window);
bool ScaleComponent(ComponentBuffer& component, ImageHandle source, ImageHandle dst, int componentId,
                    double factor, ValueWindow window);
bool ReverseComponent(ComponentBuffer& component, ImageHandle source, ImageHandle dst, int componentId,
                      ValueWindow window);
// map: an equalization map of levels = map.size() bins (EqualizeMap).
bool EqualizeComponent(ComponentBuffer& component, const Bins& map, ImageHandle source, ImageHandle dst,
                       int componentId, ValueWindow window);

// What an Apply did, kept to repeat it on further images.
struct AppliedSettings {
    int levels = 0;
    unsigned low = 0;
    unsigned high = 0;
    int componentId = 0;
    HistogramOperation mode = HistogramOperation::Shift;
    int amount = 0;
    Bins equalizeMap;  // the map that Equalize applied
};

// One Apply under the host's progress: the operation from source (the
// working plane itself in cumulative mode, else the source plane) into
// working.  On failure working is put back to a copy of original; on success
// the host hears of the change.
bool ApplyHistogramOperation(AppliedSettings& settings, ComponentBuffer& component, ImageHandle original,
                             ImageHandle source, ImageHandle working);

}  // namespace qorv::levels

#include "contributor_list.h"

#include <cfloat>
#include <cmath>

namespace qorv::rescale {

int FoldIndex(int index, int extent, BoundaryMode mode) {
    switch (mode) {
        case BoundaryMode::Mirror:
            while (index < 0 || index >= extent)
                index = index < 0 ? -index : 2 * extent - index - 1;
            return index;
        case BoundaryMode::Periodic:
            index %= extent;
            return index < 0 ? index + extent : index;
        case BoundaryMode::ExtendedEdge:
            return index < 0 ? 0 : (index >= extent ? extent - 1 : index);
        case BoundaryMode::Constant:
            break;
    }
    return index;
}

ContributorList BuildContributorList(int position, double scale, int extent, const ResampleFilter& up,
                                     const ResampleFilter& down, BoundaryMode mode) {
    const bool shrinking = scale < 1.0;
    const double halfWidth = shrinking ? down.support / scale : up.support;
    // No half-pixel offset: output position 0 lies on source position 0.
    const double center = position / scale;
    const int left = static_cast<int>(std::floor(center - halfWidth));
    const int right = static_cast<int>(std::ceil(center + halfWidth));

    ContributorList list;
    list.reserve(static_cast<std::size_t>(right - left) + 1);
    double sum = 0.0;
    for (int index = left; index <= right; ++index) {
        const double offset = center - index;
        const double weight = shrinking ? down.kernel(offset * scale) * scale : up.kernel(offset);
        if (weight == 0.0) continue;
        Contributor contributor{index, weight, false};
        if (index < 0 || index >= extent) {
            if (mode == BoundaryMode::Constant)
                contributor.useConstant = true;
            else
                contributor.sourceIndex = FoldIndex(index, extent, mode);
        }
        list.push_back(contributor);
        sum += weight;
    }

    const double tolerance = static_cast<double>(list.size()) * DBL_EPSILON;
    if ((sum < 1.0 - tolerance || sum > 1.0 + tolerance) && sum != 0.0) {
        const double inverse = 1.0 / sum;
        for (Contributor& contributor : list)
            contributor.weight = contributor.weight * inverse;
    }
    return list;
}

}  // namespace qorv::rescale

// The weighted source positions that one output position of one axis reads:
// the filter's taps around the output position's centre in the source,
// with the boundary mode applied to those that fall outside the source.
#pragma once

#include "resample_filters.h"

#include <qorv/abi.h>

#include <vector>

namespace qorv::rescale {

struct Contributor {
    int sourceIndex;  // after the boundary mapping; meaningless when useConstant
    double weight;
    bool useConstant;
};

using ContributorList = std::vector<Contributor>;

// Brings an index into [0, extent - 1] by repeating the mode's fold until it
// lies inside, so that reaches of several extents (strong reductions, sources
// narrower than the filter) still read the source.  Mirror does not repeat
// the edge sample below 0 (-1 reads 1) but does above extent - 1 (extent
// reads extent - 1).  extent must be at least 1; Constant leaves the index.
int FoldIndex(int index, int extent, BoundaryMode mode);

// The list of output position `position` along an axis of `extent` source
// positions resampled by `scale` (new extent / old extent): the up filter
// when the axis grows or keeps its size, the down filter stretched by
// 1 / scale when it shrinks.  Zero weights are left out, and the weights are
// renormalised to sum to 1 unless they already do within rounding or sum to 0.
ContributorList BuildContributorList(int position, double scale, int extent, const ResampleFilter& up,
                                     const ResampleFilter& down, BoundaryMode mode);

}  // namespace qorv::rescale

// The reconstruction filters of the resampling engine: fifteen kernels with
// their supports, in the order in which the dialog lists them.
#pragma once

#include <span>

namespace qorv::rescale {

using FilterKernel = double (*)(double offset);

struct ResampleFilter {
    const char* name;
    FilterKernel kernel;
    double support;  // half-width in source pixels at scale 1
};

inline constexpr int kFilterCount = 15;
inline constexpr int kLanczosFilter = 14;

// The table, indexed by the value that the dialog's filter lists deliver.
std::span<const ResampleFilter, kFilterCount> ResampleFilters();

// The filter at index, or Lanczos when index is outside the table.
const ResampleFilter& FilterAt(int index);

double SimpleKernel(double offset);
double LinearKernel(double offset);
double HermiteKernel(double offset);
double HanningKernel(double offset);
double HammingKernel(double offset);
double BlackmanKernel(double offset);
double GaussianKernel(double offset);
double BellKernel(double offset);
double SplineKernel(double offset);
double CatromKernel(double offset);
double MitchellKernel(double offset);
double SincKernel(double offset);
double LanczosKernel(double offset);

}  // namespace qorv::rescale

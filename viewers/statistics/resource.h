// Resource ids of the statistics viewer.
#pragma once

namespace qorv::statistics_ids {

constexpr int kViewerIcon1 = 17000;
constexpr int kViewerIcon2 = 17001;
constexpr int kAboutPage = 17002;

}  // namespace qorv::statistics_ids

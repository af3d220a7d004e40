#include "viewers/spectrum/spectrum_settings.h"

#include <algorithm>

namespace qorv {

void SettingsRecords::Add(int id) {
    const FftViewerSettings* found = Find(id);
    FftViewerSettings record = found != nullptr ? *found : FftViewerSettings{};
    record.id = id;
    records_.push_back(record);
}

void SettingsRecords::Remove(int id) {
    const auto found = std::find_if(records_.begin(), records_.end(),
                                    [id](const FftViewerSettings& r) { return r.id == id; });
    if (found != records_.end()) records_.erase(found);
}

FftViewerSettings* SettingsRecords::Find(int id) {
    const auto found = std::find_if(records_.begin(), records_.end(),
                                    [id](const FftViewerSettings& r) { return r.id == id; });
    return found != records_.end() ? &*found : nullptr;
}

}  // namespace qorv

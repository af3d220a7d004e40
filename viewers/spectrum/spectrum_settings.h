// The display settings of one spectrum viewer instance, and the records of
// all instances in order of creation.
#pragma once

#include <vector>

namespace qorv {

enum SpectrumView : int { kViewModulus = 0, kViewReal = 1, kViewImaginary = 2 };

struct FftViewerSettings {
    static constexpr int kMaxGainExponent = 20;

    int id = 0;        // the host's instance identifier
    int logScale = 1;  // 1 logarithmic, 0 linear
    int view = kViewModulus;
    int gainExp = 6;  // gain = 2 to this power, 0 to kMaxGainExponent
};

// The records of the live instances.  An identifier that is added twice has
// two equal records; lookups find the first.
class SettingsRecords {
  public:
    // Appends a copy of the identifier's record, or a default one.
    void Add(int id);
    // Erases the first record of the identifier, keeping the order of the rest.
    void Remove(int id);
    FftViewerSettings* Find(int id);
    bool empty() const { return records_.empty(); }

  private:
    std::vector<FftViewerSettings> records_;
};

}  // namespace qorv

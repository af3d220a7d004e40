// The frame of the fault sweep: one host with every plug-in of the build
// loaded, the planes of one run of an operation, what the run gives back, and
// the sweep that runs an operation once cleanly and then again with each of
// its host calls failed and each of its progress steps cancelled in turn.
#pragma once

#include "host/core/host.h"

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace qorv::fault_sweep {

using Bytes = std::vector<std::uint8_t>;

// The window side of the sweep: goes on at every progress step and counts
// them, so that a clean run tells how many steps there are to cancel.
class CountingUi : public host::HostUi {
  public:
    bool Progress(host::PluginLibrary& plugin, int mode, int count, const char* caption,
                  const char* text) override;
    int steps = 0;
};

// The host of the whole sweep, made on first use with the application that
// the processor dialogs need; every library of the build's plug-in folder
// is loaded into it.
host::Host& SweepHost();
CountingUi& SweepUi();
host::PluginLibrary& Plugin(const std::string& fileName);
// The folder of the files that the sweep writes, made on first use and
// removed when the program ends; the host's definition folder lies in it.
const std::string& ScratchFolder();
const std::string& DefinitionFolder();  // ends with '/'

// The planes of one run.  Sources are filled from a seed and remembered, so
// that the sweep can tell whether a run wrote into one.
class Workspace {
  public:
    host::Plane& Source(host::PlaneKind kind, int width, int height, unsigned seed);
    host::Plane& Output(host::PlaneKind kind, int width = 0, int height = 0);

    std::size_t PlaneCount() const { return planes_.size(); }
    // Problems that the planes show after a run: locked rows, changed sources.
    std::vector<std::string> Problems() const;

  private:
    struct Entry {
        std::unique_ptr<host::Plane> plane;
        Bytes original;  // empty for an output
        bool source = false;
    };
    std::vector<Entry> planes_;
};

// The bytes of a plane, row by row.
Bytes PlaneBytes(const host::Plane& plane);

// What one run of an operation gave: the operation's result, what it
// produced, and anything that the operation itself found wrong (an old file
// lost by a failed save, a temporary file left behind).
struct Outcome {
    int result = 0;
    std::vector<Bytes> outputs;
    std::vector<std::string> problems;
};

// One row of the table: an operation of one plug-in on a small image.
struct Case {
    std::string name;
    std::function<Outcome(Workspace&)> run;
    // The results by which the operation reports a failure or a cancel.
    std::set<int> failures;
    // What of an output a fault must leave as the clean run made it; the
    // whole output when unset.
    std::function<Bytes(const Bytes&)> essence;
};

// Test names show the row's name, not its bytes.
void PrintTo(const Case& row, std::ostream* out);

// The faults that one run is made under.
struct Fault {
    enum Kind { None, FailCall, CancelStep } kind = None;
    int nth = 0;
    std::string Describe() const;
};

// Runs the case twice cleanly (the second run must give what the first
// gave), then under each fault; returns one line per fault that left
// something wrong.  callCount and stepCount tell what the clean run made.
struct SweepReport {
    int callCount = 0;
    int stepCount = 0;
    // Of the faulted runs: those that reported a failure.
    int reportedFailures = 0;
    Outcome clean;
    std::vector<std::string> findings;
};
SweepReport Sweep(const Case& row);

}  // namespace qorv::fault_sweep

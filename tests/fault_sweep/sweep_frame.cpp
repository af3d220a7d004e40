#include "tests/fault_sweep/sweep_frame.h"

#include "tests/platform/qt_app.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <random>
#include <stdexcept>

namespace qorv::fault_sweep {
namespace {

std::unique_ptr<CountingUi>& UiSlot() {
    static std::unique_ptr<CountingUi> ui;
    return ui;
}

std::unique_ptr<host::Host>& HostSlot() {
    static std::unique_ptr<host::Host> host;
    return host;
}

// Unloads the plug-ins (finishing their kept dialogs) while the application
// is still there.  Registered after the application's own environment, so
// torn down before it.
class HostEnvironment : public ::testing::Environment {
  public:
    void TearDown() override {
        HostSlot().reset();
        UiSlot().reset();
    }
};

class Scratch {
  public:
    Scratch()
        : path_((std::filesystem::temp_directory_path() / ("qorv-fault-sweep-" + std::to_string(::getpid())))
                    .string()) {
        std::filesystem::create_directories(path_ + "/definitions");
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    ~Scratch() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

void Fill(host::Plane& plane, unsigned seed) {
    std::mt19937 random(seed);
    std::uint8_t* data = plane.Data();
    const std::size_t size = plane.RowBytes() * static_cast<std::size_t>(plane.Height());
    for (std::size_t i = 0; i < size; ++i)
        data[i] = static_cast<std::uint8_t>(random());
}

}  // namespace

bool CountingUi::Progress(host::PluginLibrary&, int mode, int, const char*, const char*) {
    if (mode == kProgressStep) ++steps;
    return true;
}

host::Host& SweepHost() {
    std::unique_ptr<host::Host>& slot = HostSlot();
    if (slot) return *slot;
    test::EnsureApplication();
    ::testing::AddGlobalTestEnvironment(std::make_unique<HostEnvironment>().release());
    host::HostConfig config;
    config.definitionFolder = DefinitionFolder();
    slot = std::make_unique<host::Host>(config);
    UiSlot() = std::make_unique<CountingUi>();
    slot->SetUi(UiSlot().get());
    const std::vector<std::string> failures = slot->LoadFolder(QORV_PLUGIN_DIR);
    for (const std::string& failure : failures)
        ADD_FAILURE() << failure;
    return *slot;
}

CountingUi& SweepUi() {
    SweepHost();
    return *UiSlot();
}

const std::string& ScratchFolder() {
    static const Scratch scratch;
    return scratch.path();
}

const std::string& DefinitionFolder() {
    static const std::string folder = ScratchFolder() + "/definitions/";
    return folder;
}

host::PluginLibrary& Plugin(const std::string& fileName) {
    for (const auto& plugin : SweepHost().plugins())
        if (plugin->fileName() == fileName) return *plugin;
    throw std::runtime_error(fileName + " is not in the plug-in folder");
}

host::Plane& Workspace::Source(host::PlaneKind kind, int width, int height, unsigned seed) {
    auto plane = std::make_unique<host::Plane>(kind, width, height);
    Fill(*plane, seed);
    Bytes original = PlaneBytes(*plane);
    planes_.push_back({std::move(plane), std::move(original), true});
    return *planes_.back().plane;
}

host::Plane& Workspace::Output(host::PlaneKind kind, int width, int height) {
    planes_.push_back({std::make_unique<host::Plane>(kind, width, height), {}, false});
    return *planes_.back().plane;
}

std::vector<std::string> Workspace::Problems() const {
    std::vector<std::string> problems;
    for (std::size_t i = 0; i < planes_.size(); ++i) {
        const Entry& entry = planes_[i];
        const std::string name = (entry.source ? "source plane " : "output plane ") + std::to_string(i);
        if (entry.plane->LockedRows() != 0)
            problems.push_back(name + " has " + std::to_string(entry.plane->LockedRows()) + " rows locked");
        if (entry.source && PlaneBytes(*entry.plane) != entry.original) problems.push_back(name + " changed");
    }
    return problems;
}

Bytes PlaneBytes(const host::Plane& plane) {
    const std::size_t size = plane.RowBytes() * static_cast<std::size_t>(plane.Height());
    return {plane.Data(), plane.Data() + size};
}

void PrintTo(const Case& row, std::ostream* out) {
    *out << row.name;
}

std::string Fault::Describe() const {
    switch (kind) {
        case FailCall:
            return "host call " + std::to_string(nth) + " failed";
        case CancelStep:
            return "progress step " + std::to_string(nth) + " cancelled";
        case None:
            break;
    }
    return "clean run";
}

namespace {

struct Run {
    Outcome outcome;
    std::vector<std::string> problems;
};

Run RunOnce(const Case& row, const Fault& fault, bool checkImages) {
    host::FaultPlan& plan = SweepHost().faults();
    plan.Clear();
    const std::size_t liveBefore = host::HostImage::LiveCount();
    Run run;
    Workspace workspace;
    if (fault.kind == Fault::FailCall) plan.FailNthCall(fault.nth);
    if (fault.kind == Fault::CancelStep) plan.CancelNthStep(fault.nth);
    run.outcome = row.run(workspace);
    plan.Clear();
    run.problems = run.outcome.problems;
    for (std::string& problem : workspace.Problems())
        run.problems.push_back(std::move(problem));
    const std::size_t live = host::HostImage::LiveCount();
    if (checkImages && live != liveBefore + workspace.PlaneCount())
        run.problems.push_back(std::to_string(live - liveBefore - workspace.PlaneCount()) +
                               " images left live (a wrapper not released)");
    return run;
}

std::string Joined(const std::set<int>& values) {
    std::string text;
    for (int value : values)
        text += (text.empty() ? "" : " or ") + std::to_string(value);
    return text;
}

std::vector<Bytes> Essence(const Case& row, const std::vector<Bytes>& outputs) {
    if (!row.essence) return outputs;
    std::vector<Bytes> essence;
    essence.reserve(outputs.size());
    for (const Bytes& output : outputs)
        essence.push_back(row.essence(output));
    return essence;
}

}  // namespace

SweepReport Sweep(const Case& row) {
    SweepReport report;
    host::FaultPlan& plan = SweepHost().faults();
    CountingUi& ui = SweepUi();
    auto note = [&](const Fault& fault, const std::string& problem) {
        report.findings.push_back(fault.Describe() + ": " + problem);
    };

    // The first run may set up what the operation keeps between runs (a
    // kept dialog, a file to load); the second is the one counted.
    const Run first = RunOnce(row, {}, false);
    const int callsBefore = plan.CallCount();
    ui.steps = 0;
    const Run clean = RunOnce(row, {}, true);
    report.callCount = plan.CallCount() - callsBefore;
    report.stepCount = ui.steps;
    report.clean = clean.outcome;
    for (const std::string& problem : clean.problems)
        note({}, problem);
    if (row.failures.count(clean.outcome.result) != 0)
        note({}, "the clean run failed with " + std::to_string(clean.outcome.result));
    if (clean.outcome.result != first.outcome.result || clean.outcome.outputs != first.outcome.outputs)
        note({}, "a second clean run gave another result");
    if (!report.findings.empty()) return report;

    std::vector<Fault> faults;
    for (int nth = 1; nth <= report.callCount; ++nth)
        faults.push_back({Fault::FailCall, nth});
    for (int nth = 1; nth <= report.stepCount; ++nth)
        faults.push_back({Fault::CancelStep, nth});
    for (const Fault& fault : faults) {
        const Run run = RunOnce(row, fault, true);
        for (const std::string& problem : run.problems)
            note(fault, problem);
        const Outcome& outcome = run.outcome;
        if (outcome.result == clean.outcome.result) {
            if (Essence(row, outcome.outputs) != Essence(row, clean.outcome.outputs))
                note(fault, "success reported, but the result is not the clean run's");
        } else if (row.failures.count(outcome.result) != 0) {
            ++report.reportedFailures;
        } else {
            note(fault, "result " + std::to_string(outcome.result) + " is neither success nor " +
                            Joined(row.failures));
        }
    }
    return report;
}

}  // namespace qorv::fault_sweep

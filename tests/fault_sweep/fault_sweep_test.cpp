// The fault sweep: the main operation of every plug-in, through the real
// exports of the real library on a small image, with each of its host calls
// failed and each of its progress steps cancelled in turn.  After every run
// no row is locked, no wrapper is left, the source is unchanged, and the
// result is either a reported failure or exactly the clean run's image.
#include "tests/fault_sweep/operation_rows.h"

#include <gtest/gtest.h>

#include <iostream>

namespace qorv::fault_sweep {
namespace {

using host::Plane;
using host::PlaneKind;

class FaultSweepTest : public ::testing::TestWithParam<Case> {};

TEST_P(FaultSweepTest, EveryFaultGivesAReportedFailureOrTheCleanImage) {
    const SweepReport report = Sweep(GetParam());
    EXPECT_GT(report.callCount, 0) << "the operation made no host call";
    for (const std::string& finding : report.findings)
        ADD_FAILURE() << finding;
    // What the clean run made, so that a row that quietly does nothing shows.
    std::cout << "[ sweep    ] " << GetParam().name << ": " << report.callCount << " host calls, "
              << report.stepCount << " progress steps, " << report.reportedFailures
              << " faults reported as failures, clean result " << report.clean.result << ", outputs of";
    for (const Bytes& output : report.clean.outputs)
        std::cout << " " << output.size();
    std::cout << " bytes\n";
}

// The sweep itself, on an operation that gets every failure path wrong: it
// must find each kind of damage.
int FaultyOperation(Plane& source, Plane& output) {
    const auto service = [](int index) { return host::Host::GetProc()(index); };
    const auto lock = reinterpret_cast<HostLockColorRowFn>(service(kHostLockColorRow));
    const auto unlock = reinterpret_cast<HostUnlockRowFn>(service(kHostUnlockRow));
    const auto wrap = reinterpret_cast<HostWrapBufferFn>(service(kHostWrapBuffer));
    const auto release = reinterpret_cast<HostReleaseWrapperFn>(service(kHostReleaseWrapper));
    const auto size = reinterpret_cast<HostGetImageSizeFn>(service(kHostGetImageSize));
    const auto progress = reinterpret_cast<HostProgressFn>(service(kHostProgress));
    static int buffer = 0;
    Sample* row = nullptr;
    if (lock(source.handle(), 0, &row) == 0) return 0;
    ImageHandle wrapped = nullptr;
    if (wrap(
            &buffer, [](void*, int*, int*) { return 0; }, [](void*, int) -> void* { return nullptr; },
            [](void*, int) {}, [](void*, int, int) { return 0; }, &wrapped) == 0)
        return 0;  // the row stays locked
    int width = 0, height = 0;
    if (size(source.handle(), &width, &height) == 0) {
        row[0] = ~row[0];  // into the source, and the wrapper stays
        return 1;          // a failure reported as success
    }
    if (progress(Plugin("Qorv_Levels").cookie(), kProgressStep, 0, nullptr, nullptr) == 0) return 5;
    output.Row<Sample>(0)[0] = row[0];
    unlock(source.handle(), 0);
    release(wrapped);
    return 1;
}

TEST(SweepFrameTest, FindsEveryKindOfDamageThatAFaultLeaves) {
    const Case faulty{"Faulty",
                      [](Workspace& planes) {
                          Plane& source = planes.Source(PlaneKind::Colour, 5, 4, 9);
                          Plane& output = planes.Output(PlaneKind::Mono, 5, 4);
                          Outcome outcome;
                          outcome.result = FaultyOperation(source, output);
                          outcome.outputs = {PlaneBytes(output)};
                          return outcome;
                      },
                      {0},
                      {}};
    const SweepReport report = Sweep(faulty);
    EXPECT_EQ(report.callCount, 6);
    EXPECT_EQ(report.stepCount, 1);
    const auto found = [&](const std::string& text) {
        for (const std::string& finding : report.findings)
            if (finding == text) return true;
        return false;
    };
    EXPECT_TRUE(found("host call 2 failed: source plane 0 has 1 rows locked"));
    EXPECT_TRUE(found("host call 3 failed: source plane 0 has 1 rows locked"));
    EXPECT_TRUE(found("host call 3 failed: source plane 0 changed"));
    EXPECT_TRUE(found("host call 3 failed: 1 images left live (a wrapper not released)"));
    EXPECT_TRUE(found("host call 3 failed: success reported, but the result is not the clean run's"));
    EXPECT_TRUE(found("progress step 1 cancelled: result 5 is neither success nor 0"));
    EXPECT_EQ(report.findings.size(), 11u) << ::testing::PrintToString(report.findings);
}

INSTANTIATE_TEST_SUITE_P(Plugins, FaultSweepTest, ::testing::ValuesIn(OperationRows()),
                         [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

}  // namespace
}  // namespace qorv::fault_sweep

// What the convolution tests share: a host of their own with the plug-in
// loaded (its cookie serves the engine's progress calls), random planes,
// kernels built in code, and a run of the engine through the real host
// services.
#pragma once

#include "framework/core/host_services.h"
#include "host/core/host.h"
#include "plugins/convolve/kernel_compile.h"
#include "plugins/convolve/kernel_definition.h"
#include "plugins/convolve/kernel_engine.h"
#include "tests/support/plane_samples.h"

#include <qorv/sample.h>

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace qorv::convolve_test {

using host::Plane;
using host::PlaneKind;

inline std::string PluginPath() {
    return std::string(QORV_PLUGIN_DIR) + "/Qorv_Convolve.so";
}

// The engine reaches the host through this program's own service table,
// as the plug-in does through its own.
class EngineFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        host_ = std::make_unique<host::Host>();
        plugin_ = &host_->Load(PluginPath());
        for (int index = 0; index < kServiceCount; ++index)
            Host().Store(index, host::Host::GetProc()(index));
        SetHostCookie(plugin_->cookie());
    }
    void TearDown() override {
        Host() = HostServices();
        host_.reset();
    }

    std::unique_ptr<host::Host> host_;
    host::PluginLibrary* plugin_ = nullptr;
};

// Random samples in all three components.
inline std::unique_ptr<Plane> RandomPlane(int width, int height, unsigned seed) {
    auto plane = std::make_unique<Plane>(PlaneKind::Colour, width, height);
    std::mt19937 random(seed);
    for (int y = 0; y < height; ++y) {
        Sample* row = plane->Row<Sample>(y);
        for (int x = 0; x < 3 * width; ++x)
            row[x] = static_cast<Sample>(random());
    }
    return plane;
}

using test_support::Component;

// A fresh kernel of one explicit mask.
inline KernelDefinition NewKernel() {
    KernelDefinition kernel;
    kernel.Reset(kNewKernelName);
    return kernel;
}

inline void SetWeights(KernelMask& mask, int size, const std::vector<double>& weights) {
    mask.SetSize(size);
    for (int i = 0; i < size * size; ++i)
        mask.SetWeight(i / size, i % size, weights[static_cast<std::size_t>(i)]);
}

inline void Compile(KernelDefinition& kernel) {
    std::string message;
    ASSERT_TRUE(CompileKernelPrograms(kernel, message)) << message;
}

// Runs the kernel on a copy of the source: the destination's component
// afterwards, or nothing when the run failed.
inline bool RunKernel(KernelDefinition& kernel, Plane& source, Plane& destination,
                      const KernelRunSettings& settings, std::string* error = nullptr) {
    std::string evaluationError;
    Host().copyColorImage(source.handle(), 0, destination.handle());
    const bool done = kernel.Process(source.handle(), destination.handle(), settings, evaluationError);
    if (error != nullptr) *error = evaluationError;
    return done;
}

}  // namespace qorv::convolve_test

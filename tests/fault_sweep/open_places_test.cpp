// Files that are no regular file, opened in each format: a named pipe that
// no one writes, a folder and a device are refused at once, with a message,
// on the plug-in's own road (identify, load) and on QorvStudio's.
#include "host/core/document.h"
#include "tests/fault_sweep/operation_rows.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <ostream>
#include <thread>

namespace qorv::fault_sweep {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Long enough that a call which returns on its own has done so; a call
// still waiting then is let go by a writer, and counted as too slow.
constexpr auto kWatchdog = std::chrono::seconds(3);
constexpr auto kAtOnce = std::chrono::seconds(1);

// Runs the call; should it wait on the pipe, a writer that opens and closes
// the pipe after a while lets it go.  The time the call took.
Clock::duration Timed(const std::string& pipe, const std::function<void()>& call) {
    std::atomic<bool> done = false;
    std::thread watchdog([&] {
        const auto start = Clock::now();
        while (!done && Clock::now() - start < kWatchdog)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Reopened as often as a waiting open needs: each open of the
        // plug-in's may wait anew.
        while (!done) {
            const int writer = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0) ::close(writer);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    const auto start = Clock::now();
    call();
    const auto took = Clock::now() - start;
    done = true;
    watchdog.join();
    return took;
}

class OpenPlacesTest : public ::testing::TestWithParam<const char*> {
  protected:
    OpenPlacesTest() : folder_(ScratchFolder() + "/" + GetParam() + "-open") {
        fs::remove_all(folder_);
        fs::create_directories(folder_ + "/folder");
        pipe_ = folder_ + "/pipe";
        EXPECT_EQ(::mkfifo(pipe_.c_str(), 0600), 0);
    }
    ~OpenPlacesTest() override { fs::remove_all(folder_); }

    host::PluginLibrary& format() { return Plugin(GetParam()); }

    std::string folder_;
    std::string pipe_;
};

TEST_P(OpenPlacesTest, WhatIsNoRegularFileIsRefusedAtOnceWithAMessage) {
    auto identify = format().Export<DllIdentifyImageFileFn>("dllIdentifyImageFile");
    ASSERT_NE(identify, nullptr);
    struct Place {
        std::string path;
        const char* kind;
    };
    const Place places[] = {
        {pipe_, "a named pipe"}, {folder_ + "/folder", "a folder"}, {"/dev/zero", "a device"}};
    for (const Place& place : places) {
        int identified = -1;
        EXPECT_LT(Timed(pipe_, [&] { identified = identify(place.path.c_str()); }), kAtOnce) << place.kind;
        EXPECT_EQ(identified, 0) << place.kind;
        EXPECT_NE(format().LastMessage().find(place.kind), std::string::npos)
            << place.kind << ": " << format().LastMessage();

        host::FormatDocument document(format(), nullptr, true);
        int loaded = 0;
        EXPECT_LT(Timed(pipe_, [&] { loaded = document.Load(place.path); }), kAtOnce) << place.kind;
        EXPECT_EQ(loaded, -1) << place.kind;
        EXPECT_NE(format().LastMessage().find(place.kind), std::string::npos)
            << place.kind << ": " << format().LastMessage();
    }
    EXPECT_TRUE(fs::is_fifo(pipe_));
}

// QorvStudio identifies every file it opens, then loads it through the
// format: neither waits, and the failure carries the plug-in's words.
TEST_P(OpenPlacesTest, QorvStudioIsToldWhyWithoutWaiting) {
    const host::PluginLibrary* identified = &format();
    EXPECT_LT(Timed(pipe_, [&] { identified = host::IdentifyFormat(SweepHost(), pipe_); }), kAtOnce);
    EXPECT_EQ(identified, nullptr);
    std::string why;
    EXPECT_LT(Timed(pipe_,
                    [&] {
                        try {
                            host::Document::Load(format(), pipe_);
                        } catch (const host::DocumentFailure& failure) {
                            why = failure.pluginMessage();
                        }
                    }),
              kAtOnce);
    EXPECT_NE(why.find("a named pipe"), std::string::npos) << why;
}

INSTANTIATE_TEST_SUITE_P(Formats, OpenPlacesTest, ::testing::Values("Qorv_QRV", "Qorv_BMP", "Qorv_GIF"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param).substr(5);
                         });

}  // namespace
}  // namespace qorv::fault_sweep

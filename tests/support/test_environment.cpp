// Linked into every test program: the environment that tests run in, whoever
// starts them.
#include <cstdlib>

// Huge allocations that a test expects to fail must return null rather than
// abort the sanitizer run.  Qt keeps process-lifetime allocations that the
// leak checker would report, so tests with widgets ask for no leak check.
// NOLINTNEXTLINE(bugprone-reserved-identifier): the name the sanitizer runtime looks up
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options() {
#ifdef QORV_TEST_USES_QT
    return "allocator_may_return_null=1:detect_leaks=0";
#else
    return "allocator_may_return_null=1";
#endif
}

namespace {
// Widgets are drawn off screen unless the caller chose a platform.
const bool kOffscreen = [] { return ::setenv("QT_QPA_PLATFORM", "offscreen", 0) == 0; }();
}  // namespace

#include "tests/platform/qt_app.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <memory>

namespace qorv::test {
namespace {

int argumentCount = 1;
char programName[] = "platform_tests";
char* arguments[] = {programName, nullptr};
std::unique_ptr<QApplication> application;

// Ends the application once all tests have run, while Qt's own statics are
// still there.
class ApplicationEnvironment : public ::testing::Environment {
  public:
    void TearDown() override { application.reset(); }
};

// Google Test owns its environments.
[[maybe_unused]] const ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(std::make_unique<ApplicationEnvironment>().release());

}  // namespace

void EnsureApplication() {
    if (!application) application = std::make_unique<QApplication>(argumentCount, arguments);
}

bool ShowActive(QWidget& window) {
    window.show();
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}

}  // namespace qorv::test

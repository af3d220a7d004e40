// The qorvstudio command line and the check for a display.
#include "host/app/command_line.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace qorv::studio {
namespace {

CommandLine Parse(std::vector<const char*> arguments) {
    arguments.insert(arguments.begin(), "qorvstudio");
    return ParseCommandLine(static_cast<int>(arguments.size()), arguments.data());
}

TEST(CommandLine, FilesOptionsAndQtsOwnArguments) {
    const CommandLine plain = Parse({"a.bmp", "b.gif"});
    EXPECT_EQ(plain.files, (std::vector<std::string>{"a.bmp", "b.gif"}));
    EXPECT_FALSE(plain.help);
    EXPECT_TRUE(plain.pluginFolder.empty());

    EXPECT_TRUE(Parse({"--help"}).help);
    EXPECT_TRUE(Parse({"x.qrv", "-h"}).help);
    EXPECT_EQ(Parse({"--plugins", "/p", "x"}).pluginFolder, "/p");
    EXPECT_EQ(Parse({"--plugins=/q"}).pluginFolder, "/q");
    const CommandLine qt = Parse({"-platform", "offscreen", "-reverse", "pic.bmp"});
    EXPECT_EQ(qt.files, std::vector<std::string>{"pic.bmp"});
    EXPECT_EQ(Parse({"--", "--help"}).files, std::vector<std::string>{"--help"});

    EXPECT_FALSE(Parse({"--plugins"}).error.empty());
    EXPECT_FALSE(Parse({"--frobnicate"}).error.empty());
}

// Sets or clears an environment variable for the scope.
class ScopedVariable {
  public:
    ScopedVariable(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        value != nullptr ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    ~ScopedVariable() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(CommandLine, AMissingDisplayIsToldBeforeQtStarts) {
    ScopedVariable platform("QT_QPA_PLATFORM", nullptr);
    ScopedVariable display("DISPLAY", nullptr);
    ScopedVariable wayland("WAYLAND_DISPLAY", nullptr);
    EXPECT_NE(MissingDisplayReason().find("no display"), std::string::npos);
    {
        ScopedVariable x("DISPLAY", ":3");
        EXPECT_EQ(MissingDisplayReason(), "");
    }
    {
        ScopedVariable w("WAYLAND_DISPLAY", "wayland-0");
        EXPECT_EQ(MissingDisplayReason(), "");
    }
    ScopedVariable offscreen("QT_QPA_PLATFORM", "offscreen");
    EXPECT_EQ(MissingDisplayReason(), "");
}

}  // namespace
}  // namespace qorv::studio

#include "tests/journey/german_locale.h"

#include <QLocale>

#include <array>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <unistd.h>

namespace qorv::journey {

namespace {

constexpr const char* kGerman = "de_DE.UTF-8";

// The folder lives as long as the program: the C library reads from it
// whenever the locale is set again.
class BuiltLocales {
  public:
    BuiltLocales()
        : folder_(std::filesystem::temp_directory_path() /
                  ("qorv-journey-locale-" + std::to_string(::getpid()))) {}
    ~BuiltLocales() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    bool Build() {
        std::filesystem::create_directories(folder_);
        const std::string command =
            "localedef -i de_DE -f UTF-8 '" + (folder_ / kGerman).string() + "' 2>/dev/null";
        if (std::system(command.c_str()) != 0) return false;
        return ::setenv("LOCPATH", folder_.c_str(), 1) == 0;
    }

  private:
    std::filesystem::path folder_;
};

}  // namespace

std::string UseGermanLocale() {
    ::setenv("LC_ALL", kGerman, 1);
    ::setenv("LANG", kGerman, 1);
    if (std::setlocale(LC_ALL, "") == nullptr) {
        static BuiltLocales built;
        if (!built.Build() || std::setlocale(LC_ALL, "") == nullptr)
            return "no German locale can be made here (localedef and the locales package)";
    }
    std::array<char, 32> printed{};
    std::snprintf(printed.data(), printed.size(), "%f", 0.5);
    if (std::string(printed.data()) != "0,500000")
        return std::string("the C library writes 0.5 as ") + printed.data();
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    return {};
}

}  // namespace qorv::journey

// Numbers are written and read with a full stop whatever the locale: under a
// German C library locale and a German Qt default locale.
#include "platform/numbers.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>

#include <array>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

namespace qorv {
namespace {

constexpr const char* kGerman = "de_DE.UTF-8";

// Switches LC_NUMERIC to German; a system without the compiled locale gets
// one built from its locale sources into a temporary folder.
class GermanLocaleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        previous_ = std::setlocale(LC_NUMERIC, nullptr);
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        if (std::setlocale(LC_NUMERIC, kGerman) == nullptr) BuildGermanLocale();
        if (std::setlocale(LC_NUMERIC, kGerman) == nullptr)
            GTEST_SKIP() << "no German locale can be made here";
        std::array<char, 32> printed{};
        std::snprintf(printed.data(), printed.size(), "%f", 0.5);
        ASSERT_STREQ(printed.data(), "0,500000") << "the C library must write a decimal comma";
    }

    void TearDown() override {
        std::setlocale(LC_NUMERIC, previous_.c_str());
        QLocale::setDefault(QLocale::c());
    }

  private:
    // The folder lives as long as the program: the C library reads from it
    // whenever the locale is set again.
    static void BuildGermanLocale() {
        static QTemporaryDir folder;
        if (!folder.isValid()) return;
        const QString target = folder.filePath(kGerman);
        if (QProcess::execute("localedef", {"-i", "de_DE", "-f", "UTF-8", target}) != 0) return;
        setenv("LOCPATH", folder.path().toLocal8Bit().constData(), 1);
    }

    std::string previous_;
};

TEST_F(GermanLocaleTest, FormatWritesWhatPrintfWritesInTheCLocale) {
    struct Case {
        double value;
        char conversion;
        int precision;
        const char* expected;
    };
    const Case cases[] = {
        {0.5, 'f', 6, "0.500000"},
        {1.0, 'g', 6, "1"},
        {2.5, 'g', 6, "2.5"},
        {1e-5, 'g', 6, "1e-05"},
        {1234567.0, 'g', 6, "1.23457e+06"},
        {-2.5, 'e', 3, "-2.500e+00"},
        {2.0 / 3.0, 'f', 3, "0.667"},
        {0.125, 'f', 2, "0.12"},
        {1e300, 'g', 6, "1e+300"},
        {-0.0, 'g', 6, "-0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatNumber(c.value, c.conversion, c.precision), c.expected) << c.expected;
    }
    EXPECT_EQ(FormatNumber(std::numeric_limits<double>::max(), 'f', 0).size(), 309u);
    EXPECT_THROW(FormatNumber(1.0, 'x'), std::invalid_argument);
}

TEST_F(GermanLocaleTest, ParseReadsWhatStrtodReadsInTheCLocale) {
    struct Case {
        const char* text;
        double expected;
        std::size_t consumed;
    };
    const double infinity = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {"0.500000", 0.5, 8},   {"  2.5abc", 2.5, 5},     {"+3", 3.0, 2},
        {"-1e3", -1000.0, 4},   {".5", 0.5, 2},           {"5.", 5.0, 2},
        {"1e", 1.0, 1},         {"0,5", 0.0, 1},          {"abc", 0.0, 0},
        {"", 0.0, 0},           {"+-1", 0.0, 0},          {"-", 0.0, 0},
        {"1e999", infinity, 5}, {"-1e999", -infinity, 6}, {"1e-999", 0.0, 6},
    };
    for (const Case& c : cases) {
        std::size_t consumed = 99;
        EXPECT_EQ(ParseNumber(c.text, &consumed), c.expected) << '"' << c.text << '"';
        EXPECT_EQ(consumed, c.consumed) << '"' << c.text << '"';
    }
    for (const double value : {0.1, 1.0 / 3.0, -123.456e-7, 4294967295.999999}) {
        EXPECT_EQ(ParseNumber(FormatNumber(value, 'g', 17)), value);
    }
}

}  // namespace
}  // namespace qorv

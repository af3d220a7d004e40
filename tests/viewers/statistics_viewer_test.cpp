// The statistics report through its real export: its figures against an
// independent computation from the samples, its exact text, the names and
// facts it shows, and its failures.
#include "tests/viewers/viewer_fixture.h"
#include "viewers/statistics/html_text.h"

#include <qorv/sample.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <regex>

namespace qorv::test {
namespace {

constexpr int kInstance = 12;
constexpr int kLevels = 256;

using Figure = std::optional<double>;  // empty: the report shows <INVALID>

// The thirteen figures of one column, in the report's order, computed here
// from the samples in long double.
std::vector<Figure> ReferenceFigures(const std::vector<Sample>& samples, int levels) {
    const auto count = static_cast<long double>(samples.size());
    std::vector<std::uint64_t> bins(static_cast<std::size_t>(levels));
    Sample lowest = kSampleMax, highest = 0;
    long double sum = 0;
    for (Sample sample : samples) {
        lowest = std::min(lowest, sample);
        highest = std::max(highest, sample);
        sum += static_cast<long double>(sample) * kSampleToUnit;
        ++bins[static_cast<std::size_t>((std::uint64_t{sample} * static_cast<std::uint64_t>(levels)) >> 32)];
    }
    const long double mean = sum / count;
    long double absolute = 0, second = 0, third = 0, fourth = 0;
    for (Sample sample : samples) {
        const long double deviation = static_cast<long double>(sample) * kSampleToUnit - mean;
        absolute += std::fabs(deviation);
        second += deviation * deviation;
        third += deviation * deviation * deviation;
        fourth += deviation * deviation * deviation * deviation;
    }
    const long double variance = second / (count - 1);
    const long double deviation = std::sqrt(variance);

    std::size_t medianBin = 0, modeBin = 0;
    std::uint64_t running = 0;
    for (std::size_t bin = bins.size(); bin-- > 0;)
        if (bins[bin] >= bins[modeBin]) modeBin = bin;
    for (std::size_t bin = 0; bin < bins.size(); ++bin) {
        running += bins[bin];
        if (running >= samples.size() / 2) {
            medianBin = bin;
            break;
        }
    }
    long double inner = 0, weighted = 0;
    for (std::size_t bin = bins.size() / 4; bin <= 3 * bins.size() / 4 && bin < bins.size(); ++bin) {
        inner += bins[bin];
        weighted += (bin + 0.5L) * bins[bin] / levels;
    }

    auto value = [](long double figure) { return Figure(static_cast<double>(figure)); };
    const bool spread = variance != 0;
    return {
        value(lowest * kSampleToUnit),
        value(highest * kSampleToUnit),
        value((highest - lowest) * static_cast<long double>(kSampleToUnit)),
        value(static_cast<long double>(medianBin) / levels),
        inner != 0 ? value(weighted / inner) : Figure(),
        value((modeBin + 0.5L) / levels),
        value(mean),
        value(variance),
        value(deviation),
        value(absolute / count),
        spread ? value(third / (deviation * variance * count)) : Figure(),
        spread ? value(fourth / (variance * variance * count) - 3) : Figure(),
        spread ? value(mean / deviation) : Figure(),
    };
}

const char* const kRowNames[] = {"MINIMUM VALUE",
                                 "MAXIMUM VALUE",
                                 "RANGE OF VALUES",
                                 "MEDIAN (APPROX)",
                                 "MEAN OF MEDIAN HALF (APPROX)",
                                 "MODE (APPROX)",
                                 "MEAN",
                                 "VARIANCE",
                                 "STANDARD DEVIATION",
                                 "AVERAGE DEVIATION",
                                 "SKEWNESS",
                                 "KURTOSIS",
                                 "SNR (MEAN/STDDEV)"};
const int kRowPrecision[] = {9, 9, 9, 2, 2, 2, 9, 9, 9, 9, 9, 9, 9};

struct Cell {
    std::string colour;
    std::string text;
};

// The rows of the report's table: the row names and their value cells.
std::vector<std::pair<std::string, std::vector<Cell>>> ReportRows(const std::string& report) {
    static const std::regex kRow(
        " <tr>\r\n  <td align=\"center\" valign=\"bottom\" bgcolor=\"#666666\"><b><font color=\"#FFFFFF\" "
        "face=\"Arial\" size=\"1\">([^<]+)</font></b></td>\r\n((?:  <td bgcolor[^\r]*\r\n)*) </tr>\r\n");
    static const std::regex kCell(
        "  <td bgcolor=\"#([0-9A-F]{6})\" align=\"left\"><font color=\"#FFFFFF\" "
        "face=\"System\">([^<]*)</font></td>");
    std::vector<std::pair<std::string, std::vector<Cell>>> rows;
    for (std::sregex_iterator row(report.begin(), report.end(), kRow), end; row != end; ++row) {
        std::vector<Cell> cells;
        const std::string body = (*row)[2];
        for (std::sregex_iterator cell(body.begin(), body.end(), kCell); cell != end; ++cell)
            cells.push_back({(*cell)[1], (*cell)[2]});
        rows.emplace_back((*row)[1], std::move(cells));
    }
    return rows;
}

// The column headers after the pixel text.
std::vector<std::string> ColumnHeaders(const std::string& report) {
    static const std::regex kHeader(
        "  <td align=\"center\" valign=\"bottom\" bgcolor=\"#FFFFFF\"><b><font color=\"#000000\" "
        "face=\"Arial\">([^\r]*)</font></b></td>\r\n");
    std::vector<std::string> headers;
    for (std::sregex_iterator header(report.begin(), report.end(), kHeader), end; header != end; ++header)
        headers.push_back((*header)[1]);
    if (!headers.empty()) headers.erase(headers.begin());  // the pixel text
    return headers;
}

class StatisticsViewerTest : public ::testing::Test {
  protected:
    StatisticsViewerTest() {
        host.SetUi(&ui);
        ui.facts = {"photo.qrv", 20240131, 93005, 12345};
    }

    int Update(host::Plane* colour, host::Plane* mono, int monoComponentId = kComponentRed) {
        return viewer.update(kInstance, 0, colour != nullptr ? colour->handle() : nullptr,
                             mono != nullptr ? mono->handle() : nullptr, monoComponentId, report.handle());
    }
    std::string Report() const {
        return std::string(reinterpret_cast<const char*>(report.Data()),
                           static_cast<std::size_t>(report.Width()));
    }

    host::Host host;
    RecordingUi ui;
    host::PluginLibrary& plugin = host.Load(PluginPath("Qorv_Statistics"));
    ViewerExports viewer{plugin};
    host::Plane report{host::PlaneKind::Byte};
};

std::vector<Sample> Channel(const host::Plane& plane, int channels, int channel) {
    std::vector<Sample> samples;
    for (int y = 0; y < plane.Height(); ++y)
        for (int x = 0; x < plane.Width(); ++x)
            samples.push_back(plane.Row<Sample>(y)[channels * x + channel]);
    return samples;
}

TEST_F(StatisticsViewerTest, FiguresAgreeWithAnIndependentComputationInAllFourCases) {
    constexpr int kWidth = 23, kHeight = 17;
    std::mt19937 generator(8);
    // Noise of different spread per channel, and a ramp with a cluster.
    PlanePtr colour = ColourImage(kWidth, kHeight, [&](int x, int, int channel) {
        const Sample noise = generator() >> (2 * channel);
        return channel == 2 && x < 5 ? Sample{0x10000000} : noise;
    });
    PlanePtr alpha = MonoImage(kWidth, kHeight, [](int x, int y) { return Sample(0x01000000u * (x + y)); });

    struct Case {
        const char* name;
        host::Plane* colour;
        host::Plane* mono;
        std::vector<std::string> headers;
        std::vector<std::vector<Sample>> columns;
        std::vector<std::string> colours;
        int steps;
    };
    const Case cases[] = {
        {"colour and alpha",
         colour.get(),
         alpha.get(),
         {"RED", "GREEN", "BLUE", "ALPHA"},
         {Channel(*colour, 3, 0), Channel(*colour, 3, 1), Channel(*colour, 3, 2), Channel(*alpha, 1, 0)},
         {"7F0000", "007F00", "00007F", "7F0000"},
         5},
        {"colour",
         colour.get(),
         nullptr,
         {"RED", "GREEN", "BLUE"},
         {Channel(*colour, 3, 0), Channel(*colour, 3, 1), Channel(*colour, 3, 2)},
         {"7F0000", "007F00", "00007F"},
         4},
        {"mono", nullptr, alpha.get(), {"Red"}, {Channel(*alpha, 1, 0)}, {"7F0000"}, 2},
        {"none", nullptr, nullptr, {}, {}, {}, 0},
    };
    for (const Case& expected : cases) {
        SCOPED_TRACE(expected.name);
        ui.progress.clear();
        ASSERT_EQ(Update(expected.colour, expected.mono), 1);
        const std::string text = Report();
        EXPECT_EQ(ColumnHeaders(text), expected.headers);
        const auto rows = ReportRows(text);
        if (expected.columns.empty()) {
            EXPECT_TRUE(rows.empty());
            EXPECT_EQ(ui.ProgressModes(), std::vector<int>{kProgressEnd});
            continue;
        }
        EXPECT_EQ(ui.ProgressModes(), FullProgress(expected.steps));
        EXPECT_EQ(ui.progress.front().count, expected.steps);
        EXPECT_EQ(ui.progress.front().text, "Updating Stats view");

        ASSERT_EQ(rows.size(), 13u);
        for (std::size_t column = 0; column < expected.columns.size(); ++column) {
            const std::vector<Figure> figures = ReferenceFigures(expected.columns[column], kLevels);
            for (std::size_t row = 0; row < 13; ++row) {
                ASSERT_EQ(rows[row].first, kRowNames[row]);
                ASSERT_EQ(rows[row].second.size(), expected.columns.size());
                const Cell& cell = rows[row].second[column];
                EXPECT_EQ(cell.colour, expected.colours[column]);
                if (!figures[row]) {
                    EXPECT_EQ(cell.text, "&lt;INVALID&gt;") << kRowNames[row];
                    continue;
                }
                const double halfDigit = 0.5 * std::pow(10.0, -kRowPrecision[row]) + 1e-12;
                EXPECT_NEAR(std::stod(cell.text), *figures[row], halfDigit)
                    << kRowNames[row] << " column " << column << ": " << cell.text;
                EXPECT_EQ(cell.text.size() - cell.text.find('.') - 1,
                          static_cast<std::size_t>(kRowPrecision[row]));
            }
        }
    }
}

// The whole document of a constant grey image, written out here from the
// report's definition.
TEST_F(StatisticsViewerTest, WritesTheReportToTheLetter) {
    PlanePtr grey = MonoImage(4, 2, [](int, int) { return Sample{0x80000000u}; });
    ASSERT_EQ(Update(nullptr, grey.get(), kComponentGreen), 1);

    std::string expected =
        "<html>\r\n<head>\r\n <meta http-equiv=\"Content-Language\" content=\"en-us\">\r\n <meta "
        "http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">\r\n <meta "
        "name=\"GENERATOR\" "
        "content=\"Veltrane Software QorvStudioStatistics plugin\">\r\n <title></title>\r\n</head>\r\n<body "
        "bgcolor=\"#000000\" text=\"#00FF00\">\r\n";
    expected += "<table border=\"0\" cellpadding=\"4\" cellspacing=\"4\">\r\n <tr>\r\n";
    expected +=
        "<td colspan=\"2\" align=\"center\" bgcolor=\"#FFFFFF\"><font color=\"#000000\" face=\"Arial\"><font "
        "size=\"2\"><b>I M A G E &nbsp;&nbsp;S T A T I S T I C S</b></font><br><font size=\"1\">FILE: "
        "photo.qrv<br>DATE: 2024.01.31 &nbsp;TIME: 09:30:05 &nbsp;SIZE: 12345</font></font></td>\r\n";
    expected += " </tr>\r\n <tr>\r\n";
    expected +=
        "  <td align=\"center\" valign=\"bottom\" bgcolor=\"#FFFFFF\"><b><font color=\"#000000\" "
        "face=\"Arial\"><font "
        "size=\"0\">8 PIXELS (4x2) - 256 BINS<br><font color=\"#666666\">(values normalized to "
        "[0,1])</font></font></font></b></td>\r\n";
    expected +=
        "  <td align=\"center\" valign=\"bottom\" bgcolor=\"#FFFFFF\"><b><font color=\"#000000\" "
        "face=\"Arial\">Green</font></b></td>\r\n </tr>\r\n";
    const char* values[] = {"0.500000000",    "0.500000000", "0.000000000",     "0.50",
                            "0.50",           "0.50",        "0.500000000",     "0.000000000",
                            "0.000000000",    "0.000000000", "&lt;INVALID&gt;", "&lt;INVALID&gt;",
                            "&lt;INVALID&gt;"};
    for (int row = 0; row < 13; ++row) {
        expected +=
            " <tr>\r\n  <td align=\"center\" valign=\"bottom\" bgcolor=\"#666666\"><b><font "
            "color=\"#FFFFFF\" "
            "face=\"Arial\" size=\"1\">";
        expected += kRowNames[row];
        expected +=
            "</font></b></td>\r\n  <td bgcolor=\"#007F00\" align=\"left\"><font color=\"#FFFFFF\" "
            "face=\"System\">";
        expected += values[row];
        expected += "</font></td>\r\n </tr>\r\n";
    }
    expected += "</table>\r\n</body>\r\n</html>\r\n";
    EXPECT_EQ(Report(), expected);
    EXPECT_EQ(report.Height(), 1);
    EXPECT_EQ(report.Width(), static_cast<int>(expected.size())) << "no terminating zero";
    EXPECT_EQ(ui.documentQueries, std::vector<int>{kInstance});
}

TEST_F(StatisticsViewerTest, TheOneChannelColumnTakesItsNameAndTintFromTheHost) {
    host.Load(NAMING_SPACE_PLUGIN);
    PlanePtr grey = MonoImage(3, 3, [](int x, int) { return Sample(0x10000000u * x); });
    struct Case {
        int componentId;
        std::string header;
        std::string colour;
    };
    const Case cases[] = {
        {kComponentBlue, "Blue", "00007F"},
        {1, "&lt;Luma &amp; &quot;Key&quot;&gt;", "7F7F7F"},
        {2, "Gr&#252;n&#39;s", "003F00"},
        {3, std::string(kTextSize - 1, 'L'), "000000"},
        {99, "VALUE", "666666"},
    };
    for (const Case& expected : cases) {
        ASSERT_EQ(Update(nullptr, grey.get(), expected.componentId), 1);
        const std::string text = Report();
        EXPECT_EQ(ColumnHeaders(text), std::vector<std::string>{expected.header}) << expected.componentId;
        EXPECT_EQ(ReportRows(text)[0].second[0].colour, expected.colour) << expected.componentId;
    }

    // Beside a colour image the plane is "ALPHA" whatever it names, in the
    // named component's colour.
    PlanePtr colour =
        ColourImage(3, 3, [](int x, int, int channel) { return Sample(0x01000000u * (x + channel)); });
    ASSERT_EQ(Update(colour.get(), grey.get(), 2), 1);
    EXPECT_EQ(ColumnHeaders(Report()).back(), "ALPHA");
    EXPECT_EQ(ReportRows(Report())[0].second[3].colour, "003F00");
}

TEST_F(StatisticsViewerTest, TheFileNameIsEscapedAndNeverCut) {
    PlanePtr grey = MonoImage(2, 2, [](int x, int) { return Sample(0x40000000u * x); });
    const std::string longName = std::string(kTextSize - 5, 'F') + ".qrv";
    for (auto [name, shown] :
         {std::pair<std::string, std::string>{"<b>&\"\xC3\x9C'.qrv", "&lt;b&gt;&amp;&quot;&#220;&#39;.qrv"},
          std::pair<std::string, std::string>{longName, longName}}) {
        ui.facts.fileName = name;
        ASSERT_EQ(Update(nullptr, grey.get()), 1);
        EXPECT_NE(Report().find("FILE: " + shown + "<br>DATE: "), std::string::npos) << shown;
    }
}

TEST_F(StatisticsViewerTest, FactsTheHostCannotGiveShowAsEmptyOrZero) {
    PlanePtr grey = MonoImage(5, 4, [](int x, int) { return Sample(0x20000000u * x); });
    ui.knowsDocument = false;
    host.faults().FailNthCallOf(kHostGetImageSize, 1);  // the report's own question; the histogram's follow
    ASSERT_EQ(Update(nullptr, grey.get()), 1);
    const std::string text = Report();
    EXPECT_NE(text.find("FILE: <br>DATE: 0000.00.00 &nbsp;TIME: 00:00:00 &nbsp;SIZE: 0</font>"),
              std::string::npos);
    EXPECT_NE(text.find(">0 PIXELS (0x0) - 256 BINS<br>"), std::string::npos);
    EXPECT_EQ(ReportRows(text)[1].second[0].text, "0.500000000") << "the statistics are still there";
}

TEST_F(StatisticsViewerTest, AComponentTheHostFailsToReportIsLeftOut) {
    PlanePtr colour = ColourImage(2, 2, [](int x, int, int) { return Sample(0x40000000u * x); });
    // The host's cursor stays where the failed call left it, so the list
    // comes out one entry short at its end: blue.
    host.faults().FailNthCallOf(kHostEnumComponents, 2);
    ASSERT_EQ(Update(colour.get(), nullptr), 1);
    const auto rows = ReportRows(Report());
    EXPECT_EQ(rows[0].second[0].colour, "7F0000");
    EXPECT_EQ(rows[0].second[1].colour, "007F00");
    EXPECT_EQ(rows[0].second[2].colour, "666666");
}

TEST_F(StatisticsViewerTest, FailuresLeaveTheOutputAndReturnZero) {
    PlanePtr colour =
        ColourImage(6, 5, [](int x, int y, int channel) { return Sample(0x01000000u * (x * y + channel)); });
    PlanePtr alpha = MonoImage(6, 5, [](int x, int) { return Sample(0x08000000u * x); });
    ASSERT_EQ(Update(colour.get(), alpha.get()), 1);
    const std::string previous = Report();
    struct Case {
        const char* what;
        int service;
        int nth;  // 0: every call
        bool ended;
        bool outputKept;  // a failed write may have resized the output
    };
    const Case cases[] = {
        {"the host configuration", kHostGetConfig, 0, false, true},
        {"extracting a component", kHostExtractComponent, 2, true, true},
        {"a row of the alpha plane", kHostLockMonoRow, 0, true, true},
        {"resizing the output", kHostResizeImage, 0, true, true},
        {"writing the output", kHostLockByteRow, 0, true, false},
    };
    for (const Case& failing : cases) {
        host.faults().Clear();
        ui.progress.clear();
        if (failing.nth == 0)
            host.faults().FailAllCallsOf(failing.service);
        else
            host.faults().FailNthCallOf(failing.service, failing.nth);
        EXPECT_EQ(Update(colour.get(), alpha.get()), 0) << failing.what;
        if (failing.outputKept) {
            EXPECT_TRUE(Report() == previous) << failing.what;
        }
        EXPECT_EQ(!ui.progress.empty() && ui.progress.back().mode == kProgressEnd, failing.ended)
            << failing.what;
        EXPECT_EQ(plugin.LastMessage(), "") << failing.what;
    }
}

// The components are extracted into storage that one update leaves to the
// next: what an image of another size left there must not show, and no
// wrapper may stay behind.
TEST_F(StatisticsViewerTest, ImagesOfOtherSizesInTurnEachGetTheirOwnReport) {
    std::mt19937 generator(21);
    PlanePtr wide = ColourImage(41, 9, [&](int, int, int) { return Sample(generator()); });
    PlanePtr tall = ColourImage(6, 37, [&](int x, int y, int channel) {
        return Sample(0x00100000u * (x + 7 * y) + 0x20000000u * channel);
    });
    auto reportOf = [&](host::Plane& image) {
        EXPECT_EQ(Update(&image, nullptr), 1);
        return Report();
    };
    const std::size_t images = host::HostImage::LiveCount();
    ASSERT_EQ(viewer.destroy(kInstance), 1);  // gives the storage back
    const std::string tallAlone = reportOf(*tall);
    ASSERT_EQ(viewer.destroy(kInstance), 1);
    const std::string wideAlone = reportOf(*wide);

    EXPECT_TRUE(reportOf(*tall) == tallAlone) << "after the wide image";
    EXPECT_TRUE(reportOf(*wide) == wideAlone) << "after the tall image";
    EXPECT_EQ(ReportRows(tallAlone)[0].second.size(), 3u);
    EXPECT_NE(tallAlone, wideAlone);
    EXPECT_EQ(host::HostImage::LiveCount(), images);
}

// A host kept in a static outlives the plug-in's own statics when the
// process exits, and only then destroys its instances and unloads.
TEST(StatisticsViewerAtExit, AHostThatEndsWithTheProcessEndsItsInstancesSafely) {
    // In a process of its own: the windows that other tests leave would end
    // with it too.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            static host::Host lasting;
            host::PluginLibrary& plugin = lasting.Load(PluginPath("Qorv_Statistics"));
            const ViewerExports viewer(plugin);
            PlanePtr colour = ColourImage(8, 4, [](int x, int, int channel) { return Sample(x << channel); });
            host::Plane report(host::PlaneKind::Byte);
            const bool updated =
                plugin.CreateViewerInstance(nullptr, kInstance) &&
                viewer.update(kInstance, 0, colour->handle(), nullptr, kComponentRed, report.handle()) == 1;
            std::exit(updated ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(StatisticsViewerTest, ACancelDuringTheThirdHistogramKeepsThePreviousReport) {
    PlanePtr colour =
        ColourImage(6, 5, [](int x, int y, int channel) { return Sample(0x01000000u * (x + y + channel)); });
    ASSERT_EQ(Update(colour.get(), nullptr), 1);
    const std::string previous = Report();
    ui.progress.clear();
    host.faults().CancelNthStep(3);
    EXPECT_EQ(Update(colour.get(), nullptr), 0);
    EXPECT_EQ(ui.ProgressModes(), (std::vector<int>{kProgressBegin, kProgressStep, kProgressStep}))
        << "two steps answered, the third cancelled, no end";
    EXPECT_TRUE(Report() == previous);
}

TEST(EscapeHtml, MakesMarkupAndEveryCharacterBeyondAsciiSafe) {
    const std::pair<std::string, std::string> cases[] = {
        {"plain name.qrv", "plain name.qrv"},
        {"a<b>c&d\"e'f", "a&lt;b&gt;c&amp;d&quot;e&#39;f"},
        {"\xC3\xA9t\xC3\xA9", "&#233;t&#233;"},
        {"\xE2\x82\xAC \xF0\x9F\x98\x80", "&#8364; &#128512;"},
        {"bad \xFF\xC3 end", "bad &#65533;&#65533; end"},
        {"\xC0\xAF", "&#65533;"},  // an overlong '/'
        {"", ""},
    };
    for (const auto& [input, escaped] : cases)
        EXPECT_EQ(EscapeHtml(input), escaped) << input;
}

}  // namespace
}  // namespace qorv::test

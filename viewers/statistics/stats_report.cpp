#include "viewers/statistics/stats_report.h"

#include <qorv/sample.h>

#include <charconv>
#include <cmath>
#include <cstdio>

namespace qorv {

namespace {

constexpr int kRangePrecision = 9;
constexpr int kBinPrecision = 2;

enum Row {
    kMinimum,
    kMaximum,
    kRange,
    kMedian,
    kInterquartileMean,
    kMode,
    kMean,
    kVariance,
    kStandardDeviation,
    kAverageDeviation,
    kSkewness,
    kKurtosis,
    kSignalToNoise
};

// Fixed-point text of a value, independent of the process locale.
std::string FixedText(double value, int precision) {
    // Room for the integer digits of the largest double and the fraction.
    char text[512];
    const std::to_chars_result written =
        std::to_chars(text, text + sizeof(text), value, std::chars_format::fixed, precision);
    return std::string(text, written.ptr);
}

}  // namespace

StatsReportTable& ReportTable() {
    static StatsReportTable table{{
        {kRangePrecision, "MINIMUM VALUE", {}},
        {kRangePrecision, "MAXIMUM VALUE", {}},
        {kRangePrecision, "RANGE OF VALUES", {}},
        {kBinPrecision, "MEDIAN (APPROX)", {}},
        {kBinPrecision, "MEAN OF MEDIAN HALF (APPROX)", {}},
        {kBinPrecision, "MODE (APPROX)", {}},
        {kRangePrecision, "MEAN", {}},
        {kRangePrecision, "VARIANCE", {}},
        {kRangePrecision, "STANDARD DEVIATION", {}},
        {kRangePrecision, "AVERAGE DEVIATION", {}},
        {kRangePrecision, "SKEWNESS", {}},
        {kRangePrecision, "KURTOSIS", {}},
        {kRangePrecision, "SNR (MEAN/STDDEV)", {}},
    }};
    return table;
}

void FillStatsColumn(StatsReportTable& table, int column, const ImageHistogram& histogram) {
    const auto at = static_cast<std::size_t>(column);
    auto set = [&](Row row, double value) { table[row].value[at] = value; };
    set(kMinimum, histogram.minSample * kSampleToUnit);
    set(kMaximum, histogram.maxSample * kSampleToUnit);
    set(kRange, table[kMaximum].value[at] - table[kMinimum].value[at]);
    set(kMedian, histogram.median);
    set(kInterquartileMean, histogram.interquartileMean);
    set(kMode, histogram.mode);
    set(kMean, histogram.mean);
    set(kVariance, histogram.variance);
    set(kStandardDeviation, histogram.standardDeviation);
    set(kAverageDeviation, histogram.meanAbsoluteDeviation);
    set(kSkewness, histogram.skewness);
    set(kKurtosis, histogram.excessKurtosis);
    const bool defined = histogram.mean != kNotComputed && histogram.standardDeviation != kNotComputed &&
                         histogram.standardDeviation != 0.0;
    set(kSignalToNoise, defined ? histogram.mean / histogram.standardDeviation : kNotComputed);
}

std::string FormatTitleCell(std::string_view text, std::string_view textColour, std::string_view background,
                            int columnSpan) {
    std::string cell = "<td colspan=\"" + std::to_string(columnSpan) + "\" align=\"center\" bgcolor=\"#";
    cell.append(background).append("\"><font color=\"#").append(textColour).append("\" face=\"Arial\">");
    cell.append(text).append("</font></td>\r\n");
    return cell;
}

std::string FormatHeaderCell(std::string_view text, std::string_view textColour, std::string_view background,
                             int size) {
    const std::string sizeAttribute = size != -1 ? " size=\"" + std::to_string(size) + "\"" : "";
    std::string cell = "  <td align=\"center\" valign=\"bottom\" bgcolor=\"#";
    cell.append(background).append("\"><b><font color=\"#").append(textColour).append("\" face=\"Arial\"");
    cell.append(sizeAttribute).append(">").append(text).append("</font></b></td>\r\n");
    return cell;
}

std::string FormatValueCell(double value, int precision, std::string_view textColour,
                            std::string_view background) {
    const bool undefined = value == kNotComputed || std::isnan(value);
    const std::string shown = undefined ? "&lt;INVALID&gt;" : FixedText(value, precision);
    std::string cell = "  <td bgcolor=\"#";
    cell.append(background).append("\" align=\"left\"><font color=\"#").append(textColour);
    cell.append("\" face=\"System\">").append(shown).append("</font></td>\r\n");
    return cell;
}

std::string TintColour(const Sample tint[3]) {
    char text[8];
    std::snprintf(text, sizeof(text), "%02X%02X%02X", SampleToByte(tint[0] >> 1), SampleToByte(tint[1] >> 1),
                  SampleToByte(tint[2] >> 1));
    return text;
}

}  // namespace qorv

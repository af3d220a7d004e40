// The statistics report: the table of thirteen statistics per column, filled
// from the columns' histograms, and the HTML cells it is written in.
#pragma once

#include "framework/core/image_histogram.h"

#include <array>
#include <string>
#include <string_view>

namespace qorv {

constexpr int kStatsColumns = 4;  // red, green, blue, the one-channel plane
constexpr int kStatsRows = 13;

struct StatsReportRow {
    int precision;
    const char* name;
    std::array<double, kStatsColumns> value;
};

using StatsReportTable = std::array<StatsReportRow, kStatsRows>;

// The report table, with its names and precisions; values not yet filled.
StatsReportTable& ReportTable();

// Copies the statistics of a column's histogram into the column of every row.
void FillStatsColumn(StatsReportTable& table, int column, const ImageHistogram& histogram);

// The cells of the report.  Colours are six hexadecimal digits, RRGGBB; the
// texts are placed as they are, so outside names must be escaped first.
std::string FormatTitleCell(std::string_view text, std::string_view textColour, std::string_view background,
                            int columnSpan);
// size -1 leaves the font size as it is.
std::string FormatHeaderCell(std::string_view text, std::string_view textColour, std::string_view background,
                             int size);
// An undefined value (not computed, or not a number) reads "<INVALID>".
std::string FormatValueCell(double value, int precision, std::string_view textColour,
                            std::string_view background);

// A component's tint as a colour text, at half brightness.
std::string TintColour(const Sample tint[3]);

}  // namespace qorv

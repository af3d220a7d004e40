// The statistics viewer: an HTML report of per-component statistics of the
// current image.  It keeps nothing per instance.
#include "framework/core/host_guards.h"
#include "viewers/common/viewer_frame.h"
#include "viewers/statistics/html_text.h"
#include "viewers/statistics/resource.h"
#include "viewers/statistics/stats_report.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace qorv {

using namespace statistics_ids;

namespace {

constexpr const char* kProgressText = "Updating Stats view";
constexpr const char* kDefaultName = "VALUE";
constexpr const char* kDefaultColour = "666666";
constexpr const char* kBlack = "000000";
constexpr const char* kWhite = "FFFFFF";
constexpr int kRowNameSize = 1;
constexpr int kDefaultSize = -1;

constexpr const char* kHead =
    "<html>\r\n<head>\r\n <meta http-equiv=\"Content-Language\" content=\"en-us\">\r\n"
    " <meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">\r\n"
    " <meta name=\"GENERATOR\" content=\"Veltrane Software QorvStudioStatistics plugin\">\r\n"
    " <title></title>\r\n</head>\r\n<body bgcolor=\"#000000\" text=\"#00FF00\">\r\n";

struct ColorEntry {
    std::string name;
    int id = 0;
    std::array<Sample, 3> tint{};
};

// The histograms of the four columns, reused by every update.
std::array<ImageHistogram, kStatsColumns>& Histograms() {
    static std::array<ImageHistogram, kStatsColumns> histograms;
    return histograms;
}

// The buffer that the components of a colour image are extracted into, kept
// from one update to the next: storage taken afresh for each update costs
// more than a pass over it.  Given back when an instance goes.
//
// A host that ends with the process may destroy its instances after the
// plug-in's statics are gone; the flag, which has no destructor, says
// whether the buffer still exists.
bool componentStorageAlive = false;

struct ComponentStorage {
    ComponentStorage() { componentStorageAlive = true; }
    ComponentStorage(const ComponentStorage&) = delete;
    ComponentStorage& operator=(const ComponentStorage&) = delete;
    ~ComponentStorage() { componentStorageAlive = false; }

    static PixelRowBuffer<Sample>& Buffer() {
        static ComponentStorage storage;
        return storage.buffer;
    }
    static void Release() {
        if (componentStorageAlive) Buffer().Clear();
    }

    PixelRowBuffer<Sample> buffer;
};

// The host's components, in its order; 1 when there is at least one.
int ListColorEntries(HostCookie cookie, HostEnumComponentsFn enumComponents,
                     std::vector<ColorEntry>& entries) {
    entries.clear();
    if (enumComponents == nullptr) return 0;
    int count = 0;
    if (enumComponents(cookie, 1, &count, nullptr, nullptr, nullptr) == 0 || count < 0) return 0;
    entries.resize(static_cast<std::size_t>(count));
    std::size_t filled = 0;
    for (int i = 0; i < count; ++i) {
        char name[kTextSize] = {};
        Sample tint[3] = {};
        int id = 0;
        int selected = 0;
        if (enumComponents(cookie, 0, &id, name, tint, &selected) != 0) {
            ColorEntry& entry = entries[filled++];
            entry.id = id;
            entry.name.assign(name, strnlen(name, sizeof(name)));
            std::copy(tint, tint + 3, entry.tint.begin());
        } else {
            entries.pop_back();
        }
    }
    return entries.empty() ? 0 : 1;
}

// How the columns are headed and coloured.
struct ColumnLooks {
    std::string monoName;
    std::array<std::string, kStatsColumns> colour;  // red, green, blue, the one-channel plane
};

ColumnLooks FindColumnLooks(int monoComponentId) {
    ColumnLooks looks;
    std::vector<ColorEntry> entries;
    if (ListColorEntries(HostCookieValue(), Host().enumComponents, entries) == 1) {
        for (const ColorEntry& entry : entries) {
            if (entry.id == monoComponentId) {
                looks.monoName = entry.name;
                looks.colour[3] = TintColour(entry.tint.data());
            }
            if (entry.id <= kComponentRed && entry.id >= kComponentBlue)
                looks.colour[static_cast<std::size_t>(kComponentRed - entry.id)] =
                    TintColour(entry.tint.data());
        }
    }
    if (looks.monoName.empty()) looks.monoName = kDefaultName;
    for (std::string& colour : looks.colour)
        if (colour.empty()) colour = kDefaultColour;
    return looks;
}

// The facts of the shown document; empty and 0 when the host cannot tell.
struct DocumentFacts {
    char name[kTextSize] = {};
    int date = 0;
    int time = 0;
    long size = 0;
};

DocumentFacts ReadDocumentFacts(int instanceId) {
    DocumentFacts facts;
    int reserved = 0;
    const HostGetDocumentInfoFn info = Host().getDocumentInfo;
    if (info == nullptr ||
        info(instanceId, facts.name, &facts.date, &facts.time, &facts.size, &reserved) == 0)
        facts = DocumentFacts{};
    facts.name[kTextSize - 1] = '\0';
    return facts;
}

std::string HeaderText(const DocumentFacts& facts) {
    constexpr int kHundred = 100;
    constexpr int kTenThousand = 10000;
    char when[128];
    std::snprintf(when, sizeof(when), "DATE: %04d.%02d.%02d &nbsp;TIME: %02d:%02d:%02d &nbsp;SIZE: %ld",
                  facts.date / kTenThousand, facts.date / kHundred % kHundred, facts.date % kHundred,
                  facts.time / kTenThousand, facts.time / kHundred % kHundred, facts.time % kHundred,
                  facts.size);
    return "<font size=\"2\"><b>I M A G E &nbsp;&nbsp;S T A T I S T I C S</b></font><br><font "
           "size=\"1\">FILE: " +
           EscapeHtml(facts.name) + "<br>" + when + "</font>";
}

std::string PixelText(const ImageSize& size, int levels) {
    char text[256];
    std::snprintf(
        text, sizeof(text),
        "<font size=\"0\">%lld PIXELS (%dx%d) - %d BINS<br><font color=\"#666666\">(values normalized to "
        "[0,1])</font></font>",
        static_cast<long long>(size.width) * size.height, size.width, size.height, levels);
    return text;
}

// The histograms of the shown columns and the report table from them, a
// progress step after each histogram and one after the table.  The three
// components of a colour image are extracted in turn into one buffer, so that
// an update takes the storage of one component.
UpdateOutcome ComputeStatistics(ImageHandle colourImage, ImageHandle monoImage, int levels,
                                ProgressScope& progress) {
    auto& histograms = Histograms();
    const HostServices& services = HistogramServices();
    const int colourColumns = colourImage != nullptr ? 3 : 0;
    const int columns = colourColumns + (monoImage != nullptr ? 1 : 0);
    progress.Begin(columns + 1, "", kProgressText);
    std::optional<WrappedBuffer<Sample>> component;
    if (colourImage != nullptr) component.emplace(services, ComponentStorage::Buffer());
    for (int column = 0; column < columns; ++column) {
        ImageHistogram& histogram = histograms[static_cast<std::size_t>(column)];
        histogram.Resize(levels);
        bool computed = false;
        if (column < colourColumns) {
            computed =
                component->ok() && services.extractComponent != nullptr &&
                services.extractComponent(kComponentRed - column, colourImage, 0, component->handle()) != 0 &&
                histogram.Compute(component->handle(), true);
        } else {
            computed = histogram.Compute(monoImage, true);
        }
        if (!computed) return UpdateOutcome::Failed;
        if (!progress.Step()) return UpdateOutcome::Cancelled;
    }
    for (int column = 0; column < columns; ++column)
        FillStatsColumn(ReportTable(), column, histograms[static_cast<std::size_t>(column)]);
    return progress.Step() ? UpdateOutcome::Done : UpdateOutcome::Cancelled;
}

struct Column {
    std::string header;  // HTML
    std::string colour;
    int tableColumn;
};

// Red, green and blue of a colour image, then the one-channel plane: as alpha
// beside a colour image, else under its own component name.
std::vector<Column> ShownColumns(const ColumnLooks& looks, bool colour, bool mono) {
    static constexpr const char* kColourHeaders[] = {"RED", "GREEN", "BLUE"};
    constexpr int kMonoColumn = 3;
    std::vector<Column> columns;
    if (colour) {
        for (int column = 0; column < 3; ++column)
            columns.push_back(
                {kColourHeaders[column], looks.colour[static_cast<std::size_t>(column)], column});
        if (mono) columns.push_back({"ALPHA", looks.colour[kMonoColumn], kMonoColumn});
    } else if (mono) {
        columns.push_back({EscapeHtml(looks.monoName), looks.colour[kMonoColumn], 0});
    }
    return columns;
}

void AppendTableBody(std::string& document, const std::vector<Column>& columns) {
    for (const Column& column : columns)
        document += FormatHeaderCell(column.header, kBlack, kWhite, kDefaultSize);
    document += " </tr>\r\n";
    for (const StatsReportRow& row : ReportTable()) {
        document += " <tr>\r\n";
        document += FormatHeaderCell(row.name, kWhite, kDefaultColour, kRowNameSize);
        for (const Column& column : columns)
            document += FormatValueCell(row.value[static_cast<std::size_t>(column.tableColumn)],
                                        row.precision, kWhite, column.colour);
        document += " </tr>\r\n";
    }
}

// Hands the document to the host as a byte plane one row high, exactly as
// wide as the text.
bool DeliverDocument(const std::string& document, ImageHandle output) {
    const HostServices& host = Host();
    const auto length = static_cast<int>(document.size());
    if (host.resizeImage == nullptr || host.resizeImage(output, length, 1) == 0) return false;
    LockedRow<std::uint8_t> row = LockByteRow(host, output, 0);
    if (!row) return false;
    std::memcpy(row.get(), document.data(), document.size());
    return true;
}

int ColumnSpan(bool colour, bool mono) {
    constexpr int kBothSpan = 5;
    constexpr int kColourSpan = 4;
    constexpr int kMonoSpan = 2;
    return colour ? (mono ? kBothSpan : kColourSpan) : kMonoSpan;
}

}  // namespace

const ViewerDescriptors& ViewerDescriptorHook() {
    static const ViewerDescriptors descriptors{
        {"Image Stats", PluginKind::Viewer, 1, kAboutPage, 0, kViewerServiceList},
        kViewerIcon1,
        kViewerIcon2,
        ViewerOutputKind::Html};
    return descriptors;
}

void LifecycleHook(bool starting) {
    BindHistogramServices(starting);
    if (!starting) ComponentStorage::Release();
}

// The report keeps nothing per instance.
int CreateViewerInstance(HWND, int) {
    return 1;
}
int DestroyViewerInstance(int) {
    ComponentStorage::Release();
    return 1;
}
int FocusViewerInstance(int, bool) {
    return 1;
}

int UpdateViewerInstance(int instanceId, ImageHandle colourImage, ImageHandle monoImage, int monoComponentId,
                         ImageHandle output) {
    const HostServices& host = Host();
    int levels = 0;
    char unused[kTextSize];
    char folder[kTextSize];
    if (host.getConfig == nullptr || host.getConfig(&levels, unused, folder) == 0) return 0;

    const ColumnLooks looks = FindColumnLooks(monoComponentId);
    const DocumentFacts facts = ReadDocumentFacts(instanceId);
    ImageSize size;
    if (!GetImageSize(host, colourImage != nullptr ? colourImage : monoImage, size)) size = ImageSize{};

    const bool colour = colourImage != nullptr;
    const bool mono = monoImage != nullptr;
    std::string document = kHead;
    document += "<table border=\"0\" cellpadding=\"4\" cellspacing=\"4\">\r\n";
    document += " <tr>\r\n";
    document += FormatTitleCell(HeaderText(facts), kBlack, kWhite, ColumnSpan(colour, mono));
    document += " </tr>\r\n";
    document += " <tr>\r\n";
    document += FormatHeaderCell(PixelText(size, levels), kBlack, kWhite, kDefaultSize);

    ProgressScope progress(host, HostCookieValue());
    if (colour || mono) {
        const UpdateOutcome outcome = ComputeStatistics(colourImage, monoImage, levels, progress);
        if (outcome != UpdateOutcome::Done) return UpdateResult(outcome, progress);
        AppendTableBody(document, ShownColumns(looks, colour, mono));
    }
    document += "</table>\r\n";
    document += "</body>\r\n</html>\r\n";
    if (colour || mono)
        progress.End();
    else
        EndProgressWithoutBegin();
    return DeliverDocument(document, output) ? 1 : 0;
}

}  // namespace qorv

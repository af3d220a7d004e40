#include "tests/fault_sweep/operation_rows.h"

#include "host/core/format_document.h"
#include "tests/plugins_pixelfn/dialog_driver.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QDialog>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>

namespace qorv::fault_sweep {
namespace {

using host::Plane;
using host::PlaneKind;
using mapping_test::Click;
using mapping_test::Pick;
using mapping_test::Type;
using mapping_test::WhenDialogOpens;

// The small image of every row.
constexpr int kWidth = 5;
constexpr int kHeight = 4;
constexpr int kPaletteColours = 4;
constexpr int kViewerInstance = 1;
// What the size processors' dialogs are asked for.
constexpr const char* kNewWidth = "8";
constexpr int kCommitId = 1;
constexpr int kApplyId = 3;
constexpr int kLevelsApplyId = 10800;
constexpr int kLevelsIncrementId = 10803;
constexpr int kCanvasCentreAnchorId = 10415;
constexpr int kRescaleWidthEditId = 10506;
constexpr int kCanvasWidthEditId = 10401;
constexpr int kKernelComboId = 10126;
constexpr int kPixelMapComboId = 10225;
constexpr int kToneCurveComboId = 10708;
// The definition file that the programmable processors pick.
constexpr const char* kDefinitionName = "sweep";

std::string ScratchPath(const std::string& name) {
    return ScratchFolder() + "/" + name;
}

std::size_t EntriesIn(const std::string& folder) {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

// --- colour quantizers and colour spaces ---------------------------------

int QuantizerId(const std::string& library) {
    const std::vector<host::PluginLibrary*> quantizers = SweepHost().quantizers();
    for (std::size_t i = 0; i < quantizers.size(); ++i)
        if (quantizers[i]->fileName() == library) return static_cast<int>(i) + 1;
    return 0;
}

Case QuantizerRow(const std::string& library) {
    return {library.substr(5) + "_Quantize",
            [library](Workspace& planes) {
                const auto quantize = reinterpret_cast<HostQuantizeFn>(host::Host::GetProc()(kHostQuantize));
                Plane& colour = planes.Source(PlaneKind::Colour, kWidth, kHeight, 1);
                // A host sizes the index plane; the quantizer only fills it.
                Plane& index = planes.Output(PlaneKind::Index, kWidth, kHeight);
                Bytes palette(3 * kMaxPaletteSize);
                Outcome outcome;
                outcome.result = quantize(QuantizerId(library), colour.handle(), kPaletteColours,
                                          reinterpret_cast<PaletteEntry*>(palette.data()), index.handle());
                outcome.outputs = {palette, PlaneBytes(index)};
                return outcome;
            },
            {0},
            {}};
}

// The host's identifier of a component of a colour space.
int ComponentId(const std::string& library, int number) {
    for (const host::Component& component : SweepHost().components())
        if (component.colourSpace != nullptr && component.colourSpace->fileName() == library &&
            component.number == number)
            return component.id;
    return 0;
}

// Extracts the second component and stores it into another image.
Case ColourSpaceRow(const std::string& library) {
    return {library.substr(5) + "_ExtractAndStore",
            [library](Workspace& planes) {
                const auto extract =
                    reinterpret_cast<HostComponentFn>(host::Host::GetProc()(kHostExtractComponent));
                const auto store =
                    reinterpret_cast<HostComponentFn>(host::Host::GetProc()(kHostStoreComponent));
                const int id = ComponentId(library, 2);
                Plane& colour = planes.Source(PlaneKind::Colour, kWidth, kHeight, 2);
                Plane& mono = planes.Output(PlaneKind::Mono);
                Plane& target = planes.Output(PlaneKind::Colour, kWidth, kHeight);
                Outcome outcome;
                outcome.result = extract(id, colour.handle(), 0, mono.handle());
                if (outcome.result == 1) outcome.result = store(id, target.handle(), 0, mono.handle());
                outcome.outputs = {PlaneBytes(mono), PlaneBytes(target)};
                return outcome;
            },
            {0},
            {}};
}

// --- file formats -----------------------------------------------------------

const Bytes kOldFile = {'o', 'l', 'd', ' ', 'f', 'i', 'l', 'e'};

Case SaveRow(const std::string& library, const std::string& extension) {
    return {library.substr(5) + "_Save",
            [library, extension](Workspace& planes) {
                const std::string folder = ScratchPath(library + "-save");
                std::filesystem::create_directories(folder);
                const std::string path = folder + "/picture." + extension;
                WriteFile(path, kOldFile);
                Plane& colour = planes.Source(PlaneKind::Colour, kWidth, kHeight, 3);
                Outcome outcome;
                {
                    host::FormatDocument document(Plugin(library), nullptr, true);
                    outcome.result = PutColourImage(document, colour);
                    if (outcome.result == 1) outcome.result = document.Save(path);
                }
                const Bytes written = ReadFile(path);
                outcome.outputs = {written};
                if (outcome.result != 1 && written != kOldFile)
                    outcome.problems.push_back("a failed save changed the old file");
                if (EntriesIn(folder) != 1)
                    outcome.problems.push_back("a temporary file was left beside the target");
                return outcome;
            },
            {0, -1},
            {}};
}

// A file of the format, written once by a clean save of a small image.
const std::string& FileToLoad(const std::string& library, const std::string& extension) {
    static std::map<std::string, std::string> files;
    auto found = files.find(library);
    if (found != files.end()) return found->second;
    const std::string path = ScratchPath(library + "-load." + extension);
    Plane colour(PlaneKind::Colour, kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < 3 * kWidth; ++x)
            colour.Row<Sample>(y)[x] = static_cast<Sample>((x * 7 + y * 13) % 16) * 0x11111111u;
    host::FormatDocument document(Plugin(library), nullptr, true);
    EXPECT_EQ(PutColourImage(document, colour), 1);
    EXPECT_EQ(document.Save(path), 1) << Plugin(library).LastMessage();
    return files.emplace(library, path).first->second;
}

Case LoadRow(const std::string& library, const std::string& extension) {
    return {library.substr(5) + "_Load",
            [library, extension](Workspace& planes) {
                const std::string& path = FileToLoad(library, extension);
                const Bytes before = ReadFile(path);
                Outcome outcome;
                Plane& colour = planes.Output(PlaneKind::Colour);
                {
                    host::FormatDocument document(Plugin(library), nullptr, true);
                    outcome.result = document.Load(path);
                    int width = 0, height = 0;
                    bool grey = false, alpha = false;
                    if (outcome.result == 1)
                        outcome.result = document.ImageInfo(0, width, height, grey, alpha);
                    // The host gives the planes the image's size, as a document does.
                    if (outcome.result == 1 && !colour.Resize(width, height)) outcome.result = 0;
                    if (outcome.result == 1)
                        outcome.result = document.ImageData(0, nullptr, colour.handle(), nullptr);
                }
                outcome.outputs = {PlaneBytes(colour)};
                if (ReadFile(path) != before) outcome.problems.push_back("loading changed the file");
                return outcome;
            },
            {0, -1},
            {}};
}

// --- viewers --------------------------------------------------------------------

// The statistics report's figures: its table from the column headers on,
// without the colours.  The rest is decoration that the host may be unable
// to tell (the component tints, the document's facts, the image size) and
// that falls back to defaults, by design, without failing the update.
Bytes ReportFigures(const Bytes& report) {
    const std::string text(report.begin(), report.end());
    const std::size_t headers = text.find(">RED<");
    const std::string table = std::regex_replace(headers == std::string::npos ? text : text.substr(headers),
                                                 std::regex("#[0-9A-Fa-f]{6}"), "#");
    return {table.begin(), table.end()};
}

Case ViewerRow(const std::string& library, PlaneKind outputKind) {
    return {library.substr(5) + "_Update",
            [library, outputKind](Workspace& planes) {
                const auto update =
                    Plugin(library).Export<DllUpdateViewerInstanceFn>("dllUpdateViewerInstance");
                Plane& colour = planes.Source(PlaneKind::Colour, kWidth, kHeight, 4);
                Plane& mono = planes.Source(PlaneKind::Mono, kWidth, kHeight, 5);
                Plane& output = planes.Output(outputKind);
                Outcome outcome;
                outcome.result = update(kViewerInstance, 0, colour.handle(), mono.handle(), kComponentRed,
                                        output.handle());
                outcome.outputs = {PlaneBytes(output)};
                return outcome;
            },
            {0},
            {}};
}

// --- image processors -------------------------------------------------------------

// What a row does in the processor's dialog before it is committed.
using DialogActions = std::function<void(QDialog&)>;

struct KeptDialog {
    void* dialog = nullptr;
    // The planes the dialog was opened on, kept for as long as it lives.
    std::vector<std::unique_ptr<Plane>> planes;
};

// The dialog that the processor keeps after a committed modal run, made
// on first use.
void* KeptDialogOf(const std::string& library, bool alpha, const DialogActions& act) {
    static std::map<std::string, KeptDialog> kept;
    KeptDialog& entry = kept[library];
    if (entry.dialog != nullptr) return entry.dialog;
    for (PlaneKind kind : {PlaneKind::Colour, PlaneKind::Mono, PlaneKind::Colour, PlaneKind::Mono})
        entry.planes.push_back(std::make_unique<Plane>(kind, kWidth, kHeight));
    bool acted = false;
    WhenDialogOpens([&](QDialog& dialog) {
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
        acted = true;
        act(dialog);
    });
    host::PluginLibrary& plugin = Plugin(library);
    const auto process = plugin.Export<DllImageProcessFn>("dllImageProcess");
    int colourModified = 0, alphaModified = 0;
    const int result = process(nullptr, 1, 1, alpha ? 1 : 0, entry.planes[0]->handle(),
                               entry.planes[1]->handle(), 0, &colourModified, &alphaModified,
                               entry.planes[2]->handle(), entry.planes[3]->handle(), &entry.dialog);
    EXPECT_TRUE(acted) << library << ": no dialog came up";
    EXPECT_EQ(result, 1) << library << ": the dialog was not committed: " << plugin.LastMessage();
    if (result != 1) entry.dialog = nullptr;
    plugin.NoteKeptDialog(entry.dialog);
    return entry.dialog;
}

Case ProcessorRow(const std::string& library, bool alpha, const DialogActions& act) {
    return {library.substr(5) + "_ProcessNext",
            [library, alpha, act](Workspace& planes) {
                void* kept = KeptDialogOf(library, alpha, act);
                const auto next = Plugin(library).Export<DllImageProcessNextFn>("dllImageProcessNext");
                Plane& colour = planes.Source(PlaneKind::Colour, kWidth, kHeight, 6);
                Plane& alphaPlane = planes.Source(PlaneKind::Mono, kWidth, kHeight, 7);
                Plane& colourOut = planes.Output(PlaneKind::Colour);
                Plane& alphaOut = planes.Output(PlaneKind::Mono);
                Outcome outcome;
                outcome.result = kept == nullptr
                                     ? -1
                                     : next(0, kept, 1, alpha ? 1 : 0, colour.handle(), alphaPlane.handle(),
                                            0, 0, colourOut.handle(), alphaOut.handle());
                outcome.outputs = {PlaneBytes(colourOut), PlaneBytes(alphaOut)};
                if (outcome.result == 1 && outcome.outputs[0] == PlaneBytes(colour))
                    outcome.problems.push_back("the repeat left the image as it was");
                return outcome;
            },
            {-1},
            {}};
}

void ApplyAndCommit(QDialog& dialog, int applyId = kApplyId) {
    Click(dialog, applyId);
    Click(dialog, kCommitId);
}

// Picks the sweep's definition file in the processor's list.
DialogActions PickDefinition(int comboId) {
    return [comboId](QDialog& dialog) {
        Pick(dialog, comboId, kDefinitionName);
        ApplyAndCommit(dialog);
    };
}

// The definition files of the programmable processors: a 3 x 3 smoothing
// kernel, a pixel map that inverts, a tone curve through three points.
std::string KernelFile() {
    std::string text =
        "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n"
        "<qorv_convolve-kern-proc-function version=\"1\">\n"
        "  <variables>\n  </variables>\n"
        "  <parameters is-computed-mask=\"0\" computed-normalization=\"0\" />\n"
        "  <per-image-function>\n  </per-image-function>\n"
        "  <computed-mask-function>\n  </computed-mask-function>\n"
        "  <per-row-function>\n  </per-row-function>\n"
        "  <per-pixel-function>\n  </per-pixel-function>\n"
        "  <masks>\n    <mask size=\"3\" cell-op-flag=\"0\">\n      <mask-constants>\n";
    for (const char* weight :
         {"0.0625", "0.125", "0.0625", "0.125", "0.25", "0.125", "0.0625", "0.125", "0.0625"})
        text += std::string("        <mask-constant val=\"") + weight + "\" />\n";
    text +=
        "      </mask-constants>\n"
        "      <cell-function>\n      </cell-function>\n"
        "      <reduce-function>\n      </reduce-function>\n"
        "      <mask-function>\n      </mask-function>\n"
        "    </mask>\n  </masks>\n"
        "  <combine-function>\n  </combine-function>\n"
        "</qorv_convolve-kern-proc-function>\n";
    return text;
}

std::string PixelMapFile() {
    std::string text =
        "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n"
        "<qorv_pixelfn-pix-map-function version=\"1\">\n"
        "  <variables>\n  </variables>\n";
    for (const char* kind : {"pre-image-function", "pre-row-function", "pre-pixel-function",
                             "per-image-function", "per-row-function"})
        text += std::string("  <") + kind + ">\n  </" + kind + ">\n";
    text += "  <per-pixel-function>\n<![CDATA[\n(sub 1 val)\n]]>\n  </per-pixel-function>\n";
    text += "</qorv_pixelfn-pix-map-function>\n";
    return text;
}

std::string ToneCurveFile() {
    return "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n"
           "<qorv_tonecurve-hist-map-function version=\"1\">\n"
           "  <variables>\n  </variables>\n"
           "  <function clipOrScale=\"scale\">\n  </function>\n"
           "  <points>\n"
           "    <point x=\"0.000000\" y=\"0.000000\" />\n"
           "    <point x=\"0.500000\" y=\"0.750000\" />\n"
           "    <point x=\"1.000000\" y=\"1.000000\" />\n"
           "  </points>\n"
           "</qorv_tonecurve-hist-map-function>\n";
}

bool Built(const std::string& library) {
    return std::filesystem::exists(std::string(QORV_PLUGIN_DIR) + "/" + library + ".so");
}

}  // namespace

Bytes ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

void WriteFile(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

int PutColourImage(host::FormatDocument& document, Plane& colour) {
    int result = document.createResult();
    if (result == 1) result = document.SetImageCount(1);
    if (result == 1)
        result = document.PutImage(0, colour.Width(), colour.Height(), false, false, nullptr, colour.handle(),
                                   nullptr);
    return result;
}

std::vector<Case> OperationRows() {
    std::vector<Case> rows;
    for (const char* quantizer : {"Qorv_MedianCut", "Qorv_Popularity", "Qorv_Variance", "Qorv_Octree"})
        rows.push_back(QuantizerRow(quantizer));
    for (const char* space : {"Qorv_HSV", "Qorv_CMY"})
        rows.push_back(ColourSpaceRow(space));
    for (const auto& [format, extension] :
         {std::pair{"Qorv_QRV", "qrv"}, {"Qorv_BMP", "bmp"}, {"Qorv_GIF", "gif"}}) {
        rows.push_back(LoadRow(format, extension));
        rows.push_back(SaveRow(format, extension));
    }
    rows.push_back(ViewerRow("Qorv_Spectrum", PlaneKind::Colour));
    rows.push_back(ViewerRow("Qorv_Statistics", PlaneKind::Byte));
    rows.back().essence = ReportFigures;

    rows.push_back(ProcessorRow("Qorv_Levels", false, [](QDialog& dialog) {
        for (int i = 0; i < 12; ++i)
            Click(dialog, kLevelsIncrementId);
        ApplyAndCommit(dialog, kLevelsApplyId);
    }));
    rows.push_back(ProcessorRow("Qorv_Rescale", true, [](QDialog& dialog) {
        Type(dialog, kRescaleWidthEditId, kNewWidth);
        ApplyAndCommit(dialog);
    }));
    rows.push_back(ProcessorRow("Qorv_Canvas", true, [](QDialog& dialog) {
        Type(dialog, kCanvasWidthEditId, kNewWidth);
        Click(dialog, kCanvasCentreAnchorId);
        ApplyAndCommit(dialog);
    }));
    // The programmable processors, once they are in the build.
    const struct {
        const char* library;
        const char* extension;
        std::string (*text)();
        int comboId;
    } programmable[] = {{"Qorv_Convolve", "krn", KernelFile, kKernelComboId},
                        {"Qorv_PixelFn", "pmf", PixelMapFile, kPixelMapComboId},
                        {"Qorv_ToneCurve", "hmf", ToneCurveFile, kToneCurveComboId}};
    for (const auto& processor : programmable) {
        if (!Built(processor.library)) continue;
        const std::string text = processor.text();
        const std::string path = DefinitionFolder() + kDefinitionName + "." + processor.extension;
        WriteFile(path, Bytes(text.begin(), text.end()));
        rows.push_back(ProcessorRow(processor.library, false, PickDefinition(processor.comboId)));
    }
    return rows;
}

}  // namespace qorv::fault_sweep

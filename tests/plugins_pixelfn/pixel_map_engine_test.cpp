// The pixel-map engine through the real host services: each result is
// checked against values computed here from the definitions (the sample
// conversions, the domain window, bilinear blending and the four boundary
// modes written out plainly).
#include "plugins/pixelfn/compiled_pixel_map.h"
#include "tests/plugins_pixelfn/mapping_test_support.h"

#include <cmath>
#include <functional>

namespace qorv::mapping_test {
namespace {

using pixelfn::CompiledPixelMap;
using pixelfn::ValueWindow;

class PixelMapEngineTest : public ::testing::Test {
  protected:
    EngineHost engine_{"Qorv_PixelFn"};

    // Extracts red of a colour plane into a mono plane, as the dialog does.
    std::unique_ptr<Plane> Red(Plane& colour) {
        auto mono = std::make_unique<Plane>(PlaneKind::Mono);
        EXPECT_NE(Host().extractComponent(kComponentRed, colour.handle(), 0, mono->handle()), 0);
        return mono;
    }

    // Compiles the programs (kind -> text) for the component image.
    static void Compile(CompiledPixelMap& map, Plane* image,
                        std::initializer_list<std::pair<int, const char*>> programs, int mode = 0,
                        Sample constant = 0) {
        map.function.Reset("test");
        for (const auto& [kind, text] : programs)
            map.function.Source(kind) = text;
        int failed = -1;
        ASSERT_TRUE(
            map.CompileAll(image ? image->handle() : nullptr, kComponentRed, true, mode, constant, &failed))
            << "kind " << failed << ": " << (failed >= 0 ? map.CompileError(failed) : "");
    }

    // Maps red of source into destination (a copy of source) and checks
    // every sample against expected(x, y, sample) for red, unchanged others.
    void ExpectMapped(CompiledPixelMap& map, Plane& source, ValueWindow window,
                      const std::function<Sample(int, int, Sample)>& expected) {
        std::unique_ptr<Plane> red = Red(source);
        Plane destination(PlaneKind::Colour);
        ASSERT_NE(Host().copyColorImage(source.handle(), 0, destination.handle()), 0);
        ASSERT_TRUE(map.ApplyChannel(red->handle(), destination.handle(), kComponentRed, window))
            << map.EvaluationError();
        for (int y = 0; y < source.Height(); ++y)
            for (int x = 0; x < source.Width(); ++x) {
                ASSERT_EQ(At(destination, x, y, 0), expected(x, y, At(source, x, y, 0))) << x << "," << y;
                ASSERT_EQ(At(destination, x, y, 1), At(source, x, y, 1));
                ASSERT_EQ(At(destination, x, y, 2), At(source, x, y, 2));
            }
    }
};

TEST_F(PixelMapEngineTest, IdentityKeepsEverySampleExactly) {
    auto source = ColourPlane(61, 37, TelltaleSamples(61 * 37 * 3, 1));
    CompiledPixelMap map;
    std::unique_ptr<Plane> red = Red(*source);
    Compile(map, red.get(), {{pixelfn::kPerPixel, "val"}});
    ExpectMapped(map, *source, {}, [](int, int, Sample s) { return s; });
    EXPECT_EQ(engine_.ui().steps, 37);  // one per row, no pre-pixel program
}

TEST_F(PixelMapEngineTest, ValuesAreClampedAndAbsentProgramsGiveZero) {
    auto source = ColourPlane(16, 9, TelltaleSamples(16 * 9 * 3, 2));
    struct Case {
        const char* program;
        Sample inside;
    };
    for (const Case& c : {Case{"1.5", 0xFFFFFFFFu}, Case{"-0.2", 0}, Case{"(div 0 0)", 0}, Case{"", 0},
                          Case{"0.25", Written(0.25)}}) {
        CompiledPixelMap map;
        std::unique_ptr<Plane> red = Red(*source);
        Compile(map, red.get(), {{pixelfn::kPerPixel, c.program}});
        const ValueWindow window{0.5, 0.75};
        SCOPED_TRACE(c.program);
        ExpectMapped(map, *source, window,
                     [&](int, int, Sample s) { return window.Contains(ValueOf(s)) ? c.inside : s; });
    }
}

TEST_F(PixelMapEngineTest, SamplesOutsideTheWindowReachNoProgram) {
    auto source = ColourPlane(23, 11, TelltaleSamples(23 * 11 * 3, 3));
    CompiledPixelMap map;
    std::unique_ptr<Plane> red = Red(*source);
    // Counts what the pre-pixel and per-pixel programs see and the lowest value.
    Compile(map, red.get(),
            {{pixelfn::kPreImage, "(set seen 0) (set low 1)"},
             {pixelfn::kPrePixel, "(inc seen) (set low (min low val))"},
             {pixelfn::kPerPixel, "(unisub val)"}});
    const ValueWindow window{0.5, 1.0};
    ExpectMapped(map, *source, window, [&](int, int, Sample s) {
        return window.Contains(ValueOf(s)) ? Written(1 - ValueOf(s)) : s;
    });
    double inside = 0, low = 1;
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 23; ++x)
            if (window.Contains(ValueOf(At(*source, x, y)))) {
                ++inside;
                low = std::min(low, ValueOf(At(*source, x, y)));
            }
    EXPECT_EQ(map.Environment().GetVariable("seen"), inside);
    EXPECT_EQ(map.Environment().GetVariable("low"), low);
    EXPECT_EQ(engine_.ui().steps, 2 * 11);  // each pass over the rows steps once a row
}

// Auto-contrast by prescan: the pre-pixel program finds the range of the
// samples, the per-pixel program stretches it to [0,1].
TEST_F(PixelMapEngineTest, PrescanAutoContrast) {
    std::vector<Sample> samples = TelltaleSamples(40 * 30 * 3, 4);
    for (Sample& s : samples)
        s = 0x30000000u + s / 4;  // inside [0.1875, 0.4375)
    auto source = ColourPlane(40, 30, samples);
    CompiledPixelMap map;
    std::unique_ptr<Plane> red = Red(*source);
    Compile(map, red.get(),
            {{pixelfn::kPreImage, "(set lo 1) (set hi 0)"},
             {pixelfn::kPrePixel, "(set lo (min lo val)) (set hi (max hi val))"},
             {pixelfn::kPerPixel, "(div (sub val lo) (sub hi lo))"}});
    double lo = 1, hi = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            lo = std::min(lo, ValueOf(At(*source, x, y)));
            hi = std::max(hi, ValueOf(At(*source, x, y)));
        }
    ExpectMapped(map, *source, {},
                 [&](int, int, Sample s) { return Written((ValueOf(s) - lo) / (hi - lo)); });
}

// The sample at (x, y) as the host's boundary modes define it.
Sample Folded(const Plane& plane, int x, int y, int mode, Sample constant) {
    auto fold = [mode](int i, int n, bool& outside) {
        outside = false;
        switch (mode) {
            case 0:  // mirror without repeating the edge
                if (n == 1) return 0;
                while (i < 0 || i >= n)
                    i = i < 0 ? -i : 2 * (n - 1) - i;
                return i;
            case 1:
                return ((i % n) + n) % n;
            case 2:
                return std::clamp(i, 0, n - 1);
            default:
                outside = i < 0 || i >= n;
                return i;
        }
    };
    bool outsideX = false, outsideY = false;
    const int fx = fold(x, plane.Width(), outsideX);
    const int fy = fold(y, plane.Height(), outsideY);
    if (outsideX || outsideY) return constant;
    return At(plane, fx, fy);
}

TEST_F(PixelMapEngineTest, SubpixelBlendsInEveryBoundaryMode) {
    auto source = ColourPlane(13, 8, TelltaleSamples(13 * 8 * 3, 5));
    const Sample constant = 0x9ABCDEF0u;
    // Positions inside, across the edges and far outside, with fractions.
    const char* program = "(subpixel (sub (mul x 1.75) 6.3) (add (mul y -1.5) 4.6) 0)";
    for (int mode = 0; mode < 4; ++mode) {
        SCOPED_TRACE(mode);
        CompiledPixelMap map;
        std::unique_ptr<Plane> red = Red(*source);
        Compile(map, red.get(), {{pixelfn::kPerPixel, program}}, mode, constant);
        ExpectMapped(map, *source, {}, [&](int x, int y, Sample) {
            const double px = x * 1.75 - 6.3, py = y * -1.5 + 4.6;
            const int ix = static_cast<int>(px), iy = static_cast<int>(py);
            const double fx = px - ix, fy = py - iy;
            auto p = [&](int dx, int dy) { return ValueOf(Folded(*red, ix + dx, iy + dy, mode, constant)); };
            const double top = p(0, 0) + (p(1, 0) - p(0, 0)) * fx;
            const double bottom = p(0, 1) + (p(1, 1) - p(0, 1)) * fx;
            return Written(top + (bottom - top) * fy);
        });
    }
}

TEST_F(PixelMapEngineTest, PixelReadsTheUnmappedComponentAndSubpixelMatchesItOnWholeCoordinates) {
    auto source = ColourPlane(9, 7, TelltaleSamples(9 * 7 * 3, 6));
    CompiledPixelMap map;
    std::unique_ptr<Plane> red = Red(*source);
    // Each sample becomes its left neighbour (mirrored at the edge): reading
    // from the written buffer would smear the first column across the row.
    Compile(map, red.get(), {{pixelfn::kPerPixel, "(min (pixel (sub x 1) y 0) (subpixel (sub x 1) y 0))"}});
    ExpectMapped(map, *source, {}, [&](int x, int y, Sample) { return Folded(*red, x - 1, y, 0, 0); });
}

TEST_F(PixelMapEngineTest, NativesTakeExactlyThreeArguments) {
    CompiledPixelMap map;
    map.function.Source(pixelfn::kPerRow) = "(pixel x y)";
    int failed = -1;
    EXPECT_FALSE(map.CompileAll(nullptr, kComponentRed, true, 0, 0, &failed));
    EXPECT_EQ(failed, pixelfn::kPerRow);
    EXPECT_EQ(map.CompileError(failed), "Not enough arguments for function 'pixel'!");
    EXPECT_TRUE(map.HasError());
    map.function.Source(pixelfn::kPerRow) = "(subpixel 1 2 3 4)";
    EXPECT_FALSE(map.CompileAll(nullptr, kComponentRed, true, 0, 0, &failed));
    EXPECT_EQ(failed, pixelfn::kPerRow);
}

TEST_F(PixelMapEngineTest, PreviewPrescanVisitsEveryTenthRowAndWritesNothing) {
    for (const auto& [height, visited] : {std::pair{5, 5}, std::pair{25, 13}, std::pair{100, 10}}) {
        auto mono = MonoPlane(3, height, TelltaleSamples(64, 7));
        const auto before = MonoPlane(3, height, TelltaleSamples(64, 7));
        CompiledPixelMap map;
        Compile(map, mono.get(),
                {{pixelfn::kPreImage, "(set rows 0) (set pixels 0)"},
                 {pixelfn::kPreRow, "(inc rows)"},
                 {pixelfn::kPrePixel, "(inc pixels)"}});
        ASSERT_TRUE(map.PreviewPrescan(mono->handle(), kComponentRed, {}));
        EXPECT_EQ(map.Environment().GetVariable("rows"), visited) << height;
        EXPECT_EQ(map.Environment().GetVariable("pixels"), 3 * visited) << height;
        EXPECT_TRUE(*mono == *before);
    }
    EXPECT_EQ(engine_.ui().steps, 0);
}

TEST_F(PixelMapEngineTest, EvaluateAtRunsPerRowThenPerPixelAndClamps) {
    CompiledPixelMap map;
    Compile(map, nullptr, {{pixelfn::kPerRow, "(set r (add y 1))"}, {pixelfn::kPerPixel, "(mul val r x)"}});
    EXPECT_EQ(map.EvaluateAt(0, 0, 0.3), 0.0);
    EXPECT_EQ(map.EvaluateAt(1, 1, 0.2), 0.2 * 2 * 1);
    EXPECT_EQ(map.EvaluateAt(4, 4, 0.5), 1.0);
}

TEST_F(PixelMapEngineTest, AbandonedRunFailsAndStoresNothing) {
    auto source = ColourPlane(4, 3, TelltaleSamples(36, 8));
    CompiledPixelMap map;
    std::unique_ptr<Plane> red = Red(*source);
    // A loop that leaves a value behind on every pass.
    Compile(map, red.get(), {{pixelfn::kPerPixel, "(while 1 1)"}});
    Plane destination(PlaneKind::Colour);
    ASSERT_NE(Host().copyColorImage(source->handle(), 0, destination.handle()), 0);
    EXPECT_FALSE(map.ApplyChannel(red->handle(), destination.handle(), kComponentRed, {}));
    EXPECT_NE(map.EvaluationError().find("Evaluation stopped"), std::string::npos);
    EXPECT_TRUE(destination == *source);
    EXPECT_FALSE(map.EvaluateAt(1, 1, 0.5).has_value());
}

// The pre-image and per-image programs may walk the whole image, so their
// time grows with its pixels: a loop that reads every pixel of a large image
// takes some seconds, past the fixed time of a preview, and finishes in the
// preview and the Apply alike.
TEST_F(PixelMapEngineTest, WholeImageProgramsHaveTimeForEveryPixel) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the times are chosen for the optimised build";
#endif
    constexpr int kWidth = 8192;
    constexpr int kHeight = 4096;
    Plane red(PlaneKind::Mono, kWidth, kHeight);
    // The walk's sum stays 0 until its very last pixel.
    red.Row<Sample>(kHeight - 1)[kWidth - 1] = UnitToSample(1.0);
    const char* walk = "(set s 0) (loop y height (loop x width (set s (add s (pixel x y 0)))))";
    for (int kind : {pixelfn::kPreImage, pixelfn::kPerImage}) {
        CompiledPixelMap map;
        Compile(map, &red, {{kind, walk}, {pixelfn::kPerPixel, "s"}});
        EXPECT_TRUE(map.PreviewPrescan(red.handle(), kComponentRed, {}))
            << kind << ": " << map.EvaluationError();
        EXPECT_GT(map.EvaluateAt(0, 0, 0.0).value_or(0.0), 0.5) << kind;
        if (kind != pixelfn::kPerImage) continue;  // the Apply's times are the same for both
        Plane destination(PlaneKind::Colour, kWidth, kHeight);
        EXPECT_TRUE(map.ApplyChannel(red.handle(), destination.handle(), kComponentRed, {}))
            << map.EvaluationError();
        EXPECT_GT(At(destination, 0, 0, 0), UnitToSample(0.5));
    }
}

TEST_F(PixelMapEngineTest, HostFailuresAndCancelEndTheRunWithoutStoring) {
    auto source = ColourPlane(8, 6, TelltaleSamples(8 * 6 * 3, 9));
    for (const auto& [service, nth, cancel] :
         {std::tuple{kHostLockMonoRow, 3, false}, std::tuple{kHostResizeImage, 1, false},
          std::tuple{kHostStoreComponent, 1, false}, std::tuple{kHostProgress, 0, true}}) {
        CompiledPixelMap map;
        std::unique_ptr<Plane> red = Red(*source);
        Compile(map, red.get(), {{pixelfn::kPerPixel, "(unisub val)"}});
        Plane destination(PlaneKind::Colour);
        ASSERT_NE(Host().copyColorImage(source->handle(), 0, destination.handle()), 0);
        if (cancel) {
            engine_.host().faults().CancelNthStep(2);
        } else {
            engine_.host().faults().FailNthCallOf(service, nth);
        }
        EXPECT_FALSE(map.ApplyChannel(red->handle(), destination.handle(), kComponentRed, {})) << service;
        engine_.host().faults().Clear();
        EXPECT_TRUE(destination == *source) << service;
        EXPECT_EQ(red->LockedRows(), 0);
    }
}

}  // namespace
}  // namespace qorv::mapping_test

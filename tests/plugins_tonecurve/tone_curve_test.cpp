// The tone curve: its editing operations, sampling a function, the mapped
// histogram, its file, and mapping a component through the real host
// services, against values computed here from the definitions.
#include "plugins/tonecurve/tone_curve.h"
#include "tests/plugins_pixelfn/mapping_test_support.h"

#include <cmath>
#include <limits>

namespace qorv::mapping_test {
namespace {

using tonecurve::CurvePoint;
using tonecurve::ToneCurve;
using tonecurve::ToneCurveProgram;
using Points = std::vector<CurvePoint>;

ToneCurve CurveOf(Points points, std::uint32_t selection = 0) {
    ToneCurve curve;
    curve.points = std::move(points);
    curve.pointCount = static_cast<std::uint32_t>(curve.points.size());
    curve.selection = selection;
    return curve;
}

// Linear interpolation between the points, found by a plain walk; 0
// before the first point and 1 from the last on.
double Interpolated(const Points& points, double v) {
    if (v < points.front().x) return 0.0;
    for (std::size_t i = 1; i < points.size(); ++i) {
        if (v < points[i].x) {
            const double t = (v - points[i - 1].x) / (points[i].x - points[i - 1].x);
            return (1 - t) * points[i - 1].y + t * points[i].y;
        }
    }
    return 1.0;
}

TEST(ToneCurveModelTest, PointsAreAddedDeletedAndMovedWithinTheirLimits) {
    const double step = 1.0 / 256;
    ToneCurve identity;
    EXPECT_EQ(identity.name, "<NEW MAPPING>");
    EXPECT_EQ(identity.points, (Points{{0, 0}, {1, 1}}));
    identity.selection = 1;
    EXPECT_EQ(identity.AddPoint(), 1);
    EXPECT_EQ(identity.points, (Points{{0, 0}, {0.5, 0.5}, {1, 1}}));
    EXPECT_EQ(identity.pointCount, 3u);
    EXPECT_TRUE(identity.DeletePoint());
    EXPECT_EQ(identity.points, (Points{{0, 0}, {1, 1}}));
    EXPECT_EQ(identity.selection, 0u);
    EXPECT_FALSE(identity.DeletePoint());
    EXPECT_EQ(identity.AddPoint(), -1);  // the first point has nothing before it

    ToneCurve narrow = CurveOf({{0, 0}, {step, 0.5}, {1, 1}}, 1);
    EXPECT_FALSE(narrow.CanAddPoint());  // the gap is one step, not more
    narrow.selection = 2;
    EXPECT_TRUE(narrow.CanAddPoint());

    ToneCurve edited = CurveOf({{0, 0}, {0.5, 0.2}, {0.5 + step, 0.8}, {1, 1}}, 1);
    edited.name = "named";
    edited.text = "(mul 2 Val)";
    EXPECT_FALSE(edited.MovePoint(1, 0));  // already one step before the next
    EXPECT_EQ(edited.name, "named");
    EXPECT_TRUE(edited.MovePoint(-3, 2));
    EXPECT_EQ(edited.points[1], (CurvePoint{0.5 - 3 * step, 0.2 + 2 * step}));
    EXPECT_EQ(edited.name, "<NEW MAPPING>");
    EXPECT_TRUE(edited.text.empty());
    edited.selection = 3;
    EXPECT_TRUE(edited.MovePoint(5, 1));  // an end point: y only, and y stays at its bound
    EXPECT_EQ(edited.points[3], (CurvePoint{1, 1}));
    edited.selection = 2;
    EXPECT_TRUE(edited.MovePoint(-1000, -1000));
    EXPECT_EQ(edited.points[2], (CurvePoint{edited.points[1].x + step, 0}));
}

TEST(ToneCurveModelTest, EvaluateInterpolatesLinearly) {
    const ToneCurve curve = CurveOf({{0, 0}, {0.5, 1}, {1, 1}});
    EXPECT_EQ(curve.Evaluate(0.25), 0.5);
    EXPECT_EQ(curve.Evaluate(0.0), 0.0);
    EXPECT_EQ(curve.Evaluate(1.0), 1.0);
    EXPECT_EQ(curve.Evaluate(std::nan("")), 1.0);
    EXPECT_EQ(curve.Evaluate(-0.1), 0.0);
}

// Curves as a file may hold them: the points in any order and range, and
// numbers that are not numbers.
struct StoredCurve {
    const char* what;
    Points points;
};
const double kNan = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();
const StoredCurve kStoredCurves[] = {
    {"out of order", {{0, 0}, {0.8, 1}, {0.4, 0.2}, {1, 0.5}}},
    {"falling x", {{1, 1}, {0.5, 0.5}, {0, 0}}},
    {"equal x", {{0, 0.2}, {0.5, 0.1}, {0.5, 0.9}, {0.25, 0.7}, {1, 1}}},
    {"outside the square", {{-0.5, 0.2}, {0.3, 1.9}, {0.6, -0.4}, {1.5, 0.1}}},
    {"not numbers", {{0, 0}, {kNan, 0.5}, {0.3, kNan}, {0.6, 0.6}, {kInf, 0.2}, {1, 1}}},
};

TEST(ToneCurveModelTest, PointsInAnyOrderEvaluateAsTheWalkInOrder) {
    for (const StoredCurve& stored : kStoredCurves) {
        SCOPED_TRACE(stored.what);
        const ToneCurve curve = CurveOf(stored.points);
        for (int step = -8; step <= 40; ++step) {
            const double v = step / 32.0;
            const double expected = Interpolated(stored.points, v);
            const double got = curve.Evaluate(v);
            EXPECT_TRUE(got == expected || (std::isnan(got) && std::isnan(expected)))
                << v << ": " << got << " for " << expected;
        }
    }
}

struct FunctionCase {
    const char* text;
    bool scale;
    std::uint32_t count;
    std::vector<double> ys;
};

TEST(ToneCurveModelTest, FunctionsAreSampledThenClippedOrScaled) {
    const FunctionCase cases[] = {
        {"(mul 2 Val)", false, 3, {0, 1, 1}},
        {"(mul 2 Val)", true, 3, {0, 0.5, 1}},
        {"(sub -1 Val)", true, 3, {1, 0.5, 0}},
        {"0.25", true, 3, {0.25, 0.25, 0.25}},  // equal values: nothing to scale
        {"7", true, 2, {1, 1}},
        {"(div Val 0)", true, 3, {0, 1, 1}},  // not a number, then infinities
        {"(mul Val Val)", false, 17, {}},
    };
    for (const FunctionCase& c : cases) {
        SCOPED_TRACE(c.text);
        ToneCurve curve;
        MappingFunction definition;
        definition.Reset("f");
        definition.text = c.text;
        definition.scaleOutOfRange = c.scale;
        definition.pointCount = c.count;
        ToneCurveProgram program;
        program.SetSource(c.text);
        ASSERT_TRUE(program.Compile());
        ASSERT_TRUE(curve.BuildFromFunction(program, definition));
        ASSERT_EQ(curve.points.size(), c.count);
        EXPECT_EQ(curve.pointCount, c.count);
        EXPECT_EQ(curve.name, "f");
        for (std::uint32_t i = 0; i < c.count; ++i) {
            const double x = double(i) / (c.count - 1);
            EXPECT_EQ(curve.points[i].x, x);
            EXPECT_EQ(curve.points[i].y, c.ys.empty() ? x * x : c.ys[i]) << i;
        }
    }
}

TEST(ToneCurveModelTest, AnAbandonedFunctionChangesNothing) {
    ToneCurve curve;
    MappingFunction definition = curve;
    definition.text = "(while 1 1)";
    definition.pointCount = 5;
    ToneCurveProgram program;
    program.SetSource(definition.text.c_str());
    ASSERT_TRUE(program.Compile());
    std::string error;
    EXPECT_FALSE(curve.BuildFromFunction(program, definition, &error));
    EXPECT_NE(error.find("Evaluation stopped"), std::string::npos);
    EXPECT_EQ(curve.points, (Points{{0, 0}, {1, 1}}));
    EXPECT_TRUE(curve.text.empty());
}

TEST(ToneCurveModelTest, MappedHistogramMovesBinsInsideTheWindow) {
    std::vector<std::uint32_t> bins(256);
    for (std::size_t i = 0; i < bins.size(); ++i)
        bins[i] = static_cast<std::uint32_t>(i * 7 % 31);
    ImageHistogram mapped;
    ToneCurve().MapHistogram(bins, mapped, 0, 255);
    EXPECT_EQ(mapped.bins, bins);
    // Reversed inside bins 10 to 19: bin i goes to bin 255 - i.
    const ToneCurve reverse = CurveOf({{0, 1}, {1, 0}});
    reverse.MapHistogram(bins, mapped, 10, 19);
    std::vector<std::uint32_t> expected = bins;
    for (int i = 10; i <= 19; ++i)
        expected[i] = 0;
    for (int i = 10; i <= 19; ++i)
        expected[std::min(255, int(256 * (1 - i / 256.0)))] += bins[i];
    EXPECT_EQ(mapped.bins, expected);
}

class ToneCurveApplyTest : public ::testing::Test {
  protected:
    EngineHost engine_{"Qorv_ToneCurve"};

    void ExpectApplied(const ToneCurve& curve, double low, double high, int channel = 1) {
        auto source = ColourPlane(67, 45, TelltaleSamples(67 * 45 * 3, 11));
        Plane destination(PlaneKind::Colour);
        const int component = -1 - channel;
        const int stepsBefore = engine_.ui().steps;
        ASSERT_TRUE(curve.ApplyToChannel(source->handle(), destination.handle(), component, low, high));
        for (int y = 0; y < 45; ++y)
            for (int x = 0; x < 67; ++x)
                for (int c = 0; c < 3; ++c) {
                    const Sample s = At(*source, x, y, c);
                    const double v = ValueOf(s);
                    const Sample expected =
                        c == channel && v >= low && v < high ? Written(Interpolated(curve.points, v)) : s;
                    ASSERT_EQ(At(destination, x, y, c), expected) << x << "," << y << "," << c;
                }
        EXPECT_EQ(engine_.ui().steps - stepsBefore, 45);
    }
};

TEST_F(ToneCurveApplyTest, IdentityLeavesEverySampleUnchanged) {
    ExpectApplied(ToneCurve(), 0.0, 1.0);
    // The same for every sample whose top 16 bits run through all values.
    const ToneCurve identity;
    for (std::uint32_t high = 0; high < 65536; ++high)
        for (const std::uint32_t low : {0u, 1u, 0x7FFFu, 0x8000u, 0xFFFEu, 0xFFFFu}) {
            const Sample s = high << 16 | low;
            ASSERT_EQ(UnitToSample(identity.Evaluate(SampleToUnit(s))), s);
        }
}

TEST_F(ToneCurveApplyTest, ManyPointsAgainstLinearInterpolationInsideTheWindow) {
    Points points = {{0, 0.1}};
    std::mt19937 random(5);
    for (int i = 1; i < 255; ++i)
        points.push_back({i / 255.0, std::uniform_real_distribution<double>(0, 1)(random)});
    points.push_back({1, 0.9});
    ExpectApplied(CurveOf(points), 10 / 256.0, 246 / 256.0);
    // A stored curve need not reach the ends: below its first point a
    // sample maps to 0, from its last point on to the full sample.
    ExpectApplied(CurveOf({{0.25, 0.3}, {0.5, 0.9}, {0.75, 0.6}}), 0.0, 1.0);
    // Points in any order and range map as the walk in order finds them.
    for (const StoredCurve& stored : kStoredCurves) {
        SCOPED_TRACE(stored.what);
        ExpectApplied(CurveOf(stored.points), 0.0, 1.0);
    }
}

TEST_F(ToneCurveApplyTest, HostFailuresAndCancelFailTheApply) {
    const ToneCurve curve = CurveOf({{0, 1}, {1, 0}});
    auto source = ColourPlane(8, 6, TelltaleSamples(8 * 6 * 3, 12));
    for (const int service :
         {kHostCopyColorImage, kHostExtractComponent, kHostLockMonoRow, kHostStoreComponent}) {
        Plane destination(PlaneKind::Colour);
        engine_.host().faults().FailNthCallOf(service, 1);
        EXPECT_FALSE(curve.ApplyToChannel(source->handle(), destination.handle(), kComponentRed, 0, 1))
            << service;
        engine_.host().faults().Clear();
    }
    Plane destination(PlaneKind::Colour);
    engine_.host().faults().CancelNthStep(3);
    EXPECT_FALSE(curve.ApplyToChannel(source->handle(), destination.handle(), kComponentRed, 0, 1));
}

class ToneCurveFileTest : public ::testing::Test {
  protected:
    TemporaryFolder folder_;
    std::string Path(const std::string& name) const { return folder_.path() + name + ".hmf"; }
    const std::string head_ = "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n";
};

TEST_F(ToneCurveFileTest, HandEditedAndFunctionCurvesAreWrittenAsDocumented) {
    ToneCurve hand = CurveOf({{0, 0}, {0.5, 0.75}, {1, 1}});
    hand.variables[0] = {true, "ignored", 0, 1, 0};  // a curve without a function keeps no variables
    ASSERT_TRUE(hand.SaveFile(folder_.path(), "hand"));
    EXPECT_EQ(ReadFile(Path("hand")), head_ +
                                          "<qorv_tonecurve-hist-map-function version=\"1\">\n"
                                          "  <variables>\n"
                                          "  </variables>\n"
                                          "  <function clipOrScale=\"scale\">\n"
                                          "  </function>\n"
                                          "  <points>\n"
                                          "    <point x=\"0.000000\" y=\"0.000000\" />\n"
                                          "    <point x=\"0.500000\" y=\"0.750000\" />\n"
                                          "    <point x=\"1.000000\" y=\"1.000000\" />\n"
                                          "  </points>\n"
                                          "</qorv_tonecurve-hist-map-function>\n");
    ToneCurve built;
    MappingFunction definition = built;
    definition.text = "(mul 2 Val)";
    definition.scaleOutOfRange = false;
    definition.pointCount = 5;
    definition.variables[2] = {true, "gain", 0.5, 2, 0};
    ToneCurveProgram program;
    program.SetSource(definition.text.c_str());
    ASSERT_TRUE(built.BuildFromFunction(program, definition));
    ASSERT_TRUE(built.SaveFile(folder_.path(), "doubled"));
    const std::string text = ReadFile(Path("doubled"));
    EXPECT_NE(text.find("    <variable name=\"gain\" min=\"0.500000\" max=\"2.000000\" />\n"),
              std::string::npos);
    EXPECT_NE(text.find("  <function clipOrScale=\"clip\">\n<![CDATA[\n(mul 2 Val)\n]]>\n  </function>\n"),
              std::string::npos);
    EXPECT_NE(text.find("    <point x=\"0.750000\" y=\"1.000000\" />\n"), std::string::npos);
    ToneCurve loaded;
    std::string error;
    ASSERT_TRUE(loaded.LoadFile(folder_.path(), "doubled", error)) << error;
    EXPECT_EQ(loaded.name, "doubled");
    EXPECT_EQ(loaded.text, "(mul 2 Val)");
    EXPECT_FALSE(loaded.scaleOutOfRange);
    EXPECT_EQ(loaded.points, built.points);
    EXPECT_EQ(loaded.pointCount, 5u);
    EXPECT_TRUE(loaded.variables[0].used);
    EXPECT_EQ(loaded.variables[0].name, "gain");
}

std::string PointLines(std::size_t count) {
    std::string lines;
    for (std::size_t i = 0; i < count; ++i)
        lines += "<point x=\"" + std::to_string(double(i) / (count - 1)) + "\" y=\"0.5\"/>\n";
    return lines;
}

TEST_F(ToneCurveFileTest, CurvesThatCannotBeMappedAreRefused) {
    const std::string root = "<qorv_tonecurve-hist-map-function version=\"1\"><variables/>";
    auto file = [&](const std::string& function, const std::string& points) {
        return head_ + root + function + "<points>" + points + "</points></qorv_tonecurve-hist-map-function>";
    };
    const std::string ends = "<point x=\"0\" y=\"0\"/><point x=\"1\" y=\"1\"/>";
    struct Case {
        const char* what;
        std::string bytes;
        bool loads;
        const char* error;
    };
    const Case cases[] = {
        {"two points, scale in capitals", file("<function clipOrScale=\"SCALE\"/>", ends), true, ""},
        {"one point", file("<function/>", "<point x=\"0\" y=\"0\"/>"), false,
         "The curve has fewer than two points"},
        {"no points element", head_ + root + "<function/></qorv_tonecurve-hist-map-function>", false, ""},
        {"CR LF", file("<function clipOrScale=\"clip\">\r\n<![CDATA[\r\nVal\r\n]]>\r\n</function>", ends),
         true, ""},
        // As many points as a function can be sampled at, and one more, which
        // is refused before the rest of the file is read.
        {"65536 points", file("<function/>", PointLines(65536)), true, ""},
        {"65537 points", file("<function/>", PointLines(65537) + "<broken"), false,
         "The curve has more than 65536 points"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(Path("case"), c.bytes);
        ToneCurve curve = CurveOf({{0, 0}, {0.3, 0.6}, {1, 1}});
        std::string error;
        ASSERT_EQ(curve.LoadFile(folder_.path(), "case", error), c.loads) << error;
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(curve.pointCount, curve.points.size());
        if (!c.loads) {
            EXPECT_EQ(curve.points, (Points{{0, 0}, {1, 1}}));
            EXPECT_EQ(curve.name, "<NEW MAPPING>");
        }
    }
    ToneCurve curve;
    std::string error;
    EXPECT_FALSE(curve.LoadFile(folder_.path(), "absent", error));
    EXPECT_EQ(error, "Unable to open 'absent'");
}

// Neither the order nor the range of the points is tested; a coordinate
// that is missing reads as 0.
TEST_F(ToneCurveFileTest, PointsAreReadAsStored) {
    const struct {
        const char* what;
        const char* points;
        Points read;
    } cases[] = {
        {"out of order",
         R"(<point x="0" y="0"/><point x="0.7" y="0"/><point x="0.5" y="0"/><point x="1" y="1"/>)",
         {{0, 0}, {0.7, 0}, {0.5, 0}, {1, 1}}},
        {"equal x",
         R"(<point x="0" y="0"/><point x="0" y="0.5"/><point x="1" y="1"/>)",
         {{0, 0}, {0, 0.5}, {1, 1}}},
        {"outside [0,1]",
         R"(<point x="-2" y="0"/><point x="1" y="1.5"/><point x="3e2" y="-7"/>)",
         {{-2, 0}, {1, 1.5}, {300, -7}}},
        {"missing coordinates",
         R"(<point x="0.25"/><point y="0.75"/><point/>)",
         {{0.25, 0}, {0, 0.75}, {0, 0}}},
        {"not numbers", R"(<point x="0" y="nan"/><point x="inf" y="1"/>)", {{0, kNan}, {kInf, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(Path("stored"),
                  head_ +
                      "<qorv_tonecurve-hist-map-function version=\"1\"><variables/><function/>"
                      "<points>" +
                      c.points + "</points></qorv_tonecurve-hist-map-function>");
        ToneCurve curve;
        std::string error;
        ASSERT_TRUE(curve.LoadFile(folder_.path(), "stored", error)) << error;
        EXPECT_EQ(curve.name, "stored");
        ASSERT_EQ(curve.points.size(), c.read.size());
        EXPECT_EQ(curve.pointCount, c.read.size());
        for (std::size_t i = 0; i < c.read.size(); ++i) {
            const auto same = [](double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); };
            EXPECT_TRUE(same(curve.points[i].x, c.read[i].x) && same(curve.points[i].y, c.read[i].y)) << i;
        }
    }
}

TEST_F(ToneCurveFileTest, FailedSaveLeavesTheOldFileAndTakesTheName) {
    ToneCurve curve = CurveOf({{0, 0}, {0.5, 0.75}, {1, 1}});
    ASSERT_TRUE(curve.SaveFile(folder_.path(), "kept"));
    const std::string before = ReadFile(Path("kept"));
    curve.points[1].y = 0.25;
    // Opened, then short of room: the old file stays, and the name is taken
    // all the same.
    {
        const TinyFileLimit full;
        EXPECT_FALSE(curve.SaveFile(folder_.path(), "kept"));
    }
    EXPECT_EQ(ReadFile(Path("kept")), before);
    {
        const TinyFileLimit full;
        EXPECT_FALSE(curve.SaveFile(folder_.path(), "renamed"));
    }
    EXPECT_FALSE(std::filesystem::exists(Path("renamed")));
    EXPECT_EQ(curve.name, "renamed");
    // Not even opened: the name stays.
    EXPECT_FALSE(curve.SaveFile(folder_.path() + "no-such-folder/", "elsewhere"));
    EXPECT_EQ(curve.name, "renamed");
}

}  // namespace
}  // namespace qorv::mapping_test

namespace qorv::mapping_test {
namespace {

// The S curve that comes with the plug-in: its stored points are its
// function sampled with the steepness at the middle of its range.
TEST(ToneCurveExamplesTest, SCurveHoldsItsFunctionsPoints) {
    const std::string folder = std::string(QORV_SOURCE_DIR) + "/examples/definitions/";
    ToneCurve curve;
    std::string error;
    ASSERT_TRUE(curve.LoadFile(folder, "S curve", error)) << error;
    ASSERT_EQ(curve.points.size(), 33u);
    const std::vector<CurvePoint> stored = curve.points;
    ToneCurveProgram program;
    program.SetSource(curve.text.c_str());
    curve.DeclareVariablesAtMidpoint(program);
    ASSERT_TRUE(program.Compile());
    ASSERT_TRUE(curve.BuildFromFunction(program, curve));
    for (std::size_t i = 0; i < stored.size(); ++i) {
        EXPECT_NEAR(curve.points[i].x, stored[i].x, 1e-6);
        EXPECT_NEAR(curve.points[i].y, stored[i].y, 1e-6);
    }
    EXPECT_LT(curve.Evaluate(0.25), 0.25);  // darker below the middle
    EXPECT_GT(curve.Evaluate(0.75), 0.75);  // brighter above it
}

}  // namespace
}  // namespace qorv::mapping_test

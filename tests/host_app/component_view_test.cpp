// One component of an image as display colours: the primaries rendered by
// the host, the components of a colour space by its own plug-in.
#include "host/core/component_view.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <array>

namespace qorv::host {
namespace {

using Pixel = std::array<Sample, 3>;
constexpr Sample kFull = 0xFFFFFFFFu;

Pixel At(const Plane& plane, int x) {
    const Sample* row = plane.Row<Sample>(0);
    return {row[3 * x], row[3 * x + 1], row[3 * x + 2]};
}

std::unique_ptr<Plane> OnePixel(Pixel pixel) {
    auto plane = std::make_unique<Plane>(PlaneKind::Colour, 1, 1);
    std::copy(pixel.begin(), pixel.end(), plane->Row<Sample>(0));
    return plane;
}

TEST(ComponentView, PrimariesAreGreyTintedOrInverted) {
    Host host;
    const auto colour = OnePixel({0x80000000u, 0x10u, kFull});
    struct Case {
        int component;
        ComponentLook look;
        Pixel expected;
    };
    const Case cases[] = {
        {kComponentRed, {false, false}, {0x80000000u, 0x80000000u, 0x80000000u}},
        {kComponentRed, {true, false}, {0x80000000u, 0, 0}},
        {kComponentRed, {true, true}, {0x7FFFFFFFu, 0, 0}},
        {kComponentGreen, {false, true}, {~0x10u, ~0x10u, ~0x10u}},
        {kComponentGreen, {true, false}, {0, 0x10u, 0}},
        {kComponentBlue, {true, false}, {0, 0, kFull}},
        {kComponentBlue, {false, true}, {0, 0, 0}},
    };
    for (const Case& expected : cases) {
        const auto shown = RenderComponent(*host.FindComponent(expected.component), *colour, expected.look);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(At(*shown, 0), expected.expected)
            << expected.component << " tinted " << expected.look.tinted << " inverted "
            << expected.look.inverted;
    }
}

TEST(ComponentView, AColourSpaceRendersItsOwnComponents) {
    Host host;
    if (testing::LoadRealPlugin(host, "Qorv_CMY") == nullptr) GTEST_SKIP() << "Qorv_CMY is not built";
    const Component* magenta = nullptr;
    for (const Component& component : host.components())
        if (component.name == "CMY-Magenta") magenta = &component;
    ASSERT_NE(magenta, nullptr);
    // Magenta is the complement of green.
    const auto colour = OnePixel({1, 0x7FFFFFFFu, 2});
    EXPECT_EQ(At(*RenderComponent(*magenta, *colour, {true, false}), 0),
              (Pixel{0x80000000u, 0, 0x80000000u}));
    EXPECT_EQ(At(*RenderComponent(*magenta, *colour, {true, true}), 0), (Pixel{0x7FFFFFFFu, 0, 0x7FFFFFFFu}));
    EXPECT_EQ(At(*RenderComponent(*magenta, *colour, {false, false}), 0),
              (Pixel{0x80000000u, 0x80000000u, 0x80000000u}));
}

}  // namespace
}  // namespace qorv::host

// The viewer exports of both viewers: identity, resources and the calls that
// need no image.
#include "tests/viewers/viewer_fixture.h"

#include <gtest/gtest.h>

namespace qorv::test {
namespace {

struct ViewerIdentity {
    const char* library;
    const char* displayName;
    int aboutPage;
    int icon1;
    int icon2;
    ViewerOutputKind outputKind;
    std::vector<int> icons;  // every icon the library carries
};

const ViewerIdentity kViewers[] = {
    {"Qorv_Spectrum",
     "FFT Viewer",
     11203,
     11201,
     11202,
     ViewerOutputKind::Image,
     {11201, 11202, 11209, 11210, 11211, 11212, 11213, 11214, 11215, 11216}},
    {"Qorv_Statistics", "Image Stats", 17002, 17000, 17001, ViewerOutputKind::Html, {17000, 17001}},
};

class ViewerFrameTest : public ::testing::TestWithParam<ViewerIdentity> {
  protected:
    host::Host host;
    host::PluginLibrary& plugin = host.Load(PluginPath(GetParam().library));
    ViewerExports viewer{plugin};
};

TEST_P(ViewerFrameTest, ReportsItsIdentity) {
    const ViewerIdentity& expected = GetParam();
    EXPECT_EQ(plugin.displayName(), expected.displayName);
    EXPECT_EQ(plugin.kind(), PluginKind::Viewer);
    EXPECT_EQ(plugin.aboutPageId(), expected.aboutPage);
    int icon1 = 0, icon2 = 0, outputKind = -1;
    ASSERT_EQ(viewer.info(&icon1, &icon2, &outputKind), 1) << "before any instance exists";
    EXPECT_EQ(icon1, expected.icon1);
    EXPECT_EQ(icon2, expected.icon2);
    EXPECT_EQ(outputKind, static_cast<int>(expected.outputKind));

    // A second dllInit reports the same values.
    char name[kTextSize];
    int out1 = 0, out2 = 0, kind = 0, about = 0, out5 = 9, out6 = 9;
    ASSERT_EQ(plugin.Export<DllInitFn>("dllInit")(plugin.cookie(), host::Host::GetProc(), name, &out1, &out2,
                                                  &kind, &about, &out5, &out6),
              1);
    EXPECT_STREQ(name, expected.displayName);
    EXPECT_EQ(out1, 1);
    EXPECT_EQ(out2, 1);
    EXPECT_EQ(kind, static_cast<int>(PluginKind::Viewer));
    EXPECT_EQ(about, expected.aboutPage);
    EXPECT_EQ(out5, 0);
    EXPECT_EQ(out6, 0);
}

TEST_P(ViewerFrameTest, CarriesItsIconsAndAboutPage) {
    for (int id : GetParam().icons) {
        const std::string icon = plugin.Resource(kResourceIcon, id);
        EXPECT_NE(icon.find("<svg"), std::string::npos) << id;
    }
    EXPECT_NE(plugin.Resource(kResourceHtml, GetParam().aboutPage).find("<html>"), std::string::npos);
}

TEST_P(ViewerFrameTest, HasNoDefaultsToEdit) {
    EXPECT_EQ(plugin.Export<DllEditDefaultPropsFn>("dllEditDefaultProps")(nullptr), 1);
    EXPECT_EQ(plugin.LastMessage(), "");
}

INSTANTIATE_TEST_SUITE_P(Viewers, ViewerFrameTest, ::testing::ValuesIn(kViewers),
                         [](const auto& info) { return std::string(info.param.library); });

TEST(StatisticsInstances, AreAcceptedInAnyOrderWithoutState) {
    host::Host host;
    ViewerExports viewer(host.Load(PluginPath("Qorv_Statistics")));
    EXPECT_EQ(viewer.destroy(5), 1);
    EXPECT_EQ(viewer.focus(5, 1), 1);
    EXPECT_EQ(viewer.create(nullptr, 5), 1);
    EXPECT_EQ(viewer.create(nullptr, 5), 1);
    EXPECT_EQ(viewer.focus(-3, 0), 1);
    EXPECT_EQ(viewer.destroy(0), 1);
}

}  // namespace
}  // namespace qorv::test

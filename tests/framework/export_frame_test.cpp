#include "host/core/host.h"

#include <gtest/gtest.h>

#include <string>

namespace qorv::host {
namespace {

class ExportFrameTest : public ::testing::Test {
  protected:
    Host host;
    PluginLibrary& plugin = host.Load(FRAME_TEST_PLUGIN);

    int EditDefaults(const char* throwWhat) {
        host.settings().Write(plugin.fileName(), "Throw", throwWhat);
        return plugin.Export<DllEditDefaultPropsFn>("dllEditDefaultProps")(nullptr);
    }
    std::pair<int, std::string> Message() {
        int severity = -1;
        char text[kTextSize];
        std::fill(std::begin(text), std::end(text), 'z');
        EXPECT_EQ(plugin.Export<DllGetLastMessageFn>("dllGetLastMessage")(&severity, text), 1);
        EXPECT_EQ(text[kTextSize - 1], '\0');
        return {severity, text};
    }
};

TEST_F(ExportFrameTest, DisplayNameIsCutTo255Characters) {
    EXPECT_EQ(plugin.displayName(), std::string(255, 'N'));
    EXPECT_EQ(plugin.kind(), PluginKind::Processor);
    EXPECT_EQ(plugin.aboutPageId(), 4242);
}

TEST_F(ExportFrameTest, CaughtExceptionsBecomeTheLastMessage) {
    struct Case {
        const char* throwWhat;
        int result;
        int severity;
        std::string text;
    };
    const Case cases[] = {
        {"", 1, 0, ""},
        {"standard", -1, 2, std::string(255, 'x')},
        {"length", -1, 2, "vector too long"},
        {"other", -1, 2, "Exception encountered"},
    };
    for (const Case& expected : cases) {
        SCOPED_TRACE(expected.throwWhat);
        EXPECT_EQ(EditDefaults(expected.throwWhat), expected.result);
        const auto first = Message();
        EXPECT_EQ(first, std::make_pair(expected.severity, expected.text));
        EXPECT_EQ(Message(), first) << "reading the message does not clear it";
    }
}

TEST_F(ExportFrameTest, EveryOtherExportStartsAFreshMessage) {
    EditDefaults("standard");
    ASSERT_EQ(Message().first, 2);
    EXPECT_EQ(EditDefaults(""), 1);
    EXPECT_EQ(Message(), std::make_pair(0, std::string()));
}

TEST_F(ExportFrameTest, SecondInitFetchesAgainAndReportsTheSameIdentity) {
    auto init = plugin.Export<DllInitFn>("dllInit");
    char name[kTextSize];
    int out[6] = {};
    ASSERT_EQ(
        init(plugin.cookie(), Host::GetProc(), name, &out[0], &out[1], &out[2], &out[3], &out[4], &out[5]),
        1);
    EXPECT_EQ(std::string(name), std::string(255, 'N'));
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[1], 1);
    EXPECT_EQ(out[2], static_cast<int>(PluginKind::Processor));
    EXPECT_EQ(out[3], 4242);
    EXPECT_EQ(out[4], 0);
    EXPECT_EQ(out[5], 0);
    EXPECT_EQ(EditDefaults(""), 1) << "services fetched again still work";
}

TEST_F(ExportFrameTest, NullOutputsAreOutputsNotWanted) {
    auto init = plugin.Export<DllInitFn>("dllInit");
    EXPECT_EQ(
        init(plugin.cookie(), Host::GetProc(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
        1);
    EXPECT_EQ(EditDefaults("standard"), -1);
    EXPECT_EQ(plugin.Export<DllGetLastMessageFn>("dllGetLastMessage")(nullptr, nullptr), 1);
    EXPECT_EQ(Message().first, 2) << "the message is still there to read";
}

TEST_F(ExportFrameTest, ExportsOnlyItsInterface) {
    EXPECT_NE(plugin.Symbol("dllInit"), nullptr);
    EXPECT_NE(plugin.Symbol("qorvFindResource"), nullptr);
    EXPECT_EQ(plugin.Symbol("_ZN4qorv14DescriptorHookEv"), nullptr);
    EXPECT_EQ(plugin.Symbol("_ZN4qorv4HostEv"), nullptr);
}

}  // namespace
}  // namespace qorv::host

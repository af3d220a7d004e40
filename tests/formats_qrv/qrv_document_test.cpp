// The QRV document behind the exports: its identity, new documents, the image
// count, putting and getting planes, and the default settings.
#include "qrv_fixture.h"

namespace qorv::host {
namespace {

class QrvDocumentTest : public QrvFixture {};

TEST_F(QrvDocumentTest, ReportsItsIdentity) {
    EXPECT_EQ(plugin.displayName(), "QRV Format");
    EXPECT_EQ(plugin.kind(), PluginKind::FileFormat);
    EXPECT_EQ(plugin.aboutPageId(), 10013);
    const FormatInfo& format = plugin.formatInfo();
    EXPECT_EQ(format.formatId,
              (std::array<std::uint8_t, 16>{0xbc, 0x38, 0x04, 0x7d, 0x00, 0x38, 0xbf, 0x46, 0x86, 0x23, 0x04,
                                            0x1a, 0xbe, 0xa5, 0xa2, 0xaa}));
    EXPECT_EQ(format.defaultExtension, "QRV");
    EXPECT_EQ(format.extensionList, "QRV");
    EXPECT_EQ(format.iconGroupId, 10002);
    EXPECT_EQ(format.flags, (std::array<int, 8>{1, 1, 1, 1, 1, 1, 0, 1}));
    EXPECT_FALSE(plugin.Resource(kResourceHtml, 10013).empty());
    for (int icon : {10002, 10007, 10009})
        EXPECT_NE(plugin.Resource(kResourceIcon, icon).find("<svg"), std::string::npos) << icon;
}

TEST_F(QrvDocumentTest, ANewDocumentWithoutParentIsOneBlackImage) {
    int doc = 0;
    ASSERT_EQ(create(nullptr, 0, &doc), 1);
    int count = 0, width = 0, height = 0, gray = 1, alpha = 1;
    ASSERT_EQ(getCount(doc, &count), 1);
    EXPECT_EQ(count, 1);
    ASSERT_EQ(info(doc, 0, &width, &height, &gray, &alpha), 1);
    EXPECT_EQ(std::tie(width, height, gray, alpha), std::make_tuple(100, 100, 0, 0));
    Plane grayPlane(PlaneKind::Mono, 100, 100), colour(PlaneKind::Colour, 100, 100),
        alphaPlane(PlaneKind::Mono, 100, 100);
    std::memset(colour.Data(), 0x77, colour.RowBytes() * 100);
    ASSERT_EQ(getData(doc, 0, grayPlane.handle(), colour.handle(), alphaPlane.handle()), 1);
    EXPECT_EQ(std::count(colour.Data(), colour.Data() + colour.RowBytes() * 100, 0), colour.RowBytes() * 100);
}

TEST_F(QrvDocumentTest, CountsImagesAndKeepsTheirKinds) {
    const int doc = NewDocument();
    int count = -1, width = 0, height = 0, gray = 0, alpha = 0;
    ASSERT_EQ(setCount(doc, 3), 1);
    ASSERT_EQ(getCount(doc, &count), 1);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(info(doc, 0, &width, &height, &gray, &alpha), 0) << "new images hold no pixels";
    EXPECT_EQ(setCount(doc, 3), 1);
    EXPECT_EQ(info(doc, -1, &width, &height, &gray, &alpha), 0);
    EXPECT_EQ(info(doc, 3, &width, &height, &gray, &alpha), 0);

    const TestImage grayAlpha = MakeImage(1, 4, 2, 11);
    ASSERT_EQ(Put(doc, 1, grayAlpha), 1);
    ASSERT_EQ(info(doc, 1, &width, &height, &gray, &alpha), 1);
    EXPECT_EQ(std::tie(width, height, gray, alpha), std::make_tuple(4, 2, 1, 1));
    Plane grayPlane(PlaneKind::Mono, 4, 2), colour(PlaneKind::Colour, 4, 2),
        alphaPlane(PlaneKind::Mono, 4, 2);
    std::memset(colour.Data(), 0x77, colour.RowBytes() * 2);
    ASSERT_EQ(getData(doc, 1, grayPlane.handle(), colour.handle(), alphaPlane.handle()), 1);
    EXPECT_EQ(std::memcmp(grayPlane.Data(), grayAlpha.main.data(), grayPlane.RowBytes() * 2), 0);
    EXPECT_EQ(std::memcmp(alphaPlane.Data(), grayAlpha.alpha.data(), alphaPlane.RowBytes() * 2), 0);
    EXPECT_EQ(std::count(colour.Data(), colour.Data() + colour.RowBytes() * 2, 0x77), colour.RowBytes() * 2)
        << "the colour plane is not touched";

    ASSERT_EQ(relax(doc, 1), 1);
    EXPECT_EQ(info(doc, 1, &width, &height, &gray, &alpha), 0);
    EXPECT_EQ(getCount(doc, &count), 1);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(relax(doc, 3), 0);
    EXPECT_EQ(Put(doc, 3, grayAlpha), 0);
    EXPECT_EQ(plugin.Export<DllEditImagePropsFn>("dllEditImageProps")(nullptr, doc, 5), -1);

    ASSERT_EQ(setCount(doc, 1), 1);
    ASSERT_EQ(getCount(doc, &count), 1);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(setCount(doc, -1), 0) << "a count that cannot be held";
    EXPECT_NE(plugin.LastMessage(), "");
}

TEST_F(QrvDocumentTest, TheDefaultsComeFromTheSettings) {
    EXPECT_EQ(preSave(nullptr, NewDocument(), 1), 1) << "no save options to ask";
    int doc = 0;
    host.settings().Write(plugin.fileName(), "DefWid", "12");
    ASSERT_EQ(create(nullptr, 0, &doc), 1);
    int width = 0, height = 0, gray = 0, alpha = 0;
    ASSERT_EQ(info(doc, 0, &width, &height, &gray, &alpha), 1);
    EXPECT_EQ(width, 100) << "without a parent window the settings are not asked";
}

}  // namespace
}  // namespace qorv::host

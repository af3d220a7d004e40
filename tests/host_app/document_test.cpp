// The host document without windows: loading, creating and saving through
// format plug-ins, in the order the formats rely on, and what a failure
// tells.
#include "host/core/document.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

namespace qorv::host {
namespace {

using namespace testing;

std::vector<Sample> Samples(const Plane& plane) {
    std::vector<Sample> samples(plane.RowBytes() * static_cast<std::size_t>(plane.Height()) / sizeof(Sample));
    std::memcpy(samples.data(), plane.Data(), samples.size() * sizeof(Sample));
    return samples;
}

class DocumentTest : public ::testing::Test {
  protected:
    DocumentTest() : formats(host) {}

    // Two images: grey with alpha, then colour.
    std::filesystem::path WriteRichFile(const std::string& name, const std::string& note = "kept note") {
        std::filesystem::path path = folder / name;
        WriteTestFile(
            path,
            {kRichMagic, note, {PatternImage(5, 3, true, true, 1), PatternImage(4, 2, false, false, 2)}});
        return path;
    }

    std::unique_ptr<Document> Load(const std::filesystem::path& path) {
        PluginLibrary* format = IdentifyFormat(host, path.string());
        if (format == nullptr) throw std::runtime_error("not identified");
        return Document::Load(*format, path.string());
    }

    Host host;
    TestFormats formats;
    TemporaryFolder folder;
};

TEST_F(DocumentTest, LoadTakesEveryImageAndKeepsTheFormatsDocument) {
    const auto path = WriteRichFile("two.tsr");
    ClearJournal(host, formats.rich);
    const auto document = Load(path);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(Journal(host, formats.rich), "Load;GetImageData(0);Relax(0);GetImageData(1);Relax(1);");
    EXPECT_EQ(&document->format(), &formats.rich);
    EXPECT_EQ(document->path(), path.string());
    EXPECT_FALSE(document->modified());
    ASSERT_EQ(document->imageCount(), 2);
    const TestFile file = ReadTestFile(path);
    const DocumentImage& grey = document->images()[0];
    EXPECT_TRUE(grey.grey());
    ASSERT_NE(grey.alpha, nullptr);
    EXPECT_EQ(Samples(*grey.picture), file.images[0].picture);
    EXPECT_EQ(Samples(*grey.alpha), file.images[0].alphaSamples);
    const DocumentImage& colour = document->images()[1];
    EXPECT_FALSE(colour.grey());
    EXPECT_EQ(colour.alpha, nullptr);
    EXPECT_EQ(colour.width(), 4);
    EXPECT_EQ(Samples(*colour.picture), file.images[1].picture);
}

TEST_F(DocumentTest, IdentificationPicksTheFormatThatKnowsTheFile) {
    WriteTestFile(folder / "plain.tsp", {kPlainMagic, "", {PatternImage(2, 2, false, false, 3)}});
    std::ofstream(folder / "other.bin") << "neither";
    EXPECT_EQ(IdentifyFormat(host, (folder / "plain.tsp").string()), &formats.plain);
    EXPECT_EQ(IdentifyFormat(host, WriteRichFile("rich.tsr").string()), &formats.rich);
    EXPECT_EQ(IdentifyFormat(host, (folder / "other.bin").string()), nullptr);
    EXPECT_EQ(IdentifyFormat(host, (folder / "missing").string()), nullptr);
}

TEST_F(DocumentTest, SaveHandsTheImagesOverBeforeTheOptionsAndKeepsWhatOnlyTheFormatHolds) {
    const auto path = WriteRichFile("again.tsr", "delays 5 7, loop 3");
    const auto document = Load(path);
    ClearJournal(host, formats.rich);
    const auto copy = folder / "copy.tsr";
    ASSERT_EQ(document->Save(formats.rich, copy.string(), nullptr), Outcome::Done);
    EXPECT_EQ(Journal(host, formats.rich),
              "SetNumImages(2);PutImage(0,1,1);PutImage(1,0,0);PreSave(0);Save;");
    const TestFile original = ReadTestFile(path);
    const TestFile saved = ReadTestFile(copy);
    EXPECT_EQ(saved.note, "delays 5 7, loop 3") << "saved through the document that loaded the file";
    ASSERT_EQ(saved.images.size(), 2u);
    for (std::size_t index = 0; index < 2; ++index) {
        EXPECT_EQ(saved.images[index].picture, original.images[index].picture) << index;
        EXPECT_EQ(saved.images[index].alphaSamples, original.images[index].alphaSamples) << index;
    }
    EXPECT_EQ(document->path(), copy.string());
}

TEST_F(DocumentTest, SavingAsAnotherFormatMakesADocumentOfItAndDropsWhatItCannotHold) {
    const auto document = Load(WriteRichFile("rich.tsr"));
    const SaveLosses losses = document->LossesSavingAs(formats.plain);
    EXPECT_TRUE(losses.alpha);
    EXPECT_EQ(losses.images, 1);
    EXPECT_FALSE(document->LossesSavingAs(formats.rich).any());
    ClearJournal(host, formats.plain);
    const auto plainPath = folder / "first.tsp";
    ASSERT_EQ(document->Save(formats.plain, plainPath.string(), nullptr), Outcome::Done);
    EXPECT_EQ(Journal(host, formats.plain), "SetNumImages(1);PutImage(0,0,0);PreSave(0);Save;");
    EXPECT_EQ(&document->format(), &formats.plain);

    const TestFile saved = ReadTestFile(plainPath);
    EXPECT_EQ(saved.note, "") << "a new document of the other format";
    ASSERT_EQ(saved.images.size(), 1u);
    const TestImage& widened = saved.images[0];
    EXPECT_FALSE(widened.grey);
    EXPECT_FALSE(widened.alpha);
    const std::vector<Sample> grey = Samples(*document->images()[0].picture);
    ASSERT_EQ(widened.picture.size(), 3 * grey.size());
    for (std::size_t pixel = 0; pixel < grey.size(); ++pixel)
        for (std::size_t channel = 0; channel < 3; ++channel)
            ASSERT_EQ(widened.picture[3 * pixel + channel], grey[pixel]) << pixel;
    EXPECT_EQ(document->imageCount(), 2) << "the host keeps what it holds";
}

TEST_F(DocumentTest, APlainSaveRepeatsTheAnswersOnlyWhenTheyWereThisDocuments) {
    const auto path = WriteRichFile("repeat.tsr");
    const auto first = Load(path);
    const auto second = Load(WriteRichFile("other.tsr"));
    struct Step {
        Document* document;
        SaveOptions options;
        const char* expected;
    };
    const Step steps[] = {
        {first.get(), SaveOptions::Remembered, "PreSave(0)"},  // nothing remembered yet
        {first.get(), SaveOptions::Remembered, "PreSave(1)"},
        {first.get(), SaveOptions::Ask, "PreSave(0)"},  // Save As asks
        {second.get(), SaveOptions::Remembered, "PreSave(0)"},
        {first.get(), SaveOptions::Remembered, "PreSave(0)"},  // the format now holds the other's answers
        {first.get(), SaveOptions::Remembered, "PreSave(1)"},
    };
    for (const Step& step : steps) {
        ClearJournal(host, formats.rich);
        ASSERT_EQ(step.document->Save(formats.rich, step.document->path(), nullptr, step.options),
                  Outcome::Done);
        EXPECT_NE(Journal(host, formats.rich).find(step.expected), std::string::npos)
            << Journal(host, formats.rich) << " wanted " << step.expected;
    }
}

TEST_F(DocumentTest, AnswersThatTheFormatForgotAreAskedAgain) {
    const auto first = Load(WriteRichFile("first.tsr"));
    const auto second = Load(WriteRichFile("second.tsr"));
    ASSERT_EQ(first->Save(formats.rich, first->path(), nullptr, SaveOptions::Remembered), Outcome::Done);
    SetAnswer(host, formats.rich, "PreSaveAnswer", "0");
    EXPECT_EQ(second->Save(formats.rich, second->path(), nullptr), Outcome::Cancelled);
    SetAnswer(host, formats.rich, "PreSaveAnswer", "1");
    ClearJournal(host, formats.rich);
    ASSERT_EQ(first->Save(formats.rich, first->path(), nullptr, SaveOptions::Remembered), Outcome::Done);
    EXPECT_NE(Journal(host, formats.rich).find("PreSave(0);Save;"), std::string::npos)
        << Journal(host, formats.rich);
}

TEST_F(DocumentTest, ACancelledOrFailedSaveLeavesDocumentAndFileAsTheyWere) {
    const auto path = WriteRichFile("keep.tsr");
    const auto document = Load(path);
    document->SetModified(true);
    const auto before = ReadTestFile(path);
    const auto target = folder / "target.tsp";
    WriteTestFile(target, {kPlainMagic, "old", {PatternImage(1, 1, false, false, 9)}});

    SetAnswer(host, formats.plain, "PreSaveAnswer", "0");
    EXPECT_EQ(document->Save(formats.plain, target.string(), nullptr), Outcome::Cancelled);
    SetAnswer(host, formats.plain, "PreSaveAnswer", "-1");
    try {
        document->Save(formats.plain, target.string(), nullptr);
        FAIL() << "the refused options must fail the save";
    } catch (const DocumentFailure& failure) {
        EXPECT_EQ(failure.file(), target.string());
        EXPECT_EQ(failure.action(), "The save options were not accepted");
        EXPECT_EQ(failure.pluginMessage(), "Test save options refused");
    }
    EXPECT_EQ(&document->format(), &formats.rich);
    EXPECT_EQ(document->path(), path.string());
    EXPECT_TRUE(document->modified());
    EXPECT_EQ(ReadTestFile(target).note, "old");
    EXPECT_EQ(ReadTestFile(path).note, before.note);
}

TEST_F(DocumentTest, AWriteFailureNamesTheFileAndThePluginsWords) {
    const auto document = Load(WriteRichFile("refuse.tsr", "refuse-save"));
    const auto target = folder / "never.tsr";
    try {
        document->Save(formats.rich, target.string(), nullptr);
        FAIL() << "the write must fail";
    } catch (const DocumentFailure& failure) {
        EXPECT_EQ(failure.action(), "Could not write the file");
        EXPECT_EQ(failure.pluginMessage(), "Test write refused");
        EXPECT_NE(std::string(failure.what()).find(target.string()), std::string::npos);
    }
    EXPECT_FALSE(std::filesystem::exists(target));
}

TEST_F(DocumentTest, LoadFailuresTellWhatFailed) {
    const auto path = WriteRichFile("whole.tsr");
    std::filesystem::resize_file(path, std::filesystem::file_size(path) - 3);
    try {
        Document::Load(formats.rich, path.string());
        FAIL();
    } catch (const DocumentFailure& failure) {
        EXPECT_EQ(failure.action(), "Test Rich Format could not read whole.tsr");
        EXPECT_EQ(failure.pluginMessage(), "Truncated test file");
    }

    // A host plane whose rows cannot be locked fails the image.
    host.faults().FailAllCallsOf(kHostLockColorRow);
    try {
        Document::Load(formats.rich, WriteRichFile("locked.tsr").string());
        FAIL();
    } catch (const DocumentFailure& failure) {
        EXPECT_EQ(failure.action(), "Could not read image 2");
    }
    host.faults().Clear();

    WriteTestFile(folder / "empty.tsr", {kRichMagic, "", {}});
    try {
        Document::Load(formats.rich, (folder / "empty.tsr").string());
        FAIL();
    } catch (const DocumentFailure& failure) {
        EXPECT_EQ(failure.action(), "The file holds no image");
    }
}

TEST_F(DocumentTest, ACancelledLoadGivesNoDocumentAndLeavesNothingOpen) {
    const std::size_t planes = HostImage::LiveCount();
    host.faults().CancelNthStep(2);
    EXPECT_EQ(Document::Load(formats.rich, WriteRichFile("cancel.tsr").string()), nullptr);
    EXPECT_EQ(HostImage::LiveCount(), planes);
}

TEST_F(DocumentTest, NewDocumentsComeFromTheFormatsDialog) {
    ClearJournal(host, formats.rich);
    const auto created = Document::CreateNew(formats.rich, nullptr);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(Journal(host, formats.rich), "CreateNew;GetImageData(0);Relax(0);GetImageData(1);Relax(1);");
    EXPECT_EQ(created->imageCount(), 2);
    EXPECT_TRUE(created->path().empty());
    EXPECT_FALSE(created->modified());

    SetAnswer(host, formats.rich, "NewAnswer", "0");
    EXPECT_EQ(Document::CreateNew(formats.rich, nullptr), nullptr);
    SetAnswer(host, formats.rich, "NewAnswer", "-1");
    EXPECT_THROW(Document::CreateNew(formats.rich, nullptr), DocumentFailure);
}

TEST_F(DocumentTest, AcceptedImagePropertiesMarkTheDocumentModified) {
    const auto document = Load(WriteRichFile("props.tsr"));
    SetAnswer(host, formats.rich, "PropsAnswer", "0");
    EXPECT_EQ(document->EditImageProperties(nullptr, 1), Outcome::Cancelled);
    EXPECT_FALSE(document->modified());
    SetAnswer(host, formats.rich, "PropsAnswer", "1");
    EXPECT_EQ(document->EditImageProperties(nullptr, 1), Outcome::Done);
    EXPECT_TRUE(document->modified());
    ClearJournal(host, formats.rich);
    EXPECT_THROW(document->EditImageProperties(nullptr, 7), DocumentFailure);
    EXPECT_EQ(Journal(host, formats.rich), "EditImageProps(7);");
}

TEST_F(DocumentTest, ClosingADocumentDestroysTheFormatsDocument) {
    auto document = Load(WriteRichFile("close.tsr"));
    const int handle = document->formatHandle();
    auto count = formats.rich.Export<DllGetNumImagesFn>("dllGetNumImages");
    int images = 0;
    ASSERT_EQ(count(handle, &images), 1);
    document.reset();
    EXPECT_EQ(count(handle, &images), 0) << "the handle is gone";
}

}  // namespace
}  // namespace qorv::host

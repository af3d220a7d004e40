#include "framework/core/file_utilities.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

namespace vtsys {
namespace {

TEST(FileSpecTest, SplitsAPathIntoItsParts) {
    const FileSpec spec("/home/ann/.local/share/qorv/Sharpen.krn");
    EXPECT_EQ(spec.GetDrive(), "");
    EXPECT_EQ(spec.GetFolder(), "/home/ann/.local/share/qorv/");
    EXPECT_EQ(spec.GetName(), "Sharpen");
    EXPECT_EQ(spec.GetExtension(), ".krn");
    EXPECT_EQ(FileSpec("/a.b/c:d").GetName(), "c:d") << "a colon is no drive, a dot in a folder no extension";
    EXPECT_EQ(FileSpec("/a.b/c:d").GetExtension(), "");
    EXPECT_EQ(FileSpec(".hidden").GetName(), ".hidden");
    EXPECT_EQ(FileSpec(nullptr).Path(), "");
}

TEST(FileSpecTest, PartsStayApartOnceSet) {
    FileSpec spec;
    spec.SetFolder("/defs.d");
    spec.SetName("blur 1.5");
    spec.SetExtension("krn");
    EXPECT_EQ(spec.Path(), "/defs.d/blur 1.5.krn");
    spec.SetExtension(".pmf");
    EXPECT_EQ(spec.Path(), "/defs.d/blur 1.5.pmf");
    spec.SetExtension("");
    EXPECT_EQ(spec.Path(), "/defs.d/blur 1.5");
    EXPECT_EQ(FileSpec(std::string(400, 'a') + ".krn").GetName().size(), 400u) << "no part is cut";
}

TEST(FileSpecTest, DefinitionNamesStayInTheFolder) {
    for (const char* name : {"Sharpen", "blur 1.5", "a:b", "naïve"})
        EXPECT_TRUE(IsValidDefinitionName(name)) << name;
    for (const char* name : {"", "../x", "a/b", "a\\b", ".", ".."})
        EXPECT_FALSE(IsValidDefinitionName(name)) << name;
    EXPECT_EQ(DefinitionPath("/d", "blur 1.5", "krn"), "/d/blur 1.5.krn");
}

TEST(FileFindTest, ListsTheDefinitionsOfOneKind) {
    const auto folder = std::filesystem::temp_directory_path() / ("qorv-defs." + std::to_string(::getpid()));
    std::filesystem::create_directories(folder / "sub.krn");
    for (const char* file : {"a.krn", "blur 1.5.krn", "b.pmf", "c.krn.bak"})
        std::ofstream(folder / file) << "x";
    std::vector<std::string> names;
    ListFilesByExtension((folder.string() + "/").c_str(), "krn", names);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a", "blur 1.5"}));
    ListFilesByExtension(folder.string().c_str(), "krn", names);
    EXPECT_EQ(names.size(), 2u) << "a folder without its final separator is still the folder";
    ListFilesByExtension((folder / "missing").c_str(), "krn", names);
    EXPECT_TRUE(names.empty());

    // Every listed name opens the file it came from, also a name that is
    // empty or looks like an extension itself.
    const std::string odd = (folder / "odd").string() + "/";
    std::filesystem::create_directories(odd);
    const std::vector<std::string> files = {".krn", ".krn.krn", "a.b.krn", "x..krn", "..krn"};
    for (const std::string& file : files)
        std::ofstream(odd + file) << file;
    ListFilesByExtension(odd.c_str(), "krn", names);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"", ".", ".krn", "a.b", "x."}));
    for (const std::string& name : names) {
        std::ifstream opened(DefinitionPath(odd, name, "krn"));
        std::string content;
        opened >> content;
        EXPECT_EQ(content, name + ".krn") << "the name \"" << name << "\"";
    }

    FileSpec file((folder / "a.krn").string());
    std::string error = "stale";
    EXPECT_TRUE(file.DeleteFile(&error));
    EXPECT_EQ(error, "");
    EXPECT_FALSE(file.DeleteFile(&error));
    EXPECT_FALSE(error.empty());
    std::filesystem::remove_all(folder);
}

// Patterns with many stars: the matcher tries each way of sharing the name
// among the stars no more than once, so forty stars over long names that
// all but match end at once.
TEST(FileFindTest, StarsMatchAsPatternsDo) {
    const auto folder = std::filesystem::temp_directory_path() / ("qorv-stars." + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::vector<std::string> files = {std::string(60, 'a') + ".krn", "Sharpen.krn", "Sobel edges.krn",
                                            "xSx.krn", "ab.krn"};
    for (const std::string& file : files)
        std::ofstream(folder / file) << "x";
    auto found = [&](const std::string& pattern) {
        std::vector<std::string> names;
        FileFind finder((folder / pattern).string());
        for (bool more = finder.FindFirst(); more; more = finder.FindNext())
            names.push_back(finder.CurrentName());
        std::sort(names.begin(), names.end());
        return names;
    };
    using Names = std::vector<std::string>;
    EXPECT_EQ(found(std::string(40, '*') + "x"), Names{}) << "no name ends in x";
    EXPECT_EQ(found(std::string(40, '*') + "b.krn"), Names{"ab.krn"});
    EXPECT_EQ(found("S*"), (Names{"Sharpen.krn", "Sobel edges.krn"}));
    EXPECT_EQ(found("*S*.krn"), (Names{"Sharpen.krn", "Sobel edges.krn", "xSx.krn"}));
    EXPECT_EQ(found("?b.*"), Names{"ab.krn"});
    EXPECT_EQ(found("*a*a*a*b*"), Names{});
    EXPECT_EQ(found("a*?.k?n"), (Names{std::string(60, 'a') + ".krn", "ab.krn"}));
    EXPECT_EQ(found("**").size(), files.size());

    // The save's question asks about the very file: a star in the name is
    // a character of it.
    EXPECT_TRUE(IsRegularFile((folder / "Sharpen.krn").string()));
    EXPECT_FALSE(IsRegularFile((folder / "S*.krn").string()));
    EXPECT_FALSE(IsRegularFile((folder / "S*").string()));
    EXPECT_FALSE(IsRegularFile(folder.string())) << "a folder is no definition";
    std::filesystem::remove_all(folder);
}

TEST(TextConversionTest, TrimsTheEndsAndConvertsLineEnds) {
    const std::string stored = "\n\n(add 1\n  2)\nnext line  \r\n";
    const std::string display = TextForDisplay(stored);
    EXPECT_EQ(display, "(add 1\r\n  2)\r\nnext line");
    EXPECT_EQ(TextForStorage(display), "(add 1\n  2)\nnext line");
    EXPECT_EQ(TextForDisplay("a\r\nb"), "a\r\nb") << "CR LF files read alike";
    EXPECT_EQ(TextForStorage(" \r\n "), "");
}

}  // namespace
}  // namespace vtsys

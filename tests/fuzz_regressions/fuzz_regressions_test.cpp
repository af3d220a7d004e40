// Feeds the fuzz targets' seeds and kept findings to the same entry points
// that the fuzzers call.
#include "fuzz_entries.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace qorv::fuzz {
namespace {

const std::filesystem::path kFuzzFolder = std::filesystem::path(QORV_SOURCE_DIR) / "fuzz";
// A kept input reads in milliseconds once its reader is mended.
constexpr std::chrono::seconds kReplayBudget{3};

std::vector<std::filesystem::path> FilesOf(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    if (std::filesystem::is_directory(folder)) {
        for (const auto& item : std::filesystem::directory_iterator(folder))
            if (item.is_regular_file()) files.push_back(item.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<std::uint8_t> Bytes(const std::filesystem::path& file) {
    std::ifstream stream(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

}  // namespace

// Test names show the target rather than the entry's bytes.
void PrintTo(const FuzzEntry& entry, std::ostream* out) {
    *out << entry.target;
}

namespace {

class FuzzEntryTest : public testing::TestWithParam<FuzzEntry> {};

TEST_P(FuzzEntryTest, ReadsEverySeedAsAGoodFile) {
    const auto seeds = FilesOf(kFuzzFolder / "corpus" / GetParam().target);
    ASSERT_FALSE(seeds.empty()) << "no seeds for " << GetParam().target;
    for (const auto& seed : seeds) {
        const std::vector<std::uint8_t> bytes = Bytes(seed);
        EXPECT_TRUE(GetParam().read(bytes)) << seed;
    }
}

TEST_P(FuzzEntryTest, SurvivesEveryKeptFinding) {
    // Under the sanitizers, a finding that breaks its reader again ends the
    // run with the sanitizer's report; one that made the reader hang or take
    // memory no byte paid for shows as time.  The result itself may be either.
    for (const auto& finding : FilesOf(kFuzzFolder / "regressions" / GetParam().target)) {
        SCOPED_TRACE(finding.string());
        const std::vector<std::uint8_t> bytes = Bytes(finding);
        const auto start = std::chrono::steady_clock::now();
        GetParam().read(bytes);
        EXPECT_LT(std::chrono::steady_clock::now() - start, kReplayBudget);
    }
}

TEST(FuzzEntries, RejectEmptyAndTruncatedInput) {
    for (const FuzzEntry& entry : FuzzEntries()) {
        const auto seeds = FilesOf(kFuzzFolder / "corpus" / entry.target);
        ASSERT_FALSE(seeds.empty());
        if (entry.target == "expression") continue;  // nothing, or a program's prefix, is a program
        std::vector<std::uint8_t> bytes = Bytes(seeds.front());
        EXPECT_FALSE(entry.read({})) << entry.target;
        bytes.resize(bytes.size() / 2);
        EXPECT_FALSE(entry.read(bytes)) << entry.target << " " << seeds.front();
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzEntryTest,
                         testing::ValuesIn(FuzzEntries().begin(), FuzzEntries().end()),
                         [](const testing::TestParamInfo<FuzzEntry>& info) {
                             return std::string(info.param.target);
                         });

}  // namespace
}  // namespace qorv::fuzz

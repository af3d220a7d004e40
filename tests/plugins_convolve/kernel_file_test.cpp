// Kernel files: the written layout byte for byte, the round trip of every
// part, escaping of what the markup cannot hold, CR LF files, the reader's
// order and case rules, refused files, and saves that fail.
#include "plugins/convolve/kernel_compile.h"
#include "plugins/convolve/kernel_definition.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace qorv {
namespace {

namespace fs = std::filesystem;

class KernelFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ =
            fs::temp_directory_path() / ("qorv_krn_" + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        kernel_.Reset(kNewKernelName);
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string Folder() const { return folder_.string() + "/"; }
    std::string Read(const std::string& name) const {
        std::ifstream file(folder_ / (name + ".krn"), std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
    void Write(const std::string& name, const std::string& text) const {
        std::ofstream(folder_ / (name + ".krn"), std::ios::binary) << text;
    }
    bool Load(KernelDefinition& kernel, const std::string& name, std::string& error) {
        kernel.Reset(kNewKernelName);
        return kernel.Load(Folder(), name, error);
    }

    fs::path folder_;
    KernelDefinition kernel_;
};

const char* const kResetKernelFile =
    "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n"
    "<qorv_convolve-kern-proc-function version=\"1\">\n"
    "  <variables>\n"
    "  </variables>\n"
    "  <parameters is-computed-mask=\"0\" computed-normalization=\"0\" />\n"
    "  <per-image-function>\n"
    "  </per-image-function>\n"
    "  <computed-mask-function>\n"
    "  </computed-mask-function>\n"
    "  <per-row-function>\n"
    "  </per-row-function>\n"
    "  <per-pixel-function>\n"
    "  </per-pixel-function>\n"
    "  <masks>\n"
    "    <mask size=\"1\" cell-op-flag=\"0\">\n"
    "      <mask-constants>\n"
    "        <mask-constant val=\"1.000000\" />\n"
    "      </mask-constants>\n"
    "      <cell-function>\n"
    "      </cell-function>\n"
    "      <reduce-function>\n"
    "      </reduce-function>\n"
    "      <mask-function>\n"
    "      </mask-function>\n"
    "    </mask>\n"
    "  </masks>\n"
    "  <combine-function>\n"
    "  </combine-function>\n"
    "</qorv_convolve-kern-proc-function>\n";

TEST_F(KernelFileTest, AResetKernelIsWrittenAsTabled) {
    ASSERT_TRUE(kernel_.Save(Folder(), "plain"));
    EXPECT_EQ(Read("plain"), kResetKernelFile);
    EXPECT_EQ(kernel_.name, "plain");
}

TEST_F(KernelFileTest, ProgramsVariablesAndParametersAsTabled) {
    kernel_.variables[1] = {true, "gain", -1.0, 2.5, 0.7};
    kernel_.isComputedMask = true;
    kernel_.computedNormalization = 2;
    kernel_.computedMaskText = "\r\n  (add X Y)\r\n(mul 2 1)  \r\n";
    ASSERT_TRUE(kernel_.Save(Folder(), "computed"));
    const std::string text = Read("computed");
    EXPECT_NE(text.find("  <variables>\n    <variable name=\"gain\" min=\"-1.000000\" max=\"2.500000\" />\n"
                        "  </variables>\n"),
              std::string::npos);
    EXPECT_NE(text.find("<parameters is-computed-mask=\"1\" computed-normalization=\"2\" />"),
              std::string::npos);
    EXPECT_NE(text.find("  <computed-mask-function>\n<![CDATA[\n(add X Y)\n(mul 2 1)\n]]>\n"
                        "  </computed-mask-function>\n"),
              std::string::npos);
    // The kernel keeps its display form.
    EXPECT_EQ(kernel_.computedMaskText, "\r\n  (add X Y)\r\n(mul 2 1)  \r\n");
    kernel_.isComputedMask = false;
    ASSERT_TRUE(kernel_.Save(Folder(), "explicit"));
    EXPECT_NE(Read("explicit").find("is-computed-mask=\"0\" computed-normalization=\"0\""),
              std::string::npos);
}

TEST_F(KernelFileTest, EverythingReadsBack) {
    kernel_.variables[0] = {true, "amount", 0.0, 10.0, 3.0};
    kernel_.variables[4] = {true, "spread", 5.25, -5.5, 0.0};
    kernel_.perImageText = "(set a 1)";
    kernel_.perRowText = "(set r Y)";
    kernel_.perPixelText = "(set p X)\r\n(set q Val)";
    kernel_.RebuildMasks(2);
    kernel_.masks[0].Resize(3);
    for (int i = 0; i < 9; ++i)
        kernel_.masks[0].SetWeight(i / 3, i % 3, i - 4.125);
    kernel_.masks[0].cellOp = kCustomCellOp;
    kernel_.masks[0].cellText = "(mul CellN ValN)";
    kernel_.masks[1].cellOp = 17;
    kernel_.masks[1].reduceText = "(rankcell 1)";
    kernel_.masks[1].biasText = "(mul ReducedVal 2)";
    kernel_.combineText = "(maxresult)";
    ASSERT_TRUE(kernel_.Save(Folder(), "blur 1.5"));

    KernelDefinition loaded;
    std::string error;
    ASSERT_TRUE(Load(loaded, "blur 1.5", error)) << error;
    EXPECT_EQ(loaded.name, "blur 1.5");
    EXPECT_TRUE(loaded.variables[0].used);
    EXPECT_EQ(loaded.variables[0].name, "amount");
    EXPECT_EQ(loaded.variables[0].maximum, 10.0);
    // The second variable written is the fifth row's: files keep only the
    // used ones, in order.
    EXPECT_EQ(loaded.variables[1].name, "spread");
    EXPECT_EQ(loaded.variables[1].minimum, 5.25);
    EXPECT_EQ(loaded.variables[1].maximum, -5.5);
    EXPECT_FALSE(loaded.variables[2].used);
    EXPECT_EQ(loaded.perImageText, "(set a 1)");
    EXPECT_EQ(loaded.perPixelText, "(set p X)\r\n(set q Val)");
    ASSERT_EQ(loaded.masks.size(), 2u);
    EXPECT_EQ(loaded.masks[0].Size(), 3);
    EXPECT_EQ(loaded.masks[0].Weight(0, 0), -4.125);
    EXPECT_EQ(loaded.masks[0].Weight(2, 2), 3.875);
    EXPECT_EQ(loaded.masks[0].cellOp, kCustomCellOp);
    EXPECT_EQ(loaded.masks[0].cellText, "(mul CellN ValN)");
    EXPECT_EQ(loaded.masks[1].cellOp, 17);
    EXPECT_EQ(loaded.masks[1].reduceText, "(rankcell 1)");
    EXPECT_EQ(loaded.masks[1].biasText, "(mul ReducedVal 2)");
    EXPECT_EQ(loaded.combineText, "(maxresult)");
    std::string message;
    EXPECT_TRUE(CompileKernelPrograms(loaded, message)) << message;
}

TEST_F(KernelFileTest, WhatTheMarkupCannotHoldIsEscapedAndReadsBack) {
    kernel_.variables[0] = {true, "a\"b<c&d", 0.0, 1.0, 0.0};
    kernel_.variables[1] = {true, "Grün", 0.0, 1.0, 0.0};
    // A program text holding the end of a CDATA section and other letters.
    kernel_.combineText = "(add 1 2) ]]> x]]]>y ]]\r\n(set größe 1)";
    ASSERT_TRUE(kernel_.Save(Folder(), "odd"));
    const std::string text = Read("odd");
    // Only ASCII in a file declared ISO-8859-1.
    for (unsigned char byte : text)
        ASSERT_LT(byte, 0x80) << text;
    KernelDefinition loaded;
    std::string error;
    ASSERT_TRUE(Load(loaded, "odd", error)) << error;
    EXPECT_EQ(loaded.variables[0].name, "a\"b<c&d");
    EXPECT_EQ(loaded.variables[1].name, "Grün");
    EXPECT_EQ(loaded.combineText, "(add 1 2) ]]> x]]]>y ]]\r\n(set größe 1)");
}

TEST_F(KernelFileTest, CrLfFilesAndOtherLetterCasesReadAlike) {
    std::string text = kResetKernelFile;
    std::string crlf;
    for (char character : text) {
        if (character == '\n') crlf += '\r';
        crlf += character;
    }
    // Element and attribute names in another case.
    const auto replace = [&](const std::string& from, const std::string& to) {
        crlf.replace(crlf.find(from), from.size(), to);
    };
    replace("<mask size=\"1\"", "<MASK Size=\"3\"");
    replace("</mask>", "</MASK>");
    replace("<per-row-function>\r\n", "<per-row-function>\r\n<![CDATA[\r\n(set a 1)\r\n(set b 2)\r\n]]>\r\n");
    Write("crlf", crlf);
    KernelDefinition loaded;
    std::string error;
    ASSERT_TRUE(Load(loaded, "crlf", error)) << error;
    ASSERT_EQ(loaded.masks.size(), 1u);
    EXPECT_EQ(loaded.masks[0].Size(), 3);
    EXPECT_EQ(loaded.masks[0].Weight(0, 0), 1.0);
    EXPECT_EQ(loaded.masks[0].Weight(1, 1), 0.0);
    EXPECT_EQ(loaded.perRowText, "(set a 1)\r\n(set b 2)");
}

TEST_F(KernelFileTest, BrokenFilesResetTheKernel) {
    const auto with = [](const std::string& from, const std::string& to) {
        std::string text = kResetKernelFile;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    const struct {
        const char* name;
        std::string text;
        const char* error;  // the start of the error text
    } cases[] = {
        {"version 2", with("version=\"1\"", "version=\"2\""), ""},
        {"parameters first", with("  <variables>\n  </variables>\n", ""), ""},
        {"not XML", "<qorv_convolve-kern-proc-function version=\"1\">", "Read/parse error: "},
        {"no mask",
         with(std::string(kResetKernelFile)
                  .substr(std::string(kResetKernelFile).find("    <mask "),
                          std::string(kResetKernelFile).find("  </masks>") -
                              std::string(kResetKernelFile).find("    <mask ")),
              ""),
         "The kernel file holds no mask"},
        {"even size", with("size=\"1\"", "size=\"4\""), "Mask #1 has the size 4"},
        {"no size", with("size=\"1\" ", ""), "Mask #1 has the size 0"},
        {"size 101", with("size=\"1\"", "size=\"101\""), "Mask #1 has the size 101"},
        {"operation 22", with("cell-op-flag=\"0\"", "cell-op-flag=\"22\""),
         "Mask #1 has the unknown cell operation 22"},
        {"operation -1", with("cell-op-flag=\"0\"", "cell-op-flag=\"-1\""),
         "Mask #1 has the unknown cell operation -1"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        Write("broken", test.text);
        KernelDefinition loaded;
        loaded.Reset(kNewKernelName);
        loaded.perRowText = "left over";
        std::string error;
        EXPECT_FALSE(loaded.Load(Folder(), "broken", error));
        EXPECT_EQ(error.rfind(test.error, 0), 0u) << error;
        if (test.error[0] == '\0') {
            EXPECT_TRUE(error.empty()) << error;
        }
        EXPECT_EQ(loaded.name, kNewKernelName);
        EXPECT_TRUE(loaded.perRowText.empty());
        EXPECT_EQ(loaded.masks.size(), 1u);
    }
    KernelDefinition loaded;
    std::string error;
    EXPECT_FALSE(Load(loaded, "missing", error));
    EXPECT_EQ(error, "Unable to open " + Folder() + "missing.krn");
}

// The masks of the reset kernel's file, count times over; with more than
// the editor can make (99) the file is refused at the first mask too many,
// before the rest of the file (here broken) is read.
TEST_F(KernelFileTest, NoMoreMasksThanTheEditorCanMake) {
    const std::string file = kResetKernelFile;
    const std::size_t first = file.find("    <mask ");
    const std::size_t last = file.find("  </masks>");
    const std::string mask = file.substr(first, last - first);
    const auto withMasks = [&](int count, const std::string& tail) {
        std::string masks;
        for (int index = 0; index < count; ++index)
            masks += mask;
        return file.substr(0, first) + masks + tail + file.substr(last);
    };
    Write("most", withMasks(99, ""));
    KernelDefinition loaded;
    std::string error;
    ASSERT_TRUE(Load(loaded, "most", error)) << error;
    EXPECT_EQ(loaded.masks.size(), 99u);

    Write("too many", withMasks(100, "<broken"));
    loaded.perRowText = "left over";
    EXPECT_FALSE(loaded.Load(Folder(), "too many", error));
    EXPECT_EQ(error, "The kernel has more than 99 masks");
    EXPECT_EQ(loaded.name, kNewKernelName);
    EXPECT_TRUE(loaded.perRowText.empty());
    EXPECT_EQ(loaded.masks.size(), 1u);
}

TEST_F(KernelFileTest, ExtraConstantsChangeNothing) {
    std::string text = kResetKernelFile;
    const std::string constant = "        <mask-constant val=\"1.000000\" />\n";
    text.insert(text.find(constant) + constant.size(), "        <mask-constant val=\"9.000000\" />\n");
    Write("extra", text);
    KernelDefinition loaded;
    std::string error;
    ASSERT_TRUE(Load(loaded, "extra", error)) << error;
    EXPECT_EQ(loaded.masks[0].Weight(0, 0), 1.0);
}

TEST_F(KernelFileTest, AFailedSaveLeavesTheOldFile) {
    ASSERT_TRUE(kernel_.Save(Folder(), "kept"));
    const std::string before = Read("kept");
    kernel_.perRowText = "(set changed 1)";
    // Writes past a small file size limit fail, whoever runs the test.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = 64;
    ::setrlimit(RLIMIT_FSIZE, &small);
    const bool saved = kernel_.Save(Folder(), "kept");
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(saved);
    EXPECT_EQ(Read("kept"), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1)
        << "no temporary left";
}

}  // namespace
}  // namespace qorv

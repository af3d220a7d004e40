// The definition file helpers: escaping that keeps every typed text, a
// layout left as it is when nothing needs escaping, and reading through
// expat with its error words.
#include "plugins/common/definition_xml.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>

namespace qorv {
namespace {

namespace fs = std::filesystem;

// Collects what the reader hands over: the name attribute of "v" elements
// and all text.
class Collector : public DefinitionReader {
  public:
    void OnStartElement(const char* name, const char** attributes) override {
        if (SameName(name, "v"))
            ForEachAttribute(attributes, "NAME", [&](const char* value) { names.push_back(value); });
        if (names.size() > mostNames) Refuse("too many names");
    }
    void OnEndElement(const char*) override {}
    void OnCharacterData(std::string_view data) override { text.append(data); }
    std::vector<std::string> names;
    std::string text;
    std::size_t mostNames = 1000;
};

class DefinitionXml : public ::testing::Test {
  protected:
    void SetUp() override {
        path_ = fs::temp_directory_path() / ("qorv_xml_" + std::to_string(::getpid()) + ".xml");
    }
    void TearDown() override { fs::remove(path_); }

    ParseOutcome Parse(const std::string& document, Collector& collector, std::string& error) {
        EXPECT_TRUE(SaveDefinitionDocument(path_.string(), document));
        return ParseDefinitionFile(path_.string(), collector, error);
    }

    fs::path path_;
};

TEST_F(DefinitionXml, PlainTextsKeepTheTabledLayout) {
    std::string block;
    AppendProgramBlock(block, "(add 1 2)\n(mul x\t3)");
    EXPECT_EQ(block, "<![CDATA[\n(add 1 2)\n(mul x\t3)\n]]>\n");
    std::string empty;
    AppendProgramBlock(empty, "");
    EXPECT_EQ(empty, "");
    EXPECT_EQ(EscapeAttribute("speed"), "speed");
    UserVariables variables;
    ResetVariables(variables);
    variables[1] = {true, "speed", -1.0, 2.5, 0.0};
    std::string lines;
    AppendVariableLines(lines, variables);
    EXPECT_EQ(lines, "    <variable name=\"speed\" min=\"-1.000000\" max=\"2.500000\" />\n");
}

TEST_F(DefinitionXml, WhatCanBeTypedReadsBackTheSame) {
    const std::string names[] = {"a\"b", "<tag>", "R&D", "Grün", "\xe2\x82\xac", "tab\there"};
    const std::string programs[] = {"x ]]> y", "]]>]]>", "]]", "größe", "a\rb", "ends with ]"};
    for (const std::string& name : names) {
        for (const std::string& program : programs) {
            std::string document = "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<r><v name=\"" +
                                   EscapeAttribute(name) + "\" />\n";
            AppendProgramBlock(document, program);
            document += "</r>\n";
            for (unsigned char byte : document)
                ASSERT_LT(byte, 0x80) << document;
            Collector collector;
            std::string error;
            ASSERT_EQ(Parse(document, collector, error), ParseOutcome::Parsed) << error << "\n" << document;
            ASSERT_EQ(collector.names.size(), 1u);
            EXPECT_EQ(collector.names[0], name);
            EXPECT_EQ(collector.text, "\n\n" + program + "\n\n") << document;
        }
    }
}

TEST_F(DefinitionXml, ParseErrorsAndMissingFilesAreTold) {
    Collector collector;
    std::string error;
    EXPECT_EQ(Parse("<r><v></r>", collector, error), ParseOutcome::ParseFailed);
    EXPECT_EQ(error, "Read/parse error: mismatched tag");
    error.clear();
    EXPECT_EQ(ParseDefinitionFile(path_.string() + ".missing", collector, error), ParseOutcome::OpenFailed);
    EXPECT_TRUE(error.empty());
}

// A refusal ends the reading at once: no further event, not even the
// parse error that follows, and the refusal is the error text.
TEST_F(DefinitionXml, ARefusalStopsTheReading) {
    Collector collector;
    collector.mostNames = 1;
    std::string error;
    EXPECT_EQ(Parse("<r><v name=\"a\"/><v name=\"b\"/>after<v name=\"c\"/><broken", collector, error),
              ParseOutcome::Refused);
    EXPECT_EQ(error, "too many names");
    EXPECT_EQ(collector.names, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(collector.text, "");
}

TEST_F(DefinitionXml, AttributeNumbersReadAsTheCLibraryReadsThem) {
    EXPECT_EQ(ReadUnsigned("1.0"), 1u);
    EXPECT_EQ(ReadUnsigned("text"), 0u);
    EXPECT_EQ(ReadInteger("-3x"), -3);
    EXPECT_EQ(ReadDouble(" 0.500000"), 0.5);
    EXPECT_EQ(ReadDouble("junk"), 0.0);
}

}  // namespace
}  // namespace qorv

// Reading and writing the XML definition files (kernels, pixel maps, tone
// curves), written once for the three kinds.  The files declare ISO-8859-1;
// the writers escape what the markup would otherwise break on, so that any
// name or program the user can type reads back the same, while a file that
// needs no escaping comes out byte for byte in the documented layout.  The
// reader hands element names, attributes and text to a kind's handlers in
// UTF-8, as expat gives them.
#pragma once

#include "plugins/common/user_variable.h"

#include <string>
#include <string_view>
#include <utility>

namespace qorv {

// --- Writing -------------------------------------------------------------

// An attribute value: '"', '<', '&' and every character outside printable
// ASCII become character references.
std::string EscapeAttribute(std::string_view text);

// The block that holds a program text, "<![CDATA[\n" text "\n]]>\n", with the
// pieces that a CDATA section cannot hold ("]]>", non-ASCII characters, a
// lone CR) written as character references between sections.  Nothing for an
// empty text.
void AppendProgramBlock(std::string& document, std::string_view text);

// One "    <variable name=... min=... max=... />" line per used variable,
// A to E, the bounds with six decimals.
void AppendVariableLines(std::string& document, const UserVariables& variables);

// "%f": six decimals, a full stop whatever the locale.
std::string FormatFixed(double value);

// Writes the document so that a failed save leaves the old file as it was.
// opened, when given, tells whether the file could be opened for writing.
bool SaveDefinitionDocument(const std::string& path, std::string_view document, bool* opened = nullptr);

// --- Reading -------------------------------------------------------------

// The three events of a kind's reader; names come as in the file, to be
// compared with SameName.  attributes is expat's list: name, value, ...,
// null.
class DefinitionReader {
  public:
    virtual ~DefinitionReader() = default;
    virtual void OnStartElement(const char* name, const char** attributes) = 0;
    virtual void OnEndElement(const char* name) = 0;
    virtual void OnCharacterData(std::string_view text) = 0;

    // Refuses the file with the user's words.  The parser stops at once and
    // the reader hears no further event, so that a file which claims more
    // than a definition can hold is turned away before it takes the memory.
    // The first refusal counts.
    void Refuse(std::string why) {
        if (refusal_.empty()) refusal_ = std::move(why);
    }
    bool Refused() const { return !refusal_.empty(); }
    const std::string& Refusal() const { return refusal_; }

  private:
    std::string refusal_;
};

enum class ParseOutcome {
    Parsed,       // the whole file went through the parser
    OpenFailed,   // the file could not be opened: errorText untouched
    ParseFailed,  // errorText is "Read/parse error: " and the parser's words
    Refused       // the reader refused the file: errorText is its refusal
};

// Feeds the file to expat in chunks of 4096 bytes.
ParseOutcome ParseDefinitionFile(const std::string& path, DefinitionReader& reader, std::string& errorText);

// Element and attribute names are compared without regard to ASCII case.
bool SameName(const char* name, const char* expected);

// Calls body(value) for each attribute of that name, in the file's order.
template <class Body>
void ForEachAttribute(const char** attributes, const char* wanted, Body&& body) {
    for (const char** attribute = attributes; attribute[0] != nullptr; attribute += 2) {
        if (SameName(attribute[0], wanted)) body(attribute[1]);
    }
}

// Attribute values read as the C library's conversions read them, whatever
// the locale: strtoul, atoi and strtod.
unsigned ReadUnsigned(const char* text);
int ReadInteger(const char* text);
double ReadDouble(const char* text);

// The "variables" element, the same in the three kinds: its start clears the
// used flags and the counter; each of at most five "variable" elements sets
// the next variable's name and range and makes it used.
void BeginVariables(UserVariables& variables, int& counter);
void ReadVariableElement(UserVariables& variables, int& counter, const char** attributes);

}  // namespace qorv

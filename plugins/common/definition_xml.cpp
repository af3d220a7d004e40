#include "plugins/common/definition_xml.h"

#include "framework/core/safe_save.h"
#include "platform/numbers.h"

#include <expat.h>

#include <strings.h>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace qorv {
namespace {

constexpr std::size_t kReadChunk = 4096;
constexpr char32_t kFirstNonAscii = 0x80;
constexpr char kLineFeed = '\n';
constexpr char kCarriageReturn = '\r';
constexpr char kTab = '\t';
constexpr char kSpace = ' ';

// One character of a UTF-8 text.  A byte that starts no valid sequence
// stands for itself, read as ISO-8859-1, so that nothing typed is lost.
char32_t NextCharacter(std::string_view text, std::size_t& position) {
    const auto lead = static_cast<unsigned char>(text[position]);
    std::size_t length = 0;
    char32_t code = 0;
    if (lead < 0x80) {
        ++position;
        return lead;
    }
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        code = lead & 0x07;
    }
    if (length == 0 || position + length > text.size()) {
        ++position;
        return lead;
    }
    for (std::size_t index = 1; index < length; ++index) {
        const auto next = static_cast<unsigned char>(text[position + index]);
        if ((next & 0xC0) != 0x80) {
            ++position;
            return lead;
        }
        code = (code << 6) | (next & 0x3F);
    }
    position += length;
    return code;
}

// XML 1.0 has no place for most control characters, not even as references.
bool IsXmlCharacter(char32_t code) {
    return code == kTab || code == kLineFeed || code == kCarriageReturn || (code >= 0x20 && code < 0xD800) ||
           (code >= 0xE000 && code < 0xFFFE) || (code >= 0x10000 && code <= 0x10FFFF);
}

void AppendReference(std::string& out, char32_t code) {
    out += "&#";
    out += std::to_string(static_cast<unsigned long>(code));
    out += ';';
}

constexpr const char* kCdataOpen = "<![CDATA[";
constexpr const char* kCdataClose = "]]>";

// What the handlers reach: the reader, and the parser to stop once the
// reader has refused the file.
struct ParseSession {
    DefinitionReader& reader;
    XML_Parser parser;
};

// Runs one event on the reader unless it has refused the file; a refusal
// stops the parser, which may still hand over an event it holds.
template <class Event>
void Deliver(void* data, Event&& event) {
    ParseSession& session = *static_cast<ParseSession*>(data);
    if (session.reader.Refused()) return;
    event(session.reader);
    if (session.reader.Refused()) XML_StopParser(session.parser, XML_FALSE);
}

extern "C" void StartHandler(void* data, const XML_Char* name, const XML_Char** attributes) {
    Deliver(data, [&](DefinitionReader& reader) { reader.OnStartElement(name, attributes); });
}
extern "C" void EndHandler(void* data, const XML_Char* name) {
    Deliver(data, [&](DefinitionReader& reader) { reader.OnEndElement(name); });
}
extern "C" void TextHandler(void* data, const XML_Char* text, int length) {
    Deliver(data, [&](DefinitionReader& reader) {
        reader.OnCharacterData(std::string_view(text, static_cast<std::size_t>(length)));
    });
}

struct ParserFree {
    void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
};
struct FileClose {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

std::string EscapeAttribute(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t position = 0;
    while (position < text.size()) {
        const char32_t code = NextCharacter(text, position);
        if (!IsXmlCharacter(code)) continue;
        switch (code) {
            case '"':
                out += "&quot;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '&':
                out += "&amp;";
                break;
            default:
                // Tabs and line ends would turn into blanks in an attribute.
                if (code >= kFirstNonAscii || code < static_cast<char32_t>(kSpace)) {
                    AppendReference(out, code);
                } else {
                    out += static_cast<char>(code);
                }
        }
    }
    return out;
}

void AppendProgramBlock(std::string& document, std::string_view text) {
    if (text.empty()) return;
    document += kCdataOpen;
    document += kLineFeed;
    bool open = true;  // inside a CDATA section
    std::size_t position = 0;
    while (position < text.size()) {
        if (text.substr(position, 3) == kCdataClose) {
            // "]]" stays in this section, ">" opens the next one.
            if (!open) document += kCdataOpen;
            open = true;
            document += "]]";
            document += kCdataClose;
            document += kCdataOpen;
            document += '>';
            position += 3;
            continue;
        }
        const char32_t code = NextCharacter(text, position);
        if (!IsXmlCharacter(code)) continue;
        // The parser turns a lone CR into a line feed; a reference keeps it.
        const bool lone = code == static_cast<char32_t>(kCarriageReturn) &&
                          (position >= text.size() || text[position] != kLineFeed);
        if (code >= kFirstNonAscii || lone) {
            if (open) document += kCdataClose;
            open = false;
            AppendReference(document, code);
            continue;
        }
        if (!open) document += kCdataOpen;
        open = true;
        document += static_cast<char>(code);
    }
    if (!open) document += kCdataOpen;
    document += kLineFeed;
    document += kCdataClose;
    document += kLineFeed;
}

std::string FormatFixed(double value) {
    return FormatNumber(value, 'f', 6);
}

void AppendVariableLines(std::string& document, const UserVariables& variables) {
    for (const UserVariable& variable : variables) {
        if (!variable.used) continue;
        document += "    <variable name=\"";
        document += EscapeAttribute(variable.name);
        document += "\" min=\"";
        document += FormatFixed(variable.minimum);
        document += "\" max=\"";
        document += FormatFixed(variable.maximum);
        document += "\" />\n";
    }
}

bool SaveDefinitionDocument(const std::string& path, std::string_view document, bool* opened) {
    SafeSave save(path);
    if (opened != nullptr) *opened = save.ok();
    if (!save.ok()) return false;
    if (!save.Write(document.data(), document.size())) return false;
    return save.Commit();
}

ParseOutcome ParseDefinitionFile(const std::string& path, DefinitionReader& reader, std::string& errorText) {
    const std::unique_ptr<std::FILE, FileClose> file(std::fopen(path.c_str(), "rb"));
    if (!file) return ParseOutcome::OpenFailed;
    const std::unique_ptr<XML_ParserStruct, ParserFree> parser(XML_ParserCreate(nullptr));
    if (!parser) throw std::bad_alloc();
    ParseSession session{reader, parser.get()};
    XML_SetUserData(parser.get(), &session);
    XML_SetElementHandler(parser.get(), StartHandler, EndHandler);
    XML_SetCharacterDataHandler(parser.get(), TextHandler);
    char chunk[kReadChunk];
    for (;;) {
        const std::size_t count = std::fread(chunk, 1, sizeof chunk, file.get());
        if (count == 0) break;
        const bool final = count < sizeof chunk;
        const bool parsed =
            XML_Parse(parser.get(), chunk, static_cast<int>(count), final ? 1 : 0) != XML_STATUS_ERROR;
        if (reader.Refused()) {
            errorText = reader.Refusal();
            return ParseOutcome::Refused;
        }
        if (!parsed) {
            errorText = std::string("Read/parse error: ") + XML_ErrorString(XML_GetErrorCode(parser.get()));
            return ParseOutcome::ParseFailed;
        }
        if (final) break;
    }
    return ParseOutcome::Parsed;
}

bool SameName(const char* name, const char* expected) {
    return strcasecmp(name, expected) == 0;
}

unsigned ReadUnsigned(const char* text) {
    // strtoul reads digits alone; a number, not a locale matter.
    return static_cast<unsigned>(std::strtoul(text, nullptr, 10));
}

int ReadInteger(const char* text) {
    return static_cast<int>(std::strtol(text, nullptr, 10));
}

double ReadDouble(const char* text) {
    return ParseNumber(text);
}

void BeginVariables(UserVariables& variables, int& counter) {
    for (UserVariable& variable : variables)
        variable.used = false;
    counter = 0;
}

void ReadVariableElement(UserVariables& variables, int& counter, const char** attributes) {
    if (counter >= kUserVariableCount) return;
    UserVariable& variable = variables[counter];
    for (const char** attribute = attributes; attribute[0] != nullptr; attribute += 2) {
        if (SameName(attribute[0], "name")) {
            variable.name = attribute[1];
        } else if (SameName(attribute[0], "min")) {
            variable.minimum = ReadDouble(attribute[1]);
        } else if (SameName(attribute[0], "max")) {
            variable.maximum = ReadDouble(attribute[1]);
        }
    }
    variable.used = true;
    ++counter;
}

}  // namespace qorv

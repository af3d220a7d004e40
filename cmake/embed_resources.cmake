# Writes a C++ source that holds resource files as byte arrays and defines the
# library's resource lookup.  Run at build time by qorv_add_resources().
#   OUTPUT   the source to write
#   ENTRIES  TYPE:ID:FILE items separated by '|'

set(kinds_ICON 1)
set(kinds_HTML 2)
string(REPLACE "|" ";" entries "${ENTRIES}")
set(arrays "")
set(table "")
set(index 0)
foreach(entry IN LISTS entries)
    string(REGEX MATCH "^([A-Z]+):([0-9]+):(.*)$" _ "${entry}")
    set(type "${CMAKE_MATCH_1}")
    set(id "${CMAKE_MATCH_2}")
    set(file "${CMAKE_MATCH_3}")
    if(NOT DEFINED kinds_${type})
        message(FATAL_ERROR "Unknown resource type ${type} for ${file}")
    endif()
    file(READ "${file}" hex HEX)
    string(LENGTH "${hex}" digits)
    math(EXPR size "${digits} / 2")
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    string(APPEND arrays "const unsigned char kData${index}[] = {${bytes} 0};\n")
    string(APPEND table "    {${kinds_${type}}, ${id}, kData${index}, ${size}},\n")
    math(EXPR index "${index} + 1")
endforeach()
if(index EQUAL 0)
    set(table "    {0, 0, nullptr, 0},\n")
endif()

file(WRITE "${OUTPUT}.tmp" "// Generated from the library's resource files; do not edit.
#include <cstddef>

namespace {
struct Resource {
    int type;
    int id;
    const unsigned char* data;
    std::size_t size;
};
${arrays}
const Resource kResources[] = {
${table}};
}  // namespace

extern \"C\" __attribute__((visibility(\"default\"))) const void* qorvFindResource(int type, int id,
                                                                              std::size_t* size) {
    for (const Resource& resource : kResources) {
        if (resource.data != nullptr && resource.type == type && resource.id == id) {
            if (size != nullptr) *size = resource.size;
            return resource.data;
        }
    }
    if (size != nullptr) *size = 0;
    return nullptr;
}
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")

// The host's colour quantizers as the palette formats see them: a list for
// the dialogs' combo boxes, and the lookup of one quantizer by its name.
#pragma once

#include <qorv/abi.h>

#include <string>
#include <vector>

namespace qorv {

struct QuantizerEntry {
    std::string name;
    int id = 0;  // the host's identifier; 0 stands for no quantizer
};

// Fills list in the host's order; true when it holds at least one entry.
bool ListQuantizers(HostCookie cookie, HostEnumQuantizersFn enumerate, std::vector<QuantizerEntry>& list);

// The identifier of the first quantizer whose name matches, ignoring the case
// of letters; a null or empty name takes the first one.  0 when none matches.
int FindQuantizer(HostCookie cookie, const char* name, HostEnumQuantizersFn enumerate);

// Two quantizer names compared byte by byte with the letters A to Z folded to
// lower case.
bool SameNameIgnoringCase(const char* left, const char* right);

// The reduction's lookup: the named quantizer, else the first one, else 0.
int FindQuantizerOrFirst(HostCookie cookie, const char* name, HostEnumQuantizersFn enumerate);

}  // namespace qorv

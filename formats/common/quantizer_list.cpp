#include "formats/common/quantizer_list.h"

namespace qorv {

namespace {
char FoldCase(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

bool SameNameIgnoringCase(const char* left, const char* right) {
    for (; *left != '\0' && *right != '\0'; ++left, ++right)
        if (FoldCase(*left) != FoldCase(*right)) return false;
    return *left == *right;
}

bool ListQuantizers(HostCookie cookie, HostEnumQuantizersFn enumerate, std::vector<QuantizerEntry>& list) {
    list.clear();
    if (enumerate == nullptr) return false;
    int count = 0;
    if (enumerate(cookie, 1, &count, nullptr) == 0) return false;
    list.resize(static_cast<std::size_t>(std::max(count, 0)));
    std::size_t filled = 0;
    for (int call = 0; call < count; ++call) {
        char name[kTextSize] = {};
        int id = 0;
        if (enumerate(cookie, 0, &id, name) != 0) {
            if (filled < list.size()) {
                name[kTextSize - 1] = '\0';
                list[filled++] = {name, id};
            }
        } else if (!list.empty()) {
            // A quantizer the host did not hand over leaves no gap.
            list.pop_back();
        }
    }
    return !list.empty();
}

int FindQuantizer(HostCookie cookie, const char* name, HostEnumQuantizersFn enumerate) {
    if (enumerate == nullptr) return 0;
    int count = 0;
    if (enumerate(cookie, 1, &count, nullptr) == 0 || count <= 0) return 0;
    for (int call = 0; call < count; ++call) {
        char listed[kTextSize] = {};
        int id = 0;
        if (enumerate(cookie, 0, &id, listed) == 0) return 0;
        listed[kTextSize - 1] = '\0';
        if (name == nullptr || *name == '\0' || SameNameIgnoringCase(name, listed)) return id;
    }
    return 0;
}

int FindQuantizerOrFirst(HostCookie cookie, const char* name, HostEnumQuantizersFn enumerate) {
    const int id = FindQuantizer(cookie, name, enumerate);
    return id != 0 ? id : FindQuantizer(cookie, "", enumerate);
}

}  // namespace qorv

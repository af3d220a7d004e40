// PixelMapFunction: the definition of a per-pixel mapping, six programs run
// at their own moments (three prescan programs that may look at the whole
// component first, then three mapping programs, the last of which gives each
// sample's new value) with the five user variables of every mapping.
#pragma once

#include "plugins/common/mapping_function.h"

#include <array>
#include <string>

namespace qorv::pixelfn {

// The program kinds, in their fixed order: the index is the kind's number
// in the file, in the editor's list and among the compiled passes.
enum PassKind : int {
    kPreImage = 0,
    kPreRow = 1,
    kPrePixel = 2,
    kPerImage = 3,
    kPerRow = 4,
    kPerPixel = 5,
};
inline constexpr int kPassCount = 6;

// The element name of a kind in the definition file ("pre-image-function").
const char* PassElementName(int kind);

// The name of a mapping that has not been saved.
inline constexpr const char* kNewFunctionName = "<NEW FUNCTION>";

class PixelMapFunction : public MappingFunction {
  public:
    // Kind 0 is the base's text; kinds 1 to 5 are held here.
    std::string& Source(int kind) { return kind == kPreImage ? text : added_[kind - 1]; }
    const std::string& Source(int kind) const { return kind == kPreImage ? text : added_[kind - 1]; }

    void Reset(const std::string& newName) override;
    void ToDisplayText() override;
    void ToStorageText() override;

  private:
    std::array<std::string, kPassCount - 1> added_;
};

}  // namespace qorv::pixelfn

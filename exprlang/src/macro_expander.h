// Macro expansion in one walk over the program: the text it gives is the
// text that repeated passes over the whole program give (each pass expanding
// the invocations it meets and the next pass what they wrote), but each
// token is read once however deep the macros nest.
#pragma once

#include <cstdint>
#include <string>

#include "exprlang/environment.h"

namespace exprlang {

// Expansion stops with a message past these limits.  The text that the
// macros add, far above what a person's program needs, stays well below
// what exhausts memory or time when nested macros repeat their arguments.
// A macro whose template invokes macros that invoke macros, on and on, is
// given up after kMaxTemplateLevels of that.
inline constexpr std::size_t kMaxAddedText = std::size_t{1} << 22;
inline constexpr int kMaxTemplateLevels = 2050;

enum class ExpansionOutcome : std::uint8_t {
    Done,
    Failed,
    // An invocation whose parts lie partly outside the text that one
    // expansion wrote (an argument of a single ")", or a template that
    // leaves a macro open): only the passes over the whole text give what
    // such programs mean.
    NeedsPasses,
};

// Expands every macro of the text into `expanded`, or gives the message of
// the first failure, as the passes would meet it, in `error`.
ExpansionOutcome ExpandMacroTree(ExprEnvironment& environment, const std::string& text, std::string& expanded,
                                 std::string& error);

}  // namespace exprlang

#include "macro_expander.h"

#include <algorithm>
#include <deque>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "exprlang/parser.h"
#include "exprlang/tokenizer.h"

namespace exprlang {

namespace {

constexpr std::uint32_t kNoMatch = std::numeric_limits<std::uint32_t>::max();
// The shortest that a fresh name is written: "__VAR_1__ ".
constexpr std::size_t kShortestFreshName = 10;

// Tokens read once, with where each "(" closes and where the next macro name
// stands, so that a walk passes over what holds no macro at once.
struct TokenRun {
    std::vector<ExprToken> tokens;
    std::vector<std::uint32_t> match;      // of each "(", its ")"; kNoMatch when it has none
    std::vector<std::uint32_t> nextMacro;  // the first macro name at or after each token
    std::string error;                     // the lexical error that ends the run, if any
};

// Appends the tokens of the text to the run; false at a lexical error.
bool Append(ExprEnvironment& environment, std::string_view text, TokenRun& run) {
    ExprTokenizer tokenizer;
    tokenizer.Start(&environment, std::string(text));
    ExprToken token;
    while (tokenizer.NextToken(token, run.error))
        run.tokens.push_back(token);
    return run.error.empty();
}

void Index(TokenRun& run) {
    const auto count = static_cast<std::uint32_t>(run.tokens.size());
    run.match.assign(count, kNoMatch);
    run.nextMacro.assign(count + 1, count);
    std::vector<std::uint32_t> open;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (run.tokens[i].kind == ExprTokenKind::OpenParen) {
            open.push_back(i);
        } else if (run.tokens[i].kind == ExprTokenKind::CloseParen && !open.empty()) {
            run.match[open.back()] = i;
            open.pop_back();
        }
    }
    for (std::uint32_t i = count; i-- > 0;)
        run.nextMacro[i] = run.tokens[i].kind == ExprTokenKind::Macro ? i : run.nextMacro[i + 1];
}

// A template read once: the stretches of text between its placeholders,
// one after the other in one run.  A stretch is walked as a segment of its
// own, so that nothing pairs or jumps across a placeholder.
struct Template {
    bool valid = true;
    bool readable = true;  // no lexical error in its text
    int variables = 0;     // the fresh numbers that an expansion takes
    int labels = 0;
    TokenRun run;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> texts;  // one more than placeholders
    std::vector<std::pair<char, int>> placeholders;              // '$', '%' or '@', and the digit
};

bool IsPlaceholder(char character) {
    return character == '$' || character == '%' || character == '@';
}

Template ReadTemplate(ExprEnvironment& environment, const MacroEntry& macro) {
    Template result;
    const std::string_view text = macro.templateText != nullptr ? macro.templateText : "";
    const auto stretch = [&](std::string_view piece) {
        const auto begin = static_cast<std::uint32_t>(result.run.tokens.size());
        result.readable = result.readable && Append(environment, piece, result.run);
        result.texts.emplace_back(begin, static_cast<std::uint32_t>(result.run.tokens.size()));
    };
    std::size_t previous = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!IsPlaceholder(text[i])) continue;
        const bool digit = i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '9';
        const int value = digit ? text[i + 1] - '0' : 0;
        if (!digit || (text[i] == '%' && value >= macro.argCount)) {
            result.valid = false;
            return result;
        }
        if (text[i] == '$') result.variables = std::max(result.variables, value + 1);
        if (text[i] == '@') result.labels = std::max(result.labels, value + 1);
        stretch(text.substr(previous, i - previous));
        result.placeholders.emplace_back(text[i], value);
        previous = i + 2;
        ++i;
    }
    stretch(text.substr(previous));
    Index(result.run);
    return result;
}

// A stretch of a sequence: tokens of a run, or a fresh name (no run, one
// place long).
struct Segment {
    const TokenRun* run = nullptr;
    std::uint32_t begin = 0;
    std::uint32_t end = 0;
    // How many templates deep the macro names in it were written: 0 for the
    // program's own.
    std::int32_t templateLevel = 0;
    std::uint32_t expansion = 0;  // a fresh name: the expansion that takes its number
    char freshKind = 0;
    int freshDigit = 0;
};

struct Cursor {
    std::size_t segment = 0;
    std::uint32_t position = 0;
};

// The text that one invocation, or the program, expands to, being walked.
struct Frame {
    std::vector<Segment> sequence;
    Cursor at;
    std::int32_t pass = 1;  // of the invocations met here
    bool heldOpen = false;  // a "(" read and not yet written: it may open an invocation
    bool seenAny = false;
};

// An expansion that takes fresh numbers, in the order of the walk.
struct Expansion {
    std::int32_t pass;
    int variables;
    int labels;
    std::int32_t firstVariable = 0;
    std::int32_t firstLabel = 0;
};

struct FreshName {
    std::size_t position;  // in the text written
    std::uint32_t expansion;
    char kind;
    int digit;
};

class Expander {
  public:
    explicit Expander(ExprEnvironment& environment) : environment_(environment) {}

    ExpansionOutcome Expand(const std::string& text, std::string& expanded, std::string& error);

  private:
    // The first failure by pass, then by place in the pass's text: the one
    // the passes would stop at.
    struct Failure {
        std::int32_t pass;
        std::string message;
        std::size_t expansions;  // how many of the walk's expansions come before it
    };

    bool Normalise(const Frame& frame, Cursor& cursor) const;
    const ExprToken* TokenAt(const Frame& frame, const Cursor& cursor) const;
    void Advance(const Frame& frame, Cursor& cursor) const;
    // Reads one argument from the cursor; false at the end of the frame.
    bool SkipArgument(const Frame& frame, Cursor& cursor) const;
    void AppendSlice(const Frame& frame, const Cursor& from, const Cursor& to,
                     std::vector<Segment>& out) const;
    const Template& TemplateFor(const MacroEntry& macro);

    // One step of the walk of the top frame; false when the walk must end.
    bool Step();
    bool Invocation(std::size_t frameIndex, const MacroEntry& macro, std::int32_t templateLevel);
    // The invocation reads past the end of what wrote it.
    bool OutOfFrame(std::size_t frameIndex, const std::string& message);
    void Fail(std::int32_t pass, std::string message);
    void FailAtOnce(std::string message);
    void Number(std::int32_t lastPass, std::size_t lastExpansions);
    // The limit holds the program as written back and what the macros add;
    // the program's own length is worked out only when the text comes near
    // the limit.  False when the text is past it.
    bool WithinLimit();

    ExprEnvironment& environment_;
    TokenRun source_;
    // Few, as a walk uses a handful; segments point into them, so they never move.
    std::deque<std::pair<const MacroEntry*, Template>> templates_;
    std::vector<Frame> frames_;
    std::vector<Expansion> expansions_;
    std::vector<FreshName> freshNames_;
    std::size_t invocations_ = 0;
    std::size_t sizeLimit_ = 0;
    bool sizeLimitFull_ = false;
    std::string written_;
    std::optional<Failure> failure_;
    bool fatal_ = false;
    bool needsPasses_ = false;
};

bool Expander::Normalise(const Frame& frame, Cursor& cursor) const {
    while (cursor.segment < frame.sequence.size() && cursor.position >= frame.sequence[cursor.segment].end) {
        ++cursor.segment;
        if (cursor.segment < frame.sequence.size()) cursor.position = frame.sequence[cursor.segment].begin;
    }
    return cursor.segment < frame.sequence.size();
}

const ExprToken* Expander::TokenAt(const Frame& frame, const Cursor& cursor) const {
    const Segment& segment = frame.sequence[cursor.segment];
    return segment.run != nullptr ? &segment.run->tokens[cursor.position] : nullptr;  // null: a fresh name
}

void Expander::Advance(const Frame& frame, Cursor& cursor) const {
    ++cursor.position;
    Normalise(frame, cursor);
}

bool Expander::SkipArgument(const Frame& frame, Cursor& cursor) const {
    if (!Normalise(frame, cursor)) return false;
    const ExprToken* token = TokenAt(frame, cursor);
    if (token == nullptr || token->kind != ExprTokenKind::OpenParen) {
        Advance(frame, cursor);
        return true;
    }
    for (int depth = 0;;) {
        if (!Normalise(frame, cursor)) return false;
        const Segment& segment = frame.sequence[cursor.segment];
        token = TokenAt(frame, cursor);
        if (token != nullptr && token->kind == ExprTokenKind::OpenParen &&
            segment.run->match[cursor.position] < segment.end) {
            cursor.position = segment.run->match[cursor.position];  // a whole list at once
        } else if (token != nullptr && token->kind == ExprTokenKind::OpenParen) {
            ++depth;
        } else if (token != nullptr && token->kind == ExprTokenKind::CloseParen) {
            --depth;
        }
        Advance(frame, cursor);
        if (depth == 0) return true;
    }
}

void Expander::AppendSlice(const Frame& frame, const Cursor& from, const Cursor& to,
                           std::vector<Segment>& out) const {
    for (std::size_t index = from.segment; index < frame.sequence.size() && index <= to.segment; ++index) {
        Segment segment = frame.sequence[index];
        if (index == from.segment) segment.begin = from.position;
        if (index == to.segment) segment.end = std::min(segment.end, to.position);
        if (segment.begin < segment.end) out.push_back(segment);
    }
}

const Template& Expander::TemplateFor(const MacroEntry& macro) {
    for (const auto& [entry, read] : templates_) {
        if (entry == &macro) return read;
    }
    return templates_.emplace_back(&macro, ReadTemplate(environment_, macro)).second;
}

void Expander::Fail(std::int32_t pass, std::string message) {
    if (!failure_ || pass < failure_->pass) failure_ = Failure{pass, std::move(message), expansions_.size()};
    // Only what an earlier pass meets can still come first.
    while (!frames_.empty() && frames_.back().pass >= pass)
        frames_.pop_back();
}

void Expander::FailAtOnce(std::string message) {
    failure_ = Failure{std::numeric_limits<std::int32_t>::max(), std::move(message), expansions_.size()};
    fatal_ = true;
}

bool Expander::OutOfFrame(std::size_t frameIndex, const std::string& message) {
    if (frameIndex != 0) {
        needsPasses_ = true;
        return false;
    }
    Fail(frames_[frameIndex].pass, source_.error.empty() ? message : source_.error);
    return true;
}

bool Expander::Invocation(std::size_t frameIndex, const MacroEntry& macro, std::int32_t templateLevel) {
    const std::string_view name = macro.name;
    const std::int32_t pass = frames_[frameIndex].pass;
    // The arguments, each a single token or a list.
    std::vector<std::pair<Cursor, Cursor>> arguments;
    Cursor cursor = frames_[frameIndex].at;
    for (std::int32_t argument = 0; argument < macro.argCount; ++argument) {
        const Cursor start = cursor;
        if (!Normalise(frames_[frameIndex], cursor)) {
            return OutOfFrame(frameIndex, "Not enough arguments for '" + std::string(name) + "' macro!");
        }
        if (!SkipArgument(frames_[frameIndex], cursor)) {
            return OutOfFrame(frameIndex, "Invalid arg#" + std::to_string(macro.argCount) + " for '" +
                                              std::string(name) + "' macro!");
        }
        arguments.emplace_back(start, cursor);
    }
    const auto unclosed = [&] {
        return "Unexpected EOF or too many arguments for '" + std::string(name) + "' macro!";
    };
    if (!Normalise(frames_[frameIndex], cursor)) return OutOfFrame(frameIndex, unclosed());
    const ExprToken* close = TokenAt(frames_[frameIndex], cursor);
    if (close == nullptr || close->kind != ExprTokenKind::CloseParen) {
        Fail(pass, unclosed());
        return true;
    }
    Advance(frames_[frameIndex], cursor);
    frames_[frameIndex].at = cursor;

    const Template& filled = TemplateFor(macro);
    if (!filled.valid) {
        Fail(pass, "Invalid macro definition for '" + std::string(name) + "'");
        return true;
    }
    if (!filled.readable) {
        needsPasses_ = true;  // its lexical error stands where the next pass meets it
        return false;
    }
    if (templateLevel >= kMaxTemplateLevels) {
        FailAtOnce("Macro expansion does not end after " + std::to_string(kMaxTemplateLevels) + " passes!");
        return false;
    }
    // Every built-in macro writes some text of its own, so no program that
    // adds no more than the limit needs more invocations than this.
    if (++invocations_ > sizeLimit_ && !WithinLimit()) {
        FailAtOnce("Macro expansion adds more than " + std::to_string(kMaxAddedText) + " characters!");
        return false;
    }
    const auto expansion = static_cast<std::uint32_t>(expansions_.size());
    if (filled.variables + filled.labels > 0) expansions_.push_back({pass, filled.variables, filled.labels});

    Frame child;
    child.pass = pass + 1;
    child.sequence.reserve(2 * filled.texts.size());
    for (std::size_t piece = 0; piece < filled.texts.size(); ++piece) {
        const auto [begin, end] = filled.texts[piece];
        if (begin < end) child.sequence.push_back({&filled.run, begin, end, templateLevel + 1});
        if (piece == filled.placeholders.size()) break;
        const auto [kind, digit] = filled.placeholders[piece];
        if (kind == '%') {
            const auto& [from, to] = arguments[static_cast<std::size_t>(digit)];
            AppendSlice(frames_[frameIndex], from, to, child.sequence);
        } else {
            Segment fresh;
            fresh.end = 1;
            fresh.expansion = expansion;
            fresh.freshKind = kind;
            fresh.freshDigit = digit;
            child.sequence.push_back(fresh);
        }
    }
    if (!child.sequence.empty()) child.at.position = child.sequence.front().begin;
    frames_.push_back(std::move(child));
    return true;
}

bool Expander::Step() {
    const std::size_t index = frames_.size() - 1;
    Frame& frame = frames_.back();
    if (failure_ && frame.pass >= failure_->pass) {
        frames_.pop_back();
        return true;
    }
    if (!Normalise(frame, frame.at)) {
        if (frame.heldOpen) written_ += '(';
        const bool program = index == 0;
        const std::int32_t pass = frame.pass;
        frames_.pop_back();
        if (program && !source_.error.empty()) Fail(pass, source_.error);
        return true;
    }
    const Segment& segment = frame.sequence[frame.at.segment];
    if (segment.run == nullptr) {
        if (frame.heldOpen) written_ += '(';
        frame.heldOpen = false;
        frame.seenAny = true;
        freshNames_.push_back({written_.size(), segment.expansion, segment.freshKind, segment.freshDigit});
        Advance(frame, frame.at);
        return true;
    }
    const TokenRun& run = *segment.run;
    const std::uint32_t macro = std::min(run.nextMacro[frame.at.position], segment.end);
    if (macro > frame.at.position) {
        // Tokens up to the next macro name are written as they are; a "("
        // just before it is held back, as it may open an invocation.
        if (frame.heldOpen) written_ += '(';
        frame.seenAny = true;
        const bool hold = run.tokens[macro - 1].kind == ExprTokenKind::OpenParen;
        const ExprToken* first = run.tokens.data() + frame.at.position;
        ExprParser::WriteTokens(first, run.tokens.data() + macro - (hold ? 1 : 0), written_);
        frame.heldOpen = hold;
        frame.at.position = macro;
        if (written_.size() + freshNames_.size() * kShortestFreshName > sizeLimit_ && !WithinLimit()) {
            FailAtOnce("Macro expansion adds more than " + std::to_string(kMaxAddedText) + " characters!");
            return false;
        }
        return true;
    }
    const MacroEntry& entry = *run.tokens[macro].macro;
    const std::int32_t templateLevel = segment.templateLevel;
    if (!frame.heldOpen) {
        if (!frame.seenAny && index != 0) {
            needsPasses_ = true;  // the "(" may stand before what wrote this
            return false;
        }
        Fail(frame.pass, std::string("Invalid '") + entry.name + "' macro invocation!");
        return true;
    }
    frame.heldOpen = false;
    frame.seenAny = true;
    Advance(frame, frame.at);
    return Invocation(index, entry, templateLevel);
}

bool Expander::WithinLimit() {
    if (!sizeLimitFull_) {
        std::string original;
        ExprParser::WriteTokens(source_.tokens.data(), source_.tokens.data() + source_.tokens.size(),
                                original);
        sizeLimit_ = original.size() + kMaxAddedText;
        sizeLimitFull_ = true;
    }
    return written_.size() + freshNames_.size() * kShortestFreshName <= sizeLimit_ &&
           invocations_ <= sizeLimit_;
}

// The fresh numbers go out as the passes hand them: pass by pass, and in
// each pass in the order of its text, which is the order of the walk.  Only
// the expansions that the passes reach before a failure take numbers.
void Expander::Number(std::int32_t lastPass, std::size_t lastExpansions) {
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < expansions_.size(); ++i) {
        const std::int32_t pass = expansions_[i].pass;
        if (pass < lastPass || (pass == lastPass && i < lastExpansions)) order.push_back(i);
    }
    std::stable_sort(order.begin(), order.end(), [&](std::size_t left, std::size_t right) {
        return expansions_[left].pass < expansions_[right].pass;
    });
    for (const std::size_t i : order) {
        Expansion& expansion = expansions_[i];
        for (int v = 0; v < expansion.variables; ++v) {
            const std::int32_t number = environment_.NextTempVariableNumber();
            if (v == 0) expansion.firstVariable = number;
        }
        for (int l = 0; l < expansion.labels; ++l) {
            const std::int32_t number = environment_.NextLabelNumber();
            if (l == 0) expansion.firstLabel = number;
        }
    }
}

ExpansionOutcome Expander::Expand(const std::string& text, std::string& expanded, std::string& error) {
    Append(environment_, text, source_);
    Index(source_);
    sizeLimit_ = kMaxAddedText;
    written_.reserve(text.size() + text.size() / 2);

    Frame program;
    program.sequence.push_back({&source_, 0, static_cast<std::uint32_t>(source_.tokens.size()), 0});
    frames_.push_back(std::move(program));
    while (!frames_.empty() && Step()) {
    }
    if (needsPasses_) return ExpansionOutcome::NeedsPasses;
    if (failure_) {
        if (fatal_) {
            Number(std::numeric_limits<std::int32_t>::max(), 0);
        } else {
            Number(failure_->pass, failure_->expansions);
        }
        error = failure_->message;
        return ExpansionOutcome::Failed;
    }
    Number(std::numeric_limits<std::int32_t>::max(), 0);

    // The fresh names in their places.
    expanded.clear();
    expanded.reserve(written_.size() + freshNames_.size() * kShortestFreshName);
    std::size_t copied = 0;
    for (const FreshName& fresh : freshNames_) {
        expanded.append(written_, copied, fresh.position - copied);
        copied = fresh.position;
        const Expansion& expansion = expansions_[fresh.expansion];
        const std::int32_t first = fresh.kind == '$' ? expansion.firstVariable : expansion.firstLabel;
        // The counters wrap, as the environment's do.
        const auto number = static_cast<std::int32_t>(static_cast<std::uint32_t>(first) +
                                                      static_cast<std::uint32_t>(fresh.digit));
        expanded += fresh.kind == '$' ? "__VAR_" : "__LBL_";
        expanded += std::to_string(number);
        expanded += "__ ";
    }
    expanded.append(written_, copied, std::string::npos);
    if (expanded.size() > sizeLimit_) {
        WithinLimit();  // the limit in full
        if (expanded.size() > sizeLimit_) {
            error = "Macro expansion adds more than " + std::to_string(kMaxAddedText) + " characters!";
            return ExpansionOutcome::Failed;
        }
    }
    return ExpansionOutcome::Done;
}

}  // namespace

ExpansionOutcome ExpandMacroTree(ExprEnvironment& environment, const std::string& text, std::string& expanded,
                                 std::string& error) {
    Expander expander(environment);
    return expander.Expand(text, expanded, error);
}

}  // namespace exprlang

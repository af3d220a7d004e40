// The stack form of a program: labels dropped, jumps retargeted, and the
// common arithmetic done in place, alone or together with the constant or
// variable pushed just before it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

#include "code_ops.h"

namespace {

using Op = ExprCode::Op;

// The fused forms follow the plain one: Name2, Name2Constant, Name2Variable.
constexpr int kConstantForm = 1;
constexpr int kVariableForm = 2;

Op Fused(Op plain, int form) {
    return static_cast<Op>(static_cast<int>(plain) + form);
}

}  // namespace

void ExprCode::BuildStackForm(const std::vector<ExprInstruction>& instructions) {
    steps_.clear();
    const std::size_t count = instructions.size();
    std::vector<std::int32_t> position(count + 1, 0);        // step of each instruction
    std::vector<std::pair<std::size_t, std::size_t>> jumps;  // step, target instruction
    for (std::size_t i = 0; i < count; ++i) {
        const ExprInstruction& instruction = instructions[i];
        position[i] = static_cast<std::int32_t>(steps_.size());
        Step step{Op::Call, instruction.integer, instruction.constant, instruction.variable,
                  instruction.native};
        switch (instruction.operation) {
            case ExprOperation::Label:
                continue;  // a label does nothing; jumps land on what follows it
            case ExprOperation::PushConstant:
            case ExprOperation::PushVariable: {
                const bool isConstant = instruction.operation == ExprOperation::PushConstant;
                step.op = isConstant ? Op::PushConstant : Op::PushVariable;
                if (i + 1 < count) {
                    const ExprInstruction& next = instructions[i + 1];
                    const Op binary = next.operation == ExprOperation::Call && next.integer == 2
                                          ? exprlang::code::InPlace(next.native, 2, Op::Call)
                                          : Op::Call;
                    if (binary != Op::Call) {
                        step.op = Fused(binary, isConstant ? kConstantForm : kVariableForm);
                        position[++i] = static_cast<std::int32_t>(steps_.size());
                    }
                }
                break;
            }
            case ExprOperation::Store:
                step.op = Op::Store;
                break;
            case ExprOperation::JumpIfZero:
            case ExprOperation::Jump:
                step.op = instruction.operation == ExprOperation::Jump ? Op::Jump : Op::JumpIfFalse;
                jumps.emplace_back(steps_.size(), i + static_cast<std::size_t>(instruction.integer));
                break;
            case ExprOperation::Call:
                step.op = exprlang::code::InPlace(instruction.native, instruction.integer, Op::Call);
                if (step.op == Op::Call && exprlang::code::IsCounted(instruction.native, instruction.integer))
                    step.op = Op::CountedCall;
                break;
            case ExprOperation::Dim:
                step.op = Op::Dim;
                break;
            case ExprOperation::ArrayRef:
                step.op = Op::ArrayRef;
                break;
            case ExprOperation::ArraySet:
                step.op = Op::ArraySet;
                break;
        }
        steps_.push_back(step);
    }
    position[count] = static_cast<std::int32_t>(steps_.size());
    for (const auto& [step, target] : jumps) {
        Step& jump = steps_[step];
        jump.integer = position[std::min(target, count)] - static_cast<std::int32_t>(step);
        // Only goto jumps backwards: the conditional jumps come from if,
        // whose labels follow them.  So every loop passes a Loop step.
        if (jump.op == Op::Jump && jump.integer <= 0) jump.op = Op::Loop;
    }
}

namespace {

// What a step takes from the stack and what it leaves there.
struct StackEffect {
    std::int32_t takes;
    std::int32_t leaves;
};

StackEffect EffectOf(const ExprCode::Step& step) {
    switch (step.op) {
        case Op::PushConstant:
        case Op::PushVariable:
            return {0, 1};
        case Op::Store:
        case Op::JumpIfFalse:
            return {1, 0};
        case Op::Jump:
        case Op::Loop:
            return {0, 0};
        case Op::Call:
        case Op::CountedCall:
            return {step.integer, 1};
        case Op::Dim:
        case Op::ArraySet:
            return {2, 0};
        case Op::ArrayRef:
            return {1, 1};
#define EXPR_BINARY_EFFECTS(Name) \
    case Op::Name##2:             \
        return {2, 1};            \
    case Op::Name##2Constant:     \
    case Op::Name##2Variable:     \
        return {1, 1};
            EXPR_BINARY_NATIVES(EXPR_BINARY_EFFECTS)
#undef EXPR_BINARY_EFFECTS
#define EXPR_TERNARY_EFFECTS(Name) case Op::Name##3:
            EXPR_TERNARY_NATIVES(EXPR_TERNARY_EFFECTS)
#undef EXPR_TERNARY_EFFECTS
            return {3, 1};
    }
    return {0, 0};
}

// A reach of this or more keeps every value: the stack holds no more.
constexpr std::int64_t kKeepsEverything = static_cast<std::int64_t>(ExprMachine::kMaxStackValues) + 1;
// Within one loop (a set of steps that reach each other), each level of
// nesting may need one more round to settle; a loop that has not settled
// after this many is taken to read without bound, which is safe: its values
// are all kept.
constexpr int kMaxReachRounds = 64;

// The successors of a step: where it may go on.  The end is the step count.
struct Successors {
    std::size_t count = 0;
    std::size_t next[2] = {0, 0};
};

Successors SuccessorsOf(const std::vector<ExprCode::Step>& steps, std::size_t index) {
    const auto clamp = [&](std::int32_t offset) {
        const std::int64_t target = static_cast<std::int64_t>(index) + offset;
        return static_cast<std::size_t>(
            std::clamp<std::int64_t>(target, 0, static_cast<std::int64_t>(steps.size())));
    };
    const ExprCode::Step& step = steps[index];
    Successors successors;
    if (step.op == Op::Jump || step.op == Op::Loop) {
        successors.next[successors.count++] = clamp(step.integer);
    } else if (step.op == Op::JumpIfFalse) {
        successors.next[successors.count++] = index + 1;
        successors.next[successors.count++] = clamp(step.integer);
    } else {
        successors.next[successors.count++] = index + 1;
    }
    return successors;
}

// The groups of steps that reach each other (each loop, and every other
// step alone), in `members`, each group after every group it leads to, so
// that the end comes first; `starts` holds where each group begins.
// Tarjan's method, without recursion: programs run to millions of steps.
struct LoopGroups {
    std::vector<std::uint32_t> members;  // step numbers: a program has fewer than 2^32 steps
    std::vector<std::uint32_t> starts;
};

LoopGroups FindLoopGroups(const std::vector<ExprCode::Step>& steps) {
    const auto count = static_cast<std::uint32_t>(steps.size() + 1);  // the end is a node too
    constexpr std::uint32_t kUnvisited = std::numeric_limits<std::uint32_t>::max();
    const auto successorsOf = [&](std::size_t node) {
        return node == steps.size() ? Successors{} : SuccessorsOf(steps, node);
    };
    std::vector<std::uint32_t> order(count, kUnvisited);
    std::vector<std::uint32_t> low(count, 0);
    std::vector<bool> open(count, false);  // visited, and its group not yet complete
    std::vector<std::uint32_t> pending;
    struct Frame {
        std::uint32_t node;
        std::uint32_t edge;
    };
    std::vector<Frame> frames;
    LoopGroups groups;
    groups.members.reserve(count);
    std::uint32_t counter = 0;
    const auto visit = [&](std::uint32_t node) {
        order[node] = low[node] = counter++;
        pending.push_back(node);
        open[node] = true;
        frames.push_back({node, 0});
    };
    for (std::uint32_t root = 0; root < count; ++root) {
        if (order[root] != kUnvisited) continue;
        visit(root);
        while (!frames.empty()) {
            Frame& frame = frames.back();
            const Successors successors = successorsOf(frame.node);
            if (frame.edge < successors.count) {
                const auto next = static_cast<std::uint32_t>(successors.next[frame.edge++]);
                if (order[next] == kUnvisited) {
                    visit(next);
                } else if (open[next]) {
                    low[frame.node] = std::min(low[frame.node], order[next]);
                }
                continue;
            }
            const std::uint32_t node = frame.node;
            frames.pop_back();
            if (!frames.empty()) low[frames.back().node] = std::min(low[frames.back().node], low[node]);
            if (low[node] != order[node]) continue;
            groups.starts.push_back(static_cast<std::uint32_t>(groups.members.size()));
            std::uint32_t member = 0;
            do {
                member = pending.back();
                pending.pop_back();
                open[member] = false;
                groups.members.push_back(member);
            } while (member != node);
            // From the last step back: the order in which a loop settles soonest.
            std::sort(groups.members.begin() + static_cast<std::ptrdiff_t>(groups.starts.back()),
                      groups.members.end(), std::greater<>());
        }
    }
    groups.starts.push_back(static_cast<std::uint32_t>(groups.members.size()));
    return groups;
}

}  // namespace

// The reach of a step is what it takes, or what the steps after it may take
// beyond what it leaves, whichever is more; the most over every way on.
// Worked out group by group from the end backwards: a group's reach depends
// only on itself and on the groups after it, so a loop elsewhere does not
// change it.  Within a loop the reaches settle by rounds; a loop whose pass
// takes more than it leaves never settles, and it and every step before it
// read without bound.
std::int32_t ExprCode::Reach(std::size_t step) const {
    if (reach_.size() != steps_.size()) ComputeReach();
    return reach_[step];
}

void ExprCode::ComputeReach() const {
    const std::size_t count = steps_.size();
    std::vector<std::int64_t> reach(count + 1, 0);
    reach[count] = kEndReach;
    const auto through = [&](std::size_t index) {
        const StackEffect effect = EffectOf(steps_[index]);
        const Successors successors = SuccessorsOf(steps_, index);
        std::int64_t next = 0;
        for (std::size_t i = 0; i < successors.count; ++i)
            next = std::max(next, reach[successors.next[i]]);
        if (next >= kKeepsEverything) return kKeepsEverything;
        return std::min(kKeepsEverything,
                        std::max<std::int64_t>(effect.takes, next + effect.takes - effect.leaves));
    };
    const LoopGroups groups = FindLoopGroups(steps_);
    for (std::size_t group = 0; group + 1 < groups.starts.size(); ++group) {
        const auto first = groups.members.begin() + static_cast<std::ptrdiff_t>(groups.starts[group]);
        const auto last = groups.members.begin() + static_cast<std::ptrdiff_t>(groups.starts[group + 1]);
        if (*first == count) continue;  // the end
        const Successors alone = SuccessorsOf(steps_, *first);
        const bool loops = last - first > 1 || std::find(alone.next, alone.next + alone.count, *first) !=
                                                   alone.next + alone.count;
        if (!loops) {
            reach[*first] = through(*first);
            continue;
        }
        // Without a pass that takes more than it leaves, no reach in the
        // loop exceeds the most that one of its steps takes or finds on
        // leaving it, plus all that its steps take beyond what they leave.
        std::int64_t bound = 0;
        std::int64_t climb = 0;
        for (auto member = first; member != last; ++member) {
            const StackEffect effect = EffectOf(steps_[*member]);
            bound = std::max(bound, through(*member));
            climb += std::max<std::int64_t>(0, std::int64_t{effect.takes} - effect.leaves);
        }
        bound = std::min(kKeepsEverything, bound + climb);
        bool settled = false;
        bool climbs = false;
        for (int round = 0; round < kMaxReachRounds && !settled && !climbs; ++round) {
            settled = true;
            for (auto member = first; member != last; ++member) {
                const std::int64_t value = through(*member);
                climbs = climbs || value > bound;
                if (value != reach[*member]) {
                    reach[*member] = value;
                    settled = false;
                }
            }
        }
        if (!settled || climbs) {
            for (auto member = first; member != last; ++member)
                reach[*member] = kKeepsEverything;
        }
    }
    reach_.resize(count);
    for (std::size_t index = 0; index < count; ++index) {
        reach_[index] =
            reach[index] < kKeepsEverything ? static_cast<std::int32_t>(reach[index]) : kUnbounded;
    }
}

// Random well-formed programs must give, bit for bit, what a plain recursive
// evaluator of the same tree gives: one that keeps the machine's stack of
// values, so that set and block, which leave no value or several, read and
// pad arguments as the machine does.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <exprlang/builtins.h>

#include "eval_helpers.h"

namespace {

using Values = std::vector<double>;

std::int32_t Truncate(double value) {
    if (!(value >= -9223372036854775808.0 && value < 9223372036854775808.0)) return 0;
    return static_cast<std::int32_t>(
        static_cast<std::uint32_t>(static_cast<std::uint64_t>(static_cast<std::int64_t>(value))));
}
bool Truthy(double value) {
    return !(value == 0.0 || std::isnan(value));
}

struct Function {
    const char* name;
    int minArgs;
    int maxArgs;
    std::function<double(const Values&)> apply;
};

const std::vector<Function>& Functions() {
    static const std::vector<Function> functions = {
        {"add", 0, 4,
         [](const Values& a) {
             double r = 0.0;
             for (auto i = a.size(); i-- > 0;)
                 r = r + a[i];
             return r;
         }},
        {"mul", 0, 4,
         [](const Values& a) {
             double r = 1.0;
             for (auto i = a.size(); i-- > 0;)
                 r = r * a[i];
             return r;
         }},
        {"sub", 2, 4,
         [](const Values& a) {
             double r = a[0];
             for (std::size_t i = 1; i < a.size(); ++i)
                 r = r - a[i];
             return r;
         }},
        {"div", 1, 4,
         [](const Values& a) {
             double r = a[0];
             for (std::size_t i = a.size() - 1; i >= 1; --i)
                 r = r / a[i];
             return r;
         }},
        {"unisub", 1, 3,
         [](const Values& a) {
             double r = 1.0;
             for (double v : a)
                 r = r - v;
             return r;
         }},
        {"lt", 2, 3,
         [](const Values& a) {
             for (std::size_t i = 0; i + 1 < a.size(); ++i)
                 if (a[i] >= a[i + 1]) return 0.0;
             return -1.0;
         }},
        {"le", 2, 3,
         [](const Values& a) {
             for (std::size_t i = 0; i + 1 < a.size(); ++i)
                 if (a[i] > a[i + 1]) return 0.0;
             return -1.0;
         }},
        {"gt", 2, 3,
         [](const Values& a) {
             for (std::size_t i = 0; i + 1 < a.size(); ++i)
                 if (!(a[i] > a[i + 1])) return 0.0;
             return -1.0;
         }},
        {"ge", 2, 3,
         [](const Values& a) {
             for (std::size_t i = 0; i + 1 < a.size(); ++i)
                 if (!(a[i] >= a[i + 1])) return 0.0;
             return -1.0;
         }},
        {"eq", 2, 3,
         [](const Values& a) {
             for (std::size_t i = 1; i < a.size(); ++i)
                 if (a[i] < a[0] || a[i] > a[0]) return 0.0;
             return -1.0;
         }},
        {"ne", 2, 3,
         [](const Values& a) {
             for (std::size_t i = 1; i < a.size(); ++i)
                 if (!(a[i] < a[0] || a[i] > a[0])) return 0.0;
             return -1.0;
         }},
        {"min", 2, 3,
         [](const Values& a) {
             double r = a[0];
             for (std::size_t i = a.size() - 1; i >= 1; --i)
                 if (r > a[i]) r = a[i];
             return r;
         }},
        {"max", 2, 3,
         [](const Values& a) {
             double r = a[0];
             for (std::size_t i = a.size() - 1; i >= 1; --i)
                 if (r < a[i] || std::isnan(r) || std::isnan(a[i])) r = a[i];
             return r;
         }},
        {"and", 0, 3,
         [](const Values& a) {
             std::int32_t r = -1;
             for (double v : a)
                 r &= Truncate(v);
             return double(r);
         }},
        {"xor", 0, 3,
         [](const Values& a) {
             std::int32_t r = 0;
             for (double v : a)
                 r ^= Truncate(v);
             return double(r);
         }},
        {"not", 1, 1, [](const Values& a) { return double(~Truncate(a[0])); }},
        {"frac", 1, 1, [](const Values& a) { return a[0] - Truncate(a[0]); }},
        {"sin", 1, 1, [](const Values& a) { return std::sin(a[0]); }},
        {"sqrt", 1, 1, [](const Values& a) { return std::sqrt(a[0]); }},
        {"neg", 1, 1, [](const Values& a) { return -a[0]; }},
        {"sqr", 1, 1, [](const Values& a) { return a[0] * a[0]; }},
        {"clamp", 3, 3,
         [](const Values& a) {
             return (a[0] < a[1] || std::isnan(a[0])) ? a[1] : (a[0] > a[2] ? a[2] : a[0]);
         }},
        {"lerp", 3, 3, [](const Values& a) { return (1.0 - a[2]) * a[0] + a[1] * a[2]; }},
        {"mod", 2, 3,
         [](const Values& a) {
             double r = a[0];
             for (std::size_t i = 1; i < a.size(); ++i)
                 r = std::fmod(r, a[i]);
             return r;
         }},
    };
    return functions;
}

struct Node {
    enum class Kind { Number, Variable, Call, If, Aref, Set, Block } kind;
    double number = 0.0;
    std::string name;
    const Function* function = nullptr;
    std::vector<std::unique_ptr<Node>> children;
};

const char* const kVariables[] = {"x", "y", "Zed"};
const double kConstants[] = {0.0, -0.0, 1.0, 2.0, 3.0, 0.5, -1.5, 1e-7, 12345.678, 0.1};

class Generator {
  public:
    explicit Generator(std::uint32_t seed) : random_(seed) {}

    std::unique_ptr<Node> Make(int depth) {
        auto node = std::make_unique<Node>();
        const int choice = depth <= 0 ? Pick(2) : Pick(12);
        if (choice == 0) {
            node->kind = Node::Kind::Number;
            node->number = kConstants[Pick(static_cast<int>(std::size(kConstants)))];
        } else if (choice == 1) {
            node->kind = Node::Kind::Variable;
            node->name = kVariables[Pick(3)];
        } else if (choice == 2) {
            node->kind = Node::Kind::If;
            for (int i = 0; i < 3; ++i)
                node->children.push_back(Make(depth - 1));
        } else if (choice == 3) {
            node->kind = Node::Kind::Aref;
            node->children.push_back(Make(depth - 1));
        } else if (choice == 4) {
            node->kind = Node::Kind::Set;
            node->name = kVariables[Pick(3)];
            node->children.push_back(Make(depth - 1));
        } else if (choice == 5) {
            node->kind = Node::Kind::Block;
            for (int count = Pick(4); count > 0; --count)
                node->children.push_back(Make(depth - 1));
        } else {
            node->kind = Node::Kind::Call;
            node->function =
                &Functions()[static_cast<std::size_t>(Pick(static_cast<int>(Functions().size())))];
            const int count =
                node->function->minArgs + Pick(node->function->maxArgs - node->function->minArgs + 1);
            for (int i = 0; i < count; ++i)
                node->children.push_back(Make(depth - 1));
        }
        return node;
    }

  private:
    int Pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(random_); }
    std::mt19937 random_;
};

void WriteText(const Node& node, std::string& text) {
    switch (node.kind) {
        case Node::Kind::Number: {
            char buffer[64];
            const auto end =
                std::to_chars(buffer, buffer + sizeof buffer, node.number, std::chars_format::fixed).ptr;
            text.append(buffer, end);
            return;
        }
        case Node::Kind::Variable:
            text += node.name;
            return;
        case Node::Kind::If:
            text += "(if";
            break;
        case Node::Kind::Aref:
            text += "(aref table";
            break;
        case Node::Kind::Set:
            text += "(set " + node.name;
            break;
        case Node::Kind::Block:
            text += "(block";
            break;
        case Node::Kind::Call:
            text += '(';
            text += node.function->name;
            break;
    }
    for (const auto& child : node.children) {
        text += ' ';
        WriteText(*child, text);
    }
    text += ')';
}

const Values kTable = {0.25, -4.0, 1e9};

// The machine's rules: taking from an empty stack gives 0, and a call that
// finds fewer values than it has arguments reads 0 for the lowest ones.
double Pop(Values& stack) {
    if (stack.empty()) return 0.0;
    const double value = stack.back();
    stack.pop_back();
    return value;
}

void Reference(const Node& node, ExprEnvironment& environment, Values& stack) {
    switch (node.kind) {
        case Node::Kind::Number:
            stack.push_back(node.number);
            return;
        case Node::Kind::Variable:
            stack.push_back(environment.GetVariable(node.name.c_str()));
            return;
        case Node::Kind::If:
            Reference(*node.children[0], environment, stack);
            Reference(*node.children[Truthy(Pop(stack)) ? 1 : 2], environment, stack);
            return;
        case Node::Kind::Aref: {
            Reference(*node.children[0], environment, stack);
            const std::int32_t index = Truncate(Pop(stack));
            stack.push_back(index >= 0 && index < static_cast<std::int32_t>(kTable.size())
                                ? kTable[static_cast<std::size_t>(index)]
                                : 0.0);
            return;
        }
        case Node::Kind::Set:
            Reference(*node.children[0], environment, stack);
            environment.SetVariableByName(node.name.c_str(), Pop(stack));
            return;
        case Node::Kind::Block:
            for (const auto& child : node.children)
                Reference(*child, environment, stack);
            return;
        case Node::Kind::Call: {
            for (const auto& child : node.children)
                Reference(*child, environment, stack);
            Values args(node.children.size(), 0.0);
            for (std::size_t i = args.size(); i-- > 0 && !stack.empty();)
                args[i] = Pop(stack);
            stack.push_back(node.function->apply(args));
            return;
        }
    }
}

// The same bits, except that every NaN is as good as any other: which one an
// operation on two NaNs passes on depends on the order in which the compiler
// puts its operands, and no program can tell them apart (truth, comparisons,
// abs, sign and the conversion to samples treat them all alike).
std::uint64_t Canonical(double value) {
    return std::isnan(value) ? Bits(std::numeric_limits<double>::quiet_NaN()) : Bits(value);
}

const Values kPiled = {0.0, 1.0, 2.0};  // what kPileOfThree leaves

}  // namespace

TEST(ExprRandomPrograms, AgreeBitForBitWithARecursiveEvaluator) {
    constexpr int kPrograms = 3000;
    constexpr int kMaxDepth = 6;
    const double inputs[][3] = {{0.3, -2.0, 7.0}, {0.0, -0.0, 1e300}, {-1.0, 0.5, std::nan("")}};
    Generator generator(20240611);
    for (int i = 0; i < kPrograms; ++i) {
        std::unique_ptr<Node> tree = generator.Make(1 + i % kMaxDepth);
        std::string text;
        WriteText(*tree, text);
        for (const bool piled : {false, true}) {
            const std::string source = piled ? kPileOfThree + text : text;
            ExprFunction program(source.c_str());
            ExprEnvironment* environment = program.GetEnvironment();
            environment->FindOrCreateVariable("table")->array = kTable;
            ASSERT_TRUE(program.Compile()) << source << ": " << program.CompileError();
            for (const auto& input : inputs) {
                const auto setInputs = [&] {
                    for (int v = 0; v < 3; ++v)
                        environment->FindOrCreateVariable(kVariables[v])->value = input[v];
                };
                setInputs();
                Values stack = piled ? kPiled : Values{};
                Reference(*tree, *environment, stack);
                const double expected = stack.empty() ? 0.0 : stack.back();
                Values variables;
                for (const char* name : kVariables)
                    variables.push_back(environment->GetVariable(name));
                setInputs();
                const double actual = program.Evaluate();
                ASSERT_EQ(Canonical(actual), Canonical(expected))
                    << source << " gave " << actual << ", expected " << expected;
                for (int v = 0; v < 3; ++v) {
                    ASSERT_EQ(Canonical(environment->GetVariable(kVariables[v])), Canonical(variables[v]))
                        << source << ": " << kVariables[v];
                }
            }
        }
    }
}

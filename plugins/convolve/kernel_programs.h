// The five kinds of program in a kernel, each the expression language's
// program with the names that its kind sees declared before every parse; and
// the list natives of the reduction and combination programs.
#pragma once

#include <exprlang/program.h>

#include <cstddef>

namespace qorv {

// The per-image, computed-mask, per-row and per-pixel programs.
class KernelProgram : public ExprFunction {
  public:
    using ExprFunction::ExprFunction;
    ~KernelProgram() override;
    void DeclareSymbols() override;
};

// A mask's cell program.
class CellProgram : public ExprFunction {
  public:
    using ExprFunction::ExprFunction;
    ~CellProgram() override;
    void DeclareSymbols() override;
};

// A list of doubles lent to a program for one run: the cell values of a
// mask or the masks' results.  The natives sort it in place.
struct ValueList {
    double* values = nullptr;
    std::size_t count = 0;
};

// A program that condenses a list: the natives find it through the machine's
// owner.  The list is set by the engine before each run; copies start
// without one.
class ListProgram : public ExprFunction {
  public:
    using ExprFunction::ExprFunction;
    ListProgram(const ListProgram& other) : ExprFunction(other) {}
    ListProgram& operator=(const ListProgram& other) {
        ExprFunction::operator=(other);
        return *this;
    }
    ~ListProgram() override;

    void SetList(double* values, std::size_t count) { list_ = {values, count}; }
    const ValueList& List() const { return list_; }

  private:
    ValueList list_;
};

// A mask's reduction program: the cell natives, then X, Y and Val0.
class ReduceProgram : public ListProgram {
  public:
    using ListProgram::ListProgram;
    ~ReduceProgram() override;
    void DeclareSymbols() override;

    // The number of histogram bins of "modecell".
    void SetBinCount(unsigned bins) { binCount_ = bins; }
    unsigned BinCount() const { return binCount_; }

  private:
    unsigned binCount_ = 0;
};

// A mask's bias program.
class BiasProgram : public ExprFunction {
  public:
    using ExprFunction::ExprFunction;
    ~BiasProgram() override;
    void DeclareSymbols() override;
};

// The combination program: the result natives, then Val0.
class CombineProgram : public ListProgram {
  public:
    using ListProgram::ListProgram;
    ~CombineProgram() override;
    void DeclareSymbols() override;
};

// The natives, for the engine's fast paths that run what a program would.
namespace natives {
// The sum of the values in order, from 0: "addcells" and the engine's
// reduction and combination when the kernel has no program for them.
double Sum(const double* values, std::size_t count);
// The k-th largest value (1-based, truncated); sorts the list in place,
// largest first, values that are not a number last.  0 outside the list.
double RankValue(double* values, std::size_t count, double position);
// The order in which the rank natives sort: largest first, values that are
// not a number last.
void SortDescending(double* values, std::size_t count);
// Whether the program is one call of "rankcell" with a constant position,
// which the engine may then run as RankValue itself.
bool IsSingleRankCall(const ExprFunction& program, double& position);
}  // namespace natives

}  // namespace qorv

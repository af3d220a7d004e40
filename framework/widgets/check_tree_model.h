// The items of a check-tree combo box: a tree, kept as a list in tree order
// with a level per item, whose root ticks and unticks everything below it.
// A parent is ticked exactly when all its children are.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace qorv {

struct CheckTreeItem {
    std::string name;
    int key = 0;
    int level = 0;
    int ticked = 0;
};

class CheckTreeModel {
  public:
    // Called for every item that a change visits, changed or not.
    using Callback = std::function<void(int key, int ticked)>;

    virtual ~CheckTreeModel() = default;

    // The first item added also makes the root: same name, key 0, level 0.
    void AddItem(const std::string& name, int key, int level);
    // The first item with that key; the change spreads down and up.
    void SetItemTicked(int key, int ticked);
    // The item at a position of the list, as a tick in the tree sets it.
    void SetTickedAt(std::size_t index, int ticked);
    int IsItemTicked(int key) const;
    // "<ALL>" when the root is ticked, else the ticked items of the deepest
    // level joined by ", ".
    std::string ItemsText() const;

    const std::vector<CheckTreeItem>& items() const { return items_; }
    int maxLevel() const { return maxLevel_; }

    Callback callback;

    static constexpr const char* kAllText = "<ALL>";

  private:
    void Report(const CheckTreeItem& item) const;
    void Spread(std::size_t index);

    std::vector<CheckTreeItem> items_;
    int maxLevel_ = 0;
};

}  // namespace qorv

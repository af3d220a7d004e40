#include "framework/widgets/check_tree_model.h"

#include <algorithm>

namespace qorv {

void CheckTreeModel::AddItem(const std::string& name, int key, int level) {
    if (items_.empty()) items_.push_back({name, 0, 0, 0});
    items_.push_back({name, key, level, 0});
    maxLevel_ = std::max(maxLevel_, level);
}

void CheckTreeModel::SetItemTicked(int key, int ticked) {
    const auto found = std::find_if(items_.begin(), items_.end(),
                                    [key](const CheckTreeItem& item) { return item.key == key; });
    if (found == items_.end()) return;
    SetTickedAt(static_cast<std::size_t>(found - items_.begin()), ticked);
}

void CheckTreeModel::SetTickedAt(std::size_t index, int ticked) {
    if (index >= items_.size()) return;
    items_[index].ticked = ticked != 0 ? 1 : 0;
    Report(items_[index]);
    Spread(index);
}

int CheckTreeModel::IsItemTicked(int key) const {
    for (const CheckTreeItem& item : items_)
        if (item.key == key) return item.ticked;
    return 0;
}

std::string CheckTreeModel::ItemsText() const {
    if (items_.empty()) return {};
    if (items_.front().ticked != 0) return kAllText;
    std::string text;
    for (const CheckTreeItem& item : items_) {
        if (item.level != maxLevel_ || item.ticked == 0 || &item == &items_.front()) continue;
        if (!text.empty()) text += ", ";
        text += item.name;
    }
    return text;
}

void CheckTreeModel::Report(const CheckTreeItem& item) const {
    if (callback) callback(item.key, item.ticked);
}

void CheckTreeModel::Spread(std::size_t index) {
    const CheckTreeItem& changed = items_[index];
    // Down: the whole subtree takes the item's state.
    for (std::size_t i = index + 1; i < items_.size() && items_[i].level > changed.level; ++i) {
        items_[i].ticked = changed.ticked;
        Report(items_[i]);
    }
    // Up: level by level from the deepest, each parent from its children.
    for (int level = maxLevel_; level >= 1; --level) {
        int unticked = 0;
        for (std::size_t i = items_.size(); i-- > 0;) {
            CheckTreeItem& item = items_[i];
            if (item.level == level) {
                unticked += item.ticked == 0 ? 1 : 0;
            } else if (item.level == level - 1) {
                item.ticked = unticked == 0 ? 1 : 0;
                Report(item);
                unticked = 0;
            }
        }
    }
}

}  // namespace qorv

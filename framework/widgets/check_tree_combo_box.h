// A control that looks like a drop-down combo box but drops down a tree of
// tickable items under the root "<ALL>".  The processor dialogs use it for
// the components whose histograms are shown.  Its face shows the ticked
// items, or "<ALL>", with the full text as tooltip; every tick is reported
// to the owner through the model's callback.  A click, F4 or Alt with Up or
// Down opens and closes the tree; inside it Space ticks the current item and
// Escape, Enter or F4 close it.
#pragma once

#include "framework/widgets/check_tree_model.h"
#include "platform/button.h"

#include <QIcon>
#include <QString>
#include <QTreeWidget>

#include <memory>
#include <vector>

namespace qorv {

class CCheckTreeComboBox;

// The drop-down: a pop-up tree window, made on first use.
class CCheckTreePopup : public QTreeWidget {
    Q_OBJECT

  public:
    explicit CCheckTreePopup(CCheckTreeComboBox& owner);

    // Builds the tree from the model.
    void Fill();
    // Sets the tree's checks from the model.
    void ShowTicks();

  protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    void OnItemChanged(QTreeWidgetItem* item);

    CCheckTreeComboBox& owner_;
    std::vector<QTreeWidgetItem*> byIndex_;  // tree items by model index; owned by the tree
    bool settingTicks_ = false;
};

class CCheckTreeComboBox : public CButton {
    Q_OBJECT

  public:
    explicit CCheckTreeComboBox(QWidget* parent = nullptr);
    ~CCheckTreeComboBox() override;

    void AddItem(const QString& name, int key, int level);
    void SetItemTicked(int key, bool ticked);
    int IsItemTicked(int key) const;
    // Images of the tree: the root, inner items, items at the deepest level.
    void SetImageList(std::vector<QIcon> images);
    const std::vector<QIcon>& ImageList() const { return images_; }
    QString ItemsText() const;

    CheckTreeModel& model() { return model_; }
    const CheckTreeModel& model() const { return model_; }

    void ShowDropDown();
    void HideDropDown();
    bool IsDroppedDown() const;
    // The tree, or null before the first drop-down.
    CCheckTreePopup* popup() const { return popup_.get(); }

    // Brings the face text and tooltip up to date with the model.
    void UpdateFace();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr int kPopupHeight = 220;
    static constexpr int kMaxTooltipLength = 1000;
    static constexpr int kTooltipKeep = 997;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

  private:
    friend class CCheckTreePopup;
    void Toggle();

    CheckTreeModel model_;
    std::vector<QIcon> images_;
    std::unique_ptr<CCheckTreePopup> popup_;
};

}  // namespace qorv

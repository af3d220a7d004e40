#include "framework/widgets/check_tree_combo_box.h"

#include <qdrawutil.h>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyleOptionFocusRect>

#include <algorithm>

namespace qorv {
namespace {

constexpr int kArrowButtonWidth = 16;
constexpr int kFrameWidth = 2;
constexpr int kTextInset = 2;
constexpr int kArrowLines = 4;  // 7, 5, 3 and 1 pixels wide
constexpr int kIndexRole = Qt::UserRole;
constexpr int kHintWidth = 200;
constexpr int kHintExtraHeight = 8;

enum TreeImage : std::size_t { kRootImage = 0, kInnerImage = 1, kLeafImage = 2 };

bool IsToggleKey(const QKeyEvent& event) {
    if (event.key() == Qt::Key_F4) return true;
    return (event.modifiers() & Qt::AltModifier) &&
           (event.key() == Qt::Key_Up || event.key() == Qt::Key_Down);
}

}  // namespace

// --- the drop-down ------------------------------------------------------------

CCheckTreePopup::CCheckTreePopup(CCheckTreeComboBox& owner) : QTreeWidget(nullptr), owner_(owner) {
    setWindowFlags(Qt::Popup);
    setHeaderHidden(true);
    setRootIsDecorated(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragDropMode(QAbstractItemView::NoDragDrop);
    setAllColumnsShowFocus(true);
    setAccessibleName(owner.accessibleName());
    connect(this, &QTreeWidget::itemChanged, this, &CCheckTreePopup::OnItemChanged);
}

void CCheckTreePopup::Fill() {
    settingTicks_ = true;
    clear();
    byIndex_.clear();
    const std::vector<CheckTreeItem>& items = owner_.model().items();
    const int maxLevel = owner_.model().maxLevel();
    const std::vector<QIcon>& images = owner_.ImageList();
    auto imageFor = [&](std::size_t index, int level) {
        const std::size_t image = index == 0 ? kRootImage : level == maxLevel ? kLeafImage : kInnerImage;
        return image < images.size() ? images[image] : QIcon();
    };
    // The latest item of each level is the parent of the next deeper one.
    std::vector<QTreeWidgetItem*> latest(static_cast<std::size_t>(maxLevel) + 1, nullptr);
    for (std::size_t index = 0; index < items.size(); ++index) {
        const CheckTreeItem& item = items[index];
        const QString text =
            index == 0 ? QString::fromUtf8(CheckTreeModel::kAllText) : QString::fromStdString(item.name);
        QTreeWidgetItem* parent = item.level > 0 ? latest[static_cast<std::size_t>(item.level - 1)] : nullptr;
        auto* node =
            parent != nullptr ? new QTreeWidgetItem(parent, {text}) : new QTreeWidgetItem(this, {text});
        node->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        node->setData(0, kIndexRole, static_cast<int>(index));
        node->setCheckState(0, Qt::Unchecked);
        node->setIcon(0, imageFor(index, item.level));
        latest[static_cast<std::size_t>(std::max(item.level, 0))] = node;
        byIndex_.push_back(node);
    }
    if (!byIndex_.empty()) byIndex_.front()->setExpanded(true);
    settingTicks_ = false;
}

void CCheckTreePopup::ShowTicks() {
    settingTicks_ = true;
    const std::vector<CheckTreeItem>& items = owner_.model().items();
    for (std::size_t index = 0; index < items.size() && index < byIndex_.size(); ++index)
        byIndex_[index]->setCheckState(0, items[index].ticked != 0 ? Qt::Checked : Qt::Unchecked);
    settingTicks_ = false;
}

void CCheckTreePopup::OnItemChanged(QTreeWidgetItem* item) {
    if (settingTicks_ || item == nullptr) return;
    const int index = item->data(0, kIndexRole).toInt();
    owner_.model().SetTickedAt(static_cast<std::size_t>(index), item->checkState(0) == Qt::Checked ? 1 : 0);
    ShowTicks();
    owner_.UpdateFace();
}

bool CCheckTreePopup::event(QEvent* event) {
    // While the tree is open every press comes here; one outside it would
    // be dropped by the scroll area, so it closes the tree.  Qt then hands
    // the press on to the control under the mouse, which so gets its click,
    // except the face: a click on it only closes the tree.
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (!rect().contains(mouse->position().toPoint())) {
            const QPoint onFace = owner_.mapFromGlobal(mouse->globalPosition().toPoint());
            setAttribute(Qt::WA_NoMouseReplay, owner_.rect().contains(onFace));
            hide();
            return true;
        }
    }
    return QTreeWidget::event(event);
}

void CCheckTreePopup::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Escape:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            hide();
            return;
        default:
            break;
    }
    if (IsToggleKey(*event)) {
        hide();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void CCheckTreePopup::hideEvent(QHideEvent* event) {
    QTreeWidget::hideEvent(event);
    owner_.UpdateFace();
    owner_.update();
}

// --- the face -------------------------------------------------------------------

CCheckTreeComboBox::CCheckTreeComboBox(QWidget* parent) : CButton(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, &CCheckTreeComboBox::Toggle);
}

CCheckTreeComboBox::~CCheckTreeComboBox() = default;

void CCheckTreeComboBox::AddItem(const QString& name, int key, int level) {
    model_.AddItem(name.toStdString(), key, level);
    if (popup_) popup_->Fill();
    UpdateFace();
}

void CCheckTreeComboBox::SetItemTicked(int key, bool ticked) {
    model_.SetItemTicked(key, ticked ? 1 : 0);
    if (popup_) popup_->ShowTicks();
    UpdateFace();
}

int CCheckTreeComboBox::IsItemTicked(int key) const {
    return model_.IsItemTicked(key);
}

void CCheckTreeComboBox::SetImageList(std::vector<QIcon> images) {
    images_ = std::move(images);
    if (popup_) popup_->Fill();
}

QString CCheckTreeComboBox::ItemsText() const {
    return QString::fromStdString(model_.ItemsText());
}

bool CCheckTreeComboBox::IsDroppedDown() const {
    return popup_ && popup_->isVisible();
}

void CCheckTreeComboBox::Toggle() {
    if (IsDroppedDown()) {
        HideDropDown();
    } else {
        ShowDropDown();
    }
}

void CCheckTreeComboBox::ShowDropDown() {
    if (!popup_) {
        popup_ = std::make_unique<CCheckTreePopup>(*this);
        popup_->Fill();
    }
    popup_->ShowTicks();
    QTreeWidgetItem* current = popup_->currentItem();
    if (current == nullptr) current = popup_->topLevelItem(0);
    if (current != nullptr) popup_->setCurrentItem(current);
    popup_->setGeometry(QRect(mapToGlobal(QPoint(0, height())), QSize(width(), kPopupHeight)));
    popup_->show();
    popup_->setFocus(Qt::PopupFocusReason);
    UpdateFace();
    update();
}

void CCheckTreeComboBox::HideDropDown() {
    if (popup_) popup_->hide();
}

void CCheckTreeComboBox::UpdateFace() {
    QString tip = IsDroppedDown() ? QString() : ItemsText();
    if (tip.size() > kMaxTooltipLength) tip = tip.left(kTooltipKeep) + QStringLiteral("...");
    setToolTip(tip);
    setAccessibleDescription(ItemsText());
    update();
}

QSize CCheckTreeComboBox::sizeHint() const {
    const int height =
        std::max(fontMetrics().height() + kHintExtraHeight, kArrowButtonWidth + 2 * kFrameWidth);
    return {kHintWidth, height};
}

QSize CCheckTreeComboBox::minimumSizeHint() const {
    return {kArrowButtonWidth * 4, sizeHint().height()};
}

void CCheckTreeComboBox::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    const QPalette& colours = palette();
    // A sunken edge, the window colour inside.
    qDrawWinPanel(&painter, rect(), colours, true);
    const QRect inside = rect().adjusted(kFrameWidth, kFrameWidth, -kFrameWidth, -kFrameWidth);
    painter.fillRect(inside, colours.color(QPalette::Base));

    QRect button = inside;
    button.setLeft(inside.right() - kArrowButtonWidth + 1);
    const QRect textArea = inside.adjusted(1, 1, -kArrowButtonWidth - 1, -1);
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = textArea;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
    painter.setPen(colours.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    const QRect textRect = textArea.adjusted(kTextInset, 0, -kTextInset, 0);
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     fontMetrics().elidedText(ItemsText(), Qt::ElideRight, textRect.width()));

    const bool pressed = isDown() || IsDroppedDown();
    if (pressed) {
        painter.setPen(colours.color(QPalette::Dark));
        painter.setBrush(colours.color(QPalette::Button));
        painter.drawRect(button.adjusted(0, 0, -1, -1));
    } else {
        qDrawWinButton(&painter, button, colours, false, &colours.brush(QPalette::Button));
    }
    // The arrow: lines of 7, 5, 3 and 1 pixels below each other.
    painter.setPen(colours.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    const QPoint centre = button.center() + (pressed ? QPoint(1, 1) : QPoint(0, 0));
    for (int line = 0; line < kArrowLines; ++line) {
        const int half = kArrowLines - 1 - line;
        const int y = centre.y() - kArrowLines / 2 + line + 1;
        painter.drawLine(centre.x() - half, y, centre.x() + half, y);
    }
}

void CCheckTreeComboBox::keyPressEvent(QKeyEvent* event) {
    if (IsToggleKey(*event)) {
        Toggle();
        return;
    }
    switch (event->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Space:
            event->accept();
            return;
        default:
            CButton::keyPressEvent(event);
    }
}

void CCheckTreeComboBox::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space) {
        event->accept();
        return;
    }
    CButton::keyReleaseEvent(event);
}

}  // namespace qorv

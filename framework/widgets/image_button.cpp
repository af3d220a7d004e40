#include "framework/widgets/image_button.h"

#include "platform/shell.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

#include <algorithm>

namespace qorv {
namespace {

// Space between the edge and an icon that sits beside or above the caption,
// and between the icon and the caption's area.
constexpr int kIconGap = 3;
// The focus rectangle lies this far inside the button.
constexpr int kFocusInset = 3;
// Room around the content in the size hint.
constexpr int kHintMargin = 5;
constexpr int kHintTextPadding = 6;
constexpr int kCaptionFlags = Qt::AlignCenter | Qt::TextWordWrap | Qt::TextShowMnemonic;
// Below this lightness a button face counts as dark.
constexpr int kDarkFaceLightness = 128;

void FillLine(QPainter& painter, int x, int y, int width, int height, const QColor& colour) {
    painter.fillRect(QRect(x, y, width, height), colour);
}

// A one-pixel frame: top and left edges in one colour, bottom and right in
// the other.
void Draw3dRect(QPainter& painter, const QRect& area, const QColor& topLeft, const QColor& bottomRight) {
    const int x = area.x();
    const int y = area.y();
    const int width = area.width();
    const int height = area.height();
    FillLine(painter, x, y, width - 1, 1, topLeft);
    FillLine(painter, x, y, 1, height - 1, topLeft);
    FillLine(painter, x + width - 1, y, 1, height, bottomRight);
    FillLine(painter, x, y + height - 1, width, 1, bottomRight);
}

void DrawFrame(QPainter& painter, const QRect& area, const QColor& colour) {
    Draw3dRect(painter, area, colour, colour);
}

}  // namespace

CImageButton::CImageButton(QWidget* parent) : CButton(parent) {
    setAttribute(Qt::WA_Hover);
    SetDefaultColors();
    // Connected first, so that it runs before the dialog's own handler.
    connect(this, &QAbstractButton::clicked, this, &CImageButton::OnOwnClick);
}

bool CImageButton::SetIcon(int activeId, int inactiveId, FindResourceFn find) {
    const QIcon inactive = inactiveId != 0 ? LoadSvgIcon(inactiveId, find) : QIcon();
    return SetIcons(LoadSvgIcon(activeId, find), inactive);
}

bool CImageButton::SetIcons(const QIcon& active, const QIcon& inactive) {
    const QSize size = IconSize(active);
    const bool valid = !size.isEmpty();
    iconActive_ = valid ? active : QIcon();
    iconInactive_ = valid ? inactive : QIcon();
    iconSize_ = valid ? size : QSize();
    updateGeometry();
    update();
    return valid;
}

void CImageButton::SetIconAlignment(IconAlignment alignment) {
    iconAlignment_ = alignment;
    updateGeometry();
    update();
}

void CImageButton::SetFlat(bool flat) {
    flat_ = flat;
    setFlat(flat);
    update();
}

void CImageButton::SetCheck(bool checked) {
    if (isCheckable()) setChecked(checked);
}

bool CImageButton::GetCheck() const {
    return isCheckable() && isChecked();
}

void CImageButton::SetDefaultColors() {
    const ColourPair face{palette().color(QPalette::Button), palette().color(QPalette::ButtonText)};
    activeColours_ = face;
    inactiveColours_ = face;
    focusedColours_ = face;
    update();
}

void CImageButton::SetTooltipText(const QString& text, bool activate) {
    if (text.isNull()) return;
    tooltip_ = text;
    setToolTip(activate ? tooltip_ : QString());
    if (this->text().isEmpty()) setAccessibleName(tooltip_);
}

void CImageButton::SetURL(const QString& url) {
    url_ = url.left(kMaxUrlLength);
}

void CImageButton::CancelHover() {
    if (flat_ && hover_) {
        hover_ = false;
        update();
    }
}

QSize CImageButton::sizeHint() const {
    const QString caption = text();
    if (caption.isEmpty()) return iconSize_.expandedTo(QSize(0, 0)) + QSize(2 * kHintMargin, 2 * kHintMargin);
    const QSize textSize = fontMetrics().size(Qt::TextShowMnemonic, caption);
    const bool hasIcon = !iconSize_.isEmpty();
    QSize content = textSize + QSize(2 * kHintTextPadding, 0);
    if (hasIcon && iconAlignment_ == IconAlignment::Top) {
        content.setWidth(std::max(content.width(), iconSize_.width() + 2 * kIconGap));
        content.setHeight(kIconGap + iconSize_.height() + kIconGap + textSize.height());
    } else if (hasIcon) {
        content.setWidth(content.width() + kIconGap + iconSize_.width() + kIconGap);
        content.setHeight(std::max(textSize.height(), iconSize_.height()));
    }
    return content + QSize(2 * kHintMargin, 2 * kHintMargin);
}

void CImageButton::OnDrawBackground(QPainter& painter, const QRect& area) {
    const QColor& colour = (hover_ || pressed_) ? activeColours_.background
                           : focused_           ? focusedColours_.background
                                                : inactiveColours_.background;
    painter.fillRect(area, colour);
}

void CImageButton::OnDrawBorder(QPainter& painter, const QRect& area) {
    const QColor light = palette().color(QPalette::Light);
    const QColor shadow = palette().color(QPalette::Dark);
    if (pressed_) {
        Draw3dRect(painter, area, shadow, light);  // sunken
    } else {
        Draw3dRect(painter, area, light, shadow);  // raised
    }
}

void CImageButton::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    const bool toggle = isCheckable();
    pressed_ = isDown() || (toggle && isChecked());
    focused_ = hasFocus();
    disabled_ = !isEnabled();

    QRect item = rect();
    if (!flat_ && (focused_ || isDefault())) {
        DrawFrame(painter, item, palette().color(QPalette::Shadow));
        item.adjust(1, 1, -1, -1);
    }
    OnDrawBackground(painter, item);

    if (pressed_ && !flat_) {
        DrawFrame(painter, item, palette().color(QPalette::Dark));
    } else if (!flat_) {
        Draw3dRect(painter, item, palette().color(QPalette::Light), palette().color(QPalette::Shadow));
        Draw3dRect(painter, item.adjusted(1, 1, -1, -1), palette().color(QPalette::Midlight),
                   palette().color(QPalette::Dark));
    } else if (pressed_ || hover_) {
        OnDrawBorder(painter, item);
    }

    // In push mode the content follows the press; a latched toggle keeps it.
    const bool shiftPressed = pressed_ && !toggle;
    QRect captionArea = item;
    DrawIcon(painter, captionArea, shiftPressed);
    DrawCaption(painter, captionArea, shiftPressed);

    // Flat buttons too: every control that takes the focus shows it.
    if (focused_) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = rect().adjusted(kFocusInset, kFocusInset, -kFocusInset, -kFocusInset);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

void CImageButton::DrawIcon(QPainter& painter, QRect& captionArea, bool shiftPressed) const {
    if (iconActive_.isNull()) return;
    const bool showActive = isCheckable() ? pressed_ : (pressed_ || hover_);
    const QIcon& icon = (showActive || iconInactive_.isNull()) ? iconActive_ : iconInactive_;

    const QRect area = captionArea;
    QRect place(QPoint(0, 0), iconSize_);
    place.moveCenter(area.center());
    if (!text().isEmpty()) {
        switch (iconAlignment_) {
            case IconAlignment::Left:
                place.moveLeft(area.left() + kIconGap);
                captionArea.setLeft(area.left() + iconSize_.width() + kIconGap);
                break;
            case IconAlignment::Top:
                place.moveTop(area.top() + kIconGap);
                captionArea.setTop(area.top() + iconSize_.height() + kIconGap);
                break;
            case IconAlignment::Right:
                place.moveRight(area.right() - kIconGap);
                captionArea.setRight(area.right() - iconSize_.width() - kIconGap);
                break;
        }
    }
    if (shiftPressed) place.translate(1, 1);
    icon.paint(&painter, place, Qt::AlignCenter, disabled_ ? QIcon::Disabled : QIcon::Normal);
}

void CImageButton::DrawCaption(QPainter& painter, QRect captionArea, bool shiftPressed) const {
    const QString caption = text();
    if (caption.isEmpty()) return;
    if (shiftPressed) captionArea.translate(1, 1);
    if (disabled_) {
        // Embossed: a highlight one pixel down and right, the shadow in place.
        // On a dark face the shadow colour would vanish into the face, so the
        // caption takes the palette's disabled text over a darker relief.
        const bool darkFace = palette().color(QPalette::Button).lightness() < kDarkFaceLightness;
        painter.setPen(palette().color(darkFace ? QPalette::Shadow : QPalette::Light));
        painter.drawText(captionArea.translated(1, 1), kCaptionFlags, caption);
        painter.setPen(darkFace ? palette().color(QPalette::Disabled, QPalette::ButtonText)
                                : palette().color(QPalette::Dark));
        painter.drawText(captionArea, kCaptionFlags, caption);
        return;
    }
    const ColourPair& colours = (hover_ || pressed_) ? activeColours_ : inactiveColours_;
    painter.setPen(colours.text);
    painter.drawText(captionArea, kCaptionFlags, caption);
}

bool CImageButton::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::HoverEnter:
        case QEvent::HoverMove:
            UpdateHover();
            break;
        case QEvent::HoverLeave:
            CancelHover();
            break;
        default:
            break;
    }
    return CButton::event(event);
}

void CImageButton::UpdateHover() {
    if (!flat_ || hover_) return;
    // A drag that began elsewhere does not light the button up, and neither
    // does the mouse over a window that is not active.
    if (QApplication::mouseButtons() & Qt::LeftButton) return;
    if (!isActiveWindow()) return;
    hover_ = true;
    update();
}

void CImageButton::focusOutEvent(QFocusEvent* event) {
    CancelHover();
    CButton::focusOutEvent(event);
}

void CImageButton::changeEvent(QEvent* event) {
    switch (event->type()) {
        case QEvent::ActivationChange:
            if (!isActiveWindow()) CancelHover();
            break;
        case QEvent::EnabledChange:
            // Qt itself hands the focus of a widget being disabled on to the
            // next one in the tab chain.
            if (!isEnabled()) CancelHover();
            break;
        case QEvent::PaletteChange:
            SetDefaultColors();
            break;
        default:
            break;
    }
    CButton::changeEvent(event);
}

void CImageButton::OnOwnClick() {
    if (!isCheckable() && !url_.isEmpty()) OpenWebAddress(url_);
}

}  // namespace qorv

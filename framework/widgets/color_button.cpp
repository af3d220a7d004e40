#include "framework/widgets/color_button.h"

#include "platform/control_id.h"

#include <QLayout>
#include <QPaintEvent>
#include <QPainter>

#include <cstdlib>

namespace qorv {

namespace {

constexpr int kFocusInset = 4;
constexpr int kMaxCaptionLength = 512;
constexpr QRgb kInnermostSunken = qRgb(1, 1, 1);

QColor ToQColor(COLORREF colour) {
    return QColor(RedOf(colour), GreenOf(colour), BlueOf(colour));
}

QColor Grey(int level) {
    return QColor(level, level, level);
}

// Faces at least this light (in grey) take black dots, darker ones white.
constexpr int kLightFace = 128;

// The dotted focus rectangle: every other pixel, black or white, whichever
// stands out from the face.  Inverting what lies below, as the platform
// draws it, leaves the mid-grey faces that the dialogs start with (127 and
// 128) all but unchanged, and the focus would not show.
void DrawFocusRectangle(QPainter& painter, const QRect& area, COLORREF face) {
    const bool lightFace = qGray(RedOf(face), GreenOf(face), BlueOf(face)) >= kLightFace;
    painter.save();
    QPen pen(lightFace ? Qt::black : Qt::white, 1);
    pen.setDashPattern({1.0, 1.0});
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(area.adjusted(0, 0, -1, -1));
    painter.restore();
}

// Searches the parent for the control of that id, as a dialog names them.
QWidget* ControlOf(QWidget* parent, int id) {
    return parent != nullptr ? FindControl(parent, id) : nullptr;
}

}  // namespace

CColorButton::CColorButton(QWidget* parent) : CButton(parent) {}

int CColorButton::Attach(int control, QWidget* parent, COLORREF face, COLORREF text, COLORREF disabledText,
                         int depth) {
    QWidget* found = ControlOf(parent, control);
    if (found == nullptr) return 0;
    if (found != this) {
        QWidget* holder = found->parentWidget();
        setParent(holder);
        setText(found->property("text").toString());
        setToolTip(found->toolTip());
        setAccessibleName(found->accessibleName());
        setEnabled(found->isEnabled());
        setSizePolicy(found->sizePolicy());
        setMinimumSize(found->minimumSize());
        setMaximumSize(found->maximumSize());
        setGeometry(found->geometry());
        if (holder != nullptr && holder->layout() != nullptr)
            delete holder->layout()->replaceWidget(found, this);
        QWidget::setTabOrder(found, this);
        found->setObjectName(QString());
        delete found;
        SetControlId(this, control);
        setVisible(true);
    }
    faceColor = face;
    textColor_ = text;
    disabledTextColor_ = disabledText;
    borderDepth_ = depth;
    return 1;
}

void DrawBevel(QPainter& painter, QRect area, int depth) {
    const int levels = std::abs(depth);
    for (int level = 0; level < levels; ++level) {
        QColor light = Qt::white;
        QColor dark = Grey(128);
        if (levels > 1) {
            light = Grey(192 + 63 / (level + 1));
            dark = Grey(255 / (level + 2));
        }
        QColor topLeft = depth > 0 ? light : dark;
        QColor bottomRight = depth > 0 ? dark : light;
        if (depth < -1 && level == levels - 1) bottomRight = QColor(kInnermostSunken);
        const int left = area.left();
        const int top = area.top();
        const int width = area.width();
        const int height = area.height();
        if (width <= 0 || height <= 0) return;
        painter.fillRect(QRect(left, top, width, 1), topLeft);
        painter.fillRect(QRect(left, top, 1, height), topLeft);
        painter.fillRect(QRect(left + 1, top + height - 1, width - 1, 1), bottomRight);
        painter.fillRect(QRect(left + width - 1, top + 1, 1, height - 1), bottomRight);
        area.adjust(1, 1, -1, -1);
    }
}

void CColorButton::DrawFace(QPainter& painter, const QRect& area, int depth) const {
    painter.fillRect(area, ToQColor(faceColor));
    DrawBevel(painter, area, depth);
    DrawCaption(painter, area, textColor_);
}

void CColorButton::DrawCaption(QPainter& painter, const QRect& area, COLORREF colour) const {
    const QString caption = text().left(kMaxCaptionLength);
    if (caption.isEmpty()) return;
    painter.save();
    painter.setPen(ToQColor(colour));
    painter.drawText(area, Qt::AlignCenter | Qt::TextSingleLine, caption);
    painter.restore();
}

void CColorButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect area = rect();
    const QRect focus = area.adjusted(kFocusInset, kFocusInset, -kFocusInset, -kFocusInset);
    DrawFace(painter, area, borderDepth_);
    if (hasFocus()) {
        DrawFocusRectangle(painter, focus, faceColor);
        if (isDown()) {
            DrawFace(painter, area, -1);
            DrawFocusRectangle(painter, focus, faceColor);
        }
        return;
    }
    if (!isEnabled()) DrawCaption(painter, area, disabledTextColor_);
}

}  // namespace qorv

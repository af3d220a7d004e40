// CColorButton: a push button that shows a colour as a swatch filling the
// whole button, with a bevelled border, an optional centred caption and a
// focus rectangle.  A dialog attaches it in place of a button of its form;
// the dialog opens the colour chooser on a click and sets the face colour.
#pragma once

#include "platform/button.h"

#include <QColor>
#include <QRect>

#include <cstdint>

class QPainter;

namespace qorv {

// A colour word 0x00BBGGRR, 8 bits a primary.
using COLORREF = std::uint32_t;

constexpr COLORREF MakeColorRef(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return COLORREF{red} | (COLORREF{green} << 8) | (COLORREF{blue} << 16);
}
constexpr std::uint8_t RedOf(COLORREF colour) {
    return static_cast<std::uint8_t>(colour & 0xFF);
}
constexpr std::uint8_t GreenOf(COLORREF colour) {
    return static_cast<std::uint8_t>((colour >> 8) & 0xFF);
}
constexpr std::uint8_t BlueOf(COLORREF colour) {
    return static_cast<std::uint8_t>((colour >> 16) & 0xFF);
}

class CColorButton : public CButton {
    Q_OBJECT

  public:
    // The colours the dialogs give their swatches.
    static constexpr COLORREF kCaptionColor = MakeColorRef(1, 1, 1);
    static constexpr COLORREF kDisabledCaptionColor = MakeColorRef(128, 128, 128);
    static constexpr int kBorderDepth = 2;

    explicit CColorButton(QWidget* parent = nullptr);

    // Takes the place of the parent's control with that id: its position in
    // the layout and the tab order, its caption, tooltip, enabled state and
    // id; the control itself is destroyed.  0 when the parent has no such
    // control, and then nothing is stored.
    int Attach(int control, QWidget* parent, COLORREF face, COLORREF text, COLORREF disabledText, int depth);

    // The swatch colour.  The owner writes it and then repaints the button
    // (update()); until then the screen shows the old colour.
    COLORREF faceColor = 0;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void DrawFace(QPainter& painter, const QRect& area, int depth) const;
    void DrawCaption(QPainter& painter, const QRect& area, COLORREF colour) const;

    COLORREF textColor_ = 0;
    COLORREF disabledTextColor_ = 0;
    int borderDepth_ = 0;  // positive raised, negative sunken, 0 none
};

// Draws the bevelled border of depth depth inside area (left, top inclusive;
// the rectangle's width and height in pixels): level 0 outermost.
void DrawBevel(QPainter& painter, QRect area, int depth);

}  // namespace qorv

// The owner-drawn button of the plug-ins' dialogs: an icon (one for the
// active and optionally one for the inactive state) and a caption, a flat
// look that raises a border while the mouse is over it, an optional toggle
// mode in which the button keeps its pressed state, and a tooltip.  A button
// made checkable (in the form or by setCheckable) is in toggle mode; clicking
// it flips the kept state before the dialog hears the click.
#pragma once

#include "platform/button.h"
#include "platform/resources.h"

#include <QColor>
#include <QIcon>
#include <QRect>
#include <QSize>
#include <QString>

class QPainter;

namespace qorv {

class CImageButton : public CButton {
    Q_OBJECT

  public:
    enum class IconAlignment { Left = 0, Top = 1, Right = 2 };

    explicit CImageButton(QWidget* parent = nullptr);

    // Icons from the SVG resources of the calling library (or of find);
    // inactiveId 0 for none.  False when the active icon is missing.
    bool SetIcon(int activeId, int inactiveId = 0, FindResourceFn find = qorvFindResource);
    // False, with both icons dropped, when the active icon is null.
    bool SetIcons(const QIcon& active, const QIcon& inactive = QIcon());
    void SetIconAlignment(IconAlignment alignment);

    void SetFlat(bool flat);
    // Only in toggle mode; a push button stays as it is.
    void SetCheck(bool checked);
    bool GetCheck() const;
    // Background and text of every state from the current palette.
    void SetDefaultColors();
    // Nothing for a null text.  The text is also the accessible name of a
    // button without caption; activate false keeps it but shows no tooltip.
    void SetTooltipText(const QString& text, bool activate = true);
    // A web address opened when the button is clicked in push mode; at most
    // kMaxUrlLength characters are kept.  A null or empty text clears it.
    void SetURL(const QString& url);
    QString URL() const { return url_; }
    // In flat mode, ends the hover look.
    void CancelHover();

    bool IsHovered() const { return hover_; }

    QSize sizeHint() const override;

    static constexpr int kMaxUrlLength = 259;

  protected:
    virtual void OnDrawBackground(QPainter& painter, const QRect& area);
    virtual void OnDrawBorder(QPainter& painter, const QRect& area);

    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    struct ColourPair {
        QColor background;
        QColor text;
    };

    void UpdateHover();
    void OnOwnClick();
    void DrawIcon(QPainter& painter, QRect& captionArea, bool shiftPressed) const;
    void DrawCaption(QPainter& painter, QRect captionArea, bool shiftPressed) const;

    bool flat_ = true;
    bool hover_ = false;
    // The states of the current drawing.
    bool pressed_ = false;
    bool focused_ = false;
    bool disabled_ = false;
    IconAlignment iconAlignment_ = IconAlignment::Left;
    ColourPair activeColours_;    // hovered or pressed
    ColourPair inactiveColours_;  // neither
    ColourPair focusedColours_;   // focused, neither hovered nor pressed
    QIcon iconActive_;
    QIcon iconInactive_;
    QSize iconSize_;
    QString tooltip_;
    QString url_;
};

}  // namespace qorv

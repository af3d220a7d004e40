// The picture of a document on screen: fitted into the window or at one
// image pixel to a screen pixel, with transparency shown over a
// checkerboard.
#pragma once

#include <QImage>
#include <QScrollArea>

namespace qorv::studio {

enum class Zoom { Fit, Actual };

class PictureCanvas;

class PictureView : public QScrollArea {
    Q_OBJECT
  public:
    explicit PictureView(QWidget* parent = nullptr);

    void SetImage(QImage image);
    const QImage& image() const;
    void SetZoom(Zoom zoom);
    Zoom zoom() const { return zoom_; }
    // Screen pixels per image pixel as shown now.
    double shownScale() const;

  signals:
    void shownScaleChanged(double scale);

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void Relayout();

    PictureCanvas* canvas_;
    Zoom zoom_ = Zoom::Fit;
};

}  // namespace qorv::studio

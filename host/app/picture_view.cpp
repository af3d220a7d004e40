#include "host/app/picture_view.h"

#include <QPainter>
#include <QResizeEvent>

#include <algorithm>

namespace qorv::studio {

namespace {
constexpr int kCheckerSquare = 8;  // logical pixels
// From this enlargement on, pixels are drawn as sharp squares for close
// inspection; below it the picture is filtered like a photograph.
constexpr double kSharpEnlargement = 3.0;
const QColor kCheckerLight(0xCC, 0xCC, 0xCC);
const QColor kCheckerDark(0x99, 0x99, 0x99);
}  // namespace

class PictureCanvas : public QWidget {
  public:
    explicit PictureCanvas(QWidget* parent) : QWidget(parent) {
        QPixmap tile(2 * kCheckerSquare, 2 * kCheckerSquare);
        tile.fill(kCheckerLight);
        QPainter painter(&tile);
        painter.fillRect(0, 0, kCheckerSquare, kCheckerSquare, kCheckerDark);
        painter.fillRect(kCheckerSquare, kCheckerSquare, kCheckerSquare, kCheckerSquare, kCheckerDark);
        checker_ = QBrush(tile);
    }

    QImage image;
    Zoom zoom = Zoom::Fit;

    // The image's size on screen in logical pixels, 100% meaning one image
    // pixel to one device pixel.
    QSizeF ActualSize() const { return QSizeF(image.size()) / devicePixelRatioF(); }

    QRectF ImageRect() const {
        if (image.isNull()) return {};
        QSizeF shown = ActualSize();
        if (zoom == Zoom::Fit) shown = QSizeF(image.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
        return QRectF(QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown);
    }

    double Scale() const {
        return image.isNull() ? 1.0 : ImageRect().width() * devicePixelRatioF() / image.width();
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        if (image.isNull()) return;
        const QRectF target = ImageRect();
        if (image.hasAlphaChannel()) painter.fillRect(target, checker_);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, Scale() < kSharpEnlargement);
        painter.drawImage(target, image);
    }

  private:
    QBrush checker_;
};

PictureView::PictureView(QWidget* parent) : QScrollArea(parent), canvas_(new PictureCanvas(this)) {
    setAlignment(Qt::AlignCenter);
    setFrameShape(QFrame::NoFrame);
    setBackgroundRole(QPalette::Dark);
    setWidget(canvas_);
    Relayout();
}

void PictureView::SetImage(QImage image) {
    canvas_->image = std::move(image);
    Relayout();
}

const QImage& PictureView::image() const {
    return canvas_->image;
}

void PictureView::SetZoom(Zoom zoom) {
    zoom_ = zoom;
    canvas_->zoom = zoom;
    Relayout();
}

double PictureView::shownScale() const {
    return canvas_->Scale();
}

void PictureView::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    if (zoom_ == Zoom::Fit) emit shownScaleChanged(shownScale());
}

void PictureView::Relayout() {
    if (zoom_ == Zoom::Fit) {
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    } else {
        setWidgetResizable(false);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        canvas_->resize(canvas_->ActualSize().toSize().expandedTo(QSize(1, 1)));
    }
    canvas_->update();
    emit shownScaleChanged(shownScale());
}

}  // namespace qorv::studio

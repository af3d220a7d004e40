#include "platform/resources.h"

#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include <memory>

namespace qorv {
namespace {

// A disabled icon keeps its shape in grey, a little faded.
constexpr int kDisabledGreyLift = 64;
constexpr double kDisabledOpacity = 0.6;
constexpr int kMaxGrey = 255;

QImage ToDisabled(QImage image) {
    image = image.convertToFormat(QImage::Format_ARGB32);
    for (int row = 0; row < image.height(); ++row) {
        auto* pixels = reinterpret_cast<QRgb*>(image.scanLine(row));
        for (int column = 0; column < image.width(); ++column) {
            const QRgb pixel = pixels[column];
            // Grey from the luminance, lifted towards the middle so that dark
            // strokes stay visible on a dark face.
            const int grey = kDisabledGreyLift + qGray(pixel) * (kMaxGrey - 2 * kDisabledGreyLift) / kMaxGrey;
            const int alpha = static_cast<int>(qAlpha(pixel) * kDisabledOpacity);
            pixels[column] = qRgba(grey, grey, grey, alpha);
        }
    }
    return image;
}

class SvgIconEngine : public QIconEngine {
  public:
    explicit SvgIconEngine(const QByteArray& svg) : renderer_(std::make_shared<QSvgRenderer>(svg)) {}

    bool valid() const { return renderer_->isValid() && !renderer_->defaultSize().isEmpty(); }

    QSize defaultSize() const { return renderer_->defaultSize(); }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        const qreal ratio = painter->device()->devicePixelRatioF();
        QPixmap drawn = pixmap((QSizeF(rect.size()) * ratio).toSize(), mode, state);
        drawn.setDevicePixelRatio(ratio);
        painter->drawPixmap(rect, drawn);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State /*state*/) override {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            renderer_->render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
        }
        if (mode == QIcon::Disabled) image = ToDisabled(image);
        return QPixmap::fromImage(image);
    }

    QSize actualSize(const QSize& size, QIcon::Mode /*mode*/, QIcon::State /*state*/) override {
        return defaultSize().scaled(size, Qt::KeepAspectRatio);
    }

    QList<QSize> availableSizes(QIcon::Mode /*mode*/, QIcon::State /*state*/) override {
        return {defaultSize()};
    }

    QIconEngine* clone() const override { return std::make_unique<SvgIconEngine>(*this).release(); }

    QString key() const override { return QStringLiteral("qorv-svg"); }

  private:
    std::shared_ptr<QSvgRenderer> renderer_;  // shared by clones; never changed after construction
};

}  // namespace

QByteArray ResourceBytes(int type, int id, FindResourceFn find) {
    std::size_t size = 0;
    const void* data = find(type, id, &size);
    if (data == nullptr) return {};
    return QByteArray::fromRawData(static_cast<const char*>(data), static_cast<qsizetype>(size));
}

QIcon LoadSvgIcon(int id, FindResourceFn find) {
    const QByteArray svg = ResourceBytes(kResourceIcon, id, find);
    if (svg.isEmpty()) return {};
    auto engine = std::make_unique<SvgIconEngine>(svg);
    if (!engine->valid()) return {};
    // QIcon takes ownership of its engine.
    return QIcon(engine.release());
}

QSize IconSize(const QIcon& icon) {
    if (icon.isNull()) return {};
    const QList<QSize> sizes = icon.availableSizes();
    return sizes.isEmpty() ? QSize() : sizes.front();
}

}  // namespace qorv

#include "host/app/plane_image.h"

#include <qorv/sample.h>

namespace qorv::studio {

QImage PlaneToImage(const host::Plane& picture, const host::Plane* alpha) {
    const int width = picture.Width();
    const int height = picture.Height();
    QImage image(width, height, alpha != nullptr ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull()) return image;
    const bool grey = picture.kind() == host::PlaneKind::Mono;
    for (int y = 0; y < height; ++y) {
        const Sample* in = picture.Row<Sample>(y);
        const Sample* opacity = alpha != nullptr ? alpha->Row<Sample>(y) : nullptr;
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int red = SampleToByte(grey ? in[x] : in[3 * x]);
            const int green = grey ? red : SampleToByte(in[3 * x + 1]);
            const int blue = grey ? red : SampleToByte(in[3 * x + 2]);
            out[x] = qRgba(red, green, blue, opacity != nullptr ? SampleToByte(opacity[x]) : 0xFF);
        }
    }
    return image;
}

}  // namespace qorv::studio

#include "platform/text_bytes.h"

#include <QByteArrayView>
#include <QStringDecoder>

namespace qorv {

QString TextOfBytes(std::string_view bytes, bool* latin1) {
    // Stateless: an unfinished sequence at the end is an error, not the
    // start of more text to come.
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::ConvertInitialBom | QStringDecoder::Flag::Stateless);
    const QString text = utf8(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    const bool notUtf8 = utf8.hasError();
    if (latin1 != nullptr) *latin1 = notUtf8;
    return notUtf8 ? QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size())) : text;
}

}  // namespace qorv

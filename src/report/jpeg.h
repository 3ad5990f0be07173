#pragma once
// JPEG through TurboJPEG: the exports write their pictures with it.
#include <QByteArray>
#include <QImage>
#include <QString>

namespace mx::report {

// Encodes an image as baseline JPEG (quality 1..100); empty on failure.
QByteArray encodeJpeg(const QImage &image, int quality = 90);
bool writeJpeg(const QString &path, const QImage &image, int quality = 90);
// Decodes JPEG bytes; a null image on failure.
QImage decodeJpeg(const QByteArray &data);

} // namespace mx::report

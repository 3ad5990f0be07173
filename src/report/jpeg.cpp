/*
 * Converts between QImage and JPEG bytes with TurboJPEG. encodeJpeg turns any image into packed
 * RGB888 and compresses it; writeJpeg stores that result through a QSaveFile, so the target
 * changes only on a successful commit; decodeJpeg reads the header for the size, then decompresses
 * into an RGB888 image. Each call creates and destroys its own TurboJPEG handle, so calls share no
 * state.
 */
#include "report/jpeg.h"

#include <QSaveFile>
#include <turbojpeg.h>

namespace mx::report {

QByteArray encodeJpeg(const QImage &image, int quality)
{
    if (image.isNull())
        return {};
    // tjCompress2 is told TJPF_RGB, so the pixels must be three bytes each. The row stride is
    // passed on its own because Qt pads each scanline to a 4-byte boundary.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    tjhandle h = tjInitCompress();
    if (!h)
        return {};
    unsigned char *buf = nullptr;
    unsigned long size = 0;
    // Quality is clamped, so 0 encodes at 1 and 150 at 100. Chroma is subsampled 4:2:0.
    const int rc = tjCompress2(h, rgb.constBits(), rgb.width(), int(rgb.bytesPerLine()), rgb.height(), TJPF_RGB, &buf,
                               &size, TJSAMP_420, qBound(1, quality, 100), TJFLAG_ACCURATEDCT);
    QByteArray out;
    if (rc == 0)
        out = QByteArray(reinterpret_cast<const char *>(buf), qsizetype(size));
    tjFree(buf);
    tjDestroy(h);
    return out;
}

bool writeJpeg(const QString &path, const QImage &image, int quality)
{
    const QByteArray data = encodeJpeg(image, quality);
    if (data.isEmpty())
        return false;
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(data);
    return f.commit();
}

QImage decodeJpeg(const QByteArray &data)
{
    tjhandle h = tjInitDecompress();
    if (!h)
        return {};
    int w = 0, hgt = 0, subsamp = 0, colorspace = 0;
    auto *src = reinterpret_cast<const unsigned char *>(data.constData());
    QImage img;
    if (tjDecompressHeader3(h, src, (unsigned long)data.size(), &w, &hgt, &subsamp, &colorspace) == 0 && w > 0 && hgt > 0) {
        img = QImage(w, hgt, QImage::Format_RGB888);
        if (tjDecompress2(h, src, (unsigned long)data.size(), img.bits(), w, int(img.bytesPerLine()), hgt, TJPF_RGB, 0)
            != 0)
            img = QImage();
    }
    tjDestroy(h);
    return img;
}

} // namespace mx::report

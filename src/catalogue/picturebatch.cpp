/*
 * Moves sample pictures in bulk between chosen files, the local picture folder and an export
 * folder. pairPictures decides which file goes to which sample's target path, and
 * storeSamplePicture writes each pair. exportSamplePictures copies pictures out through
 * copyReplacing and counts the copies and failures. In both directions an empty target path counts
 * as a failure.
 */
#include "picturebatch.h"

#include "catalogue/cataloguelist.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QSaveFile>

namespace mx {

bool isImportablePicture(const QString &path) {
    const QString ext = path.right(3).toUpper();
    return ext == QLatin1String("JPG") || ext == QLatin1String("BMP");
}

QVector<QPair<QString, QString>> pairPictures(const QStringList &selectedFiles,
                                              const QVector<QVariantMap> &samples,
                                              const QString &pictureFolder) {
    QVector<QPair<QString, QString>> pairs;
    // Pairing is by position only: 3 files and 5 samples give 3 pairs, and the last 2 samples get
    // nothing.
    const int n = std::min<qsizetype>(selectedFiles.size(), samples.size());
    for (int i = 0; i < n; ++i)
        pairs.push_back(
            {selectedFiles[i],
             samplePictureFile(pictureFolder, samples[i].value(QStringLiteral("splbh")).toString(),
                               samples[i].value(QStringLiteral("gsbh")).toString())});
    return pairs;
}

bool storeSamplePicture(const QString &source, const QString &target) {
    // An empty target, or a source that is not a regular file, fails before any folder is made or
    // anything is written.
    if (target.isEmpty() || !QFileInfo(source).isFile())
        return false;
    if (!QDir().mkpath(QFileInfo(target).absolutePath()))
        return false;
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    // The format is read from the file's contents, not its name, so a JPEG saved under a .bmp name
    // is still copied byte for byte.
    const QByteArray format = QImageReader::imageFormat(source);
    if (format == "jpeg") {
        QFile in(source);
        if (!in.open(QIODevice::ReadOnly))
            return false;
        while (!in.atEnd()) {
            const QByteArray chunk = in.read(1 << 16);
            // An empty read before the end or a short write returns without commit, so QSaveFile
            // drops its temporary file and the target stays as it was.
            if (chunk.isEmpty() || out.write(chunk) != chunk.size())
                return false;
        }
    } else {
        const QImage img(source);
        if (img.isNull() || !img.save(&out, "JPEG", 90))
            return false;
    }
    return out.commit();
}

namespace {

// Copies source over target through a new file beside it that replaces target only once complete:
// a copy that fails leaves the file that was there.
bool copyReplacing(const QString &source, const QString &target) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1 << 16);
        if (chunk.isEmpty() || out.write(chunk) != chunk.size())
            return false;
    }
    return in.error() == QFileDevice::NoError && out.commit();
}

} // namespace

PictureExport exportSamplePictures(const QVector<QVariantMap> &samples, const QString &localFolder,
                                   const QString &folder, const std::function<void()> &failed) {
    PictureExport r;
    for (const QVariantMap &s : samples) {
        const QString gsbh = s.value(QStringLiteral("gsbh")).toString();
        const QString source =
            samplePictureFile(localFolder, s.value(QStringLiteral("splbh")).toString(), gsbh);
        if (source.isEmpty() || !QFileInfo::exists(source))
            continue;
        const QString target = samplePictureFile(folder, QString(), gsbh);
        // When source and target resolve to the same file, the picture is already in place; it
        // counts as copied and is not copied onto itself.
        if (!target.isEmpty() &&
            QFileInfo(source).canonicalFilePath() == QFileInfo(target).canonicalFilePath()) {
            ++r.copied;
            continue;
        }
        if (!target.isEmpty() && copyReplacing(source, target))
            ++r.copied;
        else {
            ++r.failed;
            // failed is optional; an empty std::function is skipped.
            if (failed)
                failed();
        }
    }
    return r;
}

} // namespace mx

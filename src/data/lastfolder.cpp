/*
 * Keeps the last chosen file's folder in a function-local static shared by the dialog-start
 * helpers, which fall back to the program folder while it is empty or no longer a directory.
 */
#include "lastfolder.h"

#include "connection.h"

#include <QDir>
#include <QFileInfo>

namespace mx {

namespace {
QString &lastFolder() {
    static QString folder;
    return folder;
}
} // namespace

QString fileDialogFolder() {
    const QString last = lastFolder();
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    return programFolder();
}

QString fileDialogStart(const QString &fileName) {
    const QString folder = fileDialogFolder();
    return fileName.isEmpty() ? folder : QDir(folder).filePath(fileName);
}

QString rememberFileChoice(const QString &chosen) {
    if (chosen.trimmed().isEmpty())
        return chosen;
    const QFileInfo info(chosen);
    // Stored as an absolute path, so a relative choice still names the same folder later.
    lastFolder() = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
    return chosen;
}

} // namespace mx

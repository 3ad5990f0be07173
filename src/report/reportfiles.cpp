#include "reportfiles.h"

#include "data/connection.h"
#include "data/dm.h"
#include "data/errors.h"
#include "data/writeguard.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace mx {

QString reportFolder() {
    return QDir(programFolder()).filePath(QStringLiteral("report"));
}
QString factoryReportFolder() {
    return QDir(programFolder()).filePath(QStringLiteral("report0"));
}

QString safeReportFileName(const QString &reportfile) {
    QString name = reportfile.trimmed();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return {};
    for (const QChar ch : name) {
        // separators of either platform, drive letters, and control characters
        if (ch == QLatin1Char('/') || ch == QLatin1Char('\\') || ch == QLatin1Char(':') ||
            ch.unicode() < 0x20 || ch == QChar(0x7f))
            return {};
    }
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".rmf");
    return name;
}

namespace {

QString pathIn(const QString &folder, const QString &reportfile) {
    const QString name = safeReportFileName(reportfile);
    if (name.isEmpty())
        return {};
    const QString path = QDir::cleanPath(QDir(folder).absoluteFilePath(name));
    // belt and braces: the cleaned path must still be directly inside the folder
    if (QFileInfo(path).absolutePath() != QDir::cleanPath(QDir(folder).absolutePath()))
        return {};
    return path;
}

// An existing file whose real location is still inside its folder.
bool existsInside(const QString &folder, const QString &path) {
    if (path.isEmpty())
        return false;
    const QFileInfo fi(path);
    if (!fi.exists() || !fi.isFile())
        return false;
    const QString realFolder = QDir(folder).canonicalPath();
    const QString realFile = fi.canonicalFilePath();
    return !realFolder.isEmpty() && QFileInfo(realFile).absolutePath() == realFolder;
}

// Copies src to dst through a temporary file beside dst, so dst stays intact on failure.
bool replaceFile(const QString &src, const QString &dst) {
    const QString tmp = dst + QStringLiteral(".part");
    QFile::remove(tmp);
    if (!QFile::copy(src, tmp))
        return false;
    QFile::setPermissions(tmp, QFile::permissions(tmp) | QFileDevice::WriteOwner | QFileDevice::ReadOwner);
    if (QFile::exists(dst) && !QFile::remove(dst)) {
        QFile::remove(tmp);
        return false;
    }
    if (!QFile::rename(tmp, dst)) {
        QFile::remove(tmp);
        return false;
    }
    return true;
}

bool sameContent(const QString &a, const QString &b) {
    QFile fa(a), fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly))
        return false;
    return fa.size() == fb.size() && fa.readAll() == fb.readAll();
}

} // namespace

QString reportFilePath(const QString &reportfile) {
    return pathIn(reportFolder(), reportfile);
}
QString factoryReportFilePath(const QString &reportfile) {
    return pathIn(factoryReportFolder(), reportfile);
}

bool reportFileExists(const QString &reportfile) {
    return existsInside(reportFolder(), reportFilePath(reportfile));
}

QString writableReportFilePath(const QString &reportfile) {
    const QString path = reportFilePath(reportfile);
    if (path.isEmpty())
        return {};
    const QFileInfo fi(path);
    // an existing entry (a dangling link too) must pass the same inside-the-folder test as loading
    if ((fi.exists() || fi.isSymLink()) && !existsInside(reportFolder(), path))
        return {};
    return path;
}

namespace {

// Where a path really leads: the file's own real path when it exists, else its folder's real
// path and its name; a dangling link by its target.
QString realPath(const QString &path) {
    QFileInfo fi(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    for (int hops = 0; fi.isSymLink() && hops < 32; ++hops) {
        const QString target = fi.symLinkTarget();
        if (target.isEmpty())
            break;
        fi = QFileInfo(QDir::cleanPath(target));
    }
    if (fi.exists())
        return fi.canonicalFilePath();
    const QString dir = QFileInfo(fi.absolutePath()).canonicalFilePath();
    return (dir.isEmpty() ? fi.absolutePath() : dir) + QLatin1Char('/') + fi.fileName();
}

bool isInside(const QString &path, const QString &folder) {
    return !folder.isEmpty() && path.startsWith(folder + QLatin1Char('/'));
}

} // namespace

QString protectedPathRefusal(const QString &path) {
    if (path.trimmed().isEmpty())
        return {};
    const QString home = programFolder();
    const QString real = realPath(path);
    const DbSettings settings = loadDbSettings(home);
    const QString db = realPath(settings.path);
    const QString dbName = QFileInfo(db).fileName();
    const QString dbFolder = QFileInfo(db).absolutePath();
    const QString refusal = QStringLiteral("不能写入数据库或其备份所在的位置: %1").arg(QDir::toNativeSeparators(path));
    const QString realHome = realPath(home);
    // the database's own folder, unless the settings put the database in the program folder itself
    const bool ownFolder = dbFolder != realHome && !isInside(realHome, dbFolder);
    if (real == db || (ownFolder && (isInside(real, dbFolder) || real == dbFolder)))
        return refusal;
    // copies of the database wherever they are (backup folders, the year's copies, a dump)
    const QString name = QFileInfo(real).fileName();
    if ((!dbName.isEmpty() && name.startsWith(dbName, Qt::CaseInsensitive))
        || name.startsWith(QLatin1String("mxdb.dump"), Qt::CaseInsensitive))
        return refusal;
    if (isInside(real, realHome)) {
        const QString first = real.mid(realHome.size() + 1).section(QLatin1Char('/'), 0, 0);
        // the backup folders: "bak", "BAK" and "BAK0" ... "BAK6"
        static const QRegularExpression backupFolder(QStringLiteral("^bak\\d?$"), QRegularExpression::CaseInsensitiveOption);
        if (backupFolder.match(first).hasMatch())
            return refusal;
    }
    return {};
}

namespace {
bool inFolder(const QString &folder, const QString &path) {
    const QString dir = QFileInfo(path).absolutePath();
    for (const QString &f : {QDir::cleanPath(QDir(folder).absolutePath()), QDir(folder).canonicalPath()})
        if (!f.isEmpty() && (QDir::cleanPath(dir) == f || QFileInfo(dir).canonicalFilePath() == f))
            return true;
    return false;
}
} // namespace

QString officeLayoutRefusal(const QString &path) {
    if (!inFolder(reportFolder(), path) && !inFolder(factoryReportFolder(), path))
        return {};
    Tfrdm *dm = frdm();
    if (!dm)
        return {};
    try {
        requireAdministratorWork(dm->ADOCon);
    } catch (const Refusal &r) {
        return r.message();
    }
    return {};
}

RestoreResult restoreFactoryLayout(const QString &reportfile) {
    // the office's layout is replaced for everyone: held at the copy, whoever asked
    if (Tfrdm *dm = frdm())
        requireAdministratorWork(dm->ADOCon);
    const QString src = factoryReportFilePath(reportfile);
    const QString dst = reportFilePath(reportfile);
    if (src.isEmpty() || dst.isEmpty())
        return RestoreResult::Refused;
    if (!existsInside(factoryReportFolder(), src))
        return RestoreResult::NoFactoryCopy;
    QDir().mkpath(reportFolder());
    // a link in report could lead the copy outside the folder: replace the link itself
    return replaceFile(src, dst) ? RestoreResult::Restored : RestoreResult::CopyFailed;
}

QStringList installFactoryLayouts(const QString &shippedFolder) {
    QString from = shippedFolder;
    if (from.isEmpty() && QCoreApplication::instance())
        from = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("report0"));
    QStringList installed;
    const QDir shipped(from);
    if (from.isEmpty() || !shipped.exists())
        return installed;

    const QString factory = factoryReportFolder();
    const QString inUse = reportFolder();
    QDir().mkpath(factory);
    QDir().mkpath(inUse);
    const bool sameFolder = QDir(factory).canonicalPath() == shipped.canonicalPath();

    const QStringList files = shipped.entryList({QStringLiteral("*.rmf")}, QDir::Files, QDir::Name);
    for (const QString &name : files) {
        const QString src = shipped.filePath(name);
        if (!sameFolder) {
            const QString f = QDir(factory).filePath(name);
            if (!QFile::exists(f) || !sameContent(src, f))
                replaceFile(src, f);
        }
        const QString u = QDir(inUse).filePath(name);
        if (!QFileInfo::exists(u) && replaceFile(src, u))
            installed << name;
    }
    return installed;
}

report::DataBindings &reportDatasets() {
    static report::DataBindings bindings;
    return bindings;
}

report::DataBindings currentReportDatasets() {
    report::DataBindings b = reportDatasets();
    if (Tfrdm *dm = frdm()) {
        const std::pair<const char *, Dataset *> design[] = {
            {"RMDBDataSet1", dm->AQoutwdetail}, {"RMDBDataSet2", dm->AQoutwlist},
            {"RMDBDataSet3", dm->ATcompany},    {"RMDBDataSet4", dm->Atconfig},
            {"RMDBDataSet5", dm->AQprovider},
        };
        for (const auto &[name, ds] : design)
            if (!b.contains(QLatin1String(name))) {
                // the company and options rows are single rows: a closed one is read, not printed empty
                if ((ds == dm->ATcompany || ds == dm->Atconfig) && !ds->isActive())
                    ds->open();
                b.bind(QLatin1String(name), ds);
            }
    }
    return b;
}

} // namespace mx

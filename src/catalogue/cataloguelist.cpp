/*
 * Builds the statement behind every catalogue list and finds each sample's picture file.
 * catalogueListSelect gives the joined select in two pieces, catalogueListSql adds the caller's
 * condition lines, an optional order and the row limit, and openCatalogueList points a dataset at
 * the result and opens it. For pictures, samplePictureFile turns a folder and two stored codes
 * into a path, and fetchHostPicture uses it for both the local and the host folder, copying the
 * host file across only when the local one is absent.
 */
#include "cataloguelist.h"

#include "data/connection.h"
#include "data/dataset.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace mx {

QStringList catalogueListSelect() {
    // The select ends on the join condition, so each condition line the caller adds has to begin
    // with "and" to extend it.
    return {QStringLiteral(
                "select a.intno,a.pintno,a.orderid,szbj,gsbh,barcode,sphh,spmc,pvintno,b.id,b.name,tel,"
                "movetel,tel2,movetel2,fax,persondeal,addr,email,url,spbzxh,splb,dj_j,dj,l,w,h,sl_s,spnh,"
                "ss,sl,spmz,spzz,"),
            QStringLiteral(
                "sptj,spds,spzs,spbs,spdate,units,xgdate,opname,sptime,a.remark,l1,w1,h1,spmc1,spbzxh1,"
                "splb1,splbh from product a,provider b where a.pvintno=b.intno")};
}

QString catalogueListSql(const QStringList &conditions, bool orderByGsbh) {
    QStringList lines = catalogueListSelect();
    lines << conditions;
    if (orderByGsbh)
        lines << QStringLiteral("order by gsbh");
    // both engines take the limit at the end, after the order
    lines << QStringLiteral("limit %1").arg(kCatalogueListLimit);
    // With one condition and ordering on, the result is five newline-joined lines: the two select
    // pieces, the condition, "order by gsbh" and "limit 5000".
    return lines.join(QLatin1Char('\n'));
}

void openCatalogueList(Dataset &list, const QStringList &conditions, const QVariantMap &params,
                       bool orderByGsbh) {
    list.close();
    // Parameters are cleared before the new statement is set, so a parameter bound for an earlier
    // list is not carried into this one.
    list.clearParams();
    list.setSql(catalogueListSql(conditions, orderByGsbh));
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        list.setParam(it.key(), it.value());
    list.setUpdateTable(QStringLiteral("product"), QStringLiteral("intno"));
    list.open();
}

QString localPictureFolder() {
    return QDir(programFolder()).filePath(QStringLiteral("picture"));
}

QString hostPictureFolder(Connection &c) {
    return folderInUse(c.scalar(QStringLiteral("select picpath from config")).toString());
}

bool hostPictureFolderMissing(const QString &folder) {
    // An empty string counts as missing without any disk check; a folder of only spaces does not,
    // unlike in hostPictureFolderNote below, which trims first.
    return folder.isEmpty() || !QFileInfo(folder).isDir();
}

QString hostPictureFolderNote(const QString &folder) {
    if (folder.trimmed().isEmpty())
        return kNoHostPictureFolder;
    if (!QFileInfo(folder).isDir())
        return kHostPictureFolderGone.arg(QDir::toNativeSeparators(folder));
    return {};
}

namespace {

// An empty string passes, because the loop never runs, so an empty category is allowed through and
// the caller rejects an empty company code separately.
bool isBareName(const QString &s) {
    if (s == QLatin1String(".") || s == QLatin1String(".."))
        return false;
    for (const QChar ch : s)
        if (ch == QLatin1Char('/') || ch == QLatin1Char('\\') || ch == QLatin1Char(':') || ch.unicode() < 32)
            return false;
    return true;
}

} // namespace

QString samplePictureFile(const QString &folder, const QString &splbh, const QString &gsbh) {
    const QString code = gsbh.trimmed();
    const QString category = splbh.trimmed();
    if (folder.isEmpty() || code.isEmpty() || !isBareName(code) || !isBareName(category))
        return {};
    QDir dir(folder);
    const QString name = code + QStringLiteral(".jpg");
    // With folder "/p", splbh "A1 " and gsbh " 0012", the result is "/p/A1/0012.jpg"; with a blank
    // splbh it is "/p/0012.jpg".
    return category.isEmpty() ? dir.filePath(name) : dir.filePath(category + QLatin1Char('/') + name);
}

HostPicture fetchHostPicture(const QString &localFolder, const QString &hostFolder, const QString &splbh,
                             const QString &gsbh, bool createSubfolder) {
    const QString local = samplePictureFile(localFolder, splbh, gsbh);
    if (local.isEmpty())
        return HostPicture::NoPicture;
    // A local file that is already there is never replaced, even if the host copy differs.
    if (QFileInfo::exists(local))
        return HostPicture::LocalPresent;
    const QString host = samplePictureFile(hostFolder.trimmed(), splbh, gsbh);
    // An empty host folder makes samplePictureFile return empty, so a missing host setting ends up
    // as NoHostFile rather than an error.
    if (host.isEmpty() || !QFileInfo::exists(host))
        return HostPicture::NoHostFile;
    if (createSubfolder)
        QDir().mkpath(QFileInfo(local).absolutePath());
    return QFile::copy(host, local) ? HostPicture::Copied : HostPicture::CopyFailed;
}

} // namespace mx

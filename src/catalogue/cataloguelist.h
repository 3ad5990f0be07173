#pragma once
#include "kit/marks.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace mx {

class Connection;
class Dataset;

// Every list of the catalogue holds at most this many samples.
inline constexpr int kCatalogueListLimit = 5000;

// The samples joined with their manufacturers: the start of every catalogue list. A sample whose
// manufacturer row is missing is in no list (inner join).
QStringList catalogueListSelect();

// The whole list statement: the select, the caller's condition lines (each starting with "and"),
// optionally "order by gsbh", then the row limit.
QString catalogueListSql(const QStringList &conditions = {}, bool orderByGsbh = true);

// Re-points the list dataset (Aqkcsp) to the list statement with the given parameters and opens it.
void openCatalogueList(Dataset &list, const QStringList &conditions = {}, const QVariantMap &params = {},
                       bool orderByGsbh = true);

// ---- picture files: one JPEG per sample, named by its company code

// The local picture folder: the program folder's "picture".
QString localPictureFolder();
// The host picture folder: the options' picpath, trimmed (empty when none is set).
QString hostPictureFolder(Connection &c);
// True when no host picture folder is set, or the one set is gone: the windows then ask for one.
bool hostPictureFolderMissing(const QString &folder);
inline const QString kNoHostPictureFolder = QStringLiteral("没有设置主机图片位置,请到系统设置选项进行设置！");
inline const QString kHostPictureFolderGone =
    QStringLiteral("主机图片位置\"%1\"不存在,请检查该文件夹或到系统设置选项重新设置！");
// What a window says of the host picture folder when it opens: nothing while it is there, that none
// is set, or that the one set is gone (with its path).
QString hostPictureFolderNote(const QString &folder);

// The picture of a sample below a picture folder: <folder>/<splbh>/<gsbh>.jpg, or <folder>/<gsbh>.jpg
// when the trimmed category code is empty. Empty when the company code is empty or either code is
// not a bare name (a separator, "." or ".."), so a stored value cannot point outside the folder.
QString samplePictureFile(const QString &folder, const QString &splbh, const QString &gsbh);

enum class HostPicture {
    LocalPresent, // the local file is there: nothing to do
    Copied,       // copied from the host folder
    NoHostFile,   // neither local nor host file (or no host folder)
    CopyFailed,   // the host file exists but could not be copied
    NoPicture,    // no usable file name for this sample
};
// Copies the host file over to the local path when the local file is missing and the host file
// exists. createSubfolder: make a missing category subfolder first.
HostPicture fetchHostPicture(const QString &localFolder, const QString &hostFolder, const QString &splbh,
                             const QString &gsbh, bool createSubfolder);

namespace CatalogueMsg {
inline const QString HostCopyFailed =
    QStringLiteral("无法从主机复制图片,可能主机图片位置不对或网络不稳定靠造成！");
inline const QString NoRight = QStringLiteral("该用户无权使用此功能！");
}

} // namespace mx

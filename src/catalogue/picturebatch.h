#pragma once
// Pictures of the marked samples in bulk: chosen files onto the samples, one file per sample,
// and the samples' pictures out into a folder.
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QVector>
#include <functional>

namespace mx {

namespace PictureMsg {
inline const QString ImportCaption = QStringLiteral("批量导入图片");
inline const QString ImportStatus =
    QStringLiteral("在左边的列表框中分别选择要导入图片所在盘、文件夹，再选择要导入图片后,"
                   "按导入图片按钮则将所选图片文件添加到相应样品。");
inline const QString NotPictureSuffix = QStringLiteral("不是JPG或BMP图片");
inline const QString SaveFailed = QStringLiteral(
    "保存图片失败，请检查选择图片、公司编号及系统设置中的图片\n保存位置是否正确,图片属性是否为非只读.");
inline const QString ExportTitle = QStringLiteral("选择图片存放位置");
inline const QString ExportFailed = QStringLiteral("图片导出错误！");
inline const QString ExportDone = QStringLiteral("图片导出完毕！ ");
inline const QString ExportNoFolder = QStringLiteral("选择图片导出位置无效！请在导出时输入任意文件名。");
} // namespace PictureMsg

// Whether the import takes a file by its name: its last three characters are JPG or BMP.
bool isImportablePicture(const QString &path);

// The pairing of the import: the k-th selected file (in the file list's order) goes to the
// k-th sample (in the grid's order); extra files and extra samples are left out.
// samples: rows with splbh and gsbh. Returns (file, target path) pairs; a sample whose codes
// make no picture name gets an empty target.
QVector<QPair<QString, QString>> pairPictures(const QStringList &selectedFiles,
                                              const QVector<QVariantMap> &samples,
                                              const QString &pictureFolder);

// Stores a picture file as the sample's JPEG: a JPEG is copied byte for byte, any other picture
// (a BMP) is converted, so a ".jpg" file is always a JPEG. The category folder is made when
// missing; a file there is replaced only once the new one is complete. False when it fails.
bool storeSamplePicture(const QString &source, const QString &target);

struct PictureExport {
    int copied = 0;
    int failed = 0;
};
// Copies each sample's local picture into folder as <company code>.jpg, replacing a file there;
// samples without a picture are passed over. failed() is called once per failed copy.
PictureExport exportSamplePictures(const QVector<QVariantMap> &samples, const QString &localFolder,
                                   const QString &folder, const std::function<void()> &failed = {});

} // namespace mx

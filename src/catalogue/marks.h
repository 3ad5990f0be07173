#pragma once
// Shipping-mark templates (唛头): named texts of the front, side and inner-box marks and the
// paths of two pictures, which the order sheets copy into an export-order line by name.
#include <QString>

namespace mx {

class Connection;

namespace MarkMsg {
inline const QString Caption = QStringLiteral("唛头设置-添加和编辑的图片必须是JPG格式");
inline const QString NotPicture = QStringLiteral("必须选择BMP或JPG图片!");
inline const QString DeleteConfirm = QStringLiteral("确实要删除当前记录?");
inline const QString Title = QStringLiteral("提示！");
inline const QString PathTooLong = QStringLiteral("图片路径超过%1个字符,请选择路径较短的图片!");
// 保存 while no template is shown (none stored yet, or the last deleted)
inline const QString AddFirst = QStringLiteral("没有唛头可保存,请先按“添加”再保存!");
} // namespace MarkMsg

struct MarkTemplate {
    QString intno; // key; empty for a template not stored yet
    QString mark;  // name
    QString rmark, lmark, nmark;
    QString rpicpath, npicpath;
};

// The template with this key (intno empty when there is none); the picture paths trimmed.
MarkTemplate loadMark(Connection &c, const QString &key);
// Stores a new template under the next key (the last plus one, ten digits) and returns the key.
// The name is stored trimmed; neither emptiness nor uniqueness is tested.
QString addMark(Connection &c, const MarkTemplate &m);
// Writes the template over the stored one with its key; false when that row is gone or, given
// `read`, no longer holds what was read (another PC saved it since), and then nothing is written.
bool saveMark(Connection &c, const MarkTemplate &m, const MarkTemplate *read = nullptr);
void deleteMark(Connection &c, const QString &key);
// The first template with this name, as the order sheets take it.
MarkTemplate findMarkByName(Connection &c, const QString &name);

// A picture file the window accepts: its name ends in BMP or JPG (any case).
bool isMarkPictureFile(const QString &path);

} // namespace mx

#pragma once
// The files attached to a customer: copies kept in the folder "info" under the program folder, one
// relationda row each.
#include "kit/masterrecord.h"

#include <QString>
#include <QVariant>

namespace mx {

class Connection;

namespace AttachMsg {
inline const QString NoFile = QStringLiteral("没有选择外部文档!");
inline const QString SaveFailed = QStringLiteral("保存资料失败，请检查选择文档是否已存在或已打开或是只读?");
inline const QString Missing = QStringLiteral("文件不存在,不能打开!");
// after the stored name: a program, a script or a desktop launcher is never handed to the desktop
inline const QString NotDocument = QStringLiteral("是程序或脚本文件,不能打开!");
inline const QString DeleteAsk = QStringLiteral("确实要删除记录吗?");
inline const QString DeleteTitle = QStringLiteral("提示！");
} // namespace AttachMsg

// The folder of the stored copies.
QString attachmentFolder();

// The last part of a path, whichever separator it was written with; empty when that part is no
// plain file name ("", "." or "..").
QString bareFileName(const QString &path);

// The customer's attachments (at most 500, in the order attached), optionally found by the search
// item: "文档名" (the stored name contains the trimmed text), "登录日期" (attached on the day the
// text gives; a text that is no date throws ConvertError). An empty text finds every attachment.
FindQuery attachmentListQuery(const QString &customerKey, const QString &item = {}, const QString &text = {});

// Where a new attachment is filed: the customer and the window's current customer group.
struct AttachOwner {
    QString customerKey; // intno
    QString groupKey;    // CurrentGroupKey
    QString groupPath;   // CurrentGroupPath
};

// Copies the chosen file into the attachment folder under its own name, without execute bits, and
// records the copy.
// An empty choice is refused with NoFile; a chosen file that does not exist does nothing (returns
// an invalid key); a name already stored there or a failed copy is refused with SaveFailed and
// nothing is recorded. Returns the new row's intid.
QVariant attachFile(Connection &c, const QString &chosenFile, const AttachOwner &owner);

// The file 打开 opens for a stored name: the stored name's file name inside the attachment folder;
// empty when the name gives no file name. Whether it exists is for the caller to test.
QString attachmentPath(const QString &storedName);

// False for a file the desktop would run rather than open as a document: a program, a script or a
// desktop launcher, known by its name or by its first bytes.
bool opensAsDocument(const QString &path);

// Removes the record; the stored copy stays.
void deleteAttachment(Connection &c, const QVariant &intid);

} // namespace mx

#pragma once
// The samples kept for a customer (cproduct): the samples page of the customer window, the
// customer-sample browser and the customer-sample editor.
#include "kit/masterrecord.h"

#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace mx {

struct ShownNumber;

class Connection;
class Dataset;

namespace CustSampleMsg {
inline const QString Count = QStringLiteral("样品记录数:");
inline const QString FoundCount = QStringLiteral("查找到产品记录数:");
inline const QString GroupGone = QStringLiteral("该节点已被其它用户删除，不能在该分类下新增资料!");
inline const QString AdminOnly = QStringLiteral("该用户无此权限,请用473登录系统！");
inline const QString PasswordCaption = QStringLiteral("提示信息");
inline const QString PasswordPrompt = QStringLiteral("请输入操作员密码:          ");
inline const QString WrongPassword = QStringLiteral("输入操作员密码错误,请重新操作！");
inline const QString Title = QStringLiteral("提示！");
inline const QString DeleteAsk = QStringLiteral("确实要删除当前记录?");
inline const QString NoneMarked = QStringLiteral("没有选取打印样品,请先选取要打印的样品!");
inline const QString HostCopyFailed = QStringLiteral("无法从主机复制图片,可能主机图片位置不对或网络不稳定靠造成！");
inline const QString ExportFailed = QStringLiteral("图片导出错误！");
inline const QString ExportDone = QStringLiteral("图片导出完毕！ ");
inline const QString ExportNoFolder = QStringLiteral("选择图片导出位置无效！请在导出时输入任意文件名。");
inline const QString TooMany = QStringLiteral("选择导出记录太多,不能导出!");
inline const QString CarryOver = QStringLiteral("明细表中的第一行为上期结转行,不能删除或修改");
inline const QString EmptyList = QStringLiteral("商品表为空表,不能删除记录。");
inline const QString DeleteAllAsk = QStringLiteral("确实要删除该客户的全部商品表吗?");
inline const QString Saved = QStringLiteral("数据保存完毕！ ");
inline const QString GroupMissing = QStringLiteral("所属分组不存在,请重新选择!");
} // namespace CustSampleMsg

inline constexpr int kCustomerSampleLimit = 5000;
inline constexpr int kCustomerSampleImportLimit = 200;

// The search items of the page's find and the columns they search.
const QList<QPair<QString, QString>> &customerSampleFindColumns();

// The customer's samples (at most 5000), by company code.
FindQuery customerSamples(const QString &customerKey);
// ... in a group and its subgroups (groupPath: the group's orderid).
FindQuery customerGroupSamples(const QString &customerKey, const QString &groupPath);
// 查找: the item's column containing the trimmed text (no condition for an empty text); any group.
FindQuery customerSampleFind(const QString &customerKey, const QString &item, const QString &text);
// The customer's marked samples; ordered by code unless `ordered` is false.
FindQuery customerMarkedSamples(const QString &customerKey, bool ordered = true);

// A mark that is empty counts as not set.
bool sampleMarked(const QVariant &szbj);
// 清除选中标记: the marks of every customer's samples.
void clearCustomerSampleMarks(Connection &c);
// 选择全部样品: every row of the list marked, in one transaction; the list re-read at its first row.
void markListedSamples(Connection &c, Dataset &list);
// Deletes one customer sample.
void deleteCustomerSample(Connection &c, const QString &intno);
// Deletes every sample of a customer, in one transaction.
void deleteCustomerSamples(Connection &c, const QString &customerKey);

using CustLineFields = QVector<QPair<QString, QVariant>>;
// The double click of the samples page in picker mode: what the current customer sample writes
// into the caller's current line, for the caller's code; empty for a code that writes nothing.
CustLineFields customerSampleLineFields(int callerCode, const Dataset &sample);
// The line table a marked-sample import goes into for its command code (53 bjdetail,
// 10 plandetail, 51 outwdetail); empty for any other code.
QString importLineTable(int callerCode);
// The columns a marked sample writes into a line of the import (spds not among them).
CustLineFields importLineFields(int callerCode, const QVariantMap &sample);

// The marked samples imported into an open document, in one transaction: the current line
// `lineKey` takes the first sample, each further sample and a trailing empty line are appended
// (keys drawn from the line table's counter, ten digits; mainintno: docNo). Returns the number of
// samples written, and in `emptyLineKey` the key of the trailing line; throws Refusal(TooMany)
// above 200 samples, before any change.
int importMarkedSamples(Connection &c, int callerCode, const QString &docNo, const QString &lineKey,
                        const QVector<QVariantMap> &samples, QString *emptyLineKey = nullptr);
// The marked samples of a customer as rows, by company code.
QVector<QVariantMap> readMarkedSamples(Connection &c, const QString &customerKey);

// 导出选中样品图片: copies each marked sample's local picture into `target` as <gsbh>.jpg;
// file names come from stored codes and stay inside their folders. A picture that already is the
// target file (the picture folder chosen as target) is left as it is. Returns the number of
// failed copies.
int exportSamplePictures(const QVector<QVariantMap> &samples, const QString &localFolder, const QString &target);
// The target file of a picture export, inside `target`; empty when the code is no bare name.
QString exportPictureFile(const QString &target, const QString &gsbh);

// ---- the customer-sample browser

// Customer find: "编号" zero-pads the code to six characters (returned in `shownCode`), the other
// items search their column containing the text; an empty item takes the grid column's field
// (0 id .. 5 persondeal; any other: no query). Narrowed to the customers the operator may see.
FindQuery cproductCustomerFind(const Connection &c, const QString &operatorNo, const QString &item,
                               const QString &text, int gridColumn, QString *shownCode);
// Sample find: the customer's samples whose item column begins with (快速) or contains (模糊) the
// text; an item none of 公司编号, 货号, 品名 gives no query.
FindQuery cproductSampleFind(const QString &customerKey, const QString &item, const QString &text, bool fuzzy);
// The columns a picked customer sample writes into a quotation line (numbers as numbers, an empty
// number as 0), ss 1.
CustLineFields cproductPickFields(const Dataset &sample);

// ---- the customer-sample editor

// The save: dj of the row and nothing else; a row that is gone is refused (kRowChangedByOthers), and
// so is one whose price another PC changed since the editor read it (`read`, its dj).
// These rows are the customer's: refused (NoRightToUse) without the customer modify right.
void saveCustomerSamplePrice(Connection &c, const QString &intno, double dj, const QString &operatorNo,
                             const RowRead *read = nullptr);
// The save from the price box: while it still shows the stored price as it was shown (`shown`), the
// stored price stays as it is; else the number in the box is stored.
void saveCustomerSamplePrice(Connection &c, const QString &intno, const QString &typed, const ShownNumber *shown,
                             const QString &operatorNo, const RowRead *read = nullptr);
// What the editor reads of a kept sample when it shows it, for its save to compare.
RowRead readCustomerSamplePrice(Connection &c, const QString &intno);

} // namespace mx

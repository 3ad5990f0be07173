#pragma once
// The customers: their list by group and find (narrowed to the customers an operator may see),
// the cascade of a delete, the save of the editor and what the picker writes for each caller.
#include "kit/masterrecord.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <QVariantMap>

namespace mx {

class Connection;
class Dataset;
struct GroupRow;

const MasterKind &customerKind();

namespace CustomerMsg {
inline const QString PickHint = QStringLiteral("若要选取客户资料到某单据，单击“选中”或双击某行即可。");
inline const QString Count = QStringLiteral("记录数:");
inline const QString GoneNoAdd = QStringLiteral("该节点已被其它用户删除，不能在该分类下新增资料!");
inline const QString BalanceAsk = QStringLiteral("该客户应收结余不为0,是否要删除?");
inline const QString DeleteAsk = QStringLiteral("确实要删除记录吗?");
inline const QString NoHostPictures = QStringLiteral("没有设置主机图片位置,请到系统设置选项进行设置！");
inline const QString GroupMissing = QStringLiteral("所属分组不存在,请重新选择!");
inline const QString NoCurrency = QStringLiteral("查无此货币名,请重新录入！");
inline const QString BadEmail = QStringLiteral("Email格式无效!");
inline const QString BadDate = QStringLiteral("是无效日期!");
inline const QString DefaultGroup = QStringLiteral("客户资料");
} // namespace CustomerMsg

// The find box's items and their columns, in the box's order.
const QList<QPair<QString, QString>> &customerFindColumns();

// The customers of a group's subtree (by the group's path), optionally narrowed by a find column
// ("" for none) containing the trimmed text, for an operator: anyone but the administrator sees
// only the customers whose oprht lists the operator's number. Ordered by code.
FindQuery customerListQuery(const Connection &c, const QString &groupPath, const QString &operatorNo,
                            const QString &findItem = {}, const QString &text = {});

// Deletes the customer's samples, contact log, attachments and the customer, in one transaction.
void deleteCustomer(Connection &c, const QString &intno);

// The rate of a currency by its exact (trimmed) name; false when there is none.
bool currencyRate(Connection &c, const QString &name, double *rate);

// The editor's save after its checks: the columns it writes (never the balances or the unused
// columns), the group's key and path. Adding takes the next key (returned) and gives the customer
// to the operator who adds it (his number in oprht; none for the administrator); editing leaves
// oprht alone. Editing
// updates the row `key`, and throws DatabaseError when no row has that key.
// Given `read` (the row as the editor showed it), an edit is refused (kRowChangedByOthers) when
// another PC changed the row since.
QString writeCustomer(Connection &c, bool adding, const QString &key, const QVariantMap &fields, const GroupRow &group,
                      const RowRead *read = nullptr);
// Columns the editor writes from its fields.
const QStringList &customerEditorColumns();

// What 选中 writes into the caller for a caller code: control name -> text, from the current row
// of the customer list. Empty for code 12 and unknown codes.
QList<QPair<QString, QString>> customerPickWrites(int callerCode, const Dataset &customers);

// The mail link of a customer's address: "mailto:" and the trimmed address when it is one plain
// address; an empty link for anything else (no address, a query part such as "?attach=", several
// addresses, blanks), which the mail client must never see.
QUrl customerMailLink(const QString &address);

// A date as read from the database: a date, a timestamp or their text; null for none.
QDate storedDate(const QVariant &v);
// 登录日期 as typed: yyyy-mm-dd, yyyy/mm/dd or yyyy-m-d; invalid for anything else.
QDate customerDateFromText(const QString &text);
// 登录日期 as saved: the typed date. An empty box keeps a stored customer that has no date without
// one (an older office's customers may have none); anything else that is no date is a ConvertError.
QVariant customerDateToSave(const QString &text, const RowRead *read);

// ---- contact log

// Contacts whose reminder is due: on, with a lead time, and the next contact at most that many
// days from `today`.
int dueContactCount(Connection &c, const QDate &today);

} // namespace mx

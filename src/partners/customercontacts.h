#pragma once
// The contact log of a customer: its list and find, the reminders and the editor's save.
#include "kit/masterrecord.h"

#include <QDate>
#include <QString>
#include <QVariant>

namespace mx {

class Connection;

namespace ContactMsg {
inline const QString Caption = QStringLiteral("→联系记录");
inline const QString BadDate = QStringLiteral("是无效日期!");
inline const QString AlreadyOn = QStringLiteral("该项已加提醒,请先取消提醒.");
inline const QString DaysPrompt = QStringLiteral("请输入期限天数:      ");
inline const QString NotInteger = QStringLiteral("不是整数!");
inline const QString NotOn = QStringLiteral("该项未加提醒,不能取消提醒!");
inline const QString Cancelled = QStringLiteral("该项已取消提醒.");
inline const QString DeleteAsk = QStringLiteral("确实要删除记录吗?");
inline const QString Due = QStringLiteral("最近有部分客户联系事务,请到客户联系记录查询!");
} // namespace ContactMsg

// A date typed as "yyyy-mm-dd" (also "/" between the parts); invalid when it is none.
QDate contactDate(const QString &text);

// The customer's entries (at most 500, in the order entered), optionally found by the search item:
// "主题" (subject contains the trimmed text), the three date items (the date equals the text),
// "未反馈记录" (no feedback date, whatever the text). A date item with a text that is no date
// throws Refusal(text + "是无效日期!").
FindQuery contactListQuery(const QString &customerKey, const QString &item = {}, const QString &text = {});

// "加入提醒": refused when the reminder is on already or the days are no integer; else on with
// the lead time.
void addReminder(Connection &c, const QVariant &intid, const QString &days);
// "取消提醒": refused when the reminder is off.
void cancelReminder(Connection &c, const QVariant &intid);
void deleteContact(Connection &c, const QVariant &intid);

struct ContactEntry {
    QString title, jsmemo, feedmemo, nextmemo, custid;
    QDate jsdate;
    QDate nextdate; // invalid: none
    QDate feeddate; // invalid: the stored one stays
    bool awake = false;
};
// Saves an entry: a new one (intid invalid) is written whole under the customer, an existing one
// updated; an entry another PC deleted meanwhile, or changed since the editor read it (`read`), is
// refused (kRowChangedByOthers) and nothing is written. Returns the entry's intid.
QVariant saveContact(Connection &c, const QString &customerKey, const QVariant &intid, const ContactEntry &e,
                     const RowRead *read = nullptr);
// What the editor reads of an entry when it shows it, for its save to compare.
RowRead readContact(Connection &c, const QVariant &intid);

} // namespace mx

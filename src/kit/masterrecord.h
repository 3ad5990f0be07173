#pragma once
// The master tables kept by one list-and-dialog design: employees, freight stations, cash/bank
// accounts (and, with their own additions, manufacturers and customers). The rules here need no
// window: keys and code proposals, save checks, the find, the delete tests and what a picker
// writes for each caller.
#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

namespace mx {

class Connection;
class Dataset;

// What the delete does before it removes the row when the balance is not 0.
enum class BalanceRule {
    None,   // no balance test
    Refuse, // a message and stop
    Ask,    // an OK/Cancel box
};

struct MasterKind {
    QString table;
    int keyWidth = 10;  // width of intno
    int codeWidth = 10; // width of the proposed 编号
    bool prefixFind = false; // find by "starts with" in place of "contains"
    // Option text of the find box -> column.
    QList<QPair<QString, QString>> findOptions;
    // The option texts are compared trimmed, and an empty one falls back to a grid column.
    bool trimmedOptionWithFallback = true;
    BalanceRule balanceRule = BalanceRule::None;
    QString balanceMessage; // the refusal or the question
    QString deleteConfirm;  // empty: none
    bool focusCodeWhenEmpty = true;
    // what a code another row holds is refused with, adding and changing (empty: MasterMsg::CodeUsed)
    QString codeUsedAdding, codeUsedEditing;
    // adding refuses a name another row holds (the manufacturers only ask)
    bool nameRefusedAdding = true;
};

const MasterKind &employeeKind();
const MasterKind &freightKind();
const MasterKind &bankKind();

namespace MasterMsg {
inline const QString EmptyCode = QStringLiteral("编号不能为空!");
inline const QString CodeUsed = QStringLiteral("该编号已存在,不能再录入！ ");
inline const QString NameUsed = QStringLiteral("该名称已存在,不能再录入！ ");
inline const QString NameUsedAsk = QStringLiteral("该名称已存在,是否要保存这次修改?");
inline const QString Saved = QStringLiteral("数据保存完毕！ ");
inline const QString Title = QStringLiteral("提示！");
// closing a dialog whose typing is not saved
inline const QString DiscardAsk = QStringLiteral("资料已修改,尚未保存,确实要放弃修改吗?");
} // namespace MasterMsg

// W zeros followed by the number, the last W characters kept.
QString padNumber(qint64 number, int width);
// 1 for an empty table, else the last key in text order converted to an integer, plus 1. A last
// key that is no decimal number fitting 32 bits throws ConvertError. Only the 编号 a new dialog
// proposes comes from it; a stored key is drawn when the row is inserted (drawKey).
qint64 nextKeyNumber(Connection &c, const QString &table);
QString codeProposal(Connection &c, const MasterKind &kind);

// The checks of 保存, in their order.
enum class SaveCheck {
    Ok,
    EmptyCode,   // "编号不能为空!"
    CodeUsed,    // "该编号已存在,不能再录入！ "
    NameUsed,    // adding: "该名称已存在,不能再录入！ "
    NameUsedAsk, // editing: the OK/Cancel question (another row has the name)
};
SaveCheck checkSave(Connection &c, const MasterKind &kind, bool adding, const QString &code, const QString &name,
                    const QString &currentKey);
// The refusals of those checks again, inside the write's own transaction and under the lock of the
// table's codes (data/codelock.h), so that of two PCs saving one code at once the second is told:
// throws Refusal with the kind's message. `values` as written (its "id" and "name"); `key` the
// changed row's (empty when adding).
void checkCodesAtWrite(Connection &c, const MasterKind &kind, bool adding, const QVariantMap &values,
                       const QString &key);

// What an editor read of its row: the columns it saves, as stored when it showed them. Its save
// compares them again (checkRowUnchanged), so that another PC's save since is refused rather than
// silently undone.
struct RowRead {
    QString table;
    QString key; // the key column's value
    QVariantMap values;
    bool found = false;
    QString keyColumn = QStringLiteral("intno");
};
RowRead readRow(Connection &c, const QString &table, const QString &key, const QStringList &columns,
                const QString &keyColumn = QStringLiteral("intno"));
// Inside a save's transaction: locks the row, and throws Refusal(kRowChangedByOthers) when it is
// gone or any column read holds another value now.
void checkRowUnchanged(Connection &c, const RowRead &read);

// Writes a row from the dialog: adding re-queries the whole table, appends the row under a new key
// (returned, and the new row stays current); editing posts the current row (returns its key) and
// is refused (kRowChangedByOthers) when the row is no longer there or, given `read`, when another
// PC changed it since it was read. A code (adding: or a name) another PC stored since the dialog's
// checks is refused as they refuse it (checkCodesAtWrite).
// The balance columns are never in `values`.
QString writeMasterRow(Connection &c, Dataset &ds, const MasterKind &kind, bool adding, const QVariantMap &values,
                       const RowRead *read = nullptr);

// The find. `run` false leaves the dataset as it was.
struct FindQuery {
    bool run = false;
    QString sql;
    QVariantMap params;
};
// option: the find box's text; text: the find edit; fallbackColumn: the column searched when the
// option is empty (empty: no search).
FindQuery buildFind(const MasterKind &kind, const QString &option, const QString &text,
                    const QString &fallbackColumn = {});
// Re-opens the dataset with the query (when it runs).
void applyFind(Dataset &ds, const FindQuery &q);

// Balance test of the delete: an empty balance is 0.
bool balanceNotZero(const QVariant &balance);

// ---- picker

// Where 选中 writes the chosen row for a caller code.
struct PickTarget {
    enum Kind { None, Edit, Line };
    Kind kind = None;
    QString editName;   // Edit: the caller's control
    QString fromColumn; // Edit: the column written into it
    QString secondEdit; // Edit: a second control (freight: phone)
    QString secondColumn;
    bool trimmed = false;
};
PickTarget employeePick(int callerCode);
PickTarget freightPick(int callerCode);
PickTarget bankPick(int callerCode);
// The text a target's control receives from the current row.
QString pickText(const Dataset &ds, const QString &column, bool trimmed);
// Codes 13, 14, 28 of the accounts: the current line gets sphh := id, spmc := name, spec := hbzl and
// is posted. An inactive or empty line dataset is left alone.
void writeBankIntoLine(Dataset &line, const Dataset &bank);

// ---- cash/bank statements

// "2009年3月现金银行月结表" / "2009年3月现金银行年结表".
QString bankStatementTitle(const QDate &today, bool month);
// rest0 := balance - amount + deduck + pay on every account, then the dataset lists the accounts
// with something in the month, by code.
void prepareBankMonthStatement(Connection &c, Dataset &bank);
// Every account; rest0 untouched.
void prepareBankYearStatement(Dataset &bank);

// Width of a text column of the schema (0 when unknown or not text).
int columnWidth(const QString &table, const QString &column);

} // namespace mx

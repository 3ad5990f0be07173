/*
 * Runs the master record windows for employees, freight carriers and bank accounts. A MasterKind
 * describes each one: its table, code width, find options, balance rule and messages. A save goes
 * in stages. readRow takes a snapshot when the editor opens. checkSave gives early answers.
 * writeMasterRow then writes inside one transaction: checkCodesAtWrite re-checks codes under a
 * lock, a new key is drawn or checkRowUnchanged compares the snapshot, and afterwards the row is
 * confirmed to still exist. buildFind and applyFind turn a find option and text into the list's
 * query. The pick functions map a calling window's code to the fields a picked row fills, and the
 * bank helpers prepare the month and year statements.
 */
#include "masterrecord.h"

#include "data/codelock.h"
#include "data/connection.h"
#include "data/dataset.h"
#include "data/errors.h"
#include "data/numbering.h"
#include "data/schemadef.h"
#include "shell/protocols.h"

#include <QSqlQuery>

namespace mx {

namespace {

// Each pair is a displayed option label and the column it searches; employees label the name
// column with the label for a person's name.
QList<QPair<QString, QString>> optionList(bool employee) {
    return {{QStringLiteral("编号"), QStringLiteral("id")},
            {employee ? QStringLiteral("姓名") : QStringLiteral("名称"), QStringLiteral("name")},
            {QStringLiteral("电话"), QStringLiteral("tel")},
            {QStringLiteral("传真"), QStringLiteral("fax")},
            {QStringLiteral("手机"), QStringLiteral("movetel")},
            {QStringLiteral("联系人"), QStringLiteral("persondeal")}};
}

QString sel(const MasterKind &k) { return QStringLiteral("SELECT * from ") + k.table; }

} // namespace

const MasterKind &employeeKind() {
    static const MasterKind k = [] {
        MasterKind m;
        m.table = QStringLiteral("employee");
        m.codeWidth = 6;
        m.findOptions = optionList(true);
        m.trimmedOptionWithFallback = false;
        m.focusCodeWhenEmpty = false;
        return m;
    }();
    return k;
}

const MasterKind &freightKind() {
    static const MasterKind k = [] {
        MasterKind m;
        m.table = QStringLiteral("freight");
        m.findOptions = optionList(false);
        m.balanceRule = BalanceRule::Refuse;
        m.balanceMessage = QStringLiteral("该供应商的应付款不为0,不能删除.");
        m.deleteConfirm = QStringLiteral("删除后将无能恢复,确实要删除吗?");
        return m;
    }();
    return k;
}

const MasterKind &bankKind() {
    static const MasterKind k = [] {
        MasterKind m;
        m.table = QStringLiteral("bank");
        m.prefixFind = true;
        m.findOptions = optionList(false);
        m.balanceRule = BalanceRule::Ask;
        m.balanceMessage = QStringLiteral("该银行帐户的余额不为0,是否要删除?");
        m.deleteConfirm = QStringLiteral("确实要删除记录吗?");
        return m;
    }();
    return k;
}

QString padNumber(qint64 number, int width) {
    // For example, padNumber(42, 6) gives "000042".
    return (QString(width, QLatin1Char('0')) + QString::number(number)).right(width);
}

qint64 nextKeyNumber(Connection &c, const QString &table) {
    // the last key in text order, which is the numeric order while every key has the full width
    QSqlQuery q = c.exec(QStringLiteral("SELECT intno from %1 order by intno").arg(table));
    QString last;
    bool any = false;
    while (q.next()) {
        last = q.value(0).toString();
        any = true;
    }
    // An empty table starts numbering at 1.
    if (!any)
        return 1;
    bool ok = false;
    // Surrounding spaces are trimmed, so "  17" gives 17 and the result is 18. A key that is not
    // an integer is refused rather than restarting the count.
    const int n = last.trimmed().toInt(&ok);
    if (!ok)
        throw ConvertError(QStringLiteral("'%1' 不是有效的整数").arg(last));
    return qint64(n) + 1;
}

QString codeProposal(Connection &c, const MasterKind &kind) {
    // For example, for employees a last key "000017" proposes "000018".
    return padNumber(nextKeyNumber(c, kind.table), kind.codeWidth);
}

SaveCheck checkSave(Connection &c, const MasterKind &kind, bool adding, const QString &code, const QString &name,
                    const QString &currentKey) {
    if (code.isEmpty())
        return SaveCheck::EmptyCode;
    const QString base = sel(kind);
    if (adding) {
        // While adding, any row with the same code or the same name is a clash.
        if (c.exec(base + QStringLiteral(" where id=:p1"), {{QStringLiteral("p1"), code}}).next())
            return SaveCheck::CodeUsed;
        if (c.exec(base + QStringLiteral(" where name=:p1"), {{QStringLiteral("p1"), name}}).next())
            return SaveCheck::NameUsed;
        return SaveCheck::Ok;
    }
    // While editing, the row's own intno is excluded, so keeping the code unchanged is no clash.
    if (c.exec(base + QStringLiteral(" where id=:p1 and intno<>:p2"),
               {{QStringLiteral("p1"), code}, {QStringLiteral("p2"), currentKey}})
            .next())
        return SaveCheck::CodeUsed;
    // the edited row's own name is no duplicate
    if (c.exec(base + QStringLiteral(" where name=:p1 and intno<>:p2"),
               {{QStringLiteral("p1"), name}, {QStringLiteral("p2"), currentKey}})
            .next())
        return SaveCheck::NameUsedAsk;
    // A name clash while editing gives NameUsedAsk, an answer distinct from the NameUsed returned
    // while adding.
    return SaveCheck::Ok;
}

void checkCodesAtWrite(Connection &c, const MasterKind &kind, bool adding, const QVariantMap &values,
                       const QString &key) {
    const QString id = QStringLiteral("id"), name = QStringLiteral("name");
    // When no checked column is being written, no lock is taken.
    if (!values.contains(id) && !(adding && kind.nameRefusedAdding && values.contains(name)))
        return;
    holdCodes(c, kind.table);
    // When adding, an empty key is passed, so no row is excluded from the code check.
    if (values.contains(id) && codeTaken(c, kind.table, id, values.value(id), adding ? QString() : key)) {
        const QString &said = adding ? kind.codeUsedAdding : kind.codeUsedEditing;
        // The kind's own message is used when it has one; otherwise the common code message is
        // shown.
        throw Refusal(said.isEmpty() ? MasterMsg::CodeUsed : said);
    }
    if (adding && kind.nameRefusedAdding && values.contains(name) && codeTaken(c, kind.table, name, values.value(name)))
        throw Refusal(MasterMsg::NameUsed);
}

RowRead readRow(Connection &c, const QString &table, const QString &key, const QStringList &columns,
                const QString &keyColumn) {
    if (!isPlainIdentifier(table) || !isPlainIdentifier(keyColumn))
        throw DatabaseError(QStringLiteral("invalid identifier"));
    RowRead r;
    r.table = table;
    r.key = key;
    r.keyColumn = keyColumn;
    QStringList cols;
    for (const QString &col : columns)
        if (!col.isEmpty() && !cols.contains(col))
            cols << col;
    // The key column is selected first, so the asked-for columns are read from index 1. For
    // example, columns {"name","tel","name",""} give "select intno,name,tel from … where intno =
    // :k".
    QSqlQuery q = c.exec(QStringLiteral("select %4%1%2 from %3 where %4 = :k")
                             .arg(cols.isEmpty() ? QString() : QStringLiteral(","), cols.join(QLatin1Char(',')), table,
                                  keyColumn),
                         {{QStringLiteral("k"), key}});
    // A missing row gives found false and no values, which checkRowUnchanged treats as a row
    // changed by others.
    if (!q.next())
        return r;
    r.found = true;
    for (int i = 0; i < cols.size(); ++i)
        r.values.insert(cols[i], q.value(i + 1));
    return r;
}

void checkRowUnchanged(Connection &c, const RowRead &read) {
    const QString changed = QString::fromUtf8(kRowChangedByOthers);
    if (!read.found || read.key.isEmpty())
        throw Refusal(changed);
    // the row held for this transaction: a save of another PC waits, or is waited for
    QSqlQuery lock = c.exec(QStringLiteral("update %1 set %2 = %2 where %2 = :k").arg(read.table, read.keyColumn),
                            {{QStringLiteral("k"), read.key}});
    if (lock.numRowsAffected() < 1)
        throw Refusal(changed);
    // read by the same statement as at the editor's opening, so the values compare alike on both engines
    const RowRead now = readRow(c, read.table, read.key, read.values.keys(), read.keyColumn);
    // Any column that differs from the opening snapshot refuses the save, so another PC's edit is
    // never overwritten.
    if (!now.found || now.values != read.values)
        throw Refusal(changed);
}

QString writeMasterRow(Connection &c, Dataset &ds, const MasterKind &kind, bool adding, const QVariantMap &values,
                       const RowRead *read) {
    QString key;
    if (adding) {
        ds.close();
        ds.clearParams();
        // When adding, the dataset is reopened on the whole table so the appended row belongs to
        // the kind's table.
        ds.setSql(sel(kind) + QLatin1Char(' '));
        ds.open();
        ds.append();
    } else {
        // Editing with an empty list ends the save silently.
        if (ds.isEmpty())
            throw Abort();
        key = ds.value(QStringLiteral("intno")).toString();
        // the row the dialog read is the row written, never the list's row that took its place
        if (read && read->key != key)
            throw Refusal(QString::fromUtf8(kRowChangedByOthers));
    }
    try {
        c.runTransaction([&] {
            // the code another PC stored since the dialog's checks, under the lock of the table's codes
            checkCodesAtWrite(c, kind, adding, values, key);
            if (adding) {
                // the key comes from the engine in the insert's own transaction: two PCs adding at
                // once never take the same one
                key = drawKey(c, kind.table);
                ds.setValue(QStringLiteral("intno"), key);
            } else {
                if (read)
                    checkRowUnchanged(c, *read);
                ds.edit();
            }
            for (auto it = values.cbegin(); it != values.cend(); ++it)
                ds.setValue(it.key(), it.value());
            ds.post();
        });
    } catch (...) {
        // Any failure cancels the pending append or edit, so the dataset is not left in an edit
        // state.
        ds.cancel();
        throw;
    }
    // no save without a row: the edited row may have been deleted on another PC
    if (c.scalar(QStringLiteral("select count(*) from %1 where intno=:k").arg(kind.table),
                 {{QStringLiteral("k"), key}})
            .toInt() < 1) {
        ds.refresh();
        throw Refusal(QString::fromUtf8(kRowChangedByOthers));
    }
    // a new row shows what the table gave the columns nobody typed (its balances), not blanks
    if (adding)
        ds.refreshRow(key);
    return key;
}

FindQuery buildFind(const MasterKind &kind, const QString &option, const QString &text, const QString &fallbackColumn) {
    FindQuery q;
    QString column;
    bool fallback = false;
    // Only kinds with trimmedOptionWithFallback trim the option and fall back to fallbackColumn
    // when the option is empty.
    const QString opt = kind.trimmedOptionWithFallback ? option.trimmed() : option;
    for (const auto &o : kind.findOptions)
        if (o.first == opt)
            column = o.second;
    if (column.isEmpty() && kind.trimmedOptionWithFallback && opt.isEmpty()) {
        column = fallbackColumn;
        fallback = true;
    }
    if (column.isEmpty())
        return q; // an option naming no column leaves the list as it is
    q.run = true;
    q.sql = sel(kind);
    // Empty text adds no WHERE clause, so the find lists the whole table.
    if (!text.isEmpty()) {
        const QString t = text.trimmed();
        q.sql += QStringLiteral("\nWHERE (%1 like :p1)").arg(column);
        // Prefix kinds match from the start, and the other kinds match anywhere. For example, the
        // bank option 编号 with text " 12 " becomes "12%", and a fallback search uses "%12%".
        q.params.insert(QStringLiteral("p1"), (kind.prefixFind && !fallback ? QString() : QStringLiteral("%")) + t +
                                                  QStringLiteral("%"));
    }
    return q;
}

void applyFind(Dataset &ds, const FindQuery &q) {
    if (!q.run)
        return;
    ds.close();
    ds.clearParams();
    ds.setSql(q.sql);
    for (auto it = q.params.cbegin(); it != q.params.cend(); ++it)
        ds.setParam(it.key(), it.value());
    ds.open();
}

bool balanceNotZero(const QVariant &balance) {
    // A null or invalid balance counts as zero, so it never triggers the balance rule.
    if (balance.isNull() || !balance.isValid())
        return false;
    return balance.toDouble() != 0.0;
}

PickTarget employeePick(int code) {
    PickTarget t;
    // Every listed caller writes the trimmed name into Edit16; any other caller keeps the default
    // target.
    switch (code) {
    case CallerCodes::Sales:
    case CallerCodes::Purchase:
    case CallerCodes::DomesticOrder:
    case CallerCodes::SalesReturn:
    case CallerCodes::PurchaseReturn:
    case CallerCodes::Receipt:
    case CallerCodes::Payment:
    case CallerCodes::Transfer:
    case CallerCodes::ExportDocs:
    case CallerCodes::Quotation:
    case CallerCodes::ExportOrder:
        t.kind = PickTarget::Edit;
        t.editName = QStringLiteral("Edit16");
        t.fromColumn = QStringLiteral("name");
        t.trimmed = true;
        break;
    default:
        break;
    }
    return t;
}

PickTarget freightPick(int code) {
    PickTarget t;
    // Only these three callers get the carrier's name in Edit18 and its phone number in Edit19.
    if (code == CallerCodes::Sales || code == CallerCodes::DomesticOrder || code == CallerCodes::SalesReturn) {
        t.kind = PickTarget::Edit;
        t.editName = QStringLiteral("Edit18");
        t.fromColumn = QStringLiteral("name");
        t.secondEdit = QStringLiteral("Edit19");
        t.secondColumn = QStringLiteral("tel");
    }
    return t;
}

PickTarget bankPick(int code) {
    PickTarget t;
    auto edit = [&t](const char *name) {
        t.kind = PickTarget::Edit;
        t.editName = QString::fromLatin1(name);
        t.fromColumn = QStringLiteral("id");
    };
    switch (code) {
    case CallerCodes::Receipt:
    case CallerCodes::Payment:
    case CallerCodes::Transfer:
        // For receipts, payments and transfers the pick goes into the document line through
        // writeBankIntoLine instead of an edit; each edit target takes the account's id.
        t.kind = PickTarget::Line;
        break;
    case CallerCodes::Sales:
    case CallerCodes::DomesticOrder:
    case CallerCodes::SalesReturn:
    case CallerCodes::Purchase:
    case CallerCodes::PurchaseReturn:
        edit("Edit10");
        break;
    case CallerCodes::CashBankJournal:
        edit("Edit3");
        break;
    case CallerCodes::TransferDestination:
        edit("Edit2");
        break;
    case CallerCodes::TransferSummary:
        edit("Edit1");
        break;
    default:
        break;
    }
    return t;
}

QString pickText(const Dataset &ds, const QString &column, bool trimmed) {
    // An empty picked list gives empty text instead of reading a missing row.
    if (ds.isEmpty())
        return {};
    const QString v = ds.value(column).toString();
    return trimmed ? v.trimmed() : v;
}

void writeBankIntoLine(Dataset &line, const Dataset &bank) {
    if (!line.isActive() || line.isEmpty() || bank.isEmpty())
        return;
    line.edit();
    try {
        // The account's id, name and currency (hbzl) go into the line's item code, name and spec
        // columns, in one edit that is cancelled on failure.
        line.setValue(QStringLiteral("sphh"), bank.value(QStringLiteral("id")));
        line.setValue(QStringLiteral("spmc"), bank.value(QStringLiteral("name")));
        line.setValue(QStringLiteral("spec"), bank.value(QStringLiteral("hbzl")));
        line.post();
    } catch (...) {
        line.cancel();
        throw;
    }
}

QString bankStatementTitle(const QDate &today, bool month) {
    // The month is written without zero padding; month selects 月结表 and the year statement uses
    // 年结表.
    return QStringLiteral("%1年%2月现金银行%3")
        .arg(today.year())
        .arg(today.month())
        .arg(month ? QStringLiteral("月结表") : QStringLiteral("年结表"));
}

void prepareBankMonthStatement(Connection &c, Dataset &bank) {
    // rest0 is recomputed for every bank row before the list is opened, so the statement shows a
    // fresh value for it.
    c.exec(QStringLiteral("update bank set rest0=balance-amount+deduck+pay"));
    bank.close();
    bank.clearParams();
    bank.clearSql();
    bank.addSql(QStringLiteral("SELECT * from bank"));
    // Only accounts with a nonzero balance or movement are listed, in id order.
    bank.addSql(QStringLiteral("WHERE balance<>0 or rest<>0 or amount<>0 or deduck<>0 or pay<>0 order by id"));
    bank.open();
    bank.first();
}

void prepareBankYearStatement(Dataset &bank) {
    bank.close();
    bank.clearParams();
    // The year statement lists every account, with no filter and no ORDER BY.
    bank.setSql(QStringLiteral("SELECT * from bank"));
    bank.open();
    bank.first();
}

// Table and column names compare without case. Only columns of kind "t" report a width; any other
// kind, unknown column or unknown table gives 0.
int columnWidth(const QString &table, const QString &column) {
    for (const TableDef &t : schemaTables()) {
        if (table.compare(QLatin1String(t.name), Qt::CaseInsensitive) != 0)
            continue;
        for (const ColumnDef &c : t.columns)
            if (column.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0)
                return QLatin1String(c.kind) == QLatin1String("t") ? c.width : 0;
    }
    return 0;
}

} // namespace mx

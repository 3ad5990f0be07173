/*
 * Handles the customer master's database work: its kind, the list and find query, the delete
 * cascade and the editor's save. It also gives the editor and pickers helpers for currency, dates,
 * mail links and due contacts. customerListQuery and writeCustomer share one operator rule. A
 * non-administrator lists only the customers that pass customerVisibilityCondition, and a customer
 * one adds gets that operator's number in oprht. writeCustomer takes its columns from
 * customerEditorColumns, so only the fields named there reach the database. deleteCustomer and
 * writeCustomer each do their work in one transaction.
 */
#include "customer.h"

#include "admin/rights.h"
#include "kit/grouptree.h"
#include "data/connection.h"
#include "data/dataset.h"
#include "data/errors.h"
#include "data/numbering.h"
#include "shell/protocols.h"
#include "shell/session.h"
#include "shell/sharedfuncs.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QSqlQuery>

namespace mx {

const MasterKind &customerKind() {
    // Built once, on the first call, by a lambda run inside the static initialiser. C++ makes that
    // initialisation happen only once, even with concurrent first calls.
    static const MasterKind k = [] {
        MasterKind m;
        m.table = QStringLiteral("customer");
        m.keyWidth = 6;
        m.codeWidth = 6;
        m.findOptions = customerFindColumns();
        m.trimmedOptionWithFallback = false;
        m.balanceRule = BalanceRule::Ask;
        m.balanceMessage = CustomerMsg::BalanceAsk;
        m.deleteConfirm = CustomerMsg::DeleteAsk;
        return m;
    }();
    return k;
}

// customerListQuery compares findItem with the first element of each pair and writes the second
// into the SQL text. Only these fixed column names ever reach the statement.
const QList<QPair<QString, QString>> &customerFindColumns() {
    static const QList<QPair<QString, QString>> cols{
        {QStringLiteral("编号"), QStringLiteral("id")},       {QStringLiteral("客户名"), QStringLiteral("name")},
        {QStringLiteral("电话"), QStringLiteral("tel")},      {QStringLiteral("传真"), QStringLiteral("fax")},
        {QStringLiteral("手机"), QStringLiteral("movetel")},  {QStringLiteral("联系人"), QStringLiteral("persondeal")}};
    return cols;
}

FindQuery customerListQuery(const Connection &c, const QString &groupPath, const QString &operatorNo,
                            const QString &findItem, const QString &text) {
    FindQuery q;
    q.run = true;
    // The orderid prefix selects the group and its whole subtree. An empty path compares an empty
    // substring, which every row with a non-null orderid matches.
    q.sql = QStringLiteral("SELECT * from customer where (substr(orderid,1,:PL)=:PS)");
    q.params.insert(QStringLiteral("PL"), static_cast<int>(groupPath.size()));
    q.params.insert(QStringLiteral("PS"), groupPath);
    const QString typed = text.trimmed();
    if (!typed.isEmpty()) {
        for (const auto &[item, column] : customerFindColumns())
            if (item == findItem) {
                // The column comes from the fixed table and only the typed text is bound. A
                // findItem that is in no pair adds nothing.
                q.sql += QStringLiteral(" and (%1 like :p1)").arg(column);
                q.params.insert(QStringLiteral("p1"), QStringLiteral("%") + typed + QStringLiteral("%"));
            }
    }
    // There are three cases, tested in order. The administrator sees every customer. A blank
    // non-administrator operator sees none, through the condition 1=0, which is always false. Any
    // other operator gets the visibility condition, with the operator's token bound as p2.
    if (!isAdministrator(operatorNo) && operatorNo.trimmed().isEmpty()) {
        q.sql += QStringLiteral(" and (1=0)"); // no operator: nobody's customers
    } else if (!isAdministrator(operatorNo)) {
        q.sql += QStringLiteral(" and ") + customerVisibilityCondition(c, QStringLiteral("p2"));
        q.params.insert(QStringLiteral("p2"), customerVisibilityToken(operatorNo));
    }
    q.sql += QStringLiteral(" order by id");
    return q;
}

// The child rows go first: samples, contact log and attachment rows, each keyed by the customer's
// intno. The customer row goes last. The attachment copies on disk are not touched.
void deleteCustomer(Connection &c, const QString &intno) {
    c.runTransaction([&] {
        const QVariantMap p{{QStringLiteral("p1"), intno}};
        c.exec(QStringLiteral("delete from cproduct where cuintno=:p1"), p);
        c.exec(QStringLiteral("delete from relationjs where pvintno=:p1"), p);
        c.exec(QStringLiteral("delete from relationda where pvintno=:p1"), p);
        c.exec(QStringLiteral("delete from customer where intno=:p1"), p);
    });
}

// The name is trimmed before matching. When several rows share the name, the first row returned is
// used. rate may be null to test only that the currency exists.
bool currencyRate(Connection &c, const QString &name, double *rate) {
    QSqlQuery q = c.exec(QStringLiteral("SELECT hbhl from hbzl WHERE (name=:p1)"), {{QStringLiteral("p1"), name.trimmed()}});
    if (!q.next())
        return false;
    if (rate)
        *rate = q.value(0).toDouble();
    return true;
}

const QStringList &customerEditorColumns() {
    static const QStringList cols{
        QStringLiteral("id"),     QStringLiteral("name"),     QStringLiteral("tel"),        QStringLiteral("fax"),
        QStringLiteral("movetel"), QStringLiteral("email"),   QStringLiteral("addr"),       QStringLiteral("persondeal"),
        QStringLiteral("custdate"), QStringLiteral("url"),    QStringLiteral("accounts"),   QStringLiteral("bankname"),
        QStringLiteral("taxh"),   QStringLiteral("nation"),   QStringLiteral("sprate"),     QStringLiteral("destport"),
        QStringLiteral("hbzl"),   QStringLiteral("remark")};
    return cols;
}

// Builds one placeholder per field present, numbered in customerEditorColumns order. Fields {name,
// tel} give the columns name,tel, the holders :v0,:v1 and the sets name=:v0,tel=:v1; the group
// pair is then appended. A column missing from fields is neither inserted nor updated, and a key
// outside the list is ignored.
QString writeCustomer(Connection &c, bool adding, const QString &key, const QVariantMap &fields, const GroupRow &group,
                      const RowRead *read) {
    QVariantMap p;
    QStringList cols, holders, sets;
    int n = 0;
    for (const QString &col : customerEditorColumns()) {
        if (!fields.contains(col))
            continue;
        const QString ph = QStringLiteral("v%1").arg(n++);
        p.insert(ph, fields.value(col));
        cols << col;
        holders << QLatin1Char(':') + ph;
        sets << col + QStringLiteral("=:") + ph;
    }
    // The group key and path are written on every add and every edit.
    p.insert(QStringLiteral("gk"), group.intno);
    p.insert(QStringLiteral("gp"), group.orderid);
    cols << QStringLiteral("pintno") << QStringLiteral("orderid");
    holders << QStringLiteral(":gk") << QStringLiteral(":gp");
    sets << QStringLiteral("pintno=:gk") << QStringLiteral("orderid=:gp");
    QString out = key;
    c.runTransaction([&] {
        // the code another PC stored since the editor's checks, under the lock of the customers' codes
        checkCodesAtWrite(c, customerKind(), adding, fields, key);
        if (adding) {
            // The key is drawn inside the transaction, together with the insert that uses it.
            out = drawKey(c, QStringLiteral("customer"));
            p.insert(QStringLiteral("k"), out);
            // the operator who adds a customer may see it; the administrator's own are his alone
            const QString op = session().OperatorNo.trimmed();
            // An administrator or a blank operator stores NULL in oprht.
            p.insert(QStringLiteral("op"), isAdministrator(op) || op.isEmpty() ? QVariant() : QVariant(op));
            c.exec(QStringLiteral("insert into customer (intno,%1,oprht) values (:k,%2,:op)")
                       .arg(cols.join(','), holders.join(',')),
                   p);
        } else {
            p.insert(QStringLiteral("k"), key);
            // another PC's save since the editor read the row is not undone by this one
            if (read) {
                // A read that belongs to another row counts as a change. Otherwise
                // checkRowUnchanged compares the stored row with what the editor read.
                if (read->key != key)
                    throw Refusal(QString::fromUtf8(kRowChangedByOthers));
                checkRowUnchanged(c, *read);
            }
            // a save that wrote no row is no save (an empty list, or a row deleted on another PC)
            QSqlQuery u =
                c.exec(QStringLiteral("update customer set %1 where intno=:k").arg(sets.join(',')), p);
            // An empty key also refuses the save, even before the affected-row count is looked at.
            if (key.isEmpty() || u.numRowsAffected() < 1)
                throw Refusal(QString::fromUtf8(kRowChangedByOthers));
        }
    });
    // Returns the same key when editing and the newly drawn key when adding.
    return out;
}

// Reads the dataset's current row. The rate is sprate with two decimals, so 6.5 becomes "6.50".
// Each caller code gets its own control names; the three export-style codes also receive the
// currency and the rate.
QList<QPair<QString, QString>> customerPickWrites(int callerCode, const Dataset &customers) {
    QList<QPair<QString, QString>> out;
    // An inactive or empty list writes nothing, the same as an unknown code.
    if (!customers.isActive() || customers.isEmpty())
        return out;
    const QString id = customers.value(QStringLiteral("id")).toString();
    const QString hbzl = customers.value(QStringLiteral("hbzl")).toString();
    const QString rate = QString::number(customers.value(QStringLiteral("sprate")).toDouble(), 'f', 2);
    using namespace CallerCodes;
    switch (callerCode) {
    case Sales:
    case DomesticOrder:
    case SalesReturn:
    case Receipt:
    case SalesSummary:
    case SalesReturnSummary: out = {{QStringLiteral("Edit2"), id}}; break;
    case ExportDocs: out = {{QStringLiteral("Edit2"), id}, {QStringLiteral("Edit18"), hbzl}, {QStringLiteral("Edit10"), rate}}; break;
    case Quotation: out = {{QStringLiteral("Edit2"), id}, {QStringLiteral("Edit17"), hbzl}, {QStringLiteral("Edit10"), rate}}; break;
    case ExportOrder: out = {{QStringLiteral("Edit2"), id}, {QStringLiteral("Edit11"), hbzl}, {QStringLiteral("Edit19"), rate}}; break;
    case CustomerSummary:
    case CustomerStatement: out = {{QStringLiteral("Edit9"), id}}; break;
    case ReceiptSummary: out = {{QStringLiteral("Edit1"), id}}; break;
    default: break;
    }
    return out;
}

// The address must pass IsEMail and then the stricter pattern. A text with a space, a second @ or
// a ? fails the pattern and gives an empty link.
QUrl customerMailLink(const QString &address) {
    const QString a = address.trimmed();
    if (a.isEmpty() || !IsEMail(a))
        return {};
    // one address of letters, digits and the usual marks: nothing that a mail client reads as a
    // header, a second recipient or an escape
    static const QRegularExpression plain(QStringLiteral("^[\\w.+-]+@[\\w-]+(\\.[\\w-]+)+$"),
                                          QRegularExpression::UseUnicodePropertiesOption);
    if (!plain.match(a).hasMatch())
        return {};
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    // DecodedMode takes the address as it is, with no percent-decoding.
    url.setPath(a, QUrl::DecodedMode);
    return url;
}

QDate storedDate(const QVariant &v) {
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    // A text falls back to its first ten characters read as yyyy-MM-dd, so a timestamp text with a
    // time part still gives its day. Any other text gives an invalid date.
    return QDate::fromString(v.toString().left(10), QStringLiteral("yyyy-MM-dd"));
}

// The formats are tried in order and the first valid one wins. yyyy-M-d accepts a single-digit
// month or day, which yyyy-MM-dd refuses.
QDate customerDateFromText(const QString &text) {
    const QString t = text.trimmed();
    QDate d = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        d = QDate::fromString(t, QStringLiteral("yyyy/MM/dd"));
    if (!d.isValid())
        d = QDate::fromString(t, QStringLiteral("yyyy-M-d"));
    return d;
}

// A typed date always wins. An empty box returns a null QDateTime only when the editor read an
// existing row whose custdate was null. A blank for a new customer, or for one that had a date,
// throws like any unreadable text.
QVariant customerDateToSave(const QString &text, const RowRead *read) {
    const QDate day = customerDateFromText(text);
    if (day.isValid())
        return day;
    if (text.trimmed().isEmpty() && read && read->found && read->values.value(QStringLiteral("custdate")).isNull())
        return QVariant(QMetaType::fromType<QDateTime>());
    throw ConvertError(QStringLiteral("'%1' 不是有效的日期").arg(text));
}

int dueContactCount(Connection &c, const QDate &today) {
    // the date arithmetic is done here, alike on both engines
    QSqlQuery q = c.exec(QStringLiteral("SELECT awake, nextdate, terms from relationjs"));
    int n = 0;
    // A row counts when awake is true, terms is not null and the next date is valid and at most
    // terms days after today. A next date three days ahead counts with terms 5 but not with terms
    // 2. A past next date gives a negative daysTo, which counts for any terms of zero or more.
    while (q.next()) {
        if (!q.value(0).toBool() || q.value(2).isNull())
            continue;
        const QDate next = storedDate(q.value(1));
        if (next.isValid() && today.daysTo(next) <= q.value(2).toDouble())
            ++n;
    }
    return n;
}

} // namespace mx

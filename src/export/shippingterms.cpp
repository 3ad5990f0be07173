/*
 * Reads and stores a shipping document's terms in its outwlist header: 17 text columns, 11 number
 * columns and three dates. Each column list is paired with a list of pointers into
 * ShippingTermsValues, and the two are matched by position. A reorder in one list without the
 * other shifts every value into the wrong column. Absent dates are stored and read as NULL.
 */
#include "shippingterms.h"

#include "data/connection.h"
#include "data/errors.h"
#include "shell/dateformat.h"

#include <QSqlQuery>

namespace mx {

namespace {

// Position i must name the column of texts()[i]; the select, the read loop and the update all rely
// on it.
const QStringList &textColumns() {
    static const QStringList cols = {"hbzl",     "trademeans", "paymeans", "hph",      "zsh",    "hjh",
                                     "hjtype",   "cph",        "loadport", "destport", "bgport", "custtake",
                                     "contract", "tcport",     "hth",      "yhh",      "remark"};
    return cols;
}

const QStringList &numberColumns() {
    static const QStringList cols = {"hbhl", "yjl", "preamount", "bgh", "tch", "hyh", "zjh", "orch", "fetchh", "cofoh",
                                     "bsh"};
    return cols;
}

// The pointers point into t, so t must outlive the list; saveShippingTerms copies the const values
// for this reason.
QList<QString *> texts(ShippingTermsValues &t) {
    return {&t.hbzl,     &t.trademeans, &t.paymeans, &t.hph,      &t.zsh,    &t.hjh,
            &t.hjtype,   &t.cph,        &t.loadport, &t.destport, &t.bgport, &t.custtake,
            &t.contract, &t.tcport,     &t.hth,      &t.yhh,      &t.remark};
}

QList<double *> numbers(ShippingTermsValues &t) {
    return {&t.hbhl, &t.yjl, &t.preamount, &t.bgh, &t.tch, &t.hyh, &t.zjh, &t.orch, &t.fetchh, &t.cofoh, &t.bsh};
}

// An absent date binds a null QVariant, which stores NULL.
template <typename T> QVariant dateValue(Connection &c, const std::optional<T> &d) {
    return d ? c.toDb(*d) : QVariant();
}

// NULL gives no date; anything else is converted to the requested type (billdate and outdate as
// dates, inviddate as a date-time).
template <typename T> std::optional<T> storedDate(const QVariant &v) {
    if (v.isNull())
        return std::nullopt;
    if constexpr (std::is_same_v<T, QDate>)
        return v.toDate();
    else
        return v.toDateTime();
}

} // namespace

// Empty date text gives no date; otherwise the parsed date is returned as is, and
// saveShippingTerms rejects it when invalid.
std::optional<QDate> dateBox(const QString &text) {
    if (isEmptyDateText(text))
        return std::nullopt;
    return parseShortDate(text);
}

// The column index runs through the texts, then the numbers, then the three dates, in the select's
// order. With no row the default values are returned.
ShippingTermsValues readShippingTerms(Connection &c, const QString &docNo) {
    ShippingTermsValues t;
    QSqlQuery q = c.exec(QStringLiteral("select %1, %2, billdate, outdate, inviddate from outwlist where intno = :p1")
                             .arg(textColumns().join(QLatin1Char(',')), numberColumns().join(QLatin1Char(','))),
                         {{QStringLiteral("p1"), docNo}});
    if (!q.next())
        return t;
    int i = 0;
    for (QString *s : texts(t))
        *s = q.value(i++).toString();
    for (double *d : numbers(t))
        *d = q.value(i++).toDouble();
    t.billdate = storedDate<QDate>(q.value(i++));
    t.outdate = storedDate<QDate>(q.value(i++));
    t.inviddate = storedDate<QDateTime>(q.value(i));
    return t;
}

// Every present date must be valid before anything is written; an absent date is written as NULL.
// Parameters t0… and n0… are named by position in the lists.
void saveShippingTerms(Connection &c, const QString &docNo, const ShippingTermsValues &values) {
    if ((values.billdate && !values.billdate->isValid()) || (values.outdate && !values.outdate->isValid()) ||
        (values.inviddate && !values.inviddate->isValid()))
        throw ConvertError(QStringLiteral("输入的日期不是有效的日期"));
    ShippingTermsValues t = values;
    QStringList sets;
    QVariantMap p{{QStringLiteral("p1"), docNo},
                  {QStringLiteral("bd"), dateValue(c, t.billdate)},
                  {QStringLiteral("od"), dateValue(c, t.outdate)},
                  {QStringLiteral("vd"), dateValue(c, t.inviddate)}};
    const QList<QString *> tx = texts(t);
    for (int i = 0; i < tx.size(); ++i) {
        sets << QStringLiteral("%1 = :t%2").arg(textColumns()[i]).arg(i);
        p.insert(QStringLiteral("t%1").arg(i), *tx[i]);
    }
    const QList<double *> nx = numbers(t);
    for (int i = 0; i < nx.size(); ++i) {
        sets << QStringLiteral("%1 = :n%2").arg(numberColumns()[i]).arg(i);
        p.insert(QStringLiteral("n%1").arg(i), *nx[i]);
    }
    sets << QStringLiteral("billdate = :bd") << QStringLiteral("outdate = :od")
         << QStringLiteral("inviddate = :vd");
    c.exec(QStringLiteral("update outwlist set %1 where intno = :p1").arg(sets.join(QStringLiteral(", "))),
           p);
}

// The name is looked up trimmed. A row the database's comparison matches but whose trimmed name
// differs from the text gives no rate.
std::optional<double> currencyRate(Connection &c, const QString &name) {
    const QString trimmed = name.trimmed();
    QSqlQuery q = c.exec(QStringLiteral("select name, hbhl from hbzl where name = :p1"),
                         {{QStringLiteral("p1"), trimmed}});
    // the name found must equal the box's text, blanks around either left out
    if (q.next() && q.value(0).toString().trimmed() == trimmed)
        return q.value(1).toDouble();
    return std::nullopt;
}

} // namespace mx

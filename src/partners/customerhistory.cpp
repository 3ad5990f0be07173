/*
 * Maps each HistoryKind to the table, bill type, editor rights key and editor command of its page,
 * and builds the FindQuery that lists or searches the customer's rows in that table. historyFind
 * starts from historyList's customer filter and appends at most one condition. Only the "最近要交货"
 * item runs a query of its own through the Connection to pick the due orders. historyRowColour
 * picks a row's colour from three flags.
 */
#include "customerhistory.h"

#include "data/connection.h"
#include "data/errors.h"

#include <QSqlQuery>

#include <QDate>

namespace mx {

QString historyTable(HistoryKind k) {
    switch (k) {
    case HistoryKind::Quotations: return QStringLiteral("bjlist");
    case HistoryKind::Orders: return QStringLiteral("planlist");
    case HistoryKind::Documents: return QStringLiteral("outwlist");
    }
    // Reached only for a value outside the enum; each mapper here then returns an empty string.
    return {};
}

QString historyBillType(HistoryKind k) {
    switch (k) {
    case HistoryKind::Quotations: return QStringLiteral("53");
    case HistoryKind::Orders: return QStringLiteral("10");
    case HistoryKind::Documents: return QStringLiteral("51");
    }
    return {};
}

QString historyEditorRights(HistoryKind k) {
    switch (k) {
    case HistoryKind::Quotations: return QStringLiteral("bjdetail");
    case HistoryKind::Orders: return QStringLiteral("plandetail");
    case HistoryKind::Documents: return QStringLiteral("outwdetail");
    }
    return {};
}

QString historyEditorCommand(HistoryKind k) {
    switch (k) {
    case HistoryKind::Quotations: return QStringLiteral("Tfrbjdetail");
    case HistoryKind::Orders: return QStringLiteral("Tfrplandetail");
    case HistoryKind::Documents: return QStringLiteral("Tfroutwdetail");
    }
    return {};
}

QStringList historySearchItems(HistoryKind k) {
    // Orders have their own item list, which includes "最近要交货"; quotations and documents share the
    // other list.
    if (k == HistoryKind::Orders)
        return {QStringLiteral("订货日期"), QStringLiteral("订单号"), QStringLiteral("客户号"), QStringLiteral("客户名"),
                QStringLiteral("最近要交货"), QStringLiteral("备注")};
    return {QStringLiteral("单据号"), QStringLiteral("日期"), QStringLiteral("客户号"), QStringLiteral("客户名"),
            QStringLiteral("备注")};
}

QString historyDateItem(HistoryKind k) {
    return k == HistoryKind::Orders ? QStringLiteral("订货日期") : QStringLiteral("日期");
}

FindQuery historyList(HistoryKind k, const QString &customerId) {
    FindQuery q;
    q.run = true;
    q.sql = QStringLiteral("SELECT * from %1 where (customerid=:p2)").arg(historyTable(k));
    q.params.insert(QStringLiteral("p2"), customerId);
    return q;
}

namespace {

// Unlike contactDate, this also accepts compact and dotted forms and does not trim, so historyFind
// passes it text that is already trimmed.
QDate readDate(const QString &text) {
    for (const char *f : {"yyyy-MM-dd", "yyyy/MM/dd", "yyyy-M-d", "yyyy/M/d", "yyyyMMdd", "yyyy.MM.dd", "yyyy.M.d"}) {
        const QDate d = QDate::fromString(text, QString::fromLatin1(f));
        if (d.isValid())
            return d;
    }
    return {};
}

} // namespace

FindQuery historyFind(HistoryKind k, const QString &customerId, const QString &item, const QString &text,
                      const QDate &today, Connection *c) {
    FindQuery q = historyList(k, customerId);
    const QString typed = text.trimmed();
    // The item counts only for orders. On other kinds it matches none of the later items, so the
    // plain list is returned.
    if (item == QStringLiteral("最近要交货") && k == HistoryKind::Orders) {
        // Without a connection the due orders cannot be read, so the customer's whole list is
        // returned.
        if (!c)
            return q;
        // the customer's due orders as the start-up reminder counts them: reminder on and the
        // delivery at most `terms` days away
        QStringList keys;
        QSqlQuery r = c->exec(QStringLiteral("select intno, outdate, terms from planlist where (customerid=:p2) and (awake=:pa)"),
                              {{QStringLiteral("p2"), customerId}, {QStringLiteral("pa"), true}});
        while (r.next()) {
            const QDate out = r.value(1).toDate();
            // daysTo counts from today to the delivery, so an overdue order gives a negative count
            // and qualifies. With terms 3, an order due in 3 days is kept and one due in 4 is not.
            // A null terms reads as 0.0, keeping only orders due today or earlier.
            if (out.isValid() && today.daysTo(out) <= r.value(2).toDouble())
                keys << r.value(0).toString();
        }
        // Each key gets its own placeholder :k0, :k1 and so on, so the keys are bound rather than
        // spliced into the SQL.
        QStringList holders;
        for (int i = 0; i < keys.size(); ++i) {
            holders << QStringLiteral(":k%1").arg(i);
            q.params.insert(QStringLiteral("k%1").arg(i), keys.at(i));
        }
        // No due order gives an always-false condition, so the page shows no rows rather than the
        // whole list.
        q.sql += holders.isEmpty() ? QStringLiteral(" and (1=0)")
                                   : QStringLiteral(" and (intno in (%1))").arg(holders.join(QLatin1Char(',')));
        return q;
    }
    // Every remaining item needs text; empty text returns the whole customer list.
    if (typed.isEmpty())
        return q;
    if (item == historyDateItem(k)) {
        const QDate d = readDate(typed);
        if (!d.isValid())
            throw Refusal(typed + HistoryMsg::BadDate);
        // the day, whatever time is stored with it
        q.sql += QStringLiteral(" and (billdate>=:p1) and (billdate<:p3)");
        q.params.insert(QStringLiteral("p1"), QDateTime(d, QTime(0, 0)));
        q.params.insert(QStringLiteral("p3"), QDateTime(d.addDays(1), QTime(0, 0)));
        return q;
    }
    QString column;
    if (item == QStringLiteral("单据号") || item == QStringLiteral("订单号"))
        column = QStringLiteral("intno");
    else if (item == QStringLiteral("客户号"))
        column = QStringLiteral("customerid");
    else if (item == QStringLiteral("客户名"))
        column = QStringLiteral("customername");
    else if (item == QStringLiteral("备注"))
        column = QStringLiteral("remark");
    if (column.isEmpty())
        return q;
    // p1 is free here because the date branch, its other user, has already returned.
    q.sql += QStringLiteral(" and (%1 like :p1)").arg(column);
    q.params.insert(QStringLiteral("p1"), QStringLiteral("%") + typed + QStringLiteral("%"));
    return q;
}

// The order of the tests sets precedence: a row that is both reversed and has its reminder on is
// magenta. The default, invalid QColor means no colour was chosen.
QColor historyRowColour(bool pass, bool cancel, bool awake) {
    if (awake)
        return QColor(Qt::magenta);
    if (cancel)
        return QColor(Qt::red);
    if (pass)
        return QColor(Qt::blue);
    return {};
}

} // namespace mx

#include "summaries.h"

#include "admin/rights.h"
#include "data/connection.h"
#include "data/errors.h"
#include "shell/session.h"

#include <QDateTime>
#include <QSqlQuery>

#include <algorithm>

namespace mx {

namespace {

const QString kNotCarryOver = QStringLiteral("spmc <> '上期结转'");

enum class Filter { None, PartyCode };

struct SummaryDesign {
    QString insertColumns; // into totallist
    QString sums;          // the matching select list
    Filter party;          // sums and lines alike: the lines listed are the lines summed
    bool salesFilters;     // customer code, product code and currency
};

SummaryDesign design(DocKind kind) {
    const QString goodsCols = QStringLiteral("hjss, hjsl, amount, deduck, pay, rest");
    const QString goodsSums = QStringLiteral("sum(ss), sum(sl), sum(amount), sum(deduck), sum(pay), sum(rest)");
    const QString moneyCols = QStringLiteral("hjss, hjjs, amount, deduck, pay, rest");
    const QString moneySums = QStringLiteral("sum(ss), sum(js), sum(amount), sum(deduck), sum(pay), sum(rest)");
    // every summary filters by the party's code, never by the name beside it: two parties of one
    // name stay apart, and a code no party has gives no lines
    switch (kind) {
    case DocKind::Purchase:
    case DocKind::PurchaseReturn:
        return {goodsCols, goodsSums, Filter::PartyCode, false};
    case DocKind::Payment:
    case DocKind::Transfer:
    case DocKind::Receipt:
        return {moneyCols, moneySums, Filter::PartyCode, false};
    case DocKind::Sales:
        // gross profit: quantity times price less purchase price
        return {QStringLiteral("hjsl, hjss, amount, deduck, pay, rest"),
                QStringLiteral("sum(sl), sum(ss), sum(amount), sum(deduck), sum(pay), "
                               "sum(sl * (dj_n - coalesce(dj_w, 0)))"),
                Filter::None, true};
    case DocKind::SalesReturn:
        return {QStringLiteral("hjsl, hjss, amount, deduck, pay, rest"),
                QStringLiteral("sum(sl), sum(ss), sum(amount), sum(deduck), sum(pay), sum(sl)"), Filter::None, true};
    case DocKind::DomesticOrder:
        break;
    }
    throw Refusal(QStringLiteral("该单据没有汇总表"));
}

// The condition and parameters shared by the sums and the line list.
struct Where {
    QString sql;
    QVariantMap params;
};

// dateColumn: the date as the condition names it (see readsInGroupOrder)
Where baseWhere(const ReportPeriod &p, const QString &dateColumn = QStringLiteral("billdate")) {
    Where w;
    w.sql = kNotCarryOver + QStringLiteral(" and ") + QString::fromLatin1(kPostedNotReversed) +
            QStringLiteral(" and %1 >= :p1 and %1 <= :p2").arg(dateColumn);
    w.params = {{QStringLiteral("p1"), p.from}, {QStringLiteral("p2"), p.to}};
    bindPostedFlags(w.params);
    return w;
}

// codes are stored trimmed and the typed code is trimmed before it is bound; a party the operator
// may not see is filtered as a code no party has
void addCodeFilter(Connection &c, Where &w, DocKind kind, const QString &typed) {
    const QString code = typed.trimmed();
    if (code.isEmpty()) {
        // no code: the figures of every customer the operator may see, none of the others'
        const QString op = session().OperatorNo;
        if (summaryPartyTable(kind) == QLatin1String("customer") && !isAdministrator(op) && !op.trimmed().isEmpty()) {
            w.sql += QStringLiteral(" and customerid in (select id from customer where %1)")
                         .arg(customerVisibilityCondition(c, QStringLiteral("pv")));
            w.params.insert(QStringLiteral("pv"), customerVisibilityToken(op));
        }
        return;
    }
    w.sql += QStringLiteral(" and customerid = :p3");
    w.params.insert(QStringLiteral("p3"), code);
    if (!reportPartyVisible(c, summaryPartyTable(kind), code))
        w.sql += QStringLiteral(" and 1 = 0");
}

void addSalesFilters(Connection &c, Where &w, DocKind kind, const SummaryCriteria &cr) {
    addCodeFilter(c, w, kind, cr.partyCode);
    if (!cr.productCode.trimmed().isEmpty()) {
        w.sql += QStringLiteral(" and sphh = :p4");
        w.params.insert(QStringLiteral("p4"), cr.productCode.trimmed());
    }
    if (!cr.currency.trimmed().isEmpty()) {
        w.sql += QStringLiteral(" and hbzl = :p5");
        w.params.insert(QStringLiteral("p5"), cr.currency.trimmed());
    }
}

Where sumsWhere(Connection &c, DocKind kind, const SummaryDesign &d, const ReportPeriod &p,
                const SummaryCriteria &cr, const QString &dateColumn = QStringLiteral("billdate")) {
    Where w = baseWhere(p, dateColumn);
    if (d.salesFilters)
        addSalesFilters(c, w, kind, cr);
    else if (d.party == Filter::PartyCode)
        addCodeFilter(c, w, kind, cr.partyCode);
    return w;
}

void fillSums(Connection &c, const QString &lineTable, const QString &cols, const QString &sums, const Where &w) {
    c.exec(QStringLiteral("delete from totallist"));
    c.exec(QStringLiteral("insert into totallist (%1) select %2 from %3 where %4").arg(cols, sums, lineTable, w.sql),
           w.params);
}

QDate dayOf(const QVariant &v) {
    const QDateTime dt = v.toDateTime();
    return dt.isValid() ? dt.date() : QDate::fromString(v.toString().left(10), QStringLiteral("yyyy-MM-dd"));
}

// The sales lines have an index in the grouping's order holding every column it reads: walking it
// whole costs a fraction of sorting the period's lines, so it pays once the period holds a good
// part of all lines (a quarter, judged by the dates the table spans). A shorter period or one
// customer's lines are found by their date or pair index and sorted, and so are one currency's,
// as the currency is not in that index. SQLite's planner cannot weigh the two by the bound dates
// and takes the date index; the unary plus keeps a long period's date condition off it.
// PostgreSQL's planner weighs them itself.
bool readsInGroupOrder(Connection &c, DocKind kind, const QString &lineTable, const ReportPeriod &p,
                       const SummaryCriteria &cr) {
    if (c.isPostgres() || kind != DocKind::Sales || !cr.partyCode.trimmed().isEmpty() ||
        !cr.currency.trimmed().isEmpty())
        return false;
    // each alone, so that each is one step down the date index
    const QDate first = dayOf(c.scalar(QStringLiteral("select min(billdate) from %1").arg(lineTable)));
    const QDate last = dayOf(c.scalar(QStringLiteral("select max(billdate) from %1").arg(lineTable)));
    if (!first.isValid() || !last.isValid())
        return false;
    const qint64 span = first.daysTo(last) + 1;
    const qint64 covered = std::max(p.from, first).daysTo(std::min(p.to, last)) + 1;
    return covered * 4 >= span;
}

} // namespace

bool hasSummary(DocKind kind) { return kind != DocKind::DomesticOrder; }

bool hasSummaryGrouping(DocKind kind) { return kind == DocKind::Sales || kind == DocKind::SalesReturn; }

QString summaryPartyTable(DocKind kind) {
    switch (docKind(kind).party) {
    case PartySide::Customer:
        return QStringLiteral("customer");
    case PartySide::Supplier:
        return QStringLiteral("provider");
    case PartySide::Account:
        break;
    }
    return QStringLiteral("bank");
}

QString summaryNotFoundMessage(DocKind kind) {
    switch (kind) {
    case DocKind::Receipt:
        return QStringLiteral("查无此客户编号！");
    case DocKind::Transfer:
        return QStringLiteral("查无此银行编号！");
    default:
        break;
    }
    return docKind(kind).party == PartySide::Supplier ? QStringLiteral("查无此供应商号！")
                                                      : QStringLiteral("查无此客户号！");
}

SummaryTotals readSummaryTotals(Connection &c) {
    useOwnWorkTables(c);
    SummaryTotals t;
    QSqlQuery q = c.exec(QStringLiteral("select hjss, hjsl, hjjs, amount, deduck, pay, rest from totallist"));
    if (q.next()) {
        t.hjss = num(q.value(0));
        t.hjsl = num(q.value(1));
        t.hjjs = num(q.value(2));
        t.amount = num(q.value(3));
        t.deduck = num(q.value(4));
        t.pay = num(q.value(5));
        t.rest = num(q.value(6));
    }
    return t;
}

SummaryResult refreshSummary(Connection &c, DocKind kind, const ReportPeriod &period,
                             const SummaryCriteria &criteria) {
    const SummaryDesign d = design(kind);
    const QString lineTable = docKind(kind).lineTable;
    useOwnWorkTables(c);
    SummaryResult r;
    c.runTransaction([&] {
        storeReportPeriod(c, period);
        fillSums(c, lineTable, d.insertColumns, d.sums, sumsWhere(c, kind, d, period, criteria));
        r.totals = readSummaryTotals(c);
    });
    const Where w = sumsWhere(c, kind, d, period, criteria);
    r.lines.sql = QStringLiteral("select * from %1 where %2 order by billdate, intno").arg(lineTable, w.sql);
    r.lines.params = w.params;
    return r;
}

SummaryResult groupSummary(Connection &c, DocKind kind, const ReportPeriod &period,
                           const SummaryCriteria &criteria) {
    if (!hasSummaryGrouping(kind))
        throw Refusal(QStringLiteral("该汇总表不能分类汇总"));
    const SummaryDesign d = design(kind);
    const QString lineTable = docKind(kind).lineTable;
    const bool sales = kind == DocKind::Sales;
    // the sales-return grouping leaves the sums row's rest empty
    const QString cols = sales ? d.insertColumns : QStringLiteral("hjsl, hjss, amount, deduck, pay");
    const QString sums = sales ? d.sums : QStringLiteral("sum(sl), sum(ss), sum(amount), sum(deduck), sum(pay)");
    // the sales grouping also keeps each sample's gross profit (in rest, which its views do not
    // show), so that the sums row is summed from the grouped rows instead of the lines again
    const QString groupCols = sales ? QStringLiteral("spintno, sphh, spmc, ss, sl, amount, deduck, pay, rest")
                                    : QStringLiteral("spintno, sphh, spmc, ss, sl, amount");
    const QString groupSums =
        sales ? QStringLiteral("spintno, sphh, spmc, sum(ss), sum(sl), sum(amount), sum(deduck), sum(pay), "
                               "sum(sl * (dj_n - coalesce(dj_w, 0)))")
              : QStringLiteral("spintno, sphh, spmc, sum(ss), sum(sl), sum(amount)");
    useOwnWorkTables(c);
    SummaryResult r;
    c.runTransaction([&] {
        storeReportPeriod(c, period);
        const bool inGroupOrder = readsInGroupOrder(c, kind, lineTable, period, criteria);
        const Where w = sumsWhere(c, kind, d, period, criteria,
                                  inGroupOrder ? QStringLiteral("+billdate") : QStringLiteral("billdate"));
        if (!sales)
            fillSums(c, lineTable, cols, sums, w);
        c.exec(QStringLiteral("delete from custtotal"));
        // the rows go in in the order shown, so that their keys keep it and no page sorts again
        c.exec(QStringLiteral("insert into custtotal (%1) select %2 from %3 where %4 group by spintno, sphh, spmc "
                              "order by spintno, sphh, spmc")
                   .arg(groupCols, groupSums, lineTable, w.sql),
               w.params);
        if (sales) {
            c.exec(QStringLiteral("delete from totallist"));
            c.exec(QStringLiteral("insert into totallist (%1) select sum(sl), sum(ss), sum(amount), sum(deduck), "
                                  "sum(pay), sum(rest) from custtotal")
                       .arg(cols));
        }
        r.totals = readSummaryTotals(c);
    });
    r.lines.sql = QStringLiteral("select * from custtotal order by mxkey");
    return r;
}

} // namespace mx

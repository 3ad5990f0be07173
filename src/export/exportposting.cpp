#include "exportdocs.h"

#include "admin/period.h"
#include "data/connection.h"
#include "data/errors.h"
#include "domestic/docnumber.h"
#include "shell/session.h"

#include <QSqlQuery>
#include <QVector>

namespace mx {

namespace {

bool ask(const OperatorPrompts &p, const QString &question) { return !p.confirm || p.confirm(question); }

ExportActionResult outcome(ExportOutcome o, const QString &message = {}) {
    ExportActionResult r;
    r.outcome = o;
    r.message = message;
    return r;
}

// The export postings take the customer code as the customer's internal number.
bool customerKeyExists(Connection &c, const QString &code) {
    const QVariant found = c.scalar(QStringLiteral("select intno from customer where intno = :p1"),
                                    {{QStringLiteral("p1"), code}});
    return found.isValid() && found.toString() == code;
}

bool headerFlag(Connection &c, const QString &table, const QString &column, const QString &docNo) {
    return c.scalar(QStringLiteral("select %1 from %2 where intno = :p1").arg(column, table),
                    {{QStringLiteral("p1"), docNo}})
        .toBool();
}

// The line columns a customer-sample row copies; the quotation's lines also carry the sample's size.
QStringList historyLineColumns(ExportKind kind) {
    QStringList cols = {"spintno", "pvintno", "pvid", "gsbh", "sphh", "spmc",  "spmc1", "units",
                        "spbzxh",  "spbzxh1", "l",    "w",    "h",    "sl_s",  "spds",  "spnh",
                        "dj",      "dj_j",    "spmz", "spzz", "sptj", "splbh"};
    if (kind == ExportKind::Quotation)
        cols << "l1" << "w1" << "h1";
    return cols;
}

QStringList historySampleColumns(ExportKind kind) {
    QStringList cols = {"pintno", "orderid", "barcode", "splb", "splb1", "spbs",
                        "spzs",   "spdate",  "xgdate",  "opname", "remark"};
    if (kind != ExportKind::Quotation)
        cols << "l1" << "w1" << "h1";
    return cols;
}

// Adds the document's samples the customer has no row for to the customer's samples; an existing
// row keeps its prices.
void addCustomerSamples(Connection &c, ExportKind kind, const QString &docNo) {
    const ExportKindInfo &k = exportKind(kind);
    QSqlQuery h = c.exec(QStringLiteral("select customerintno, hbzl, hbhl from %1 where intno = :p1").arg(k.headerTable),
                         {{QStringLiteral("p1"), docNo}});
    if (!h.next())
        return;
    const QString customerKey = h.value(0).toString();
    const QVariant hbzl = h.value(1), hbhl = h.value(2);

    const QStringList lineCols = historyLineColumns(kind);
    QSqlQuery lq = c.exec(QStringLiteral("select %1 from %2 where mainintno = :p1 and spintno is not null and "
                                         "spintno <> ''")
                                  .arg(lineCols.join(QLatin1Char(',')), k.lineTable) +
                              (kind == ExportKind::Order ? QStringLiteral(" order by pvid, gsbh, intno")
                                                         : QStringLiteral(" order by gsbh, intno")),
                          {{QStringLiteral("p1"), docNo}});
    QVector<QVariantList> lines;
    while (lq.next()) {
        QVariantList v;
        for (int i = 0; i < lineCols.size(); ++i)
            v << lq.value(i);
        lines << v;
    }
    if (c.isPostgres())
        c.exec(QStringLiteral("select pg_advisory_xact_lock(hashtext('cproduct'))"));
    const QStringList sampleCols = historySampleColumns(kind);
    for (const QVariantList &v : lines) {
        const QString spintno = v[0].toString();
        if (c.scalar(QStringLiteral("select intno from cproduct where cuintno = :p1 and spintno = :p2"),
                     {{QStringLiteral("p1"), customerKey}, {QStringLiteral("p2"), spintno}})
                .isValid())
            continue;
        const QVariant last = c.scalar(
            QStringLiteral("select intno from cproduct where intno is not null and intno <> '' order by intno desc"));
        const qint64 n = last.isValid() ? last.toString().trimmed().toLongLong() : 0;

        QStringList cols = {"intno", "cuintno", "hbzl", "sprate"};
        QVariantList values = {QStringLiteral("%1").arg(n + 1, 10, 10, QLatin1Char('0')), customerKey, hbzl, hbhl};
        cols << lineCols;
        values << v;
        QSqlQuery sample = c.exec(QStringLiteral("select %1 from product where intno = :p1")
                                      .arg(sampleCols.join(QLatin1Char(','))),
                                  {{QStringLiteral("p1"), spintno}});
        if (sample.next()) {
            for (int i = 0; i < sampleCols.size(); ++i) {
                cols << sampleCols[i];
                values << sample.value(i);
            }
        }
        QStringList marks;
        QVariantMap params;
        for (int i = 0; i < cols.size(); ++i) {
            const QString name = QStringLiteral("v%1").arg(i);
            marks << QLatin1Char(':') + name;
            params.insert(name, c.toDb(values[i]));
        }
        c.exec(QStringLiteral("insert into cproduct (%1) values (%2)")
                   .arg(cols.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
               params);
    }
}

struct ShipLine {
    QString planintno, spintno;
    double ss = 0, sl = 0;
};

QVector<ShipLine> shippingLines(Connection &c, const QString &docNo) {
    QSqlQuery q = c.exec(
        QStringLiteral("select planintno, spintno, ss, sl from outwdetail where mainintno = :p1 order by gsbh, intno"),
        {{QStringLiteral("p1"), docNo}});
    QVector<ShipLine> lines;
    while (q.next())
        lines << ShipLine{q.value(0).toString(), q.value(1).toString(), q.value(2).toDouble(), q.value(3).toDouble()};
    return lines;
}

// The shipped quantity of a posted line on its order line and on its sample: sign +1 posts, -1 takes back.
void applyShipment(Connection &c, const ShipLine &l, int sign) {
    if (!l.planintno.isEmpty())
        c.addTo(QStringLiteral("plandetail"), QStringLiteral("sl_out"), sign * l.sl, QStringLiteral("intno"),
                l.planintno);
    if (sign > 0 && !l.planintno.isEmpty())
        c.exec(QStringLiteral("update plandetail set djh = :p2 where intno = :p1 and sl_out >= sl"),
               {{QStringLiteral("p1"), l.planintno}, {QStringLiteral("p2"), QStringLiteral("已完成发货")}});
    if (l.spintno.isEmpty())
        return;
    c.addTo(QStringLiteral("product"), QStringLiteral("sl_out_m"), sign * l.sl, QStringLiteral("intno"), l.spintno);
    c.addTo(QStringLiteral("product"), QStringLiteral("sl_out_y"), sign * l.sl, QStringLiteral("intno"), l.spintno);
    c.addTo(QStringLiteral("product"), QStringLiteral("sl"), -sign * l.sl, QStringLiteral("intno"), l.spintno);
}

} // namespace

ExportActionResult postExportDoc(Connection &c, ExportKind kind, const QString &docNo, const ExportBoxes &boxes,
                                 bool editable, const Session &s, const OperatorPrompts &prompts) {
    const ExportKindInfo &k = exportKind(kind);
    const bool quotation = kind == ExportKind::Quotation;
    if (!ask(prompts, QStringLiteral("单据一经过帐,则不能修改,确实要过帐吗?")))
        return outcome(ExportOutcome::Cancelled);
    if (headerFlag(c, k.headerTable, QStringLiteral("pass"), docNo))
        return outcome(ExportOutcome::Refused, quotation ? QStringLiteral("该单据已保存过,不能再保存！")
                                                         : QStringLiteral("该单据已过帐,不能再过帐！"));
    if (boxes.customerId.isEmpty())
        return outcome(ExportOutcome::Refused, quotation ? QStringLiteral("没有选取客户,不能保存到历史报价！")
                                                         : QStringLiteral("没有选取客户,不能过帐！"));
    const ExportRecalcResult rc = recalcExportDoc(c, kind, docNo, boxes, editable);
    if (rc.refused)
        return outcome(ExportOutcome::Refused, rc.customerMessage);
    if (!customerKeyExists(c, boxes.customerId))
        return outcome(ExportOutcome::Refused, quotation ? QStringLiteral("查无此客户号,不能保存！")
                                                         : QStringLiteral("查无此客户号,不能过帐！"));

    bool postedMeanwhile = false;
    c.runTransaction([&] {
        const QVariantMap p{{QStringLiteral("p1"), docNo}, {QStringLiteral("op"), s.OperatorNo},
                            {QStringLiteral("t"), true}, {QStringLiteral("f"), false}};
        // marks the header only while it is unposted, so two PCs cannot post it twice
        postedMeanwhile = c.exec(QStringLiteral("update %1 set pass = :t, opno2 = :op where intno = :p1 and "
                                                "(pass is null or pass = :f)")
                                     .arg(k.headerTable),
                                 p)
                              .numRowsAffected() == 0;
        if (postedMeanwhile)
            return;
        if (quotation)
            c.exec(QStringLiteral("update bjdetail set pass = :t, djh = (select djh from bjlist where intno = :p1) "
                                  "where mainintno = :p1"),
                   p);
        else
            c.exec(QStringLiteral("update %1 set pass = :t where mainintno = :p1").arg(k.lineTable), p);
        if (kind == ExportKind::Shipping)
            for (const ShipLine &l : shippingLines(c, docNo))
                applyShipment(c, l, +1);
        addCustomerSamples(c, kind, docNo);
        c.exec(QStringLiteral("delete from %1 where spmc = ''").arg(k.lineTable));
    });
    if (postedMeanwhile)
        return outcome(ExportOutcome::Refused, quotation ? QStringLiteral("该单据已保存过,不能再保存！")
                                                         : QStringLiteral("该单据已过帐,不能再过帐！"));
    return outcome(ExportOutcome::Done);
}

ExportActionResult reverseShippingDoc(Connection &c, const QString &docNo, const QString &customerCode,
                                      const OperatorPrompts &prompts) {
    if (!ask(prompts, QStringLiteral("确实要冲数该单据吗?")))
        return outcome(ExportOutcome::Cancelled);
    if (headerFlag(c, QStringLiteral("outwlist"), QStringLiteral("cancel"), docNo))
        return outcome(ExportOutcome::Refused, QStringLiteral("该单据已冲数,不能再冲数！"));
    if (!customerKeyExists(c, customerCode))
        return outcome(ExportOutcome::Refused, QStringLiteral("查无此客户号,不能冲数！"));

    bool reversedMeanwhile = false;
    c.runTransaction([&] {
        const QVariantMap p{{QStringLiteral("p1"), docNo}, {QStringLiteral("t"), true}, {QStringLiteral("f"), false}};
        reversedMeanwhile = c.exec(QStringLiteral("update outwlist set cancel = :t where intno = :p1 and "
                                                  "(cancel is null or cancel = :f)"),
                                   p)
                                .numRowsAffected() == 0;
        if (reversedMeanwhile)
            return;
        // only a posted document has shipped quantities to take back
        const bool posted = headerFlag(c, QStringLiteral("outwlist"), QStringLiteral("pass"), docNo);
        c.exec(QStringLiteral("update outwdetail set cancel = :t where mainintno = :p1"), p);
        for (const ShipLine &l : shippingLines(c, docNo)) {
            if (posted)
                applyShipment(c, l, -1);
            if (l.planintno.isEmpty())
                continue;
            c.addTo(QStringLiteral("plandetail"), QStringLiteral("css"), l.ss, QStringLiteral("intno"), l.planintno);
            c.addTo(QStringLiteral("plandetail"), QStringLiteral("csl"), l.sl, QStringLiteral("intno"), l.planintno);
            c.exec(QStringLiteral("update plandetail set cancel = :f, djh = ' ' where intno = :p1 and csl > 0"),
                   {{QStringLiteral("p1"), l.planintno}, {QStringLiteral("f"), false}});
        }
    });
    if (reversedMeanwhile)
        return outcome(ExportOutcome::Refused, QStringLiteral("该单据已冲数,不能再冲数！"));
    return outcome(ExportOutcome::Done);
}

ExportActionResult voidExportDoc(Connection &c, ExportKind kind, const QString &docNo, const Session &s,
                                 const OperatorPrompts &prompts) {
    const ExportKindInfo &k = exportKind(kind);
    if (kind == ExportKind::Shipping && headerFlag(c, k.headerTable, QStringLiteral("pass"), docNo) &&
        !headerFlag(c, k.headerTable, QStringLiteral("cancel"), docNo))
        return outcome(ExportOutcome::Refused, QStringLiteral("单据必须先冲数才能废弃！"));
    if (kind != ExportKind::Quotation) {
        const QString prompt = kind == ExportKind::Order ? QStringLiteral("请输入操作员密码:          ")
                                                         : QStringLiteral("为避免误操作,请输入操作员密码:          ");
        const QString typed = prompts.password ? prompts.password(prompt) : QString();
        if (!verifyOperatorPassword(c, s.OperatorNo, typed.trimmed()))
            return outcome(ExportOutcome::WrongPassword, QStringLiteral("输入操作员密码错误,请重新操作！"));
    }
    if (!ask(prompts, QStringLiteral("单据确实要废弃吗?")))
        return outcome(ExportOutcome::Cancelled);
    c.runTransaction([&] {
        const QVariantMap p{{QStringLiteral("p1"), docNo}};
        c.exec(QStringLiteral("delete from %1 where intno = :p1").arg(k.headerTable), p);
        c.exec(QStringLiteral("delete from %1 where mainintno = :p1").arg(k.lineTable), p);
        if (kind == ExportKind::Order && s.NewDocMode == QLatin1String("T"))
            giveBackDocNumber(c, NumberKind::ExportOrder);
    });
    return outcome(ExportOutcome::Done);
}

} // namespace mx

/*
 * Keeps one fixed description per document kind and answers lookups over it by kind or by billtype
 * code. A description holds the kind's tables, billtype code, bill names, editor and list classes
 * and captions, summary prefix and goods flag. The file also supplies the shared column lists of
 * the header and line tables and of their work tables, and draws the next line key for a line
 * table.
 */
#include "billkinds.h"

#include "data/connection.h"
#include "data/errors.h"
#include "data/numbering.h"

#include <QHash>

namespace mx {

namespace {

// The entries must stay in DocKind's declaration order, because docKind indexes this list by the
// enumerator's value. The domestic order is the one entry whose header bill name differs from its
// line bill name, and only the first five entries are goods kinds with a summary prefix.
const QList<DocKindInfo> &kinds() {
    static const QList<DocKindInfo> k = {
        {DocKind::Sales, "outlist", "outdetail", "01", "销售单", "销售单", PartySide::Customer,
         "Tfroutdetail", "销售明细单", "Tfroutlist", "销售单据", "销售商品:", true},
        {DocKind::Purchase, "inlist", "indetail", "02", "进货单", "进货单", PartySide::Supplier,
         "Tfrindetail", "进货明细单", "Tfrinlist", "进货单据", "购进商品:", true},
        {DocKind::DomesticOrder, "dhlist", "dhdetail", "03", "订货单", "客户订货单", PartySide::Customer,
         "Tfrdhdetail", "客户订货明细单", "Tfrdhlist", "客户订货单据", "订货商品:", true},
        {DocKind::SalesReturn, "outbacklist", "outbackdetail", "05", "销售退货单", "销售退货单",
         PartySide::Customer, "Tfroutbackdetail", "销售退货明细单", "Tfroutbacklist", "销售退货单据",
         "销售退货商品:", true},
        {DocKind::PurchaseReturn, "inbacklist", "inbackdetail", "06", "进货退货单", "进货退货单",
         PartySide::Supplier, "Tfrinbackdetail", "进货退货明细单", "Tfrinbacklist", "进货退货单据",
         "购进退货商品:", true},
        {DocKind::Receipt, "getlist", "getdetail", "13", "收款单", "收款单", PartySide::Customer,
         "Tfrgetdetail", "收款明细单", "Tfrgetlist", "收款单据", "", false},
        {DocKind::Payment, "putlist", "putdetail", "14", "付款单", "付款单", PartySide::Supplier,
         "Tfrputdetail", "付款明细单", "Tfrputlist", "查询付款单", "", false},
        {DocKind::Transfer, "tranlist", "trandetail", "28", "转帐单", "转帐单", PartySide::Account,
         "Tfrtrandetail", "转帐明细单", "Tfrtranlist", "查询银行转帐单", "", false},
    };
    return k;
}

} // namespace

const DocKindInfo &docKind(DocKind kind) {
    // Receipt is enumerator 5, so it reads the sixth entry: the getlist and getdetail tables, with
    // billtype 13.
    return kinds()[int(kind)];
}

const QList<DocKind> &allDocKinds() {
    static const QList<DocKind> k = {DocKind::Sales,       DocKind::Purchase,       DocKind::DomesticOrder,
                                     DocKind::SalesReturn, DocKind::PurchaseReturn, DocKind::Receipt,
                                     DocKind::Payment,     DocKind::Transfer};
    return k;
}

const QList<DocKind> &goodsDocKinds() {
    // Menu order, which differs from the enum's: purchase comes first and sales fourth.
    static const QList<DocKind> k = {DocKind::Purchase, DocKind::PurchaseReturn, DocKind::DomesticOrder,
                                     DocKind::Sales, DocKind::SalesReturn};
    return k;
}

// A linear scan of the eight entries. For "05" it sets SalesReturn and returns true; on no match,
// out is left as it was.
bool docKindFromBillType(const QString &billType, DocKind &out) {
    for (const DocKindInfo &i : kinds()) {
        if (i.billType == billType) {
            out = i.kind;
            return true;
        }
    }
    return false;
}

// The order here is the field order of the shared datasets, so a column can only be added or moved
// together with them.
const QStringList &billHeaderColumns() {
    static const QStringList c = {
        "intno",  "billdate",   "balance",       "amount",     "pay",          "deduck",   "rest",
        "hjss",   "hjjs",       "hjsl",          "pass",       "cancel",       "djh",      "employeename",
        "bankid", "sprate",     "hbzl",          "opno1",      "opno2",        "opno3",    "summary",
        "remark", "taxrate",    "customerintno", "customerid", "customername", "addr",     "tel",
        "fax",    "persondeal", "freightname",   "freighttel", "rebate",       "billtype", "billname"};
    return c;
}

const QStringList &billLineColumns() {
    static const QStringList c = {
        "intno", "mainintno",     "spintno",    "sphh",         "spmc",     "spec",
        "ss",    "sl_s",          "js",         "sl_j",         "sl",       "dj_w",
        "units", "rebate",        "dj_n",       "amount",       "deduck",   "pay",
        "rest",  "remark",        "billtype",   "billname",     "billdate", "djh",
        "pass",  "cancel",        "bankid",     "hbzl",         "gsbh",     "taxrate",
        "dj_t",  "customerintno", "customerid", "customername", "dj_r",     "pvintno",
        "pvid"};
    return c;
}

const QStringList &headerWorkTables() {
    static const QStringList t = {"totallist", "totallist1"};
    return t;
}

const QStringList &lineWorkTables() {
    static const QStringList t = {"custtotal", "custtotal1"};
    return t;
}

// drawKeys without a count draws one key, and counterText turns it into the ten-character text, so
// 1 becomes 0000000001.
QString nextLineKey(Connection &c, const QString &lineTable) {
    return counterText(drawKeys(c, lineTable));
}

} // namespace mx

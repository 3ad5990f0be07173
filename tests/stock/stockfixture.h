/*
 * Shared fixture for the stock tests. fillStockFixture inserts five product rows straight through
 * a Connection. articles reads back the sphh column of a Dataset in row order, so a test can
 * compare what a list shows as a plain string list.
 */
#pragma once
#include "data/connection.h"
#include "data/dataset.h"

#include <QStringList>
#include <QVariantMap>

namespace mx::test {

// One product row as it is inserted; the text members are raw literals, converted with fromUtf8 or
// fromLatin1 only when they are bound.
struct StockSample {
    const char *intno;
    const char *sphh;
    const char *spmc;
    const char *pvintno;
    double sl_s, ss, sl, factss, factsl, dj_j;
    bool szbj;
};

// Four samples with a manufacturer, one without; "B-2" and "C'3" marked.
inline void fillStockFixture(Connection &c) {
    // The fifth row has an empty pvintno. The tests' searches leave it out, while the marked-stock
    // list and the value totals still include it.
    const StockSample rows[] = {
        {"0000000001", "C'3", "茶杯", "000001", 24, 2, 48, 3, 72, 1.5, true},
        {"0000000002", "A-1", "花瓶", "000001", 12, 5, 60, 4, 50, 10, false},
        {"0000000003", "B-2", "茶壶", "000002", 6, 1, 6, 1, 6, 20, true},
        {"0000000004", "D-4", "台灯", "000002", 10, 0, 0, 0, 0, 8, false},
        {"0000000005", "AA-9", "无厂商", "", 10, 3, 30, 0, 0, 2, false},
    };
    for (const StockSample &r : rows) {
        c.exec(QStringLiteral("insert into product (intno,sphh,spmc,pvintno,sl_s,ss,sl,factss,factsl,dj_j,szbj) "
                              "values (:a,:b,:c,:d,:e,:f,:g,:h,:i,:j,:k)"),
               {{QStringLiteral("a"), QString::fromLatin1(r.intno)},
                {QStringLiteral("b"), QString::fromUtf8(r.sphh)},
                {QStringLiteral("c"), QString::fromUtf8(r.spmc)},
                {QStringLiteral("d"), QString::fromLatin1(r.pvintno)},
                {QStringLiteral("e"), r.sl_s},
                {QStringLiteral("f"), r.ss},
                {QStringLiteral("g"), r.sl},
                {QStringLiteral("h"), r.factss},
                {QStringLiteral("i"), r.factsl},
                {QStringLiteral("j"), r.dj_j},
                {QStringLiteral("k"), r.szbj}});
    }
}

// The article numbers of the list, in its order.
inline QStringList articles(Dataset &list) {
    QStringList out;
    for (int i = 0; i < list.recordCount(); ++i)
        out << list.value(i, list.fieldIndex(QStringLiteral("sphh"))).toString();
    return out;
}

} // namespace mx::test

/*
 * Inline helpers that seed catalogue tests through a Connection with named parameters: providers,
 * samples in a chosen table, and rows of a group tree, plus a count read back as an int.
 */
#pragma once
#include "data/connection.h"

#include <QString>
#include <QVariant>

namespace mx::test {

inline void addProvider(Connection &c, const QString &intno, const QString &id, const QString &name = {}) {
    c.exec(QStringLiteral("insert into provider (intno, id, name) values (:p1, :p2, :p3)"),
           {{QStringLiteral("p1"), intno}, {QStringLiteral("p2"), id}, {QStringLiteral("p3"), name}});
}

// Each call writes szbj as false; pintno and orderid default to "000001" and the table to product.
inline void addSample(Connection &c, const QString &intno, const QString &gsbh, const QString &pvintno,
                      const QString &pintno = QStringLiteral("000001"),
                      const QString &orderid = QStringLiteral("000001"),
                      const QString &table = QStringLiteral("product")) {
    // The table name is spliced in with arg() because a bound parameter can only carry a value,
    // not a table name.
    c.exec(QStringLiteral("insert into %1 (intno, gsbh, pvintno, pintno, orderid, szbj) values (:p1, :p2, "
                          ":p3, :p4, :p5, :p6)")
               .arg(table),
           {{QStringLiteral("p1"), intno},
            {QStringLiteral("p2"), gsbh},
            {QStringLiteral("p3"), pvintno},
            {QStringLiteral("p4"), pintno},
            {QStringLiteral("p5"), orderid},
            {QStringLiteral("p6"), false}});
}

inline void addGroupRow(Connection &c, const QString &table, const QString &intno, const QString &pintno,
                        const QString &name, const QString &orderid) {
    // the tree a test builds is the office's whole tree: a new office's own default group under the
    // same key goes first, as an operator may delete it
    c.exec(QStringLiteral("delete from %1 where intno = :p1 and pintno = '000001' and indexname in (:a, :b)").arg(table),
           {{QStringLiteral("p1"), intno}, {QStringLiteral("a"), QString::fromUtf8("样品资料库")},
            {QStringLiteral("b"), QString::fromUtf8("客户资料")}});
    // The insert comes after the delete, so a group the test itself adds under one of those two
    // default names is kept.
    c.exec(QStringLiteral("insert into %1 (intno, pintno, indexname, orderid) values (:p1, :p2, :p3, :p4)")
               .arg(table),
           {{QStringLiteral("p1"), intno},
            {QStringLiteral("p2"), pintno},
            {QStringLiteral("p3"), name},
            {QStringLiteral("p4"), orderid}});
}

// Returns the first column of the query's result; an empty or non-numeric result gives 0.
inline int countRows(Connection &c, const QString &sql, const QVariantMap &p = {}) {
    return c.scalar(sql, p).toInt();
}

} // namespace mx::test

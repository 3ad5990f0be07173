/*
 * A gtest fixture for the money-document tests. SetUp seeds customer C01, supplier P01 and three
 * bank accounts, then starts a Books record, and TearDown checks that record still closes. newDoc
 * opens a document of any kind and fills its lines. The other helpers read line keys and single
 * stored values, snapshot every balance figure so two snapshots can be diffed with changes, and
 * dump a document's stored rows for before-and-after comparison. A test that writes balances with
 * its own SQL must emplace books again afterwards, or TearDown reports those writes as faults.
 */
#pragma once
#include "accounts/moneydocument.h"
#include "accounts/moneyposting.h"
#include "admin/period.h"
#include "data/connection.h"
#include "data/dm.h"
#include "domestic/docrows.h"
#include "domestic/document.h"
#include "shell/session.h"
#include "support/books.h"
#include "support/testhome.h"

#include <QMap>
#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

#include <optional>

namespace mx::test {

// A line as a test fills it: account, amount, deduction, rate.
struct MoneyLine {
    QString account;
    // newDoc writes amount, deduck and rebate to the line columns of the same names; account goes
    // through setLineAccount instead.
    double amount = 0, deduck = 0, rebate = 0;
};

// A customer, a supplier, two paying accounts and a receiving account with balances.
class MoneyFixture : public ::testing::Test {
protected:
    // c refers into home's data module, so home must be declared before c: members are initialised
    // in declaration order.
    TestHome home;
    Connection &c = home.dm().ADOCon;
    Session s;
    // Answers every confirmation with true and every password request with a fixed string, so
    // postMoneyDocument calls never stop for input.
    OperatorPrompts yes;

    void SetUp() override {
        // The opening tests expect opno1 to hold this operator number.
        s.OperatorNo = kAdministratorNo;
        yes.confirm = [](const QString &) { return true; };
        yes.password = [](const QString &) { return QStringLiteral("473"); };
        exec("insert into customer (intno, id, name, persondeal, hbzl, tel, balance, pay, deduck) values "
             "('000001', 'C01', '甲公司', '张三', '人民币', '123', 1000, 5, 1)");
        exec("insert into provider (intno, id, name, persondeal, tel, balance) values "
             "('000001', 'P01', '丙厂', '李四', '456', 500)");
        // This is an update, not an insert, so bank 101 must already exist in the test home's
        // data.
        exec("update bank set name = '现金', hbzl = '人民币', balance = 1000, amount = 10, pay = 10 where id = '101'");
        exec("insert into bank (intno, id, name, hbzl, balance) values ('0000000002', '102', '工行', '美元', "
             "0)");
        exec("insert into bank (intno, id, name, hbzl, tel, balance) values "
             "('0000000003', '201', '中行', '人民币', '789', 5000)");
        // Emplaced after the seed rows, so those rows are part of the starting point the books are
        // checked against.
        books.emplace(c);
    }
    // Whatever a test did through the rules, the books close at its end.
    void TearDown() override { expectBooksClose(); }

    // The books from here on: a test that writes balances itself, as another PC would, starts
    // them again after.
    std::optional<Books> books;
    void expectBooksClose() {
        if (!books)
            return;
        const QString faults = books->report();
        // report returns a text listing the faults; an empty text means the books close.
        EXPECT_TRUE(faults.isEmpty()) << "the books do not close:\n" << faults.toStdString();
    }

    void exec(const char *sql) { c.exec(QString::fromUtf8(sql)); }
    QVariant scalar(const QString &sql, const QVariantMap &p = {}) { return c.scalar(sql, p); }

    // Receipts take customer C01 and payments take supplier P01; every other kind, that is a
    // transfer, takes bank 201.
    static QString partyOf(DocKind kind) {
        return kind == DocKind::Receipt   ? QStringLiteral("C01")
               : kind == DocKind::Payment ? QStringLiteral("P01")
                                          : QStringLiteral("201");
    }

    MoneyBoxes boxes(DocKind kind, const QString &code = {}) {
        MoneyBoxes b;
        // The default argument is a null QString, so it falls back to the kind's party; an empty
        // but non-null code is kept as given.
        b.partyCode = code.isNull() ? partyOf(kind) : code;
        b.billDate = QDate(2026, 5, 6);
        b.currency = QStringLiteral("人民币");
        b.employee = QStringLiteral("王五");
        return b;
    }

    // A new document with its party looked up and the given lines (account, amount, deduction,
    // rate) in place of the empty line the opening adds.
    using Line = MoneyLine;
    QString newDoc(DocKind kind, const QList<Line> &lines) {
        // Opening leaves a carry-over line and one empty line. lastLine finds that empty line,
        // which takes the first given line, and each further line is added with addMoneyLine.
        const QString no = createMoneyDocument(c, kind, s, QDate(2026, 5, 6));
        lookupMoneyParty(c, kind, no, partyOf(kind));
        const QString table = docKind(kind).lineTable;
        QString key = lastLine(kind, no);
        for (int i = 0; i < lines.size(); ++i) {
            if (i > 0)
                key = addMoneyLine(c, kind, no);
            // A failed account lookup fails the test here, but the line's amounts are still
            // written below.
            EXPECT_EQ(setLineAccount(c, kind, no, key, lines[i].account), QString());
            c.exec(QStringLiteral("update %1 set amount = :a, deduck = :d, rebate = :r where intno = :k")
                       .arg(table),
                   {{"a", lines[i].amount}, {"d", lines[i].deduck}, {"r", lines[i].rebate}, {"k", key}});
        }
        return no;
    }

    QString lastLine(DocKind kind, const QString &no) {
        // Ordered by descending key, so the value read is the highest key, which is the newest
        // line.
        return scalar(QStringLiteral("select intno from %1 where mainintno = :p order by intno desc")
                          .arg(docKind(kind).lineTable),
                      {{"p", no}})
            .toString();
    }
    QString firstLine(DocKind kind, const QString &no) {
        // The lowest key is the carry-over line written when the document was opened.
        return scalar(QStringLiteral("select intno from %1 where mainintno = :p order by intno")
                          .arg(docKind(kind).lineTable),
                      {{"p", no}})
            .toString();
    }

    QVariant value(const QString &table, const QString &col, const QString &keyCol, const QString &key) {
        // The column, table and key column are pasted into the SQL text; only the key value is
        // bound.
        return scalar(QStringLiteral("select %1 from %2 where %3 = :p").arg(col, table, keyCol),
                      {{"p", key}});
    }
    double num(const QString &table, const QString &col, const QString &keyCol, const QString &key) {
        // A missing row or a NULL cell reads as 0.
        return value(table, col, keyCol, key).toDouble();
    }

    // Every balance and total posting can touch, by "table.id.column".
    QMap<QString, double> figures() {
        QMap<QString, double> out;
        // Keys look like "customer.C01.balance", which is 1000 right after SetUp.
        const QStringList cols = {"balance", "amount", "deduck", "pay", "amount_y", "deduck_y", "pay_y"};
        for (const QString &table :
             {QStringLiteral("customer"), QStringLiteral("provider"), QStringLiteral("bank")}) {
            QSqlQuery q = c.exec(QStringLiteral("select * from %1 order by intno").arg(table));
            while (q.next()) {
                for (const QString &col : cols)
                    out.insert(table + "." + q.value("id").toString() + "." + col, q.value(col).toDouble());
            }
        }
        return out;
    }
    // Figures that differ: key -> after - before.
    static QMap<QString, double> changes(const QMap<QString, double> &before,
                                         const QMap<QString, double> &after) {
        QMap<QString, double> out;
        for (auto it = after.begin(); it != after.end(); ++it) {
            // A key absent from before counts as 0, so a new row's non-zero figures appear as
            // changes; keys found only in before are not reported.
            const double d = it.value() - before.value(it.key());
            if (qAbs(d) > 1e-9)
                out.insert(it.key(), d);
        }
        return out;
    }

    // The document's header and lines as stored, for "nothing changed" checks.
    QStringList documentRows(DocKind kind, const QString &no) {
        const DocKindInfo &k = docKind(kind);
        QStringList out;
        auto dump = [&](const QString &sql) {
            QSqlQuery q = c.exec(sql, {{"p", no}});
            while (q.next()) {
                QStringList cells;
                // Every column joins with '|', header first and then the lines in key order, so
                // any changed cell or any added or removed line changes the list.
                for (int i = 0; i < q.record().count(); ++i)
                    cells << q.value(i).toString();
                out << cells.join('|');
            }
        };
        dump(QStringLiteral("select * from %1 where intno = :p").arg(k.headerTable));
        dump(QStringLiteral("select * from %1 where mainintno = :p order by intno").arg(k.lineTable));
        return out;
    }
};

} // namespace mx::test

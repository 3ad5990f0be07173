/*
 * Seeds a database with two customers and two stocked samples, then gives tests helpers that
 * insert headers and lines of any export kind, build the values the operator's window would pass
 * in, read single values back and capture whole tables. SetUp writes the seed rows before it
 * starts the books, so the books measure from that stock. TearDown asks the books for a report and
 * fails the test if the report holds anything. Tests combine these in a fixed order: header first,
 * then its lines, then the command under test with boxes() and the prompts.
 */
#pragma once
#include "admin/period.h"
#include "data/connection.h"
#include "data/dm.h"
#include "export/exportdocs.h"
#include "shell/session.h"
#include "support/books.h"
#include "support/testhome.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

#include <optional>

namespace mx::test {

// A line as a test types it.
struct ExLine {
    QString spintno;
    QString sphh;
    // The tests treat ss as cartons and sl_s as pieces per carton: a line of 7 at sl_s 2 ships 14
    // pieces against its order line.
    double ss = 0, sl_s = 0, sl = 0, dj = 0;
    QString spds = QStringLiteral("PCS");
    double l = 0, w = 0, h = 0, sptj = 0, spmz = 0, spzz = 0;
    QString planintno;
    // Non-empty by default, so every inserted line counts as named; tests that need a nameless
    // line clear it.
    QString spmc = QStringLiteral("品");
    QString gsbh;
};

// Customer "000001" whose code is its internal number, customer "000002" with the code "C02",
// and two samples with stock.
class ExportFixture : public ::testing::Test {
protected:
    TestHome home;
    // Bound to the connection the test home owns; it is declared after home, so home is built
    // before the reference is taken.
    Connection &c = home.dm().ADOCon;
    Session s;
    OperatorPrompts yes;
    int questions = 0;

    void SetUp() override {
        s.OperatorNo = kAdministratorNo;
        // Every confirmation is answered yes and counted, so a test can check how many questions
        // an action asked.
        yes.confirm = [this](const QString &) { ++questions; return true; };
        yes.password = [](const QString &) { return QStringLiteral("473"); };
        // Customer 000001 has the code 000001 and customer 000002 has the code C02; product
        // 0000000001 starts with 500 in stock, product 0000000002 with 10.
        c.exec("insert into customer (intno, id, name, persondeal, tel, fax, addr) values "
               "('000001', '000001', 'ACME', 'Tom', '1', '2', 'Road 1')");
        c.exec("insert into customer (intno, id, name, persondeal) values ('000002', 'C02', 'Bee', 'Ann')");
        c.exec("insert into product (intno, gsbh, sphh, spmc, pvintno, sl, dj, dj_j, barcode, l1, w1, h1) values "
               "('0000000001', 'G1', 'H1', '茶杯', '000001', 500, 5, 3, '690', 7, 8, 9)");
        c.exec("insert into product (intno, gsbh, sphh, spmc, pvintno, sl, dj, dj_j) values "
               "('0000000002', 'G2', 'H2', '茶壶', '000001', 10, 20, 12)");
        // Started only after the seeded stock exists, so it measures from the 500 and 10 above.
        books.emplace(c);
    }
    // Whatever a test did through the rules, the stock still closes on the shipped documents.
    void TearDown() override {
        // Left empty when SetUp stopped before starting the books.
        if (!books)
            return;
        const QString faults = books->report();
        EXPECT_TRUE(faults.isEmpty()) << "the books do not close:\n" << faults.toStdString();
    }
    // The books from here on: a test that writes stock itself starts them again after.
    std::optional<Books> books;

    QString header(ExportKind kind, const QString &no, const QString &customerId = QStringLiteral("000001")) {
        // The customer goes in as the typed code (customerid). The header's reference REF9 differs
        // from what boxes() types, so a test can tell which one a command kept.
        c.exec(QStringLiteral("insert into %1 (intno, billdate, customerid, djh, hbzl, hbhl) values "
                              "(:no, :d, :cu, 'REF9', 'USD', 6.5)")
                   .arg(exportKind(kind).headerTable),
               {{"no", no}, {"d", c.toDb(QDate(2026, 1, 2))}, {"cu", customerId}});
        return no;
    }

    QString line(ExportKind kind, const QString &docNo, const ExLine &l) {
        // Shared by every test in the process, so keys keep rising from test to test and never
        // repeat within a run.
        static int n = 0;
        // Ten digits, zero-padded: the first call gives 0000000001.
        const QString key = QStringLiteral("%1").arg(++n, 10, 10, QLatin1Char('0'));
        QString cols = "intno, mainintno, spintno, sphh, spmc, gsbh, ss, sl_s, sl, dj, spds, l, w, h, sptj, spmz, spzz";
        QString vals = ":k, :m, :sp, :hh, :mc, :gs, :ss, :sls, :sl, :dj, :ds, :l, :w, :h, :tj, :mz, :zz";
        // Only shipping lines get the order-line link column.
        if (kind == ExportKind::Shipping) {
            cols += ", planintno";
            vals += ", :pl";
        }
        c.exec(QStringLiteral("insert into %1 (%2) values (%3)").arg(exportKind(kind).lineTable, cols, vals),
               {{"k", key}, {"m", docNo}, {"sp", l.spintno}, {"hh", l.sphh}, {"mc", l.spmc},
                {"gs", l.gsbh.isEmpty() ? key : l.gsbh}, {"ss", l.ss}, {"sls", l.sl_s}, {"sl", l.sl}, {"dj", l.dj},
                {"ds", l.spds}, {"l", l.l}, {"w", l.w}, {"h", l.h}, {"tj", l.sptj}, {"mz", l.spmz},
                {"zz", l.spzz}, {"pl", l.planintno}});
        return key;
    }

    ExportBoxes boxes(const QString &customerId = QStringLiteral("000001")) {
        ExportBoxes b;
        b.customerId = customerId;
        b.customerName = QStringLiteral("typed");
        b.billDate = QDate(2026, 1, 2);
        b.outDate = QDate(2026, 2, 3);
        b.hbzl = QStringLiteral("USD");
        b.hbhl = 6.5;
        // HT-1 differs from the header's REF9, so a test sees whether a command took the typed
        // reference or the stored one.
        b.djh = QStringLiteral("HT-1");
        b.employee = QStringLiteral("王");
        return b;
    }

    QVariant val(const QString &table, const QString &col, const QString &key) {
        return c.scalar(QStringLiteral("select %1 from %2 where intno = :p").arg(col, table), {{"p", key}});
    }
    double num(const QString &table, const QString &col, const QString &key) { return val(table, col, key).toDouble(); }
    QString text(const QString &table, const QString &col, const QString &key) { return val(table, col, key).toString(); }
    int count(const QString &sql, const QVariantMap &p = {}) { return c.scalar(sql, p).toInt(); }

    // Every row of the tables the commands touch, for "nothing changed".
    QStringList snapshot() {
        QStringList out;
        // These ten tables are the ones compared for a command that must leave everything as it
        // was.
        for (const char *t : {"bjlist", "bjdetail", "planlist", "plandetail", "outwlist", "outwdetail", "cproduct",
                              "product", "nextno", "config"}) {
            QSqlQuery q = c.exec(QStringLiteral("select * from %1").arg(QLatin1String(t)));
            QStringList rows;
            while (q.next()) {
                QStringList v;
                for (int i = 0; i < q.record().count(); ++i)
                    v << q.record().fieldName(i) + "=" + q.value(i).toString();
                rows << v.join('|');
            }
            // Sorted, so the order in which the database returns rows does not count.
            rows.sort();
            // The table name goes before its rows, so a row that moved between tables still shows
            // as a change.
            out << QLatin1String(t) << rows;
        }
        return out;
    }
};

} // namespace mx::test

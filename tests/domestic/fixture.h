/*
 * Seeds a fresh test database for the domestic document tests: SetUp writes customers, suppliers,
 * accounts and goods, then starts a Books checker that TearDown asks whether the ledgers still
 * close. Tests build documents with newDoc and addLine, which write straight into the kind's line
 * table, and use editor to get the EditorState that recalculation and posting read. figures and
 * changes snapshot every balance, total and stock column, so a test can show that an action moved
 * nothing or moved only the expected figures. prompts hands out scripted operator answers and
 * records each question in asked.
 */
#pragma once
#include "admin/period.h"
#include "data/connection.h"
#include "data/dm.h"
#include "domestic/billkinds.h"
#include "domestic/document.h"
#include "domestic/recalc.h"
#include "shell/session.h"
#include "support/books.h"
#include "support/testhome.h"

#include <QMap>
#include <QSqlQuery>
#include <gtest/gtest.h>

#include <optional>

namespace mx::test {

// A line as a test types it.
struct TestLine {
    // The product's intno as seeded in SetUp, e.g. "0000000001".
    QString spintno;
    QString spmc;
    // Quantity columns, written unchanged into the line table's columns of the same names.
    double ss = 0, sl_s = 0, sl = 0;
    double price = 0; // dj_n on the customer side, dj_w on the supplier side
    // rebate defaults to 100 when a test leaves it out; the other three default to zero.
    double rebate = 100, taxrate = 0, deduck = 0, pay = 0;
};

// Two customers, two suppliers, two accounts and three samples with stock.
class DomesticFixture : public ::testing::Test {
protected:
    // The test database; c refers into it, so home must be declared before c because members
    // initialise in declaration order.
    TestHome home;
    Connection &c = home.dm().ADOCon;
    // Passed to document creation and posting; SetUp makes its operator the administrator before
    // any document exists.
    Session s;

    void SetUp() override {
        s.OperatorNo = kAdministratorNo;
        // C01 starts with balance 200 and AB1 with 50; tests compare against these, as in a copy
        // whose carried balance is 200.
        exec("insert into customer (intno, id, name, persondeal, hbzl, tel, balance) values "
             "('000001', 'C01', '甲公司', '张三', '人民币', '123', 200)");
        exec("insert into customer (intno, id, name, balance) values ('000002', 'AB1', '乙公司', 50)");
        exec("insert into provider (intno, id, name, persondeal, balance) values ('000001', 'P01', '丙厂', "
             "'李四', 300)");
        exec("insert into provider (intno, id, name, balance) values ('000002', 'P02', '丁厂', 0)");
        // Account 101 is only updated, so it must already exist in the test database; 102 is
        // inserted.
        exec("update bank set name = '现金', balance = 1000 where id = '101'");
        exec("insert into bank (intno, id, name, balance) values ('0000000002', '102', '工行', 0)");
        // Products 0000000001 and 0000000002 belong to supplier 000001, and 0000000003 belongs to
        // 000002 with no stock.
        exec("insert into product (intno, gsbh, sphh, spmc, pvintno, ss, sl_s, sl, dj, dj_j, units, splbh) "
             "values "
             "('0000000001', 'G1', 'H1', '茶杯', '000001', 10, 10, 100, 5, 3, '只', 'A1')");
        exec("insert into product (intno, gsbh, sphh, spmc, pvintno, ss, sl_s, sl, dj, dj_j) values "
             "('0000000002', 'G2', 'H2', '茶壶', '000001', 1, 5, 5, 20, 12)");
        exec("insert into product (intno, gsbh, sphh, spmc, pvintno, ss, sl, dj, dj_j) values "
             "('0000000003', 'G3', 'H3', '托盘', '000002', 0, 0, 8, 4)");
        // Started after every seed row is written, so the books run from the seeded state on.
        books.emplace(c);
    }
    // Whatever a test did through the rules, the books close at its end.
    void TearDown() override { expectBooksClose(); }

    // The books from here on: a test that writes balances or stock itself, as another PC or an
    // old version would, starts them again after.
    std::optional<Books> books;
    void expectBooksClose() {
        // A test that cleared books skips the check.
        if (!books)
            return;
        const QString faults = books->report();
        // EXPECT rather than ASSERT: a non-empty report fails the test but lets the rest of it
        // run.
        EXPECT_TRUE(faults.isEmpty()) << "the books do not close:\n" << faults.toStdString();
    }

    // Raw SQL is read as UTF-8 so the Chinese seed text arrives intact.
    void exec(const char *sql) { c.exec(QString::fromUtf8(sql)); }
    QVariant scalar(const QString &sql, const QVariantMap &p = {}) { return c.scalar(sql, p); }

    // A new document of the kind with the party looked up, as the editor leaves it.
    QString newDoc(DocKind kind, const QString &partyCode) {
        // Dated today; only the new document's number is kept.
        const QString no = createNewDocument(c, kind, s, QDate::currentDate()).number;
        lookupParty(c, kind, no, partyCode);
        return no;
    }

    // Inserts a line directly, bypassing the editor, under the next key of the kind's line table,
    // and returns that key. The price goes into dj_n for customer-side kinds and into dj_w for
    // supplier-side kinds, and the other column gets 0.
    QString addLine(DocKind kind, const QString &docNo, const TestLine &l) {
        const DocKindInfo &k = docKind(kind);
        const QString key = nextLineKey(c, k.lineTable);
        const bool customer = k.party == PartySide::Customer;
        c.exec(QStringLiteral(
                   "insert into %1 (intno, mainintno, spintno, spmc, ss, sl_s, sl, dj_n, dj_w, rebate, "
                   "taxrate, deduck, pay) values (:k, :m, :sp, :mc, :ss, :sls, :sl, :dn, :dw, :rb, :tx, "
                   ":dd, :py)")
                   .arg(k.lineTable),
               {{"k", key},
                {"m", docNo},
                {"sp", l.spintno},
                {"mc", l.spmc},
                {"ss", l.ss},
                {"sls", l.sl_s},
                {"sl", l.sl},
                {"dn", customer ? l.price : 0.0},
                {"dw", customer ? 0.0 : l.price},
                {"rb", l.rebate},
                {"tx", l.taxrate},
                {"dd", l.deduck},
                {"py", l.pay}});
        return key;
    }

    // Builds an editable state with the party, the account (101 unless given), today's date and
    // the currency set. The current line is the document's highest line key.
    EditorState editor(DocKind kind, const QString &docNo, const QString &partyCode,
                       const QString &bank = QStringLiteral("101")) {
        EditorState e;
        e.editable = true;
        e.currentLineKey =
            scalar(QStringLiteral("select intno from %1 where mainintno = :p order by intno desc")
                       .arg(docKind(kind).lineTable),
                   {{"p", docNo}})
                .toString();
        e.boxes.partyCode = partyCode;
        e.boxes.bankId = bank;
        e.boxes.billDate = QDate::currentDate();
        e.boxes.currency = QStringLiteral("人民币");
        return e;
    }

    double num(const QString &table, const QString &col, const QString &keyCol, const QString &key) {
        // Table and column names are spliced into the SQL; only the key is bound.
        return scalar(QStringLiteral("select %1 from %2 where %3 = :p").arg(col, table, keyCol), {{"p", key}})
            .toDouble();
    }
    QString text(const QString &table, const QString &col, const QString &keyCol, const QString &key) {
        return scalar(QStringLiteral("select %1 from %2 where %3 = :p").arg(col, table, keyCol), {{"p", key}})
            .toString();
    }
    bool flag(const QString &table, const QString &col, const QString &key) {
        // Always looks the row up by intno.
        return scalar(QStringLiteral("select %1 from %2 where intno = :p").arg(col, table), {{"p", key}})
            .toBool();
    }

    // Every balance, total and stock figure posting can touch, by "table.key.column".
    QMap<QString, double> figures() {
        QMap<QString, double> out;
        // The columns per table that posting can change; a table that does not exist is skipped
        // rather than failing.
        const QList<QPair<QString, QStringList>> sets = {
            {"customer", {"balance", "amount", "deduck", "pay", "amount_y", "deduck_y", "pay_y"}},
            {"provider", {"balance", "amount", "deduck", "pay", "amount_y", "deduck_y", "pay_y"}},
            {"bank", {"balance", "amount", "amount_y", "pay", "pay_y", "deduck", "deduck_y"}},
            {"product", {"ss", "sl", "sl_in_m", "sl_in_y", "sl_out_m", "sl_out_y"}},
        };
        for (const auto &set : sets) {
            if (!c.tableExists(set.first))
                continue;
            // Keys look like "customer.000001.balance".
            QSqlQuery q = c.exec(QStringLiteral("select * from %1 order by intno").arg(set.first));
            while (q.next()) {
                for (const QString &col : set.second)
                    out.insert(set.first + "." + q.value("intno").toString() + "." + col,
                               q.value(col).toDouble());
            }
        }
        return out;
    }
    // Figures that differ between two snapshots: key -> after - before.
    static QMap<QString, double> changes(const QMap<QString, double> &before,
                                         const QMap<QString, double> &after) {
        QMap<QString, double> out;
        // Only keys in after are walked. A key missing from before counts as 0, so a new row shows
        // its full values, while a row present only in before is not reported. Differences within
        // 1e-9 are treated as floating-point noise.
        for (auto it = after.cbegin(); it != after.cend(); ++it) {
            const double d = it.value() - before.value(it.key());
            if (std::abs(d) > 1e-9)
                out.insert(it.key(), d);
        }
        return out;
    }
    // Returns the first column of the first row as an int.
    int count(const QString &sql, const QVariantMap &p = {}) { return scalar(sql, p).toInt(); }

    // Scripted answers: every question answered by answer; a record of what was asked.
    OperatorPrompts prompts(bool answer = true, const QString &password = QStringLiteral("473")) {
        // Both callbacks capture this, so the returned prompts must not outlive the fixture. Each
        // question or password prompt is appended to asked before the scripted answer is returned.
        OperatorPrompts p;
        p.confirm = [this, answer](const QString &q) {
            asked << q;
            return answer;
        };
        p.password = [this, password](const QString &prompt) {
            asked << prompt;
            return password;
        };
        return p;
    }
    // Grows across the whole test; the fixture never clears it.
    QStringList asked;
};

} // namespace mx::test

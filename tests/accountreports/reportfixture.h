/*
 * Fills a TestHome database for report tests: customers, a provider, bank accounts, and documents
 * of each kind, some posted and others reversed or unposted, dated around March 2026. doc writes
 * each document as a carry-over line, its detail lines and a header whose totals are the lines'
 * sums, all through insert, which builds a bound insert from a map. rows reads a ReportView, and
 * column and numbers pull one column out of those rows. addOperator and giveCustomer act with the
 * administrator's number and then restore the session's operator.
 */
#pragma once
#include "accounts/summariesbase.h"
#include "admin/operators.h"
#include "admin/rightsadmin.h"
#include "data/connection.h"
#include "data/dm.h"
#include "data/errors.h"
#include "domestic/billkinds.h"
#include "support/testhome.h"

#include <QDate>
#include <QStringList>
#include <gtest/gtest.h>

namespace mx::test {

// An operator as the operators' list adds him, as the administrator does it.
inline void addOperator(Tfrdm &dm, const QString &no) {
    // The append runs with the session's operator set to kAdministratorNo; the previous operator
    // is put back afterwards.
    const QString was = session().OperatorNo;
    session().OperatorNo = kAdministratorNo;
    dm.ATopcrl->open();
    appendOperator(*dm.ATopcrl, {no, QStringLiteral("操作员") + no, QStringLiteral("1"), QStringLiteral("1"), {}});
    dm.ATopcrl->close();
    session().OperatorNo = was;
}
// The customer of the code given to the operator, as the rights window's 保存 stores it.
inline void giveCustomer(Tfrdm &dm, const QString &no, const QString &code) {
    const QString was = session().OperatorNo;
    session().OperatorNo = kAdministratorNo;
    // Reads every visibility row of the operator, marks visible only the row whose id equals code,
    // and saves all rows back. A code with no row changes nothing.
    QList<CustomerVisibilityRow> rows = readCustomerVisibility(dm.ADOCon, no);
    for (CustomerVisibilityRow &r : rows)
        if (r.id == code)
            r.visible = true;
    saveCustomerVisibility(dm.ADOCon, no, rows);
    session().OperatorNo = was;
}

// A line as the fixture writes it; the document's columns are copied in.
struct FixLine {
    QString sphh, spmc;
    // The values are listed in brace order: ss, sl, dj_n, dj_w, amount, deduck, pay, rebate. So
    // {"H1","茶杯",2,20,5,3,100,0,30} gives ss 2, sl 20, dj_n 5, dj_w 3, amount 100, deduck 0 and
    // pay 30. A tenth number fills rebate.
    double ss = 0, sl = 0, dj_n = 0, dj_w = 0, amount = 0, deduck = 0, pay = 0, rebate = 0;
    QString spintno;
};

// Posted writes pass=true and cancel=false; Reversed writes pass=true and cancel=true; Unposted
// writes pass=false and cancel=false.
enum class State { Posted, Reversed, Unposted };

// Parties, accounts and documents of every kind: posted ones in and around March 2026, and
// reversed and unposted ones that no report may show.
class ReportFixture : public ::testing::Test {
protected:
    TestHome home;
    // Declared after home, so home exists before its connection is taken.
    Connection &c = home.dm().ADOCon;
    const ReportPeriod march{QDate(2026, 3, 1), QDate(2026, 3, 31)};

    void SetUp() override {
        insert("customer", {{"intno", "000001"}, {"id", "C01"}, {"name", "甲公司"}, {"hbzl", "人民币"}, {"rest", 100.0}});
        insert("customer", {{"intno", "000002"}, {"id", "C02"}, {"name", "乙公司"}, {"hbzl", "美元"}, {"rest", 0.0}});
        // C03 has no hbzl column, so it is stored without a currency.
        insert("customer", {{"intno", "000003"}, {"id", "C03"}, {"name", "丙公司"}, {"rest", 7.0}});
        insert("provider", {{"intno", "000001"}, {"id", "P01"}, {"name", "丙厂"}, {"rest", 50.0}});
        // the cash account a new office starts with
        c.exec(QStringLiteral("update bank set name = :n, rest = 1000 where id = '101'"), {{"n", QStringLiteral("现金")}});
        insert("bank", {{"intno", "0000000002"}, {"id", "102"}, {"name", "工行"}, {"rest", 0.0}});
        insert("bank", {{"intno", "0000000003"}, {"id", "103"}, {"name", "农行"}, {"rest", 9.0}});

        const QString c1 = "C01", c2 = "C02";
        // sales
        doc(DocKind::Sales, "S1", {2026, 2, 20}, c1, "甲公司", State::Posted,
            {{"H1", "茶杯", 2, 20, 5, 3, 100, 0, 30}});
        doc(DocKind::Sales, "S2", {2026, 3, 5}, c1, "甲公司", State::Posted,
            {{"H1", "茶杯", 1, 10, 5, 3, 50, 0, 0}, {"H2", "茶壶", 1, 2, 20, 0, 40, 5, 20}});
        doc(DocKind::Sales, "S3", {2026, 3, 31}, c1, "甲公司", State::Posted, {{"H1", "茶杯", 0, 4, 5, 3, 20, 0, 0}});
        doc(DocKind::Sales, "S4", {2026, 4, 1}, c1, "甲公司", State::Posted, {{"H1", "茶杯", 0, 1, 5, 3, 5, 0, 5}});
        // S5 and S6 carry large figures (sl 100, amount 500), so any total that wrongly counted
        // them would stand out.
        doc(DocKind::Sales, "S5", {2026, 3, 10}, c1, "甲公司", State::Reversed,
            {{"H1", "茶杯", 9, 100, 5, 3, 500, 9, 500}});
        doc(DocKind::Sales, "S6", {2026, 3, 10}, c1, "甲公司", State::Unposted,
            {{"H1", "茶杯", 9, 100, 5, 3, 500, 9, 500}});
        // The one document in 美元 rather than the default 人民币.
        doc(DocKind::Sales, "S7", {2026, 3, 12}, c2, "乙公司", State::Posted, {{"H3", "托盘", 1, 3, 8, 4, 24, 0, 0}},
            "美元");
        doc(DocKind::SalesReturn, "R1", {2026, 3, 6}, c1, "甲公司", State::Posted, {{"H1", "茶杯", 0, 2, 5, 0, 10, 1, 4}});
        doc(DocKind::SalesReturn, "R2", {2026, 3, 6}, c1, "甲公司", State::Reversed, {{"H1", "茶杯", 0, 2, 5, 0, 10, 1, 4}});
        doc(DocKind::Receipt, "G1", {2026, 3, 7}, c1, "甲公司", State::Posted, {{"101", "现金", 0, 0, 0, 0, 60, 0, 0}});
        doc(DocKind::Receipt, "G2", {2026, 3, 7}, c1, "甲公司", State::Unposted, {{"101", "现金", 0, 0, 0, 0, 70, 0, 0}});
        // supplier side
        doc(DocKind::Purchase, "I1", {2026, 3, 8}, "P01", "丙厂", State::Posted, {{"H1", "茶杯", 1, 10, 0, 3, 30, 0, 10}});
        doc(DocKind::PurchaseReturn, "B1", {2026, 3, 9}, "P01", "丙厂", State::Posted, {{"H1", "茶杯", 1, 2, 0, 3, 6, 0, 6}});
        doc(DocKind::Payment, "T1", {2026, 3, 9}, "P01", "丙厂", State::Posted, {{"101", "现金", 0, 0, 0, 0, 15, 0, 0}});
        doc(DocKind::Payment, "T2", {2026, 3, 9}, "P01", "丙厂", State::Reversed, {{"101", "现金", 0, 0, 0, 0, 99, 0, 0}});
        // transfers: the header's party is the receiving account
        doc(DocKind::Transfer, "X1", {2026, 3, 11}, "102", "工行", State::Posted, {{"101", "现金", 0, 0, 0, 0, 100, 0, 700, 7}});
        doc(DocKind::Transfer, "X2", {2026, 3, 12}, "101", "现金", State::Posted, {{"102", "工行", 0, 0, 0, 0, 50, 0, 50, 1}});
        doc(DocKind::Transfer, "X3", {2026, 3, 13}, "101", "现金", State::Posted, {{"101", "现金", 0, 0, 0, 0, 5, 0, 5, 1}});
        doc(DocKind::Transfer, "X4", {2026, 3, 13}, "101", "现金", State::Unposted, {{"102", "工行", 0, 0, 0, 0, 8, 0, 8, 1}});
    }

    // Keys and placeholders both come from values.keys(), so they stay in the same order. For
    // example, id and intno give "insert into customer (id,intno) values (:id,:intno)". Table and
    // column names go into the text; the values are bound.
    void insert(const QString &table, const QVariantMap &values) {
        QStringList holders;
        for (const QString &k : values.keys())
            holders << ":" + k;
        c.exec(QStringLiteral("insert into %1 (%2) values (%3)").arg(table, values.keys().join(","), holders.join(",")),
               values);
    }

    // A document with its carry-over line and lines; the header's totals are the lines' sums.
    void doc(DocKind kind, const QString &no, QDate date, const QString &partyCode, const QString &partyName, State st,
             const QList<FixLine> &lines, const QString &currency = QStringLiteral("人民币")) {
        const DocKindInfo &k = docKind(kind);
        const bool pass = st != State::Unposted;
        const bool cancel = st == State::Reversed;
        const bool goods = k.goods;
        // Only goods documents get bank 101; the other kinds are written with an empty bankid.
        const QString bank = goods ? QStringLiteral("101") : QString();
        double amount = 0, deduck = 0, pay = 0, ss = 0, sl = 0;
        // These header fields are copied into the carry-over line and into every detail line.
        QVariantMap common{{"mainintno", no},  {"billdate", date},         {"pass", pass},
                           {"cancel", cancel}, {"billtype", k.billType},   {"billname", k.lineBillName},
                           {"customerid", partyCode}, {"customername", partyName}, {"hbzl", currency}};
        QVariantMap carry = common;
        // Every line gets its own key from one counter shared across all documents.
        carry.insert("intno", lineKey());
        carry.insert("spmc", kCarryOverName);
        carry.insert("rest", 12345.0); // never counted
        insert(k.lineTable, carry);
        for (const FixLine &l : lines) {
            QVariantMap v = common;
            v.insert("intno", lineKey());
            v.insert("sphh", l.sphh);
            v.insert("spmc", l.spmc);
            // spintno is written from sphh; FixLine::spintno is not used here.
            v.insert("spintno", l.sphh);
            v.insert("ss", l.ss);
            v.insert("sl", l.sl);
            v.insert("dj_n", l.dj_n);
            v.insert("dj_w", l.dj_w);
            v.insert("amount", l.amount);
            v.insert("deduck", l.deduck);
            v.insert("pay", l.pay);
            v.insert("rebate", l.rebate);
            v.insert("bankid", bank);
            insert(k.lineTable, v);
            // Summed per document so that the header's totals match its lines.
            amount += l.amount;
            deduck += l.deduck;
            pay += l.pay;
            ss += l.ss;
            sl += l.sl;
        }
        // The header's summary is the document number.
        insert(k.headerTable, {{"intno", no},
                               {"billdate", date},
                               {"pass", pass},
                               {"cancel", cancel},
                               {"billtype", pass ? k.billType : QString()},
                               {"billname", pass ? k.headerBillName : QString()},
                               {"customerid", partyCode},
                               {"customername", partyName},
                               {"amount", amount},
                               {"deduck", deduck},
                               {"pay", pay},
                               {"hjss", ss},
                               {"hjsl", sl},
                               {"bankid", bank},
                               {"summary", no}});
    }

    // The counter is incremented before formatting, so the first key is "0000000001", zero-filled
    // to 10 digits.
    QString lineKey() { return QStringLiteral("%1").arg(++m_key, 10, 10, QLatin1Char('0')); }

    QVector<QVariantMap> rows(const ReportView &v) { return readRows(c, v); }
    static QStringList column(const QVector<QVariantMap> &rows, const char *col) {
        QStringList out;
        for (const QVariantMap &r : rows)
            out << r.value(col).toString();
        return out;
    }
    static QList<double> numbers(const QVector<QVariantMap> &rows, const char *col) {
        QList<double> out;
        // Each value is converted with num before it is added.
        for (const QVariantMap &r : rows)
            out << num(r.value(col));
        return out;
    }

private:
    int m_key = 0;
};

} // namespace mx::test

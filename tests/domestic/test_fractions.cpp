// Prices with cents, discounts and taxes give amounts with more than four decimals: what a document
// stores (its lines, its totals) and what its posting moves is kept to four decimals by one rule,
// so that the balance moves by exactly what is stored and the books close on it exactly.
#include "fixture.h"

#include "data/format.h"
#include "domestic/docrows.h"
#include "domestic/posting.h"
#include "domestic/reversal.h"

using namespace mx;
using namespace mx::test;

namespace {

class Fractions : public DomesticFixture {
protected:
    DocActionResult post(DocKind kind, const QString &no, const QString &party) {
        return postDocument(c, kind, no, editor(kind, no, party), s, prompts());
    }
    DocActionResult reverse(DocKind kind, const QString &no, const QString &party) {
        return reverseDocument(c, kind, no, {party, QStringLiteral("101")}, s, prompts());
    }
    // The figures a document stores, as "column=value" with every digit the double holds.
    std::string unkept(const QString &table, const QString &key, const QStringList &columns,
                       const QString &keyColumn = QStringLiteral("intno")) {
        QStringList out;
        for (const QString &col : columns) {
            const double v = num(table, col, keyColumn, key);
            if (v != roundAmount(v))
                out << QStringLiteral("%1.%2 = %3").arg(table, col).arg(v, 0, 'g', 17);
        }
        return out.join(QStringLiteral("; ")).toStdString();
    }
};

} // namespace

TEST_F(Fractions, EveryAmountOfTheDocumentAndItsPostingIsKeptToFourDecimals) {
    struct Case {
        DocKind kind;
        const char *party, *table;
        TestLine line;
        double amount; // the line's amount as kept
    };
    // 3.33 x 95% x 117% x 7 = 25.909065; a deduction and a payment typed with more decimals
    const Case cases[] = {
        {DocKind::Sales, "C01", "customer", {"", "茶杯", 0, 0, 7, 3.33, 95, 17, 0.123456, 2.33335}, 25.9091},
        {DocKind::SalesReturn,
         "C01",
         "customer",
         {"", "茶杯", 0, 0, 7, 3.33, 95, 17, 0.123456, 2.33335},
         25.9091},
        {DocKind::Purchase,
         "P01",
         "provider",
         {"", "茶杯", 0, 0, 7, 3.33, 95, 0, 0.123456, 2.33335},
         22.1445},
        {DocKind::PurchaseReturn, "P01", "provider", {"", "茶杯", 0, 0, 7, 3.33, 95, 0, 0, 0}, 22.1445},
    };
    for (const Case &k : cases) {
        const DocKindInfo &info = docKind(k.kind);
        SCOPED_TRACE(info.headerTable.toStdString());
        const QString no = newDoc(k.kind, k.party);
        const QString key = addLine(k.kind, no, k.line);
        addLine(k.kind, no, {"", "运费", 0, 0, 3, 0.33333});
        const double before = num(k.table, "balance", "id", k.party);
        ASSERT_TRUE(post(k.kind, no, k.party).done());
        EXPECT_EQ(num(info.lineTable, "amount", "intno", key), k.amount);
        EXPECT_EQ(unkept(info.lineTable, no, {"amount", "deduck", "pay", "rest"}, "mainintno"), "");
        EXPECT_EQ(unkept(info.headerTable, no, {"amount", "deduck", "pay", "rest"}), "");
        // the balance moves by exactly what the document stores
        HeaderRow h = readHeader(c, k.kind, no);
        EXPECT_EQ(num(k.table, "balance", "id", k.party),
                  roundAmount(before + postedBalanceChange(k.kind, h)));
        EXPECT_EQ(h.amount, roundAmount(k.amount + 1.0));
        expectBooksClose();
        ASSERT_TRUE(reverse(k.kind, no, k.party).done());
        EXPECT_EQ(num(k.table, "balance", "id", k.party), before);
        expectBooksClose();
    }
}

// 200 sales of 7 x 9.99 at a discount of 67% and a tax of 17%, the last half reversed: the ledger,
// the statement and the journal close on the stored balances to the last decimal.
TEST_F(Fractions, ManySalesCloseExactly) {
    QStringList docs;
    for (int i = 0; i < 200; ++i) {
        const QString no = newDoc(DocKind::Sales, "C01");
        addLine(DocKind::Sales, no, {"", "茶杯", 0, 0, 7, 9.99, 67, 17, 0, 0.01 * (i % 7) + 0.00005});
        ASSERT_TRUE(post(DocKind::Sales, no, "C01").done());
        docs << no;
    }
    expectBooksClose();
    EXPECT_EQ(num("customer", "balance", "id", "C01"),
              roundAmount(200 + 200 * 54.8181 - c.scalar("select sum(pay) from outlist").toDouble()));
    for (int i = 100; i < 200; ++i)
        ASSERT_TRUE(reverse(DocKind::Sales, docs[i], "C01").done());
}

/*
 * Checks the stock list functions against the fixture: searching by 货号 or 品名, marking, counting,
 * the carton and piece conversions, and the stock report in each mode. Each StockTest gets a fresh
 * TestHome and filled product table in SetUp, then drives dm->AQproduct, the dataset every list
 * function acts on. productValue and markedCount read the table directly, so a test sees what was
 * stored and not only what the dataset shows.
 */
#include "stockfixture.h"

#include "accounts/stock.h"
#include "accounts/stockprint.h"
#include "admin/period.h"
#include "data/dm.h"
#include "data/errors.h"
#include "support/testhome.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace mx;
using namespace mx::test;

namespace {

class StockTest : public ::testing::Test {
protected:
    void SetUp() override {
        dm = &home.dm();
        fillStockFixture(dm->ADOCon);
    }
    // Reads one column of one product row. field is spliced into the SQL text, so it must be a
    // column name. A missing row gives an invalid QVariant.
    QVariant productValue(const QString &intno, const QString &field) {
        QSqlQuery q = dm->ADOCon.exec(QStringLiteral("select %1 from product where intno=:p1").arg(field),
                                      {{QStringLiteral("p1"), intno}});
        return q.next() ? q.value(0) : QVariant();
    }
    // Counts marked rows over the whole table, not the list; -1 means the query returned no row.
    int markedCount() {
        QSqlQuery q = dm->ADOCon.exec(QStringLiteral("select count(*) from product where szbj=:p1"),
                                      {{QStringLiteral("p1"), true}});
        return q.next() ? q.value(0).toInt() : -1;
    }
    TestHome home;
    Tfrdm *dm = nullptr;
};

// Expected lists are in article-number order and never hold AA-9, whose pvintno is empty. The text
// is matched inside the column after trimming: "  -  " finds A-1, B-2 and D-4 but not C'3, and a
// lone quote finds C'3. "厂商" finds nothing even though 无厂商 contains it.
TEST_F(StockTest, SearchMatchesInsideTheColumnAmongSamplesWithAManufacturer) {
    Dataset &list = *dm->AQproduct;
    struct Case {
        const char *criterion, *text;
        QStringList expected;
    } cases[] = {
        {"货号", "", {"A-1", "B-2", "C'3", "D-4"}},
        {"货号", "  -  ", {"A-1", "B-2", "D-4"}},
        {"货号", "'", {"C'3"}},
        {"品名", "茶", {"B-2", "C'3"}},
        {"品名", "厂商", {}},
        {"品名", "zz", {}},
    };
    for (const Case &c : cases) {
        EXPECT_TRUE(searchStockList(list, QString::fromUtf8(c.criterion), QString::fromUtf8(c.text)));
        EXPECT_EQ(articles(list), c.expected) << c.criterion << " " << c.text;
    }
}

// An unknown criterion returns false and leaves the earlier 品名 search, B-2 and C'3, in place.
TEST_F(StockTest, AnUnknownCriterionChangesNothing) {
    Dataset &list = *dm->AQproduct;
    searchStockList(list, QStringLiteral("品名"), QStringLiteral("茶"));
    EXPECT_FALSE(searchStockList(list, QStringLiteral("单价"), QStringLiteral("A")));
    EXPECT_EQ(articles(list), (QStringList{"B-2", "C'3"}));
}

// The balances in the comment below match factsl minus sl: C'3 72-48=24 and A-1 50-60=-10. So the
// gain/loss list opens ascending by balance, and a later search reorders it by article number.
TEST_F(StockTest, ASearchInProfitAndLossOrdersByArticleNumber) {
    prepareStockGainLoss(*dm);
    Dataset &list = *dm->AQproduct;
    // balance: C'3 24, A-1 -10, B-2 0, D-4 0
    EXPECT_EQ(articles(list).first(), QStringLiteral("A-1"));
    EXPECT_EQ(articles(list).last(), QStringLiteral("C'3"));
    searchStockList(list, QStringLiteral("货号"), QString());
    EXPECT_EQ(articles(list), (QStringList{"A-1", "B-2", "C'3", "D-4"}));
}

// setAllStockMarks writes to every product row, AA-9 included. showMarkedStock ignores the
// manufacturer filter, so after all five are marked it lists AA-9 too.
TEST_F(StockTest, ClearingMarksReachesEverySampleAndShowMarkedThenIsEmpty) {
    Dataset &list = *dm->AQproduct;
    searchStockList(list, QStringLiteral("货号"), QStringLiteral("A-1"));
    setAllStockMarks(dm->ADOCon, list, false);
    EXPECT_EQ(markedCount(), 0);
    EXPECT_EQ(articles(list), (QStringList{"A-1"})); // reopened with its search
    showMarkedStock(list);
    EXPECT_TRUE(list.isEmpty());

    setAllStockMarks(dm->ADOCon, list, true);
    EXPECT_EQ(markedCount(), 5);
    showMarkedStock(list);
    EXPECT_EQ(articles(list), (QStringList{"A-1", "AA-9", "B-2", "C'3", "D-4"}));
}

// A-1 starts unmarked. Each toggle flips szbj and stores it at once; on an empty list the toggle
// returns false.
TEST_F(StockTest, ToggleInvertsAndStoresTheMark) {
    Dataset &list = *dm->AQproduct;
    searchStockList(list, QStringLiteral("货号"), QStringLiteral("A-1"));
    ASSERT_TRUE(toggleStockMark(list));
    EXPECT_TRUE(productValue(QStringLiteral("0000000002"), QStringLiteral("szbj")).toBool());
    ASSERT_TRUE(toggleStockMark(list));
    EXPECT_FALSE(productValue(QStringLiteral("0000000002"), QStringLiteral("szbj")).toBool());

    searchStockList(list, QStringLiteral("货号"), QStringLiteral("nothing"));
    EXPECT_FALSE(toggleStockMark(list));
}

// Worked numbers: 3×24=72 and 1.5×3=4.5 shows as 5; 50/24≈2.08 gives 2 and 60/24=2.5 gives 3. An
// empty carton text counts as 0. A zero or empty per-carton figure gives no result, and malformed
// numbers throw ConvertError.
TEST(StockCount, CartonsAndPiecesConvert) {
    EXPECT_EQ(stockPiecesFromCartons(QStringLiteral("3"), QStringLiteral("24")), QStringLiteral("72"));
    EXPECT_EQ(stockPiecesFromCartons(QStringLiteral("1.5"), QStringLiteral("3")), QStringLiteral("5"));
    EXPECT_EQ(stockPiecesFromCartons(QString(), QStringLiteral("24")), QStringLiteral("0"));
    EXPECT_EQ(stockCartonsFromPieces(QStringLiteral("50"), QStringLiteral("24")), QStringLiteral("2"));
    EXPECT_EQ(stockCartonsFromPieces(QStringLiteral("60"), QStringLiteral("24")), QStringLiteral("3"));
    EXPECT_EQ(stockCartonsFromPieces(QStringLiteral("-50"), QStringLiteral("24")), QStringLiteral("-2"));
    EXPECT_FALSE(stockCartonsFromPieces(QStringLiteral("50"), QStringLiteral("0")).has_value());
    EXPECT_FALSE(stockCartonsFromPieces(QStringLiteral("50"), QString()).has_value());
    EXPECT_THROW(stockPiecesFromCartons(QStringLiteral("3.."), QStringLiteral("24")), ConvertError);
    EXPECT_THROW(stockCartonsFromPieces(QStringLiteral("-"), QStringLiteral("24")), ConvertError);
}

// saveStockCount stores factss and factsl only, so sl stays 60. An unreadable text throws, leaves
// the dataset in Browse and keeps the stored count.
TEST_F(StockTest, SavingACountStoresItAndABadTextLeavesTheRow) {
    Dataset &list = *dm->AQproduct;
    searchStockList(list, QStringLiteral("货号"), QStringLiteral("A-1"));
    saveStockCount(list, QStringLiteral("2"), QStringLiteral("25"));
    EXPECT_EQ(productValue(QStringLiteral("0000000002"), QStringLiteral("factss")).toDouble(), 2.0);
    EXPECT_EQ(productValue(QStringLiteral("0000000002"), QStringLiteral("factsl")).toDouble(), 25.0);
    EXPECT_EQ(productValue(QStringLiteral("0000000002"), QStringLiteral("sl")).toDouble(), 60.0);

    EXPECT_THROW(saveStockCount(list, QStringLiteral("1"), QStringLiteral("x")), ConvertError);
    EXPECT_EQ(list.state(), Dataset::Browse);
    EXPECT_EQ(productValue(QStringLiteral("0000000002"), QStringLiteral("factss")).toDouble(), 2.0);
}

// The reset SQL has no order clause, so the articles are sorted before they are compared.
TEST_F(StockTest, ResetListsSamplesWithAManufacturer) {
    Dataset &list = *dm->AQproduct;
    showMarkedStock(list);
    resetStockList(list);
    QStringList got = articles(list);
    got.sort();
    EXPECT_EQ(got, (QStringList{"A-1", "B-2", "C'3", "D-4"}));
    EXPECT_FALSE(list.sql().contains(QStringLiteral("order"), Qt::CaseInsensitive));
}

// In the value mode hjsl sums sl, 48+60+6+0+30=144, and rest sums sl×dj_j, 72+600+120+0+60=852.
// Both totals appear in the printed text, as does A-1's 600.00.
TEST_F(StockTest, TheSheetFollowsTheMode) {
    prepareStockValue(*dm);
    {
        report::Tfrrproduct r(dm->AQproduct, dm->ATcompany, dm->AQtotallist);
        r.adjustForMode(StockValue);
        EXPECT_EQ(r.text(QStringLiteral("QRLabel1")), QStringLiteral("库存资产表"));
        EXPECT_EQ(r.text(QStringLiteral("QRLabel_factsl")), QStringLiteral("库存箱数"));
        EXPECT_TRUE(r.text(QStringLiteral("QRDBText_factsl")).contains(QStringLiteral("\"ss\"")));
        EXPECT_EQ(r.text(QStringLiteral("QRLabel_balance")), QStringLiteral("库存金额"));
        EXPECT_TRUE(r.text(QStringLiteral("QRDBText_balance")).contains(QStringLiteral("\"amount\"")));
        EXPECT_EQ(r.text(QStringLiteral("QRLabel2")), QStringLiteral("库存数量合计:"));
        EXPECT_GE(r.Qreport.prepare(), 1);
        const QString printed = r.Qreport.dumpText();
        EXPECT_TRUE(printed.contains(QStringLiteral("\t144\n"))) << printed.toStdString();
        EXPECT_TRUE(printed.contains(QStringLiteral("\t852.00\n"))) << printed.toStdString();
        EXPECT_TRUE(printed.contains(QStringLiteral("\t600.00\n"))) << printed.toStdString();
    }
    // the totals cover every sample, also the one without a manufacturer
    EXPECT_DOUBLE_EQ(dm->AQtotallist->value(QStringLiteral("hjsl")).toDouble(), 144.0);
    EXPECT_DOUBLE_EQ(dm->AQtotallist->value(QStringLiteral("rest")).toDouble(), 72 + 600 + 120 + 0 + 60.0);
    // Counting and gain/loss blank the total labels and fields and head the count column 盘点库存.
    for (int mode : {StockCounting, StockGainLoss}) {
        report::Tfrrproduct r(dm->AQproduct, dm->ATcompany, dm->AQtotallist);
        r.adjustForMode(mode);
        EXPECT_EQ(r.text(QStringLiteral("QRLabel1")),
                  mode == StockGainLoss ? QStringLiteral("库存盈亏表") : QStringLiteral("库存商品情况表"));
        for (const char *o : {"QRLabel2", "QRDBText2", "QRLabel3", "QRDBText3"})
            EXPECT_TRUE(r.text(QString::fromLatin1(o)).isEmpty()) << o;
        EXPECT_EQ(r.text(QStringLiteral("QRLabel_factsl")), QStringLiteral("盘点库存"));
        EXPECT_GE(r.Qreport.prepare(), 1);
    }
}

} // namespace

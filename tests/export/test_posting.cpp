#include "fixture.h"

#include "domestic/docnumber.h"

using namespace mx;
using namespace mx::test;

namespace {

using ExportPosting = ExportFixture;

ExLine sample(const QString &spintno, double ss, double sls, double dj, const QString &planintno = {}) {
    ExLine l;
    l.spintno = spintno;
    l.sphh = "H" + spintno.right(1);
    l.ss = ss;
    l.sl_s = sls;
    l.dj = dj;
    l.planintno = planintno;
    return l;
}

TEST_F(ExportPosting, QuotationAddsOnlyMissingHistoryRows) {
    // the customer has the first sample already, at an older price
    c.exec("insert into cproduct (intno, cuintno, spintno, dj, spmc) values ('0000000007', '000001', '0000000001', 1, "
           "'old')");
    const QString no = header(ExportKind::Quotation, "0000000001");
    const QString k1 = line(ExportKind::Quotation, no, sample("0000000001", 1, 2, 9));
    const QString k2 = line(ExportKind::Quotation, no, sample("0000000002", 1, 2, 8));
    line(ExportKind::Quotation, no, sample("", 1, 2, 8)); // no sample: no history row
    // a name-less line of another quotation goes as well
    header(ExportKind::Quotation, "0000000002");
    ExLine blank = sample("0000000002", 1, 1, 1);
    blank.spmc = "";
    line(ExportKind::Quotation, "0000000002", blank);

    const ExportActionResult r = postExportDoc(c, ExportKind::Quotation, no, boxes(), true, s, yes);
    ASSERT_TRUE(r.done()) << r.message.toStdString();
    EXPECT_EQ(questions, 1);
    EXPECT_TRUE(val("bjlist", "pass", no).toBool());
    EXPECT_EQ(text("bjlist", "opno2", no), QStringLiteral("473"));
    EXPECT_TRUE(val("bjdetail", "pass", k1).toBool());
    EXPECT_EQ(text("bjdetail", "djh", k2), QStringLiteral("REF9")); // the header's reference number

    EXPECT_EQ(count("select count(*) from cproduct"), 2);
    EXPECT_EQ(c.scalar("select dj from cproduct where intno = '0000000007'").toDouble(), 1); // never refreshed
    EXPECT_EQ(c.scalar("select spmc from cproduct where intno = '0000000007'").toString(), QStringLiteral("old"));
    QSqlQuery q = c.exec("select intno, cuintno, dj, hbzl, sprate, barcode, l1, pvintno from cproduct where spintno = "
                         "'0000000002'");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("0000000008"));
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("000001"));
    EXPECT_DOUBLE_EQ(q.value(2).toDouble(), 8);
    EXPECT_EQ(q.value(3).toString(), QStringLiteral("USD"));
    EXPECT_DOUBLE_EQ(q.value(4).toDouble(), 6.5);
    EXPECT_EQ(count("select count(*) from bjdetail where spmc = ''"), 0);
}

TEST_F(ExportPosting, HistoryRowTakesSampleData) {
    const QString no = header(ExportKind::Order, "2601020001");
    line(ExportKind::Order, no, sample("0000000001", 1, 2, 9));
    ASSERT_TRUE(postExportDoc(c, ExportKind::Order, no, boxes(), true, s, yes).done());
    QSqlQuery q = c.exec("select intno, barcode, l1, h1, dj, sprate from cproduct");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("0000000001")); // the first key of an empty table
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("690"));
    EXPECT_DOUBLE_EQ(q.value(2).toDouble(), 7);
    EXPECT_DOUBLE_EQ(q.value(3).toDouble(), 9);
    EXPECT_DOUBLE_EQ(q.value(4).toDouble(), 9);
    // posting the same sample again for the customer adds nothing
    const QString no2 = header(ExportKind::Order, "2601020002");
    line(ExportKind::Order, no2, sample("0000000001", 1, 2, 4));
    ASSERT_TRUE(postExportDoc(c, ExportKind::Order, no2, boxes(), true, s, yes).done());
    EXPECT_EQ(count("select count(*) from cproduct"), 1);
}

// Refusals: the exact message, and no row changed.
struct RefusalCase {
    const char *name;
    ExportKind kind;
    bool posted;
    const char *code;
    const char *message;
};

class ExportPostingRefusal : public ExportFixture, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(ExportPostingRefusal, NothingChanges) {
    const RefusalCase &t = GetParam();
    const QString no = header(t.kind, "2601020001");
    line(t.kind, no, sample("0000000001", 1, 2, 9));
    if (t.posted)
        c.exec(QStringLiteral("update %1 set pass = :t").arg(exportKind(t.kind).headerTable), {{"t", true}});
    // a first recalculation, so that the one the posting runs finds its work done
    if (!t.posted)
        recalcExportDoc(c, t.kind, no, boxes(QString::fromUtf8(t.code)), true);
    const QStringList before = snapshot();
    const ExportActionResult r = postExportDoc(c, t.kind, no, boxes(QString::fromUtf8(t.code)), true, s, yes);
    EXPECT_EQ(r.outcome, ExportOutcome::Refused);
    EXPECT_EQ(r.message, QString::fromUtf8(t.message));
    EXPECT_EQ(snapshot(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExportPostingRefusal,
    ::testing::Values(RefusalCase{"QuotationPosted", ExportKind::Quotation, true, "000001", "该单据已保存过,不能再保存！"},
                      RefusalCase{"QuotationNoCustomer", ExportKind::Quotation, false, "", "没有选取客户,不能保存到历史报价！"},
                      RefusalCase{"QuotationCodeNotKey", ExportKind::Quotation, false, "C02", "查无此客户号,不能保存！"},
                      RefusalCase{"OrderPosted", ExportKind::Order, true, "000001", "该单据已过帐,不能再过帐！"},
                      RefusalCase{"OrderNoCustomer", ExportKind::Order, false, "", "没有选取客户,不能过帐！"},
                      RefusalCase{"OrderUnknownCode", ExportKind::Order, false, "X9", "查无此客户号！"},
                      RefusalCase{"OrderCodeNotKey", ExportKind::Order, false, "C02", "查无此客户号,不能过帐！"},
                      RefusalCase{"ShippingPosted", ExportKind::Shipping, true, "000001", "该单据已过帐,不能再过帐！"},
                      RefusalCase{"ShippingCodeNotKey", ExportKind::Shipping, false, "C02", "查无此客户号,不能过帐！"}),
    [](const ::testing::TestParamInfo<RefusalCase> &i) { return std::string(i.param.name); });

// The code box holds customer 000002's key, not its code "C02": the lookup by code finds nobody,
// the posting's check by key finds 000002, and the history goes to 000002.
struct HistoryCustomerCase {
    const char *name;
    ExportKind kind;
    const char *earlierKey; // the header's customer key before the posting
};

class ExportHistoryCustomer : public ExportFixture,
                              public ::testing::WithParamInterface<HistoryCustomerCase> {};

TEST_P(ExportHistoryCustomer, FiledUnderTheCheckedCustomer) {
    const HistoryCustomerCase &t = GetParam();
    const QString no = header(t.kind, "2601000001", "000002");
    const QString key = line(t.kind, no, sample("0000000001", 1, 2, 9));
    if (*t.earlierKey)
        c.exec(QStringLiteral("update %1 set customerintno = :k").arg(exportKind(t.kind).headerTable),
               {{"k", QString::fromUtf8(t.earlierKey)}});
    const ExportActionResult r = postExportDoc(c, t.kind, no, boxes("000002"), true, s, yes);
    ASSERT_TRUE(r.done()) << r.message.toStdString();
    EXPECT_EQ(count("select count(*) from cproduct"), 1);
    EXPECT_EQ(c.scalar("select cuintno from cproduct").toString(), QStringLiteral("000002"));
    EXPECT_EQ(text(exportKind(t.kind).headerTable, "customerintno", no), QStringLiteral("000002"));
    EXPECT_EQ(text(exportKind(t.kind).lineTable, "customerintno", key), QStringLiteral("000002"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExportHistoryCustomer,
    ::testing::Values(HistoryCustomerCase{"QuotationNoKey", ExportKind::Quotation, ""},
                      HistoryCustomerCase{"QuotationEarlierCustomer", ExportKind::Quotation, "000001"},
                      HistoryCustomerCase{"ShippingNoKey", ExportKind::Shipping, ""},
                      HistoryCustomerCase{"ShippingEarlierCustomer", ExportKind::Shipping, "000001"}),
    [](const ::testing::TestParamInfo<HistoryCustomerCase> &i) { return std::string(i.param.name); });

// A code that is one customer's code and another customer's key names no one customer: the
// posting is refused rather than filing the history under the other customer.
struct TwoCustomersCase {
    const char *name;
    ExportKind kind;
    const char *message;
};

class ExportTwoCustomers : public ExportFixture, public ::testing::WithParamInterface<TwoCustomersCase> {};

TEST_P(ExportTwoCustomers, PostingRefused) {
    const TwoCustomersCase &t = GetParam();
    c.exec("insert into customer (intno, id, name) values ('000003', '000002', 'Cat')");
    const QString no = header(t.kind, "2601000001", "000002");
    line(t.kind, no, sample("0000000001", 1, 2, 9));
    recalcExportDoc(c, t.kind, no, boxes("000002"), true);
    EXPECT_EQ(text(exportKind(t.kind).headerTable, "customerintno", no), QStringLiteral("000003"));
    const QStringList before = snapshot();
    const ExportActionResult r = postExportDoc(c, t.kind, no, boxes("000002"), true, s, yes);
    EXPECT_EQ(r.outcome, ExportOutcome::Refused);
    EXPECT_EQ(r.message, QString::fromUtf8(t.message));
    EXPECT_EQ(snapshot(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExportTwoCustomers,
    ::testing::Values(TwoCustomersCase{"Quotation", ExportKind::Quotation, "查无此客户号,不能保存！"},
                      TwoCustomersCase{"Order", ExportKind::Order, "查无此客户号,不能过帐！"},
                      TwoCustomersCase{"Shipping", ExportKind::Shipping, "查无此客户号,不能过帐！"}),
    [](const ::testing::TestParamInfo<TwoCustomersCase> &i) { return std::string(i.param.name); });

TEST_F(ExportPosting, CancelStopsBeforeAnything) {
    const QString no = header(ExportKind::Order, "2601020001");
    line(ExportKind::Order, no, sample("0000000001", 1, 2, 9));
    const QStringList before = snapshot();
    OperatorPrompts no_;
    no_.confirm = [](const QString &) { return false; };
    EXPECT_EQ(postExportDoc(c, ExportKind::Order, no, boxes(), true, s, no_).outcome, ExportOutcome::Cancelled);
    EXPECT_EQ(snapshot(), before);
}

class ShippingFlow : public ExportFixture {
protected:
    QString order, planLine;
    void SetUp() override {
        ExportFixture::SetUp();
        order = header(ExportKind::Order, "2601020001");
        planLine = line(ExportKind::Order, order, sample("0000000001", 10, 10, 1)); // 100 pieces
        recalcExportDoc(c, ExportKind::Order, order, boxes(), true);
    }
    QString shipping(const QString &no, double ss) {
        header(ExportKind::Shipping, no);
        line(ExportKind::Shipping, no, sample("0000000001", ss, 10, 1, planLine));
        return no;
    }
};

TEST_F(ShippingFlow, PostingFeedsOrderAndStockAndReversalTakesItBack) {
    const QString a = shipping("2601000001", 6), b = shipping("2601000002", 4);
    ASSERT_TRUE(postExportDoc(c, ExportKind::Shipping, a, boxes(), true, s, yes).done());
    EXPECT_DOUBLE_EQ(num("plandetail", "sl_out", planLine), 60);
    EXPECT_EQ(text("plandetail", "djh", planLine).trimmed(), QString());
    EXPECT_DOUBLE_EQ(num("product", "sl", "0000000001"), 440);

    ASSERT_TRUE(postExportDoc(c, ExportKind::Shipping, b, boxes(), true, s, yes).done());
    EXPECT_DOUBLE_EQ(num("plandetail", "sl_out", planLine), 100);
    EXPECT_EQ(text("plandetail", "djh", planLine), QStringLiteral("已完成发货"));
    EXPECT_DOUBLE_EQ(num("product", "sl", "0000000001"), 400);
    EXPECT_DOUBLE_EQ(num("product", "sl_out_m", "0000000001"), 100);
    EXPECT_DOUBLE_EQ(num("product", "sl_out_y", "0000000001"), 100);
    EXPECT_EQ(count("select count(*) from cproduct"), 1);

    ASSERT_TRUE(reverseShippingDoc(c, b, "000001", yes).done());
    EXPECT_TRUE(val("outwlist", "cancel", b).toBool());
    EXPECT_TRUE(val("outwlist", "pass", b).toBool());
    EXPECT_EQ(count("select count(*) from outwdetail where mainintno = :p and cancel = :t", {{"p", b}, {"t", true}}), 1);
    EXPECT_DOUBLE_EQ(num("plandetail", "csl", planLine), 140);
    EXPECT_DOUBLE_EQ(num("plandetail", "css", planLine), 14);
    EXPECT_EQ(text("plandetail", "djh", planLine), QStringLiteral(" "));
    // the shipped quantity and the stock come back exactly
    EXPECT_DOUBLE_EQ(num("plandetail", "sl_out", planLine), 60);
    EXPECT_DOUBLE_EQ(num("product", "sl", "0000000001"), 440);
    EXPECT_DOUBLE_EQ(num("product", "sl_out_m", "0000000001"), 60);
    EXPECT_DOUBLE_EQ(num("product", "sl_out_y", "0000000001"), 60);
    EXPECT_EQ(count("select count(*) from cproduct"), 1); // customer samples stay

    const QStringList before = snapshot();
    const ExportActionResult again = reverseShippingDoc(c, b, "000001", yes);
    EXPECT_EQ(again.message, QStringLiteral("该单据已冲数,不能再冲数！"));
    EXPECT_EQ(snapshot(), before);
}

TEST_F(ShippingFlow, FailureMidwayChangesNothing) {
    // a history key that is no number makes the next key clash with an existing row, after the
    // order line and the stock were already written
    c.exec("insert into cproduct (intno, cuintno, spintno) values ('0000000001', '000002', '0000000002')");
    c.exec("insert into cproduct (intno, cuintno, spintno) values ('zz', '000002', '0000000001')");
    const QString no = shipping("2601000001", 6);
    recalcExportDoc(c, ExportKind::Shipping, no, boxes(), true);
    const QStringList before = snapshot();
    EXPECT_ANY_THROW(postExportDoc(c, ExportKind::Shipping, no, boxes(), true, s, yes));
    EXPECT_EQ(snapshot(), before);
    EXPECT_DOUBLE_EQ(num("plandetail", "sl_out", planLine), 0);
    EXPECT_DOUBLE_EQ(num("product", "sl", "0000000001"), 500);
}

TEST_F(ShippingFlow, LinesWithoutOrderLinkChangeNoOrder) {
    const QString no = header(ExportKind::Shipping, "2601000001");
    line(ExportKind::Shipping, no, sample("0000000002", 20, 1, 1)); // more than the stock of 10
    ASSERT_TRUE(postExportDoc(c, ExportKind::Shipping, no, boxes(), true, s, yes).done());
    EXPECT_DOUBLE_EQ(num("plandetail", "sl_out", planLine), 0);
    EXPECT_DOUBLE_EQ(num("product", "sl", "0000000002"), -10); // no stock test
}

TEST_F(ShippingFlow, ReversingAnUnpostedDocumentIsRefused) {
    // nothing was shipped, so there is nothing to give back to the order line
    const QString no = shipping("2601000001", 3);
    recalcExportDoc(c, ExportKind::Shipping, no, boxes(), true);
    const QStringList before = snapshot();
    const ExportActionResult r = reverseShippingDoc(c, no, "000001", yes);
    EXPECT_EQ(r.outcome, ExportOutcome::Refused);
    EXPECT_EQ(r.message, QStringLiteral("该单据未过帐,不能冲数！"));
    EXPECT_EQ(snapshot(), before);
    // it can still be posted and then reversed
    ASSERT_TRUE(postExportDoc(c, ExportKind::Shipping, no, boxes(), true, s, yes).done());
    ASSERT_TRUE(reverseShippingDoc(c, no, "000001", yes).done());
    EXPECT_DOUBLE_EQ(num("plandetail", "css", planLine), 13);
    EXPECT_DOUBLE_EQ(num("plandetail", "csl", planLine), 130);
    EXPECT_DOUBLE_EQ(num("plandetail", "sl_out", planLine), 0);
    EXPECT_DOUBLE_EQ(num("product", "sl", "0000000001"), 500);
}

TEST_F(ShippingFlow, ReversedUnpostedDocumentCannotBePosted) {
    // a document reversed before it was posted, as older versions allowed
    const QString no = shipping("2601000001", 3);
    recalcExportDoc(c, ExportKind::Shipping, no, boxes(), true);
    c.exec("update outwlist set cancel = :t", {{"t", true}});
    c.exec("update outwdetail set cancel = :t", {{"t", true}});
    const QStringList before = snapshot();
    const ExportActionResult r = postExportDoc(c, ExportKind::Shipping, no, boxes(), true, s, yes);
    EXPECT_EQ(r.outcome, ExportOutcome::Refused);
    EXPECT_EQ(r.message, QStringLiteral("该单据已冲数,不能过帐！"));
    EXPECT_EQ(snapshot(), before);
    EXPECT_DOUBLE_EQ(num("plandetail", "sl_out", planLine), 0);
    EXPECT_DOUBLE_EQ(num("product", "sl", "0000000001"), 500);
    // voiding it is still possible and changes no stock
    ASSERT_TRUE(voidExportDoc(c, ExportKind::Shipping, no, s, yes).done());
    EXPECT_DOUBLE_EQ(num("product", "sl", "0000000001"), 500);
}

TEST_F(ShippingFlow, NamelessLineIsNotCountedOutOfStock) {
    const QString no = header(ExportKind::Shipping, "2601000001");
    line(ExportKind::Shipping, no, sample("0000000001", 2, 10, 1, planLine));
    ExLine nameless = sample("0000000002", 3, 1, 1, planLine);
    nameless.spmc = "";
    line(ExportKind::Shipping, no, nameless);
    ASSERT_TRUE(postExportDoc(c, ExportKind::Shipping, no, boxes(), true, s, yes).done());
    EXPECT_EQ(count("select count(*) from outwdetail where mainintno = :p", {{"p", no}}), 1);
    EXPECT_DOUBLE_EQ(num("product", "sl", "0000000001"), 480);
    EXPECT_DOUBLE_EQ(num("product", "sl", "0000000002"), 10);
    EXPECT_DOUBLE_EQ(num("product", "sl_out_m", "0000000002"), 0);
    EXPECT_DOUBLE_EQ(num("plandetail", "sl_out", planLine), 20);
    // no history row for the line that the posting removed
    EXPECT_EQ(count("select count(*) from cproduct where spintno = '0000000002'"), 0);
    ASSERT_TRUE(reverseShippingDoc(c, no, "000001", yes).done());
    EXPECT_DOUBLE_EQ(num("product", "sl", "0000000001"), 500);
    EXPECT_DOUBLE_EQ(num("product", "sl", "0000000002"), 10);
    EXPECT_DOUBLE_EQ(num("plandetail", "sl_out", planLine), 0);
}

TEST_F(ShippingFlow, TwoLinesOfOneSampleAndOrderLine) {
    // both lines count; the sample and the order line each change once by the sum
    const QString no = header(ExportKind::Shipping, "2601000001");
    line(ExportKind::Shipping, no, sample("0000000001", 2, 10, 1, planLine));
    line(ExportKind::Shipping, no, sample("0000000001", 8, 10, 1, planLine));
    line(ExportKind::Shipping, no, sample("0000000002", 1, 4, 1));
    ASSERT_TRUE(postExportDoc(c, ExportKind::Shipping, no, boxes(), true, s, yes).done());
    EXPECT_DOUBLE_EQ(num("product", "sl", "0000000001"), 400);
    EXPECT_DOUBLE_EQ(num("product", "sl_out_y", "0000000001"), 100);
    EXPECT_DOUBLE_EQ(num("product", "sl", "0000000002"), 6);
    EXPECT_DOUBLE_EQ(num("plandetail", "sl_out", planLine), 100);
    EXPECT_EQ(text("plandetail", "djh", planLine), QStringLiteral("已完成发货"));
    EXPECT_EQ(count("select count(*) from cproduct"), 2);
    ASSERT_TRUE(reverseShippingDoc(c, no, "000001", yes).done());
    EXPECT_DOUBLE_EQ(num("product", "sl", "0000000001"), 500);
    EXPECT_DOUBLE_EQ(num("product", "sl_out_m", "0000000001"), 0);
    EXPECT_DOUBLE_EQ(num("product", "sl", "0000000002"), 10);
    EXPECT_DOUBLE_EQ(num("plandetail", "sl_out", planLine), 0);
    EXPECT_DOUBLE_EQ(num("plandetail", "css", planLine), 20);
    EXPECT_DOUBLE_EQ(num("plandetail", "csl", planLine), 200);
    EXPECT_EQ(text("plandetail", "djh", planLine), QStringLiteral(" "));
}

TEST_F(ShippingFlow, ReversalRefusesCodeThatIsNoKey) {
    const QString no = shipping("2601000001", 3);
    ASSERT_TRUE(postExportDoc(c, ExportKind::Shipping, no, boxes(), true, s, yes).done());
    const QStringList before = snapshot();
    EXPECT_EQ(reverseShippingDoc(c, no, "C02", yes).message, QStringLiteral("查无此客户号,不能冲数！"));
    EXPECT_EQ(snapshot(), before);
}

TEST_F(ShippingFlow, VoidingNeedsReversalThenPassword) {
    const QString no = shipping("2601000001", 3);
    ASSERT_TRUE(postExportDoc(c, ExportKind::Shipping, no, boxes(), true, s, yes).done());
    int asked = 0;
    OperatorPrompts p = yes;
    p.password = [&](const QString &prompt) {
        ++asked;
        EXPECT_EQ(prompt, QStringLiteral("为避免误操作,请输入操作员密码:          "));
        return QStringLiteral("wrong");
    };
    QStringList before = snapshot();
    EXPECT_EQ(voidExportDoc(c, ExportKind::Shipping, no, s, p).message, QStringLiteral("单据必须先冲数才能废弃！"));
    EXPECT_EQ(asked, 0); // refused before the password
    ASSERT_TRUE(reverseShippingDoc(c, no, "000001", yes).done());
    before = snapshot();
    const ExportActionResult wrong = voidExportDoc(c, ExportKind::Shipping, no, s, p);
    EXPECT_EQ(wrong.outcome, ExportOutcome::WrongPassword);
    EXPECT_EQ(wrong.message, QStringLiteral("输入操作员密码错误,请重新操作！"));
    EXPECT_EQ(snapshot(), before);
    ASSERT_TRUE(voidExportDoc(c, ExportKind::Shipping, no, s, yes).done());
    EXPECT_EQ(count("select count(*) from outwlist"), 0);
    EXPECT_EQ(count("select count(*) from outwdetail"), 0);
    EXPECT_EQ(count("select count(*) from cproduct"), 1);
}

TEST_F(ExportPosting, VoidingAPostedQuotationKeepsHistory) {
    const QString no = header(ExportKind::Quotation, "0000000001");
    line(ExportKind::Quotation, no, sample("0000000001", 1, 2, 9));
    header(ExportKind::Quotation, "0000000002");
    line(ExportKind::Quotation, "0000000002", sample("0000000002", 1, 2, 9));
    ASSERT_TRUE(postExportDoc(c, ExportKind::Quotation, no, boxes(), true, s, yes).done());
    OperatorPrompts p = yes;
    p.password = [](const QString &) -> QString { ADD_FAILURE() << "no password for quotations"; return {}; };
    ASSERT_TRUE(voidExportDoc(c, ExportKind::Quotation, no, s, p).done());
    EXPECT_EQ(count("select count(*) from bjlist"), 1);
    EXPECT_EQ(count("select count(*) from bjdetail"), 1); // the other quotation's line
    EXPECT_EQ(count("select count(*) from cproduct"), 1);
}

TEST_F(ExportPosting, VoidingANewOrderGivesItsNumberBack) {
    const QDate today = QDate::currentDate();
    const QString first = copyExportDoc(c, ExportKind::Order, "none", boxes(), today);
    s.NewDocMode = "T";
    OperatorPrompts p = yes;
    QString prompt;
    p.password = [&](const QString &pr) { prompt = pr; return QStringLiteral(" 473 "); };
    ASSERT_TRUE(voidExportDoc(c, ExportKind::Order, first, s, p).done());
    EXPECT_EQ(prompt, QStringLiteral("请输入操作员密码:          "));
    EXPECT_EQ(copyExportDoc(c, ExportKind::Order, "none", boxes(), today), first);
    // an order opened from the list keeps its number taken
    s.NewDocMode = "F";
    ASSERT_TRUE(voidExportDoc(c, ExportKind::Order, first, s, yes).done());
    EXPECT_NE(copyExportDoc(c, ExportKind::Order, "none", boxes(), today), first);
}

// another PC's order numbered in between: the voided number is not handed out again, and the
// next draw still opens a new order
TEST_F(ExportPosting, VoidingANewOrderAfterAnotherKeepsTheCounter) {
    const QDate today = QDate::currentDate();
    const QString first = copyExportDoc(c, ExportKind::Order, "none", boxes(), today);
    const QString second = copyExportDoc(c, ExportKind::Order, "none", boxes(), today);
    s.NewDocMode = "T";
    ASSERT_TRUE(voidExportDoc(c, ExportKind::Order, first, s, yes).done());
    const QString third = copyExportDoc(c, ExportKind::Order, "none", boxes(), today);
    EXPECT_NE(third, first);
    EXPECT_NE(third, second);
    EXPECT_FALSE(third.isEmpty());
}

TEST_F(ExportPosting, VoidingCancelledChangesNothing) {
    const QString no = header(ExportKind::Order, "2601020001");
    line(ExportKind::Order, no, sample("0000000001", 1, 2, 9));
    OperatorPrompts p = yes;
    p.confirm = [](const QString &q) {
        EXPECT_EQ(q, QStringLiteral("单据确实要废弃吗?"));
        return false;
    };
    const QStringList before = snapshot();
    EXPECT_EQ(voidExportDoc(c, ExportKind::Order, no, s, p).outcome, ExportOutcome::Cancelled);
    EXPECT_EQ(snapshot(), before);
}

} // namespace

/*
 * Checks what posting, reversal, voiding and recalculation of domestic documents write and refuse.
 * figures() snapshots the balances and stock of the database as a map of "table.key.column" to
 * value, and changes() reports only the entries that differ between two snapshots. So a test
 * states the whole effect of an action, and an empty map means nothing moved. Every reversal runs
 * on a document posted earlier in the same test. Several tests break the database or write around
 * the documents, and first reset or restart the fixture's books so expectBooksClose only weighs
 * what the documents did.
 */
#include "fixture.h"

#include "data/dochold.h"
#include "data/errors.h"
#include "data/password.h"
#include "domestic/posting.h"
#include "domestic/reversal.h"

#include <QSqlRecord>

using namespace mx;
using namespace mx::test;

namespace {

// Prefixes of keys in the figures map; a column name such as "balance" is appended to each.
const QString kCustomer = "customer.000001.";
const QString kSupplier = "provider.000001.";
const QString kCash = "bank.0000000000."; // the cash account a new office starts with
const QString kCup = "product.0000000001.";

// Adds a standard document with known totals, plus post and reverse calls with defaults: bank 101,
// operator password 473, and Yes to every question.
class Posting : public DomesticFixture {
protected:
    // amount 100 (40 on a sample line, 60 on a line without sample), deduction 5, payment 30
    QString standardDoc(DocKind kind, const QString &party) {
        // New document of the kind, created with its carry-over line, so the document has three
        // lines in all.
        const QString no = newDoc(kind, party);
        // The sample line: 2 cartons of 2 at 10 gives 40 at a rebate of 100, with the deduction 5
        // and the payment 30.
        addLine(kind, no, {"0000000001", "茶杯", 2, 2, 0, 10, 100, 0, 5, 30});
        // A line with no sample: 1 at 60 gives the remaining 60 of the amount 100.
        addLine(kind, no, {"", "运费", 0, 0, 1, 60});
        return no;
    }
    // answer is what every confirmation returns, the first posting question and the stock question
    // alike.
    DocActionResult post(DocKind kind, const QString &no, const QString &party, const QString &bank = "101",
                         bool answer = true) {
        return postDocument(c, kind, no, editor(kind, no, party, bank), s, prompts(answer));
    }
    DocActionResult reverse(DocKind kind, const QString &no, const QString &party,
                            const QString &bank = "101", const QString &password = "473",
                            bool answer = true) {
        // The reversal takes the party and bank as typed, and the password the operator enters.
        return reverseDocument(c, kind, no, {party, bank}, s, prompts(answer, password));
    }
    // Counts this document's lines whose pass flag is still false.
    int unposted(DocKind kind, const QString &no) {
        return count(QStringLiteral("select count(*) from %1 where mainintno = :p and pass = :f")
                         .arg(docKind(kind).lineTable),
                     {{"p", no}, {"f", false}});
    }
    // Counts every row of cproduct, the table of samples linked to customers.
    int customerSamples() { return count("select count(*) from cproduct"); }
};

} // namespace

// Each case lists every figure the posting must move and nothing else. A sales posting moves the
// customer balance by 75 = 100 − 5 − 30. A sales return moves it by −135 = −100 − 5 − 30. A
// purchase return moves it by the amount alone. Stock moves by 2 cartons and 4 pieces.
TEST_F(Posting, WhatPostingWritesAndReversalTakesBack) {
    struct Case {
        DocKind kind;
        const char *party;
        QMap<QString, double> changes;
        bool addsSamples;
    };
    // The domestic order moves no figure, but it adds a customer sample entry, as the sale does.
    const QList<Case> cases = {
        {DocKind::Sales,
         "C01",
         {{kCustomer + "balance", 75},
          {kCustomer + "amount", 100},
          {kCustomer + "amount_y", 100},
          {kCustomer + "deduck", 5},
          {kCustomer + "deduck_y", 5},
          {kCustomer + "pay", 30},
          {kCustomer + "pay_y", 30},
          {kCash + "balance", 30},
          {kCash + "amount", 30},
          {kCash + "amount_y", 30},
          {kCup + "ss", -2},
          {kCup + "sl", -4},
          {kCup + "sl_out_m", 4},
          {kCup + "sl_out_y", 4}},
         true},
        {DocKind::SalesReturn,
         "C01",
         {{kCustomer + "balance", -135},
          {kCustomer + "amount", -100},
          {kCustomer + "amount_y", -100},
          {kCustomer + "deduck", 5},
          {kCustomer + "deduck_y", 5},
          {kCustomer + "pay", 30},
          {kCustomer + "pay_y", 30},
          {kCash + "balance", 30},
          {kCash + "amount", 30},
          {kCash + "amount_y", 30},
          {kCup + "ss", 2},
          {kCup + "sl", 4},
          {kCup + "sl_out_m", -4},
          {kCup + "sl_out_y", -4}},
         false},
        {DocKind::DomesticOrder, "AB1", {}, true}, // a customer without the sample yet
        {DocKind::Purchase,
         "P01",
         {{kSupplier + "balance", 75},
          {kSupplier + "amount", 100},
          {kSupplier + "amount_y", 100},
          {kSupplier + "deduck", 5},
          {kSupplier + "deduck_y", 5},
          {kSupplier + "pay", 30},
          {kSupplier + "pay_y", 30},
          {kCash + "balance", -30},
          {kCash + "pay", 30},
          {kCash + "pay_y", 30},
          {kCup + "ss", 2},
          {kCup + "sl", 4},
          {kCup + "sl_in_m", 4},
          {kCup + "sl_in_y", 4}},
         false},
        // a purchase return carries no deduction or payment and pays nothing from the account
        {DocKind::PurchaseReturn,
         "P01",
         {{kSupplier + "balance", -100},
          {kSupplier + "amount", -100},
          {kSupplier + "amount_y", -100},
          {kCup + "ss", -2},
          {kCup + "sl", -4},
          {kCup + "sl_in_m", -4},
          {kCup + "sl_in_y", -4}},
         false},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(qPrintable(docKind(k.kind).headerTable));
        const DocKindInfo &info = docKind(k.kind);
        const QString no = standardDoc(k.kind, k.party);
        // a stray line without key of another document goes at posting
        c.exec(QStringLiteral("insert into %1 (intno, mainintno, spmc) values ('', 'other', 'x')")
                   .arg(info.lineTable));
        const int samplesBefore = customerSamples();
        const QMap<QString, double> before = figures();

        const DocActionResult r = post(k.kind, no, k.party);
        ASSERT_EQ(r.outcome, DocOutcome::Done) << qPrintable(r.message);
        // Compares whole maps, so any figure moved beyond the listed ones fails the case.
        EXPECT_EQ(changes(before, figures()), k.changes);
        EXPECT_TRUE(flag(info.headerTable, "pass", no));
        // billtype and billname must come from the kind's DocKindInfo, and opno2 records the
        // operator who posted.
        EXPECT_EQ(text(info.headerTable, "billtype", "intno", no), info.billType);
        EXPECT_EQ(text(info.headerTable, "billname", "intno", no), info.headerBillName);
        EXPECT_EQ(text(info.headerTable, "opno2", "intno", no), "473");
        EXPECT_EQ(unposted(k.kind, no), 0);
        EXPECT_EQ(count(QStringLiteral("select count(*) from %1 where intno = ''").arg(info.lineTable)), 0);
        // Only sales and domestic orders add a sample entry, one for the one sample line.
        EXPECT_EQ(customerSamples(), samplesBefore + (k.addsSamples ? 1 : 0));

        // The reversal brings every figure back. It keeps pass set and sets cancel, and opno3
        // records the operator who reversed.
        const DocActionResult back = reverse(k.kind, no, k.party);
        ASSERT_EQ(back.outcome, DocOutcome::Done) << qPrintable(back.message);
        EXPECT_EQ(changes(before, figures()), (QMap<QString, double>{}));
        EXPECT_TRUE(flag(info.headerTable, "pass", no));
        EXPECT_TRUE(flag(info.headerTable, "cancel", no));
        EXPECT_EQ(text(info.headerTable, "opno3", "intno", no), "473");
        // Every line of the document must be marked cancelled too.
        EXPECT_EQ(count(QStringLiteral("select count(*) from %1 where mainintno = :p and cancel = :f")
                            .arg(info.lineTable),
                        {{"p", no}, {"f", false}}),
                  0);
        // the customer keeps the samples the posting gave it
        EXPECT_EQ(customerSamples(), samplesBefore + (k.addsSamples ? 1 : 0));
    }
}

// Two lines of one sample add one cproduct row, carrying the price 9 of the first line. A later
// sale at 11 leaves that price as it is, and a new sample gets the next key, 0000000002.
TEST_F(Posting, CustomerSampleEntryIsAddedOnceWithThePricesOfTheFirstSale) {
    const QString no = newDoc(DocKind::Sales, "C01");
    addLine(DocKind::Sales, no, {"0000000001", "茶杯", 0, 0, 1, 9});
    addLine(DocKind::Sales, no, {"0000000001", "茶杯", 0, 0, 1, 7});
    ASSERT_TRUE(post(DocKind::Sales, no, "C01").done());
    ASSERT_EQ(customerSamples(), 1);
    EXPECT_EQ(text("cproduct", "intno", "spintno", "0000000001"), "0000000001");
    EXPECT_EQ(text("cproduct", "cuintno", "spintno", "0000000001"), "000001");
    EXPECT_EQ(text("cproduct", "hbzl", "spintno", "0000000001"), "人民币");
    EXPECT_EQ(text("cproduct", "splbh", "spintno", "0000000001"), "A1"); // from the sample
    EXPECT_DOUBLE_EQ(num("cproduct", "dj", "spintno", "0000000001"), 9);

    const QString later = newDoc(DocKind::Sales, "C01");
    addLine(DocKind::Sales, later, {"0000000001", "茶杯", 0, 0, 1, 11});
    addLine(DocKind::Sales, later, {"0000000003", "托盘", 0, 0, 0, 8});
    ASSERT_TRUE(post(DocKind::Sales, later, "C01").done());
    EXPECT_DOUBLE_EQ(num("cproduct", "dj", "spintno", "0000000001"), 9);
    EXPECT_EQ(text("cproduct", "intno", "spintno", "0000000003"), "0000000002");
}

// Each case must be refused with its message and change nothing. Blank names count as missing, the
// name in a message is trimmed, and a customer code must match in case. A purchase party of "0" or
// blanks counts as none. A purchase return needs a bank even though it pays nothing from it.
TEST_F(Posting, RefusalsChangeNothing) {
    struct Case {
        DocKind kind;
        const char *party;
        const char *bank;
        TestLine line;
        const char *message;
    };
    const Case cases[] = {
        {DocKind::Sales, "", "101", {"", "A", 0, 0, 1, 1}, "没有选取客户,不能过帐！"},
        {DocKind::Sales, "C01", "", {"", "A", 0, 0, 1, 1}, "没有选取收款银行,不能过帐！"},
        {DocKind::Sales, "C01", "101", {"0000000001", " ", 0, 0, 1, 1}, "明细表某些行没有商品名,不能过帐！"},
        {DocKind::Sales,
         "C01",
         "101",
         {"0000000099", " 幽灵 ", 0, 0, 1, 1},
         "库存中没找到商品:幽灵,不能过帐！"},
        {DocKind::Sales, "c01", "101", {"", "A", 0, 0, 1, 1}, "查无此客户号,不能过帐！"},
        {DocKind::Sales, "C01", "999", {"", "A", 0, 0, 1, 1}, "查无此银行编号,不能过帐！！"},
        {DocKind::SalesReturn, "C01", "101", {"", "", 0, 0, 1, 1}, "明细表某些行没有商品名,不能过帐！"},
        {DocKind::DomesticOrder, "C01", "999", {"", "A", 0, 0, 1, 1}, "查无此银行编号,不能过帐！！"},
        {DocKind::Purchase, "0", "101", {"", "A", 0, 0, 1, 1}, "没有选取供应商,不能过帐！"},
        {DocKind::Purchase, " ", "101", {"", "A", 0, 0, 1, 1}, "没有选取供应商,不能过帐！"},
        {DocKind::Purchase, "P9", "101", {"", "A", 0, 0, 1, 1}, "查无此供应商,不能过帐！"},
        {DocKind::PurchaseReturn, "P01", "", {"", "A", 0, 0, 1, 1}, "没有选取收款银行,不能过帐！"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.message);
        // Created under C01 on every kind; the party given to the posting's editor is what
        // decides.
        const QString no = newDoc(k.kind, "C01");
        addLine(k.kind, no, k.line);
        const QMap<QString, double> before = figures();
        const DocActionResult r = post(k.kind, no, k.party, k.bank);
        EXPECT_EQ(r.outcome, DocOutcome::Refused);
        EXPECT_EQ(r.message, QString::fromUtf8(k.message));
        // a refusal says why, and nothing after it: the restart notice is for failures
        EXPECT_EQ(r.followUp, QString());
        EXPECT_EQ(changes(before, figures()), (QMap<QString, double>{}));
        EXPECT_FALSE(flag(docKind(k.kind).headerTable, "pass", no));
        // Both the carry-over line and the added line stay unposted.
        EXPECT_EQ(unposted(k.kind, no), 2);
        EXPECT_EQ(customerSamples(), 0);
    }
}

// A second posting of a posted document is refused before it changes any figure.
TEST_F(Posting, APostedDocumentIsNotPostedAgain) {
    const QString no = standardDoc(DocKind::Sales, "C01");
    ASSERT_TRUE(post(DocKind::Sales, no, "C01").done());
    const QMap<QString, double> before = figures();
    const DocActionResult again = post(DocKind::Sales, no, "C01");
    EXPECT_EQ(again.outcome, DocOutcome::Refused);
    EXPECT_EQ(again.message, "该单据已过帐,不能再过帐！");
    EXPECT_EQ(changes(before, figures()), (QMap<QString, double>{}));
}

// No at the first question stops the posting before the document's figures are worked out, so the
// stored amount stays 0.
TEST_F(Posting, CancelAtTheFirstQuestionChangesNothing) {
    const QString no = standardDoc(DocKind::Sales, "C01");
    const QMap<QString, double> before = figures();
    EXPECT_EQ(post(DocKind::Sales, no, "C01", "101", false).outcome, DocOutcome::Cancelled);
    EXPECT_EQ(asked, QStringList{"确实要过帐吗?"});
    EXPECT_EQ(changes(before, figures()), (QMap<QString, double>{}));
    EXPECT_DOUBLE_EQ(num("outlist", "amount", "intno", no), 0); // not even recalculated
}

// With 5 teapots in stock, the stock question is asked when a line would leave less than none.
// Each line is compared with the stock on its own, so 3 + 3 asks nothing, and a sales return,
// which adds stock, never asks.
TEST_F(Posting, StockQuestion) {
    // the teapot has 5 in stock
    struct Case {
        DocKind kind;
        const char *party;
        QList<double> quantities;
        bool asks;
    };
    const Case cases[] = {
        {DocKind::Sales, "C01", {5}, false},         {DocKind::Sales, "C01", {6}, true},
        {DocKind::Sales, "C01", {3, 3}, false}, // each line within stock on its own
        {DocKind::PurchaseReturn, "P01", {6}, true}, {DocKind::SalesReturn, "C01", {6}, false},
    };
    for (const Case &k : cases) {
        // Each case runs once answering No and once answering Yes to every question.
        for (bool answer : {false, true}) {
            // Resets the teapot's stock before each run, since a Yes posting leaves it changed.
            exec("update product set sl = 5, ss = 1 where intno = '0000000002'");
            books.emplace(c); // written around the documents: the books start here
            const QString no = newDoc(k.kind, k.party);
            double total = 0;
            for (double q : k.quantities) {
                addLine(k.kind, no, {"0000000002", "茶壶", 0, 0, q, 1});
                total += q;
            }
            asked.clear();
            const DocActionResult r = post(k.kind, no, k.party, "101", answer);
            // For sales and sales returns, No is taken at the first posting question, before any
            // stock check. A purchase return answering No still reaches the stock question, as the
            // check below requires.
            if (isCustomerSide(k.kind) && !answer) {
                EXPECT_EQ(r.outcome, DocOutcome::Cancelled); // at the first question
                continue;
            }
            EXPECT_EQ(asked.contains("库存不足,是否要过帐?"), k.asks);
            const bool posts = answer || !k.asks;
            EXPECT_EQ(r.done(), posts);
            // A document that posts moves stock by its total: a sale of 6 leaves 5 − 6 = −1, a
            // sales return of 6 leaves 11.
            const double expected = !posts ? 5 : k.kind == DocKind::SalesReturn ? 5 + total : 5 - total;
            EXPECT_DOUBLE_EQ(num("product", "sl", "intno", "0000000002"), expected);
        }
    }
}

// Working the figures out is part of posting: a read-only editor (an operator who may post but not
// modify) posts what the lines give, not what an earlier recalculation or none left stored.
TEST_F(Posting, ReadOnlyEditorPostsTheFiguresThePostingWorksOut) {
    // The document is recalculated first, and a stored quantity of 99 is then written straight
    // into the sample line.
    const QString no = standardDoc(DocKind::Sales, "C01");
    recalculate(c, DocKind::Sales, no, editor(DocKind::Sales, no, "C01"));
    c.exec("update outdetail set sl = 99 where mainintno = :p and spintno = '0000000001'", {{"p", no}});
    EditorState e = editor(DocKind::Sales, no, "C01");
    e.editable = false;
    const QMap<QString, double> before = figures();
    // The read-only posting works the line out again from 2 cartons of 2, giving stock −4 and
    // amount 100, instead of posting the stored 99.
    ASSERT_TRUE(postDocument(c, DocKind::Sales, no, e, s, prompts()).done());
    const QMap<QString, double> d = changes(before, figures());
    EXPECT_DOUBLE_EQ(d.value(kCustomer + "amount"), 100);
    EXPECT_DOUBLE_EQ(d.value(kCup + "sl"), -4); // two cartons of two, worked out again
}

// A document never recalculated (as 转抄到销售 or 退回 leave one), posted from a read-only editor
// whose boxes are empty: each kind posts what an editable editor's posting posts.
TEST_F(Posting, NeverRecalculatedDocumentPostedFromAReadOnlyEditor) {
    // For each kind, a document posted from an editable editor gives the expected changes and
    // amount. A second standard document posted from a read-only editor must then match them.
    for (const auto &[kind, party] :
         {std::pair{DocKind::Sales, "C01"}, std::pair{DocKind::SalesReturn, "C01"},
          std::pair{DocKind::Purchase, "P01"}, std::pair{DocKind::PurchaseReturn, "P01"},
          std::pair{DocKind::DomesticOrder, "C01"}}) {
        SCOPED_TRACE(qPrintable(docKind(kind).headerTable));
        const QString editable = standardDoc(kind, party);
        QMap<QString, double> before = figures();
        ASSERT_TRUE(post(kind, editable, party).done());
        const QMap<QString, double> expected = changes(before, figures());
        const double amount = num(docKind(kind).headerTable, "amount", "intno", editable);

        const QString readOnly = standardDoc(kind, party);
        // A read-only posting takes its bank from the stored header, so 101 is set there to match
        // the editable posting's bank.
        c.exec(QStringLiteral("update %1 set bankid = '101' where intno = :p").arg(docKind(kind).headerTable),
               {{"p", readOnly}});
        // A default editor state has empty boxes, like an editor opened on a document no
        // recalculation has touched.
        EditorState e;
        e.editable = false;
        before = figures();
        const DocActionResult r = postDocument(c, kind, readOnly, e, s, prompts());
        ASSERT_TRUE(r.done()) << qPrintable(r.message);
        EXPECT_EQ(changes(before, figures()), expected);
        EXPECT_DOUBLE_EQ(num(docKind(kind).headerTable, "amount", "intno", readOnly), amount);
        // Every line but the carry-over line must have received its date from the posting.
        EXPECT_EQ(
            count(QStringLiteral("select count(*) from %1 where mainintno = :p and billdate is null and "
                                 "spmc <> :carry")
                      .arg(docKind(kind).lineTable),
                  {{"p", readOnly}, {"carry", kCarryOverName}}),
            0);
        expectBooksClose();
    }
}

// An order's lines without a name go at its posting; the carry-over line stays.
TEST_F(Posting, PostingAnOrderRemovesItsNamelessLines) {
    // Three lines from the standard document, plus a blank line from 新增 and a line whose name is
    // only spaces.
    const QString no = standardDoc(DocKind::DomesticOrder, "C01");
    const QString blank = addEmptyLine(c, DocKind::DomesticOrder, no);
    addLine(DocKind::DomesticOrder, no, {"", "  "});
    ASSERT_TRUE(post(DocKind::DomesticOrder, no, "C01").done());
    // The carry-over line and the two named lines remain; both nameless lines go.
    EXPECT_EQ(count("select count(*) from dhdetail where mainintno = :p", {{"p", no}}), 3);
    EXPECT_EQ(count("select count(*) from dhdetail where intno = :p", {{"p", blank}}), 0);
    EXPECT_EQ(count("select count(*) from dhdetail where mainintno = :p and spmc = :s",
                    {{"p", no}, {"s", kCarryOverName}}),
              1);
}

// The editor's stored running balance is 200. The posting must add its 75 to the balance as it
// stands at posting time: 200 + 1000 + 75 = 1275.
TEST_F(Posting, APostingWhoseBalanceWasMovedMeanwhileKeepsTheOtherChange) {
    const QString no = standardDoc(DocKind::Sales, "C01");
    EditorState e = editor(DocKind::Sales, no, "C01");
    recalculate(c, DocKind::Sales, no, e);
    e.editable = false; // the stored running balance starts from 200
    exec("update customer set balance = balance + 1000 where id = 'C01'");
    books.emplace(c); // the change of the other PC is no document of these books
    ASSERT_TRUE(postDocument(c, DocKind::Sales, no, e, s, prompts()).done());
    EXPECT_DOUBLE_EQ(num("customer", "balance", "id", "C01"), 1275);
}

// In binary floating point, −0.3 + 0.1 + 0.2 is not zero, so the posting must round the stored
// balance to give exactly 0.0.
TEST_F(Posting, ASettledPartyIsStoredAsExactlyZero) {
    // a party owed 0.3 beforehand settles it with documents of 0.1 and 0.2
    struct Case {
        DocKind kind;
        const char *table, *party;
    };
    for (const Case &t : {Case{DocKind::Sales, "customer", "C01"}, Case{DocKind::Purchase, "provider", "P01"}}) {
        SCOPED_TRACE(t.party);
        c.exec(QStringLiteral("update %1 set balance = -0.3 where id = :p").arg(t.table), {{"p", t.party}});
        books.emplace(c);
        QStringList docs;
        // Each document is a single line of 0.1 or 0.2 with no deduction or payment.
        for (double amount : {0.1, 0.2}) {
            const QString no = newDoc(t.kind, t.party);
            addLine(t.kind, no, {"", "运费", 0, 0, 1, amount});
            ASSERT_TRUE(post(t.kind, no, t.party).done());
            docs << no;
        }
        EXPECT_EQ(num(t.table, "balance", "id", t.party), 0.0);
        // Reversing the 0.2 document must leave exactly −0.2.
        ASSERT_TRUE(reverse(t.kind, docs.last(), t.party).done());
        EXPECT_EQ(num(t.table, "balance", "id", t.party), -0.2);
        expectBooksClose();
    }
}

// The posting runs in one transaction: when its last step throws, every figure, the pass flag and
// all three lines stay unposted.
TEST_F(Posting, AFailureMidwayChangesNothing) {
    const QString no = standardDoc(DocKind::Sales, "C01");
    recalculate(c, DocKind::Sales, no, editor(DocKind::Sales, no, "C01"));
    const QMap<QString, double> before = figures();
    books.reset();               // a database broken on purpose keeps no books
    exec("drop table cproduct"); // the last step of a sales posting fails
    EXPECT_THROW(post(DocKind::Sales, no, "C01"), DatabaseError);
    EXPECT_EQ(changes(before, figures()), (QMap<QString, double>{}));
    EXPECT_FALSE(flag("outlist", "pass", no));
    EXPECT_EQ(unposted(DocKind::Sales, no), 3);
}

// Operator 007 is given the password Abc. Each case must leave the posted figures and the cancel
// flag untouched: a password differing in case, an empty answer, an unknown customer or an unknown
// bank.
TEST_F(Posting, ReversalRefusals) {
    c.exec("insert into opcrl (bh, xm, pw) values ('007', 'op', :p)", {{"p", hashPassword("Abc")}});
    const QString no = standardDoc(DocKind::Sales, "C01");
    ASSERT_TRUE(post(DocKind::Sales, no, "C01").done());
    // From here the reversals run as operator 007, so the password entered is checked against Abc.
    s.OperatorNo = "007";
    const QMap<QString, double> posted = figures();
    struct Case {
        const char *password;
        const char *party;
        const char *bank;
        DocOutcome outcome;
        const char *message;
    };
    const Case cases[] = {
        {"abc", "C01", "101", DocOutcome::WrongPassword, "输入操作员密码错误,请重新操作！"},
        {"", "C01", "101", DocOutcome::WrongPassword, "输入操作员密码错误,请重新操作！"}, // 取消
        {"Abc", "X", "101", DocOutcome::Refused, "查无此客户号,不能冲数！"},
        {"Abc", "C01", "9", DocOutcome::Refused, "查无此银行编号,不能冲数！！"},
    };
    for (const Case &k : cases) {
        const DocActionResult r = reverse(DocKind::Sales, no, k.party, k.bank, k.password);
        EXPECT_EQ(r.outcome, k.outcome);
        EXPECT_EQ(r.message, QString::fromUtf8(k.message));
        EXPECT_EQ(changes(posted, figures()), (QMap<QString, double>{}));
        EXPECT_FALSE(flag("outlist", "cancel", no));
    }
    // No at the confirmation cancels after the right password.
    EXPECT_EQ(reverse(DocKind::Sales, no, "C01", "101", "Abc", false).outcome, DocOutcome::Cancelled);
    EXPECT_FALSE(flag("outlist", "cancel", no));

    // The reversal is recorded under the operator who made it.
    ASSERT_TRUE(reverse(DocKind::Sales, no, "C01", "101", "  Abc ").done()); // blanks around are ignored
    EXPECT_EQ(text("outlist", "opno3", "intno", no), "007");
    const QMap<QString, double> reversed = figures();
    asked.clear();
    const DocActionResult twice = reverse(DocKind::Sales, no, "C01", "101", "Abc");
    EXPECT_EQ(twice.message, "该单据已冲数,不能再冲数！");
    // A second reversal is refused before any password is asked or any question is put.
    EXPECT_EQ(asked.size(), 0); // refused before the password and the confirmation
    EXPECT_EQ(changes(reversed, figures()), (QMap<QString, double>{}));

    // a supplier unknown at reversal
    s.OperatorNo = kAdministratorNo;
    const QString bought = standardDoc(DocKind::Purchase, "P01");
    ASSERT_TRUE(post(DocKind::Purchase, bought, "P01").done());
    EXPECT_EQ(reverse(DocKind::Purchase, bought, "P9").message, "查无此供应商号,不能冲数！");

    // a document not posted, or no longer there, is refused with a word, never in silence
    const QString unposted = standardDoc(DocKind::Purchase, "P01");
    // An unposted document and a number not in the table each get their own refusal message.
    const DocActionResult notPosted = reverse(DocKind::Purchase, unposted, "P01");
    EXPECT_EQ(notPosted.outcome, DocOutcome::Refused);
    EXPECT_EQ(notPosted.message, "该单据未过帐,不能冲数！");
    EXPECT_EQ(reverse(DocKind::Purchase, "9999999999", "P01").message, "该单据已被其他用户作废或删除");
}

// A purchase return with an unknown bank posts, since it takes nothing from an account, but its
// reversal checks the bank and refuses.
TEST_F(Posting, PurchaseReturnWithUnknownAccountPostsButIsNotReversed) {
    const QString no = standardDoc(DocKind::PurchaseReturn, "P01");
    ASSERT_TRUE(post(DocKind::PurchaseReturn, no, "P01", "999").done());
    EXPECT_EQ(reverse(DocKind::PurchaseReturn, no, "P01", "999").message, "查无此银行编号,不能冲数！！");
}

// The purchase put 4 cups into stock, and the stock is then set to 1, so reversing would leave 1 −
// 4 = −3 and the stock question comes up.
TEST_F(Posting, ReversingAPurchaseWhoseGoodsWereSoldAsksAboutStock) {
    const QString no = standardDoc(DocKind::Purchase, "P01");
    ASSERT_TRUE(post(DocKind::Purchase, no, "P01").done());
    exec("update product set sl = 1 where intno = '0000000001'"); // sold since
    books.emplace(c); // written around the documents: the books start here
    const QMap<QString, double> before = figures();
    asked.clear();
    // Answering No cancels the reversal with no figure changed.
    EXPECT_EQ(reverse(DocKind::Purchase, no, "P01", "101", "473", false).outcome, DocOutcome::Cancelled);
    EXPECT_EQ(changes(before, figures()), (QMap<QString, double>{}));

    // As the administrator, with Yes to everything, the reversal asks the stock question and takes
    // stock to −3.
    s.OperatorNo = kAdministratorNo;
    OperatorPrompts p = prompts(true);
    ASSERT_TRUE(reverseDocument(c, DocKind::Purchase, no, {"P01", "101"}, s, p).done());
    EXPECT_TRUE(asked.contains("库存不足,是否要冲数?"));
    EXPECT_DOUBLE_EQ(num("product", "sl", "intno", "0000000001"), -3);
}

// The reversal runs in one transaction: when dropping product makes it throw, every figure stays
// as posted and the document stays uncancelled.
TEST_F(Posting, AReversalFailingMidwayChangesNothing) {
    const QString no = standardDoc(DocKind::Sales, "C01");
    ASSERT_TRUE(post(DocKind::Sales, no, "C01").done());
    const QMap<QString, double> posted = figures();
    books.reset();              // a database broken on purpose keeps no books
    exec("drop table product"); // the samples come last
    EXPECT_THROW(reverse(DocKind::Sales, no, "C01"), DatabaseError);
    EXPECT_EQ(changes(posted, figures()), (QMap<QString, double>{}));
    EXPECT_FALSE(flag("outlist", "cancel", no));
}

// No at the void question keeps the document. Yes deletes its header and lines, and the other
// document's three lines stay.
TEST_F(Posting, Voiding) {
    const QString no = standardDoc(DocKind::Sales, "C01");
    const QString other = standardDoc(DocKind::Sales, "C01");
    EXPECT_EQ(voidDocument(c, DocKind::Sales, no, true, prompts(false)).outcome, DocOutcome::Cancelled);
    EXPECT_EQ(count("select count(*) from outlist where intno = :p", {{"p", no}}), 1);
    ASSERT_TRUE(voidDocument(c, DocKind::Sales, no, true, prompts(true)).done());
    EXPECT_EQ(asked.last(), "单据确实要废弃吗?");
    EXPECT_EQ(count("select count(*) from outlist where intno = :p", {{"p", no}}), 0);
    EXPECT_EQ(count("select count(*) from outdetail where mainintno = :p", {{"p", no}}), 0);
    EXPECT_EQ(count("select count(*) from outdetail where mainintno = :p", {{"p", other}}), 3);

    // a failure deleting the lines keeps the header
    books.reset(); // a database broken on purpose keeps no books
    // With the line table gone the void throws, and the header must still be there.
    exec("drop table outdetail");
    EXPECT_THROW(voidDocument(c, DocKind::Sales, other, true, prompts(true)), DatabaseError);
    EXPECT_EQ(count("select count(*) from outlist where intno = :p", {{"p", other}}), 1);
}

// A line of a posted document is changed behind the editor's back. Recalculation must report
// ReadOnly and keep amount 100, and voiding must be refused and delete nothing.
TEST_F(Posting, APostedDocumentIsNeitherRecalculatedNorVoided) {
    // as when another PC posted it while this editor still showed it editable
    const QString no = standardDoc(DocKind::Sales, "C01");
    ASSERT_TRUE(post(DocKind::Sales, no, "C01").done());
    c.exec("update outdetail set sl = 50 where mainintno = :p and spintno = '0000000001'", {{"p", no}});
    books.emplace(c); // written around the documents: the books start here
    EXPECT_EQ(recalculate(c, DocKind::Sales, no, editor(DocKind::Sales, no, "C01")).outcome,
              RecalcOutcome::ReadOnly);
    EXPECT_DOUBLE_EQ(num("outlist", "amount", "intno", no), 100);
    EXPECT_EQ(voidDocument(c, DocKind::Sales, no, true, prompts(true)).outcome, DocOutcome::Refused);
    EXPECT_EQ(count("select count(*) from outlist where intno = :p", {{"p", no}}), 1);
    EXPECT_EQ(count("select count(*) from outdetail where mainintno = :p", {{"p", no}}), 3);
}

// Stock of the cup is 1, so the first posting stops at the stock question. The second connection
// posts the same document there, and the first must then refuse, leaving amount 100 and stock −4
// counted once.
TEST_F(Posting, TwoPCsPostingOneDocumentPostItOnce) {
    exec("update product set sl = 1 where intno = '0000000001'"); // the first PC is asked about stock
    books.emplace(c); // written around the documents: the books start here
    const QString no = standardDoc(DocKind::Sales, "C01");
    recalculate(c, DocKind::Sales, no, editor(DocKind::Sales, no, "C01"));
    std::unique_ptr<Connection> other = home.openSecondConnection();
    const QMap<QString, double> before = figures();

    // while the first PC's operator answers the stock question, the second PC posts the document
    EditorState stale = editor(DocKind::Sales, no, "C01");
    stale.editable = false;
    OperatorPrompts p;
    bool otherPosted = false;
    // The other connection posts only at the first stock question. The flag keeps it from posting
    // twice, and the first posting is answered Yes throughout.
    p.confirm = [&](const QString &q) {
        if (q == "库存不足,是否要过帐?" && !otherPosted) {
            otherPosted = true;
            OperatorPrompts yes;
            EXPECT_TRUE(postDocument(*other, DocKind::Sales, no, stale, s, yes).done());
        }
        return true;
    };
    const DocActionResult r = postDocument(c, DocKind::Sales, no, stale, s, p);
    ASSERT_TRUE(otherPosted);
    EXPECT_EQ(r.outcome, DocOutcome::Refused);
    EXPECT_EQ(r.message, "该单据已过帐,不能再过帐！");
    const QMap<QString, double> d = changes(before, figures());
    EXPECT_DOUBLE_EQ(d.value(kCustomer + "amount"), 100); // once
    EXPECT_DOUBLE_EQ(d.value(kCup + "sl"), -4);
}

// The purchase side's catch-all follows every early end of posting with its notice, a conversion
// or database error included; the other kinds leave an error to the error window.
TEST_F(Posting, PurchaseCatchAllFollowsErrorsToo) {
    struct Case {
        const char *what;
        DocKind kind;
        bool badDate;   // a date box that holds no date
        bool lostTable; // the samples table cannot be read
    };
    const Case cases[] = {
        {"purchase, bad date", DocKind::Purchase, true, false},
        {"purchase return, bad date", DocKind::PurchaseReturn, true, false},
        {"purchase, database error", DocKind::Purchase, false, true},
        {"purchase return, database error", DocKind::PurchaseReturn, false, true},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        const QString no = newDoc(k.kind, "P01");
        addLine(k.kind, no, {"0000000001", "茶杯", 0, 0, 2, 10});
        EditorState e = editor(k.kind, no, "P01");
        if (k.badDate)
            e.boxes.billDate = QDate();
        if (k.lostTable)
            exec("alter table product rename to product_gone");
        // figures() reads the product table, so no snapshot is taken while it is renamed; the
        // supplier balance check covers that case.
        const QMap<QString, double> before = k.lostTable ? QMap<QString, double>() : figures();
        DocActionResult r;
        ASSERT_NO_THROW(r = postDocument(c, k.kind, no, e, s, prompts()));
        // The table is renamed back before the checks, so they and the next cases can read it.
        if (k.lostTable)
            exec("alter table product_gone rename to product");
        EXPECT_EQ(r.outcome, DocOutcome::Failed);
        EXPECT_EQ(r.followUp, kPostingNotAvailable);
        EXPECT_TRUE(r.message.isEmpty());
        EXPECT_FALSE(r.error.isEmpty());
        EXPECT_FALSE(flag(docKind(k.kind).headerTable, "pass", no));
        if (!k.lostTable)
            EXPECT_TRUE(changes(before, figures()).isEmpty());
        EXPECT_DOUBLE_EQ(num("provider", "balance", "id", "P01"), 300);
    }
    // sales: no catch-all, the error reaches the window's error handler
    const QString sale = standardDoc(DocKind::Sales, "C01");
    EditorState e = editor(DocKind::Sales, sale, "C01");
    e.boxes.billDate = QDate();
    // The same bad date on a sales posting throws ConvertError to the caller.
    EXPECT_THROW(postDocument(c, DocKind::Sales, sale, e, s, prompts()), ConvertError);
}

// A document that was never posted has nothing to take back: the reversal refuses it and changes
// no balance or stock.
TEST_F(Posting, ReversingAnUnpostedDocumentIsRefused) {
    // For each goods kind, reversing a document that was never posted must be refused and leave
    // both its flags unset.
    for (DocKind kind : goodsDocKinds()) {
        SCOPED_TRACE(qPrintable(docKind(kind).headerTable));
        const QString party = isCustomerSide(kind) ? "C01" : "P01";
        const QString no = standardDoc(kind, party);
        const QMap<QString, double> before = figures();
        const DocActionResult r = reverse(kind, no, party);
        EXPECT_EQ(r.outcome, DocOutcome::Refused);
        EXPECT_TRUE(changes(before, figures()).isEmpty());
        EXPECT_FALSE(flag(docKind(kind).headerTable, "cancel", no));
        EXPECT_FALSE(flag(docKind(kind).headerTable, "pass", no));
    }
}

// Posting and reversal change each sample once, in key order, whatever the order of the lines, so
// that two postings sharing samples take their rows in the same order.
TEST_F(Posting, SamplesChangeOnceEachInKeyOrder) {
    // A trigger logs every updated product row into sample_order in update order. PostgreSQL needs
    // a function and an execute clause, while SQLite takes the insert in the trigger body.
    if (home.isPostgres()) {
        c.exec("create table sample_order (n serial, k varchar(10))");
        c.exec("create function note_sample() returns trigger language plpgsql as $$ begin "
               "insert into sample_order (k) values (new.intno); return new; end $$");
        c.exec(
            "create trigger note_sample after update on product for each row execute function note_sample()");
    } else {
        c.exec("create table sample_order (n integer primary key autoincrement, k varchar(10))");
        c.exec("create trigger note_sample after update on product begin "
               "insert into sample_order (k) values (new.intno); end");
    }
    // Lines come in key order 3, 1, 2, 1; the log must still read 1, 2, 3 with each key once.
    const QString no = newDoc(DocKind::Sales, "C01");
    addLine(DocKind::Sales, no, {"0000000003", "托盘", 0, 0, 1, 8});
    addLine(DocKind::Sales, no, {"0000000001", "茶杯", 0, 0, 1, 5});
    addLine(DocKind::Sales, no, {"0000000002", "茶壶", 0, 0, 1, 20});
    addLine(DocKind::Sales, no, {"0000000001", "茶杯", 0, 0, 2, 5});
    ASSERT_TRUE(post(DocKind::Sales, no, "C01").done());
    // Returns the logged keys in insertion order, then empties the log so the reversal's log is
    // read on its own.
    const auto order = [&] {
        QStringList keys;
        QSqlQuery q = c.exec("select k from sample_order order by n");
        while (q.next())
            keys << q.value(0).toString();
        c.exec("delete from sample_order");
        return keys;
    };
    const QStringList expected = {"0000000001", "0000000002", "0000000003"};
    EXPECT_EQ(order(), expected);
    // Both cup lines, 1 and 2, go in one update: 100 − 3 = 97.
    EXPECT_DOUBLE_EQ(num("product", "sl", "intno", "0000000001"), 97); // both lines, one change
    ASSERT_TRUE(reverse(DocKind::Sales, no, "C01").done());
    EXPECT_EQ(order(), expected);
    EXPECT_DOUBLE_EQ(num("product", "sl", "intno", "0000000001"), 100);
}

// The postings' statements are kept with the connection: after the connection is closed and opened
// again (as closing a list window does) postings and reversals still run.
TEST_F(Posting, PostingAfterReconnecting) {
    // The first posting runs before the reconnect, so the postings after it must work on a fresh
    // connection.
    const QString first = standardDoc(DocKind::Sales, "C01");
    ASSERT_TRUE(post(DocKind::Sales, first, "C01").done());
    c.reconnect();
    const QString second = standardDoc(DocKind::Sales, "C01");
    const QMap<QString, double> before = figures();
    ASSERT_TRUE(post(DocKind::Sales, second, "C01").done());
    EXPECT_DOUBLE_EQ(changes(before, figures()).value(kCup + "sl"), -4);
    c.reconnect();
    ASSERT_TRUE(reverse(DocKind::Sales, first, "C01").done());
    ASSERT_TRUE(reverse(DocKind::Sales, second, "C01").done());
    // The snapshot was taken after the first posting, so reversing both nets +4: −4 from the
    // second posting, +4 + 4 from the two reversals.
    EXPECT_DOUBLE_EQ(changes(before, figures()).value(kCup + "sl"), 4);
}

// A posting refused after its recalculation, or stopped by 否 to the stock question, leaves the
// document as it was stored: from a read-only editor as it was, from an editable one as its own
// recalculation (刷新) saves it.
TEST_F(Posting, ARefusedOrCancelledPostingWritesNothing) {
    // Each case gives a second line that either has no name, so the posting is refused, or takes 6
    // teapots from a stock of 5 and is answered No.
    const struct {
        const char *name;
        bool editable;
        TestLine second; // after two cartons of two of the teapot (stock 5)
        DocOutcome outcome;
    } cases[] = {
        {"nameless, editable", true, {"", "", 0, 0, 1, 7}, DocOutcome::Refused},
        {"nameless, read-only", false, {"", "", 0, 0, 1, 7}, DocOutcome::Refused},
        {"stock 否, editable", true, {"0000000002", "茶壶", 0, 0, 6, 1}, DocOutcome::Cancelled},
        {"stock 否, read-only", false, {"0000000002", "茶壶", 0, 0, 6, 1}, DocOutcome::Cancelled},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        exec("update product set sl = 5, ss = 1 where intno = '0000000002'");
        const QString no = newDoc(DocKind::Sales, "C01");
        // The stored quantity 99 is not what 2 cartons of 2 work out to. A recalculation that
        // reached the table would change this line's stored row.
        addLine(DocKind::Sales, no, {"0000000001", "茶杯", 2, 2, 99, 10});
        addLine(DocKind::Sales, no, k.second);
        // what a read-only editor posts: the boxes as stored
        c.exec(QStringLiteral("update outlist set customerid = 'C01', bankid = '101', billdate = :d where intno = :n"),
               {{"d", QDate::currentDate()}, {"n", no}});
        // rows() turns each row of these queries into "a|b|c" text, so the before and after lists
        // compare every column exactly.
        const QString lines =
            QStringLiteral("select intno, sl, amount, rest, billdate from outdetail where mainintno = '%1' "
                           "order by intno")
                .arg(no);
        const QString header =
            QStringLiteral("select amount, rest, summary, customername from outlist where intno = '%1'").arg(no);
        auto rows = [&](const QString &sql) {
            QStringList out;
            QSqlQuery q = c.exec(sql);
            while (q.next()) {
                QStringList f;
                for (int i = 0; i < q.record().count(); ++i)
                    f << q.value(i).toString();
                out << f.join('|');
            }
            return out;
        };
        // an editable editor has saved its recalculation as it opened, and saves it again first
        if (k.editable)
            recalculate(c, DocKind::Sales, no, editor(DocKind::Sales, no, "C01"));
        const QStringList linesBefore = rows(lines), headerBefore = rows(header);
        const QMap<QString, double> before = figures();
        EditorState e = editor(DocKind::Sales, no, "C01");
        e.editable = k.editable;
        OperatorPrompts yesThenNo = prompts();
        // Yes to every question except the stock question.
        yesThenNo.confirm = [](const QString &q) { return q != QStringLiteral("库存不足,是否要过帐?"); };
        const DocActionResult r = postDocument(c, DocKind::Sales, no, e, s, yesThenNo);
        EXPECT_EQ(r.outcome, k.outcome);
        // Only an editable editor's posting works the figures out and reports it.
        EXPECT_EQ(r.recalc.outcome == RecalcOutcome::Done, k.editable);
        EXPECT_EQ(rows(lines), linesBefore);
        EXPECT_EQ(rows(header), headerBefore);
        EXPECT_EQ(changes(before, figures()), (QMap<QString, double>{}));
        EXPECT_FALSE(flag("outlist", "pass", no));
    }
}

// For each goods kind, a line added with nothing filled in must not stop the posting. The
// carry-over line and the filled line remain, and the empty line goes.
TEST_F(Posting, ALineNobodyFilledGoesAtPosting) {
    for (DocKind kind : {DocKind::Sales, DocKind::SalesReturn, DocKind::Purchase, DocKind::PurchaseReturn}) {
        SCOPED_TRACE(qPrintable(docKind(kind).headerTable));
        const QString party = isCustomerSide(kind) ? "C01" : "P01";
        const QString no = newDoc(kind, party);
        addLine(kind, no, {"0000000001", "茶杯", 0, 0, 1, 10});
        addLine(kind, no, {}); // as the editor adds it
        const DocActionResult r = post(kind, no, party);
        EXPECT_TRUE(r.done()) << qPrintable(r.message);
        EXPECT_EQ(count(QStringLiteral("select count(*) from %1 where mainintno = :p").arg(docKind(kind).lineTable),
                        {{"p", no}}),
                  2);
    }
}

namespace {

// Counts the transactions a unit of work begins, commits and rolls back on a connection.
struct CountingHold : WriteHold {
    // Each instance starts at zero; committing is left empty because only begun, committed and
    // rolled-back transactions are counted.
    int begins = 0, commits = 0, rollbacks = 0;
    void begun(Connection &) override { ++begins; }
    void committing(Connection &, bool) override {}
    void committed() override { ++commits; }
    void rolledBack() override { ++rollbacks; }
};

} // namespace

// A posting from an editor, editable or not, saves what the editor shows and posts it in one
// transaction: one commit to wait for, nothing tried and rolled back first.
TEST_F(Posting, APostingIsOneTransaction) {
    // For every kind and both editor states, the posting, with its save of the editor's figures,
    // must begin one transaction, commit it once and roll back nothing.
    for (DocKind kind : {DocKind::Sales, DocKind::SalesReturn, DocKind::DomesticOrder, DocKind::Purchase,
                         DocKind::PurchaseReturn}) {
        for (bool editable : {true, false}) {
            SCOPED_TRACE(qPrintable(docKind(kind).headerTable + (editable ? " editable" : " read-only")));
            const QString party = isCustomerSide(kind) ? "C01" : "P01";
            const QString no = standardDoc(kind, party);
            EditorState e = editor(kind, no, party);
            // A read-only editor posts stored figures, so the document is recalculated first, as
            // an editable editor would have done when it opened.
            if (!editable) {
                recalculate(c, kind, no, e);
                e.editable = false;
            }
            CountingHold counted;
            DocActionResult r;
            {
                // The hold counts transactions on c only while the scope lives, and the braces end
                // it before the checks.
                const HoldScope scope(c, &counted);
                r = postDocument(c, kind, no, e, s, prompts());
            }
            ASSERT_TRUE(r.done()) << qPrintable(r.message);
            EXPECT_EQ(counted.begins, 1);
            EXPECT_EQ(counted.commits, 1);
            EXPECT_EQ(counted.rollbacks, 0);
            EXPECT_TRUE(flag(docKind(kind).headerTable, "pass", no));
            // what the editor showed is what was posted
            EXPECT_DOUBLE_EQ(num(docKind(kind).headerTable, "amount", "intno", no), r.recalc.amount);
            EXPECT_EQ(r.recalc.outcome, RecalcOutcome::Done);
        }
    }
}

// Lines short of stock: the question comes with no transaction open, and a Yes still posts with
// one commit; the boxes an editable editor showed are what was posted.
TEST_F(Posting, TheStockQuestionIsAskedOutsideThePostingsTransaction) {
    // Stock 5 against a line of 6 makes the posting ask the stock question.
    exec("update product set sl = 5, ss = 1 where intno = '0000000002'");
    books.emplace(c);
    const QString no = newDoc(DocKind::Sales, "C01");
    addLine(DocKind::Sales, no, {"0000000002", "茶壶", 0, 0, 6, 1});
    EditorState e = editor(DocKind::Sales, no, "C01");
    // A note typed in the editor, which must reach the header's remark after a Yes.
    e.boxes.note = QStringLiteral("加急");
    CountingHold counted;
    // Starts true, so a run where the question never came also fails the check below.
    bool openWhenAsked = true;
    OperatorPrompts p = prompts();
    p.confirm = [&](const QString &q) {
        if (q == QStringLiteral("库存不足,是否要过帐?"))
            openWhenAsked = c.inTransaction();
        return true;
    };
    DocActionResult r;
    {
        const HoldScope scope(c, &counted);
        r = postDocument(c, DocKind::Sales, no, e, s, p);
    }
    ASSERT_TRUE(r.done()) << qPrintable(r.message);
    EXPECT_FALSE(openWhenAsked);
    EXPECT_EQ(counted.commits, 1);
    EXPECT_EQ(text("outlist", "remark", "intno", no), QStringLiteral("加急"));
    // The posting went ahead after Yes: 5 − 6 = −1.
    EXPECT_DOUBLE_EQ(num("product", "sl", "intno", "0000000002"), -1);
}

/*
 * Tests how money documents (receipts, payments and transfers) are posted, reversed, voided and
 * numbered against the fixture's database. Most tests build a document with newDoc, take a
 * figures() snapshot of balances and totals keyed "table.id.column", and call the posting or
 * reversal entry point with the fixture's connection c, session s and agreeing prompts yes. They
 * then compare the snapshot difference with the expected effect, or, for a refusal, check that the
 * snapshot and the document rows did not change. Some tests install database triggers to record
 * the order of account updates or to make one row's update miss. Others count transactions through
 * a WriteHold, or use a second connection to test numbering across two PCs.
 */
#include "moneyfixture.h"

#include "accounts/moneychecks.h"
#include "data/dochold.h"
#include "data/errors.h"
#include "data/format.h"
#include "domestic/docnumber.h"

#include <memory>

namespace mx::test {

using MoneyPosting = MoneyFixture;

namespace {

// One document kind, its lines and the exact change its posting must make.
struct EffectCase {
    const char *name;
    DocKind kind;
    // Each MoneyLine is written as {account, amount, deduck, rebate}, the order the line columns
    // are filled in elsewhere in this file; for a transfer the fourth value is the rate.
    QList<MoneyLine> lines;
    // This map is compared with EXPECT_EQ against changes(), so a column that is not listed here
    // must not move at all.
    QMap<QString, double> effect; // what posting changes, by "table.id.column"
};

// Worked numbers: the receipt takes in 300 + 200 and deducts 20, so the customer's balance falls
// by 520 while each bank account rises by its own amount. The payment of 100 with 10 deducted
// lowers the provider's balance by 110 and bank 101 by 100. The transfer sends 100 out of 102 at
// rate 7.5, so 750 arrives in 201, and the deduction of 5 leaves 745 on 201's balance.
QList<EffectCase> effectCases() {
    return {
        {"receipt",
         DocKind::Receipt,
         {{"101", 300, 20}, {"102", 200, 0}},
         {{"customer.C01.balance", -520},
          {"customer.C01.pay", 500},
          {"customer.C01.pay_y", 500},
          {"customer.C01.deduck", 20},
          {"customer.C01.deduck_y", 20},
          {"bank.101.balance", 300},
          {"bank.101.amount", 300},
          {"bank.101.amount_y", 300},
          {"bank.102.balance", 200},
          {"bank.102.amount", 200},
          {"bank.102.amount_y", 200}}},
        {"payment",
         DocKind::Payment,
         {{"101", 100, 10}},
         {{"provider.P01.balance", -110},
          {"provider.P01.pay", 100},
          {"provider.P01.pay_y", 100},
          {"provider.P01.deduck", 10},
          {"provider.P01.deduck_y", 10},
          {"bank.101.balance", -100},
          {"bank.101.pay", 100},
          {"bank.101.pay_y", 100}}},
        {"transfer",
         DocKind::Transfer,
         {{"102", 100, 5, 7.5}},
         {{"bank.201.balance", 745},
          {"bank.201.amount", 750},
          {"bank.201.amount_y", 750},
          {"bank.201.deduck", 5},
          {"bank.201.deduck_y", 5},
          {"bank.102.balance", -100},
          {"bank.102.pay", 100},
          {"bank.102.pay_y", 100}}},
    };
}

} // namespace

// For each kind, posts the document, checks the exact effect and the header and line flags, then
// reverses it and checks that every figure is back to the snapshot.
TEST_F(MoneyPosting, PostingWritesEachKindsEffectsAndReversalUndoesThemExactly) {
    for (const EffectCase &t : effectCases()) {
        SCOPED_TRACE(t.name);
        const DocKindInfo &k = docKind(t.kind);
        const QString no = newDoc(t.kind, t.lines);
        // The snapshot is taken after newDoc, so creating the document is not counted as part of
        // the effect.
        const QMap<QString, double> before = figures();

        // The fifth argument says whether the editor is editable; true means the posting first
        // recalculates the document from the boxes.
        const MoneyActionResult r = postMoneyDocument(c, t.kind, no, boxes(t.kind), true, s, yes);
        ASSERT_TRUE(r.done()) << r.action.message.toStdString();
        EXPECT_TRUE(r.recalc.done);
        const QMap<QString, double> posted = figures();
        // This compares the whole difference at once, so a stray change to any other figure also
        // fails the test.
        EXPECT_EQ(changes(before, posted), t.effect);
        // the party's balance ends at the document's running balance
        EXPECT_DOUBLE_EQ(num(partyTable(k.party), "balance", "id", partyOf(t.kind)),
                         num(k.headerTable, "rest", "intno", no));

        // A posted header carries the pass flag, the kind's bill type and name, and the
        // administrator as the posting operator in opno2.
        EXPECT_TRUE(value(k.headerTable, "pass", "intno", no).toBool());
        EXPECT_EQ(value(k.headerTable, "billtype", "intno", no).toString(), k.billType);
        EXPECT_EQ(value(k.headerTable, "billname", "intno", no).toString(), k.headerBillName);
        EXPECT_EQ(value(k.headerTable, "opno2", "intno", no).toString(), kAdministratorNo);
        // Every line row must be marked passed too; this counts the lines still unpassed.
        EXPECT_EQ(
            scalar(
                QStringLiteral("select count(*) from %1 where mainintno = :p and pass = :f").arg(k.lineTable),
                {{"p", no}, {"f", false}})
                .toInt(),
            0);

        // The reversal is given the party code separately, and that code is checked against the
        // party tables (see the refusal tests below).
        const DocActionResult back = reverseMoneyDocument(c, t.kind, no, partyOf(t.kind), s, yes);
        ASSERT_TRUE(back.done()) << back.message.toStdString();
        // Exact equality: the reversal must undo each figure to the same double, not just to
        // within rounding.
        EXPECT_EQ(figures(), before);
        // A reversed document stays passed and is also flagged cancel, with the reversing operator
        // in opno3.
        EXPECT_TRUE(value(k.headerTable, "pass", "intno", no).toBool());
        EXPECT_TRUE(value(k.headerTable, "cancel", "intno", no).toBool());
        EXPECT_EQ(value(k.headerTable, "opno3", "intno", no).toString(), kAdministratorNo);
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from %1 where mainintno = :p and cancel = :f")
                             .arg(k.lineTable),
                         {{"p", no}, {"f", false}})
                      .toInt(),
                  0);

        // a second reversal is refused and changes nothing
        const DocActionResult again = reverseMoneyDocument(c, t.kind, no, partyOf(t.kind), s, yes);
        // The cancel flag set by the first reversal is what makes the second one refuse.
        EXPECT_EQ(again.outcome, DocOutcome::Refused);
        EXPECT_EQ(again.message, "该单据已冲数,不能再冲数！");
        EXPECT_EQ(figures(), before);
    }
}

// 0.3 - 0.1 - 0.2 in binary floating point is not exactly 0, so these exact EXPECT_EQs pass only
// if each stored balance is rounded.
TEST_F(MoneyPosting, ASettledPartyOrAccountIsStoredAsExactlyZero) {
    // 0.3 owed, or held in the cash box, settled by documents of 0.1 and 0.2
    struct Case {
        DocKind kind;
        const char *table, *code;
        // settled is the balance after both documents are posted; afterReversal is the balance
        // after the 0.1 document is reversed.
        double settled, afterReversal;
    };
    exec("update customer set balance = 0.3 where id = 'C01'");
    exec("update provider set balance = 0.3 where id = 'P01'");
    exec("update bank set balance = 0 where id = '101'");
    // The balances were set directly, so the books are restarted here to take them as the opening
    // figures.
    books.emplace(c);
    // Trace for the customer: 0.3 - 0.1 - 0.2 = 0, and reversing the 0.1 gives 0.1. Bank 101 goes
    // 0 + 0.1 + 0.2 = 0.3, then 0.2 after the reversal. It is topped up to 0.3 again before the
    // payments, which take it to 0, and 0.1 after their reversal.
    const QList<Case> cases = {
        {DocKind::Receipt, "customer", "C01", 0.0, 0.1},
        {DocKind::Receipt, "bank", "101", 0.3, 0.2}, // the receipts' 0.1 and 0.2 came in
        {DocKind::Payment, "provider", "P01", 0.0, 0.1},
        {DocKind::Payment, "bank", "101", 0.0, 0.1}, // and went out again
    };
    // Receipts run first; the payments depend on the bank balance the receipts leave behind.
    for (DocKind kind : {DocKind::Receipt, DocKind::Payment}) {
        QStringList docs;
        for (double amount : {0.1, 0.2}) {
            const QString no = newDoc(kind, {{"101", amount}});
            ASSERT_TRUE(postMoneyDocument(c, kind, no, boxes(kind), true, s, yes).done());
            docs << no;
        }
        for (const Case &t : cases)
            if (t.kind == kind)
                EXPECT_EQ(num(t.table, "balance", "id", t.code), t.settled) << t.table << " " << t.code;
        ASSERT_TRUE(reverseMoneyDocument(c, kind, docs.first(), partyOf(kind), s, yes).done());
        for (const Case &t : cases)
            if (t.kind == kind)
                EXPECT_EQ(num(t.table, "balance", "id", t.code), t.afterReversal) << t.table << " " << t.code;
        // the receipt given back is received again, so the payments start from the same 0.3
        if (kind == DocKind::Receipt) {
            const QString no = newDoc(kind, {{"101", 0.1}});
            ASSERT_TRUE(postMoneyDocument(c, kind, no, boxes(kind), true, s, yes).done());
        }
    }
}

namespace {

// Counts the transactions a unit of work commits and rolls back on a connection.
struct CountingHold : WriteHold {
    // Counted through the WriteHold callbacks while a HoldScope has this hold installed on the
    // connection.
    int begins = 0, commits = 0, rollbacks = 0;
    void begun(Connection &) override { ++begins; }
    // The commit's outcome is counted in committed or rolledBack, so this callback does nothing.
    void committing(Connection &, bool) override {}
    void committed() override { ++commits; }
    void rolledBack() override { ++rollbacks; }
};

} // namespace

// The editor's boxes are saved and the document posted in one transaction: one commit.
TEST_F(MoneyPosting, APostingIsOneTransaction) {
    // Covers both editor modes for each kind: saving the boxes and posting must share one begin
    // and one commit.
    for (const EffectCase &t : effectCases()) {
        for (bool editable : {true, false}) {
            SCOPED_TRACE(std::string(t.name) + (editable ? " editable" : " read-only"));
            const QString no = newDoc(t.kind, t.lines);
            // A read-only editor saves nothing, so the figures are recalculated up front to give
            // the document stored amounts.
            if (!editable)
                recalculateMoney(c, t.kind, no, boxes(t.kind), true);
            CountingHold counted;
            MoneyActionResult r;
            {
                // The scope is closed before the checks so that only the posting's own
                // transactions are counted.
                const HoldScope scope(c, &counted);
                r = postMoneyDocument(c, t.kind, no, boxes(t.kind), editable, s, yes);
            }
            ASSERT_TRUE(r.done()) << r.action.message.toStdString();
            EXPECT_EQ(counted.begins, 1);
            EXPECT_EQ(counted.commits, 1);
            EXPECT_EQ(counted.rollbacks, 0);
            // The header's stored amount must be the amount reported by the posting's
            // recalculation.
            EXPECT_DOUBLE_EQ(num(docKind(t.kind).headerTable, "amount", "intno", no), r.recalc.amount);
        }
    }
}

// Each case is refused, or cancelled, before anything is written, and must leave figures, rows and
// recalc untouched.
TEST_F(MoneyPosting, PostingRefusalsChangeNothing) {
    const struct {
        const char *name;
        DocKind kind;
        const char *code;
        bool confirm;
        // When set, the header is marked passed directly before posting, so the document is seen
        // as already posted.
        bool posted;
        DocOutcome outcome;
        const char *message;
        // When set, a refusal carries kReceiptNotAvailable as its follow-up; only the receipt
        // cases expect it.
        bool followUp;
    } cases[] = {
        {"cancel", DocKind::Receipt, "C01", false, false, DocOutcome::Cancelled, "", false},
        {"posted receipt", DocKind::Receipt, "C01", true, true, DocOutcome::Refused,
         "该单据已过帐,不能再过帐！", true},
        {"posted payment", DocKind::Payment, "P01", true, true, DocOutcome::Refused,
         "该单据已过帐,不能再过帐！", false},
        {"receipt no customer", DocKind::Receipt, "0000000000", true, false, DocOutcome::Refused,
         "没有选取客户,不能过帐！", true},
        {"receipt empty", DocKind::Receipt, " ", true, false, DocOutcome::Refused, "没有选取客户,不能过帐！",
         true},
        {"payment no supplier", DocKind::Payment, "0", true, false, DocOutcome::Refused,
         "没有选取供应商,不能过帐！", false},
        {"transfer no account", DocKind::Transfer, "", true, false, DocOutcome::Refused,
         "没有选取现金银行,不能过帐！", false},
    };
    for (const auto &t : cases) {
        SCOPED_TRACE(t.name);
        // A rate of 1 is given so that the line is valid for a transfer too.
        const QString no = newDoc(t.kind, {{"101", 100, 0, 1}});
        if (t.posted)
            c.exec(
                QStringLiteral("update %1 set pass = :t where intno = :p").arg(docKind(t.kind).headerTable),
                {{"t", true}, {"p", no}});
        const QMap<QString, double> before = figures();
        const QStringList rows = documentRows(t.kind, no);
        OperatorPrompts p = yes;
        // Only the confirmation is changed, so the first case shows that declining yields
        // Cancelled with an empty message.
        p.confirm = [&](const QString &) { return t.confirm; };
        const MoneyActionResult r =
            postMoneyDocument(c, t.kind, no, boxes(t.kind, QString::fromUtf8(t.code)), true, s, p);
        EXPECT_EQ(r.action.outcome, t.outcome);
        EXPECT_EQ(r.action.message, QString::fromUtf8(t.message));
        EXPECT_EQ(r.action.followUp, t.followUp ? kReceiptNotAvailable : QString());
        // recalc.done stays false: these checks come before the recalculation.
        EXPECT_FALSE(r.recalc.done);
        EXPECT_EQ(figures(), before);
        EXPECT_EQ(documentRows(t.kind, no), rows);
    }
}

// Party "X9" exists in no table. Unlike the refusals above, this check follows the recalculation,
// so for an editable editor the recalculated amount remains.
TEST_F(MoneyPosting, UnknownPartyIsRefusedAfterTheRecalculation) {
    const struct {
        DocKind kind;
        const char *lookupMessage;
        const char *message;
        bool followUp;
    } cases[] = {
        {DocKind::Receipt, "查无此客户号！", "查无此客户号！", true},
        {DocKind::Payment, "查无此供应商号！", "查无此供应商号,不能过帐！", false},
        {DocKind::Transfer, "查无此银行号！", "查无此银行号,不能过帐！", false},
    };
    for (const auto &t : cases) {
        SCOPED_TRACE(t.message);
        const DocKindInfo &k = docKind(t.kind);
        const QString no = newDoc(t.kind, {{"101", 100, 0, 1}});
        const QMap<QString, double> before = figures();
        const double amountBefore = num(k.headerTable, "amount", "intno", no);
        const MoneyActionResult r = postMoneyDocument(c, t.kind, no, boxes(t.kind, "X9"), true, s, yes);
        EXPECT_EQ(r.action.outcome, DocOutcome::Refused);
        // The lookup message from the recalculation is kept apart from the posting's own message;
        // for a receipt the two are the same text.
        EXPECT_EQ(r.recalc.partyMessage, QString::fromUtf8(t.lookupMessage));
        EXPECT_EQ(r.action.message, QString::fromUtf8(t.message));
        EXPECT_EQ(r.action.followUp, t.followUp ? kReceiptNotAvailable : QString());
        EXPECT_EQ(figures(), before);
        EXPECT_FALSE(value(k.headerTable, "pass", "intno", no).toBool());
        // an editable editor's recalculation is kept, as its 刷新 would keep it
        EXPECT_TRUE(r.recalc.done);
        EXPECT_DOUBLE_EQ(num(k.headerTable, "amount", "intno", no), 100);
        // Shows that the recalculation really wrote the 100, rather than the header already
        // holding it.
        EXPECT_NE(amountBefore, 100);
        // from a read-only editor nothing is written
        c.exec(QStringLiteral("update %1 set amount = 0, customerid = 'X9' where intno = :n").arg(k.headerTable),
               {{"n", no}});
        const MoneyActionResult ro = postMoneyDocument(c, t.kind, no, boxes(t.kind, "X9"), false, s, yes);
        EXPECT_EQ(ro.action.outcome, DocOutcome::Refused);
        // From a read-only editor the refused posting reports no recalculation, and the amount
        // stays at the reset 0.
        EXPECT_FALSE(ro.recalc.done);
        EXPECT_DOUBLE_EQ(num(k.headerTable, "amount", "intno", no), 0);
    }
}

// The payment moves the provider by 110 (100 paid, 10 deducted). The expected 490 equals start +
// 100 - 110, so the posting applies the document's change and keeps the other document's +100
// rather than overwriting the balance.
TEST_F(MoneyPosting, BalancesMoveByTheDocumentKeepingOtherChanges) {
    // read-only for the operator: the posting works the figures out all the same
    const QString no = newDoc(DocKind::Payment, {{"101", 100, 10}});
    // Stores the figures that a read-only posting would otherwise find missing.
    recalculateMoney(c, DocKind::Payment, no, boxes(DocKind::Payment), true);
    c.exec("update provider set balance = balance + 100 where id = 'P01'"); // another document meanwhile
    books.emplace(c); // written around the documents: the books start here
    const MoneyActionResult r =
        postMoneyDocument(c, DocKind::Payment, no, boxes(DocKind::Payment), false, s, yes);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(r.recalc.done);
    EXPECT_DOUBLE_EQ(num("provider", "balance", "id", "P01"), 490);
}

// A wrong password must be reported before the confirmation is asked for, and neither that path,
// declining, nor an unknown party changes anything.
TEST_F(MoneyPosting, ReversalChecksThePasswordFirst) {
    const QString no = newDoc(DocKind::Receipt, {{"101", 300, 20}});
    ASSERT_TRUE(postMoneyDocument(c, DocKind::Receipt, no, boxes(DocKind::Receipt), true, s, yes).done());
    const QMap<QString, double> before = figures();
    const QStringList rows = documentRows(DocKind::Receipt, no);

    bool asked = false;
    OperatorPrompts wrong = yes;
    wrong.password = [](const QString &) { return QStringLiteral("999"); };
    // The assignment sets asked and returns true; asked stays false only if the prompt is never
    // shown.
    wrong.confirm = [&](const QString &) { return asked = true; };
    DocActionResult r = reverseMoneyDocument(c, DocKind::Receipt, no, "C01", s, wrong);
    EXPECT_EQ(r.outcome, DocOutcome::WrongPassword);
    EXPECT_EQ(r.message, "输入操作员密码错误,请重新操作！");
    EXPECT_FALSE(asked);

    OperatorPrompts no_ = yes;
    no_.confirm = [](const QString &) { return false; };
    EXPECT_EQ(reverseMoneyDocument(c, DocKind::Receipt, no, "C01", s, no_).outcome, DocOutcome::Cancelled);

    // The party given does not match any customer, so the reversal is refused at the lookup.
    r = reverseMoneyDocument(c, DocKind::Receipt, no, "C99", s, yes);
    EXPECT_EQ(r.outcome, DocOutcome::Refused);
    EXPECT_EQ(r.message, "查无此客户号,不能冲数！");
    EXPECT_EQ(figures(), before);
    EXPECT_EQ(documentRows(DocKind::Receipt, no), rows);
}

// The unknown-party refusal for payments and transfers, whose text differs from the receipt's.
TEST_F(MoneyPosting, ReversalRefusalMessagesPerKind) {
    const struct {
        DocKind kind;
        const char *message;
    } cases[] = {
        {DocKind::Payment, "查无此供应商号,不能冲数！"},
        {DocKind::Transfer, "查无此现金银行号,不能冲数！"},
    };
    for (const auto &t : cases) {
        // Posted with a valid party first, so that the only thing refused is the reversal's party
        // "X9".
        const QString no = newDoc(t.kind, {{"101", 50, 0, 1}});
        ASSERT_TRUE(postMoneyDocument(c, t.kind, no, boxes(t.kind), true, s, yes).done());
        EXPECT_EQ(reverseMoneyDocument(c, t.kind, no, "X9", s, yes).message, QString::fromUtf8(t.message));
    }
}

// Two reversal refusals: one for a document that was never posted, one for a number that matches
// no header.
TEST_F(MoneyPosting, AnUnpostedDocumentIsNotReversed) {
    const QString no = newDoc(DocKind::Payment, {{"101", 100, 0}});
    const QMap<QString, double> before = figures();
    const QStringList rows = documentRows(DocKind::Payment, no);
    const DocActionResult r = reverseMoneyDocument(c, DocKind::Payment, no, "P01", s, yes);
    EXPECT_EQ(r.outcome, DocOutcome::Refused);
    EXPECT_EQ(r.message, "该单据未过帐,不能冲数！"); // said, not silent
    EXPECT_EQ(figures(), before);
    EXPECT_EQ(documentRows(DocKind::Payment, no), rows);
    // a document no longer there (period work on another PC) says that it is gone
    const DocActionResult gone = reverseMoneyDocument(c, DocKind::Payment, "9999999999", "P01", s, yes);
    EXPECT_EQ(gone.outcome, DocOutcome::Refused);
    EXPECT_EQ(gone.message, "该单据已被其他用户作废或删除");
}

// Dropping the bank table makes the posting throw partway, after earlier writes; the checks show
// that the transaction rolls those writes back.
TEST_F(MoneyPosting, AFailureMidwayChangesNothing) {
    const QString no = newDoc(DocKind::Receipt, {{"101", 300, 20}});
    // Recalculated up front so the read-only posting below goes straight to the writes.
    recalculateMoney(c, DocKind::Receipt, no, boxes(DocKind::Receipt), true);
    const QStringList rows = documentRows(DocKind::Receipt, no);
    const double balance = num("customer", "balance", "id", "C01");
    // Resetting books keeps the fixture from checking books against a database that is missing a
    // table.
    books.reset();           // a database broken on purpose keeps no books
    exec("drop table bank"); // the accounts come after the customer and the header
    EXPECT_THROW(postMoneyDocument(c, DocKind::Receipt, no, boxes(DocKind::Receipt), false, s, yes),
                 DatabaseError);
    EXPECT_DOUBLE_EQ(num("customer", "balance", "id", "C01"), balance);
    EXPECT_EQ(documentRows(DocKind::Receipt, no), rows);
}

// The same rollback check as above for a reversal, which throws at the bank update after touching
// the header and the customer.
TEST_F(MoneyPosting, AFailureMidwayInReversalChangesNothing) {
    const QString no = newDoc(DocKind::Receipt, {{"101", 300, 20}});
    ASSERT_TRUE(postMoneyDocument(c, DocKind::Receipt, no, boxes(DocKind::Receipt), true, s, yes).done());
    const QStringList rows = documentRows(DocKind::Receipt, no);
    const double balance = num("customer", "balance", "id", "C01");
    const double pay = num("customer", "pay", "id", "C01");
    books.reset();           // a database broken on purpose keeps no books
    exec("drop table bank"); // the accounts come after the header and the customer
    EXPECT_THROW(reverseMoneyDocument(c, DocKind::Receipt, no, "C01", s, yes), DatabaseError);
    EXPECT_DOUBLE_EQ(num("customer", "balance", "id", "C01"), balance);
    EXPECT_DOUBLE_EQ(num("customer", "pay", "id", "C01"), pay);
    EXPECT_EQ(documentRows(DocKind::Receipt, no), rows);
}

// Payments and transfers take their numbers from a counter. Voiding with the flag set returns the
// number, so the next document reuses it; voiding with the flag clear leaves the counter alone.
TEST_F(MoneyPosting, VoidingGivesANewPaymentOrTransferNumberBack) {
    for (DocKind kind : {DocKind::Payment, DocKind::Transfer}) {
        const DocKindInfo &k = docKind(kind);
        const QString first = createMoneyDocument(c, kind, s, QDate(2026, 5, 6));
        const DocActionResult r = voidMoneyDocument(c, kind, first, true, yes);
        ASSERT_TRUE(r.done());
        EXPECT_TRUE(r.followUp.isEmpty());
        EXPECT_FALSE(value(k.headerTable, "intno", "intno", first).isValid());
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from %1 where mainintno = :p").arg(k.lineTable),
                         {{"p", first}})
                      .toInt(),
                  0);
        // The number given back is handed out again.
        EXPECT_EQ(createMoneyDocument(c, kind, s, QDate(2026, 5, 6)), first);

        // reopened from the list: the counter stays
        ASSERT_TRUE(voidMoneyDocument(c, kind, first, false, yes).done());
        // The re-creation above moved the counter past first, and this void did not move it back,
        // so the next number is first + 1.
        EXPECT_EQ(createMoneyDocument(c, kind, s, QDate(2026, 5, 6)).toLongLong(), first.toLongLong() + 1);
    }
}

// Receipt numbers do not come from a nextno row; they follow the highest receipt still stored.
TEST_F(MoneyPosting, VoidingAReceiptTouchesNoCounter) {
    const QString a = createMoneyDocument(c, DocKind::Receipt, s, QDate(2026, 5, 6));
    const QString b = createMoneyDocument(c, DocKind::Receipt, s, QDate(2026, 5, 6));
    const QVariant counters = scalar("select count(*) from nextno");
    ASSERT_TRUE(voidMoneyDocument(c, DocKind::Receipt, a, true, yes).done());
    // The number of nextno rows is unchanged by the void.
    EXPECT_EQ(scalar("select count(*) from nextno"), counters);
    // the next number follows the highest receipt left
    EXPECT_EQ(createMoneyDocument(c, DocKind::Receipt, s, QDate(2026, 5, 6)).toLongLong(),
              b.toLongLong() + 1);
}

// Declining the void and voiding a posted transfer both leave the document rows as they were.
TEST_F(MoneyPosting, VoidingRefusals) {
    // Cancel: the receipt's guard reports it, the payment says nothing
    OperatorPrompts cancel = yes;
    cancel.confirm = [](const QString &) { return false; };
    for (DocKind kind : {DocKind::Receipt, DocKind::Payment}) {
        const QString no = createMoneyDocument(c, kind, s, QDate(2026, 5, 6));
        const QStringList rows = documentRows(kind, no);
        const DocActionResult r = voidMoneyDocument(c, kind, no, true, cancel);
        EXPECT_EQ(r.outcome, DocOutcome::Cancelled);
        // The receipt's cancelled void carries the kReceiptNotAvailable follow-up, and the
        // payment's carries none.
        EXPECT_EQ(r.followUp, kind == DocKind::Receipt ? kReceiptNotAvailable : QString());
        EXPECT_EQ(documentRows(kind, no), rows);
    }
    // a posted document is never deleted
    const QString posted = newDoc(DocKind::Transfer, {{"102", 10, 0, 1}});
    ASSERT_TRUE(
        postMoneyDocument(c, DocKind::Transfer, posted, boxes(DocKind::Transfer), true, s, yes).done());
    const QStringList rows = documentRows(DocKind::Transfer, posted);
    EXPECT_EQ(voidMoneyDocument(c, DocKind::Transfer, posted, true, yes).outcome, DocOutcome::Refused);
    EXPECT_EQ(documentRows(DocKind::Transfer, posted), rows);
}

// Another PC's payment or transfer numbered after this one: voiding this one gives nothing back,
// and new documents keep opening on both PCs.
TEST_F(MoneyPosting, GiveBackAfterAnotherPCsDocumentLeavesNewDocumentsOpening) {
    // A second connection plays the other PC; its session starts as a copy of this one.
    std::unique_ptr<Connection> other = home.openSecondConnection();
    Session otherSession = s;
    for (DocKind kind : {DocKind::Payment, DocKind::Transfer}) {
        SCOPED_TRACE(qPrintable(docKind(kind).headerTable));
        const QString mine = createMoneyDocument(c, kind, s, QDate(2026, 5, 6));
        // Created after mine, so theirs presumably takes the following number; giving mine back
        // must not let the counter reissue theirs.
        const QString theirs = createMoneyDocument(*other, kind, otherSession, QDate(2026, 5, 6));
        ASSERT_TRUE(voidMoneyDocument(c, kind, mine, true, yes).done());
        QString a, b;
        // ASSERT_NO_THROW: reusing a number already stored would fail on insert, so a throw here
        // means a collision.
        ASSERT_NO_THROW(a = createMoneyDocument(c, kind, s, QDate(2026, 5, 6)));
        ASSERT_NO_THROW(b = createMoneyDocument(*other, kind, otherSession, QDate(2026, 5, 6)));
        EXPECT_NE(a, theirs);
        EXPECT_NE(b, theirs);
        EXPECT_NE(a, b);
    }
}

// A counter sent back onto numbers in use (a month end run twice) moves past them.
TEST_F(MoneyPosting, ACounterOnANumberInUseMovesPastIt) {
    // Two documents exist, then the counter is forced back to the first; the next creation must
    // skip both numbers in use.
    for (DocKind kind : {DocKind::Payment, DocKind::Transfer}) {
        SCOPED_TRACE(qPrintable(docKind(kind).headerTable));
        const QString first = createMoneyDocument(c, kind, s, QDate(2026, 5, 6));
        createMoneyDocument(c, kind, s, QDate(2026, 5, 6));
        // Writes the counter row for this kind's header table directly, as a rerun of month-end
        // work would.
        c.exec("update nextno set intno = :v where tablename = :t",
               {{"v", first}, {"t", docKind(kind).headerTable}});
        QString next;
        ASSERT_NO_THROW(next = createMoneyDocument(c, kind, s, QDate(2026, 5, 6)));
        EXPECT_EQ(next.toLongLong(), first.toLongLong() + 2);
    }
}

// Posting and reversal change each account once, in key order, a transfer's receiving account
// among them, so that two postings sharing accounts take their rows in the same order.
TEST_F(MoneyPosting, AccountsChangeOnceEachInKeyOrder) {
    // Installs an after-update trigger on bank that records each updated id in order, written once
    // for each supported database.
    if (home.isPostgres()) {
        c.exec("create table account_order (n serial, k varchar(10))");
        c.exec("create function note_account() returns trigger language plpgsql as $$ begin "
               "insert into account_order (k) values (new.id); return new; end $$");
        c.exec(
            "create trigger note_account after update on bank for each row execute function note_account()");
    } else {
        c.exec("create table account_order (n integer primary key autoincrement, k varchar(10))");
        c.exec("create trigger note_account after update on bank begin "
               "insert into account_order (k) values (new.id); end");
    }
    // Returns the recorded ids in update order and clears the table, so the reversal's order is
    // recorded separately.
    const auto order = [&] {
        QStringList keys;
        QSqlQuery q = c.exec("select k from account_order order by n");
        while (q.next())
            keys << q.value(0).toString();
        c.exec("delete from account_order");
        return keys;
    };
    // 102 appears on two lines and 101 comes between them. The receiving account 201 comes from
    // the boxes' party, as in the effect cases.
    const QString no = newDoc(DocKind::Transfer, {{"102", 10, 0, 1}, {"101", 5, 0, 1}, {"102", 1, 0, 1}});
    const double before102 = num("bank", "balance", "id", "102");
    ASSERT_TRUE(postMoneyDocument(c, DocKind::Transfer, no, boxes(DocKind::Transfer), true, s, yes).done());
    // Each account is updated once, ordered by key, with the receiving account among them.
    const QStringList expected = {"101", "102", "201"};
    EXPECT_EQ(order(), expected);
    // The two 102 lines are combined into one update of 10 + 1 = 11.
    EXPECT_DOUBLE_EQ(num("bank", "balance", "id", "102"), before102 - 11);
    ASSERT_TRUE(reverseMoneyDocument(c, DocKind::Transfer, no, "201", s, yes).done());
    EXPECT_EQ(order(), expected);
    EXPECT_DOUBLE_EQ(num("bank", "balance", "id", "102"), before102);
}

} // namespace mx::test

namespace mx::test {

namespace {

// Makes the engine skip every UPDATE of one row of a table, as when another PC deleted or
// re-keyed it between the checks and the posting's write.
void skipUpdatesOf(Connection &c, bool pg, const QString &table, const QString &id) {
    // PostgreSQL: the before-update trigger returns null for the matching old id, which skips that
    // row's update. The id is put into the function body as literal text.
    if (pg) {
        c.exec(QStringLiteral("create or replace function skip_row() returns trigger language plpgsql as $$ begin "
                              "if old.id = '%1' then return null; end if; return new; end $$")
                   .arg(id));
        c.exec(QStringLiteral("create trigger skip_row before update on %1 for each row execute function skip_row()")
                   .arg(table));
    } else {
        // SQLite: raise(ignore) inside a before-update trigger abandons the update of that row.
        c.exec(QStringLiteral("create trigger skip_row before update on %1 when old.id = '%2' begin "
                              "select raise(ignore); end")
                   .arg(table, id));
    }
}

// The trigger is always named skip_row, so only one can be installed at a time; SQLite trigger
// names are schema-wide, so its drop needs no table.
void stopSkipping(Connection &c, bool pg, const QString &table) {
    c.exec(pg ? QStringLiteral("drop trigger skip_row on %1").arg(table) : QStringLiteral("drop trigger skip_row"));
}

} // namespace

// Every caller of the posting is covered: a line with money but no account, or an account code
// that names no account, refuses the posting before the party or any account moves.
TEST_F(MoneyPosting, LinesWithoutAnExistingAccountRefuseThePostingItself) {
    // Each case adds a second line carrying 50 with the given account code.
    const struct {
        const char *name;
        const char *account; // of a second line with 50
        QString message;
    } cases[] = {
        {"amount without account", "", kLineWithoutAccount},
        {"unknown account", "999", unknownLineAccountMessage("999")},
        {"account with a trailing blank", "101 ", unknownLineAccountMessage("101 ")},
    };
    for (DocKind kind : {DocKind::Receipt, DocKind::Payment, DocKind::Transfer}) {
        for (const auto &t : cases) {
            SCOPED_TRACE(std::string(docKind(kind).billType.toStdString()) + " " + t.name);
            const DocKindInfo &k = docKind(kind);
            const QString no = newDoc(kind, {{"101", 300, 0, 1}});
            const QString key = addMoneyLine(c, kind, no);
            // sphh is the line's account column; the update writes the case's code and an amount
            // of 50.
            c.exec(QStringLiteral("update %1 set sphh = :s, amount = 50 where intno = :k").arg(k.lineTable),
                   {{"s", QString::fromUtf8(t.account)}, {"k", key}});
            const QMap<QString, double> before = figures();
            const MoneyActionResult r = postMoneyDocument(c, kind, no, boxes(kind), true, s, yes);
            EXPECT_EQ(r.action.outcome, DocOutcome::Refused);
            EXPECT_EQ(r.action.message, t.message);
            EXPECT_EQ(r.action.followUp, kind == DocKind::Receipt ? kReceiptNotAvailable : QString());
            // An empty difference: neither the party nor any account moved.
            EXPECT_EQ(changes(before, figures()), (QMap<QString, double>{}));
            EXPECT_FALSE(value(k.headerTable, "pass", "intno", no).toBool());
            // No line may have been marked passed before the refusal.
            EXPECT_EQ(scalar(QStringLiteral("select count(*) from %1 where mainintno = :p and pass = :t").arg(k.lineTable),
                             {{"p", no}, {"t", true}})
                          .toInt(),
                      0);
        }
    }
}

// A line that would move the party's balance and no account's, or send money that arrives nowhere,
// refuses the posting before anything moves: a deduction without an account (no ledger row would
// show it), a transfer line whose incoming amount is 0 while its outgoing one is not.
TEST_F(MoneyPosting, MoneyThatReachesNoAccountIsRefused) {
    // Each case is a second line whose money would reach no account, checked through
    // postCheckedMoneyDocument.
    const struct {
        const char *name;
        DocKind kind;
        MoneyLine second;
        QString message;
    } cases[] = {
        {"receipt deduction without account", DocKind::Receipt, {"", 0, 50, 0}, kLineWithoutAccount},
        {"payment deduction without account", DocKind::Payment, {"", 0, 50, 0}, kLineWithoutAccount},
        {"transfer at rate 0", DocKind::Transfer, {"102", 100, 0, 0}, kTransferNothingIncoming},
    };
    for (const auto &t : cases) {
        SCOPED_TRACE(t.name);
        const DocKindInfo &k = docKind(t.kind);
        const QString no = newDoc(t.kind, {{"101", 300, 0, 1}});
        const QString key = addMoneyLine(c, t.kind, no);
        c.exec(
            QStringLiteral("update %1 set sphh = :s, amount = :a, deduck = :d, rebate = :r where intno = :k")
                .arg(k.lineTable),
            {{"s", t.second.account},
             {"a", t.second.amount},
             {"d", t.second.deduck},
             {"r", t.second.rebate},
             {"k", key}});
        const QMap<QString, double> before = figures();
        const MoneyActionResult r = postCheckedMoneyDocument(c, t.kind, no, boxes(t.kind), true, s, yes);
        EXPECT_EQ(r.action.outcome, DocOutcome::Refused);
        EXPECT_EQ(r.action.message, t.message);
        EXPECT_EQ(changes(before, figures()), (QMap<QString, double>{}));
        EXPECT_FALSE(value(k.headerTable, "pass", "intno", no).toBool());
    }
}

// A balance update that reaches no row fails the whole posting: nothing moves, the document
// stays unposted.
TEST_F(MoneyPosting, AnUpdateThatReachesNoRowFailsThePosting) {
    // Each case installs a skip trigger on one row, so that update affects no rows; the posting
    // must turn this into a refusal rather than an exception.
    const bool pg = home.isPostgres();
    const struct {
        const char *name;
        DocKind kind;
        const char *table;
        const char *id;
        QString message;
    } cases[] = {
        {"receipt account", DocKind::Receipt, "bank", "102", unknownLineAccountMessage("102")},
        {"payment account", DocKind::Payment, "bank", "102", unknownLineAccountMessage("102")},
        {"transfer paying account", DocKind::Transfer, "bank", "102", unknownLineAccountMessage("102")},
        {"transfer receiving account", DocKind::Transfer, "bank", "201", QStringLiteral("查无此银行号,不能过帐！")},
        {"customer", DocKind::Receipt, "customer", "C01", QStringLiteral("查无此客户号！")},
        {"supplier", DocKind::Payment, "provider", "P01", QStringLiteral("查无此供应商号,不能过帐！")},
    };
    for (const auto &t : cases) {
        SCOPED_TRACE(t.name);
        const DocKindInfo &k = docKind(t.kind);
        // Two lines, so a miss on 102 comes after 101 was already updated and has to be rolled
        // back.
        const QString no = newDoc(t.kind, {{"101", 300, 0, 1}, {"102", 200, 0, 1}});
        const QMap<QString, double> before = figures();
        skipUpdatesOf(c, pg, QLatin1String(t.table), QLatin1String(t.id));
        MoneyActionResult r;
        // EXPECT_NO_THROW rather than ASSERT, so that stopSkipping always runs and the next case
        // can create its own skip_row.
        EXPECT_NO_THROW(r = postMoneyDocument(c, t.kind, no, boxes(t.kind), true, s, yes));
        stopSkipping(c, pg, QLatin1String(t.table));
        EXPECT_EQ(r.action.outcome, DocOutcome::Refused);
        EXPECT_EQ(r.action.message, t.message);
        EXPECT_EQ(changes(before, figures()), (QMap<QString, double>{}));
        EXPECT_FALSE(value(k.headerTable, "pass", "intno", no).toBool());
    }
}

// A reversal whose update of account 102 reaches no row must be refused and leave the receipt
// uncancelled.
TEST_F(MoneyPosting, AReversalThatReachesNoAccountChangesNothing) {
    const bool pg = home.isPostgres();
    const QString no = newDoc(DocKind::Receipt, {{"101", 300, 0, 1}, {"102", 200, 0, 1}});
    ASSERT_TRUE(postMoneyDocument(c, DocKind::Receipt, no, boxes(DocKind::Receipt), true, s, yes).done());
    const QMap<QString, double> before = figures();
    skipUpdatesOf(c, pg, QStringLiteral("bank"), QStringLiteral("102"));
    DocActionResult r;
    EXPECT_NO_THROW(r = reverseMoneyDocument(c, DocKind::Receipt, no, "C01", s, yes));
    stopSkipping(c, pg, QStringLiteral("bank"));
    EXPECT_EQ(r.outcome, DocOutcome::Refused);
    EXPECT_EQ(r.message, QStringLiteral("查无此现金银行号,不能冲数！"));
    EXPECT_EQ(changes(before, figures()), (QMap<QString, double>{}));
    // Reads the cancel flag directly from getlist, the header table this test checks for the
    // receipt.
    EXPECT_FALSE(value("getlist", "cancel", "intno", no).toBool());
}

} // namespace mx::test

namespace mx::test {

// A document left with 退回 (no figures stored) and posted from a read-only editor, whose boxes
// say nothing: the posting works the figures out, so each kind's effects are those of an editable
// editor's posting, and the books close.
TEST_F(MoneyPosting, ReadOnlyEditorPostsTheFiguresThePostingWorksOut) {
    // For each effect case, the document is left through leaveMoneyEditor with those fields and
    // flags, then posted read-only with empty boxes, and its effects must match the editable
    // posting's.
    for (const EffectCase &t : effectCases()) {
        SCOPED_TRACE(t.name);
        const QString no = newDoc(t.kind, t.lines);
        leaveMoneyEditor(c, t.kind, no, boxes(t.kind), true, {"billdate", "employeename", "remark", "hbzl"}, true);
        // Leaving this way stores no figures, so the header amount is still 0 before the posting.
        EXPECT_DOUBLE_EQ(num(docKind(t.kind).headerTable, "amount", "intno", no), 0);
        const QMap<QString, double> before = figures();
        // An empty MoneyBoxes gives the posting no figures; it has to compute them from the lines.
        const MoneyActionResult r = postMoneyDocument(c, t.kind, no, MoneyBoxes(), false, s, yes);
        ASSERT_TRUE(r.done()) << r.action.message.toStdString();
        EXPECT_EQ(changes(before, figures()), t.effect);
        expectBooksClose();
    }
}

} // namespace mx::test

namespace mx::test {

// Amounts typed with more than four decimals and transfers at a rate with four: every amount the
// document stores and every figure its posting moves is kept to four decimals by one rule, so the
// balances move by exactly what is stored and the ledgers, statements and journals close on them.
TEST_F(MoneyPosting, FractionsAreKeptToFourDecimalsWhereStoredAndMoved) {
    // The expected figures follow if each amount and deduction is rounded to four decimals before
    // summing. For the receipt: 33.3333 + 0.1235 + 10.0001 = 43.4569. For the payment, the
    // deductions 0.1235 + 0.0001 plus the amounts 43.3334 give 43.457. For the transfer, 33.33 ×
    // 7.1234 rounds to 237.4229 per line and 1.0001 × 1.33333 to 1.3335; that is 476.1793
    // incoming, less the 0.0001 deduction.
    const QList<EffectCase> cases = {
        {"receipt",
         DocKind::Receipt,
         {{"101", 33.333333, 0.123456}, {"102", 10.00005, 0}},
         {{"customer.C01.balance", -43.4569}, {"bank.101.balance", 33.3333}, {"bank.102.balance", 10.0001}}},
        {"payment",
         DocKind::Payment,
         {{"101", 33.333333, 0.123456}, {"101", 10.00005, 0.00005}},
         {{"provider.P01.balance", -43.457}, {"bank.101.balance", -43.3334}}},
        {"transfer",
         DocKind::Transfer,
         {{"102", 33.33, 0.00005, 7.1234}, {"102", 33.33, 0, 7.1234}, {"101", 1.00005, 0, 1.33333}},
         {{"bank.201.balance", 476.1792}, {"bank.102.balance", -66.66}, {"bank.101.balance", -1.0001}}},
    };
    for (const EffectCase &t : cases) {
        SCOPED_TRACE(t.name);
        const DocKindInfo &k = docKind(t.kind);
        const QString no = newDoc(t.kind, t.lines);
        const QMap<QString, double> before = figures();
        ASSERT_EQ(postMoneyDocument(c, t.kind, no, boxes(t.kind), true, s, yes).action.outcome, DocOutcome::Done);
        QStringList unkept;
        // Checks the header row and every line row of the document: columns 0–3 are amount,
        // deduck, pay and rest.
        for (const auto &[table, key] : {std::pair{k.headerTable, QStringLiteral("intno")},
                                         std::pair{k.lineTable, QStringLiteral("mainintno")}}) {
            QSqlQuery q = c.exec(QStringLiteral("select amount, deduck, pay, rest from %1 where %2 = :p")
                                     .arg(table, key),
                                 {{"p", no}});
            // A stored value that roundAmount would change is listed with 17 significant digits,
            // so the difference can be seen.
            while (q.next())
                for (int i = 0; i < 4; ++i)
                    if (q.value(i).toDouble() != roundAmount(q.value(i).toDouble()))
                        unkept << QStringLiteral("%1.%2 %3").arg(table).arg(i).arg(q.value(i).toDouble(), 0, 'g', 17);
        }
        // Compared as a string so that a failure prints every value not kept to four decimals.
        EXPECT_EQ(unkept.join("; ").toStdString(), "");
        const QMap<QString, double> after = figures();
        // Each moved figure must equal the rounded sum exactly, not just within tolerance.
        for (auto it = t.effect.cbegin(); it != t.effect.cend(); ++it)
            EXPECT_EQ(after.value(it.key()), roundAmount(before.value(it.key()) + it.value())) << it.key().toStdString();
        expectBooksClose();
        // The reversal takes the party code from the same boxes used for the posting.
        ASSERT_EQ(reverseMoneyDocument(c, t.kind, no, boxes(t.kind).partyCode, s, yes).outcome, DocOutcome::Done);
        EXPECT_EQ(figures(), before);
        expectBooksClose();
    }
}

} // namespace mx::test

/*
 * Tests the money-document rules for receipts, payments and transfers: opening and numbering,
 * party lookup, setting and deleting lines, recalculation and its summary text, leaving the
 * editor, closing and posting. Each test calls the rule functions directly on the fixture's
 * connection and then reads the stored rows back. TearDown then checks that the books still close,
 * so a test that writes balances with its own SQL emplaces books again. The last test swaps the Qt
 * message handler to prove a lookup logs nothing.
 */
#include "moneyfixture.h"

namespace mx::test {

using MoneyDocument = MoneyFixture;

// For each kind, opening stores a ten-character number, the operator, an unposted flag and the
// bill date, plus exactly two lines: the carry-over line first, then an empty one.
TEST_F(MoneyDocument, OpeningStoresHeaderCarryOverAndOneEmptyLine) {
    for (DocKind kind : {DocKind::Receipt, DocKind::Payment, DocKind::Transfer}) {
        SCOPED_TRACE(docKind(kind).headerTable.toStdString());
        const QString no = createMoneyDocument(c, kind, s, QDate(2026, 5, 6));
        EXPECT_EQ(no.size(), 10);
        const DocKindInfo &k = docKind(kind);
        EXPECT_EQ(value(k.headerTable, "opno1", "intno", no).toString(), kAdministratorNo);
        EXPECT_FALSE(value(k.headerTable, "pass", "intno", no).toBool());
        EXPECT_EQ(value(k.headerTable, "billdate", "intno", no).toDate(), QDate(2026, 5, 6));
        QSqlQuery q =
            c.exec(QStringLiteral("select spmc from %1 where mainintno = :p order by intno").arg(k.lineTable),
                   {{"p", no}});
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), kCarryOverName);
        ASSERT_TRUE(q.next());
        EXPECT_TRUE(q.value(0).toString().isEmpty());
        EXPECT_FALSE(q.next());
    }
}

TEST_F(MoneyDocument, ReceiptsNumberFromTheirOwnTableOthersFromTheCounter) {
    // Receipts start at "0000000001" on the empty table; payments are only checked to be
    // consecutive.
    EXPECT_EQ(createMoneyDocument(c, DocKind::Receipt, s, QDate(2026, 5, 6)), "0000000001");
    EXPECT_EQ(createMoneyDocument(c, DocKind::Receipt, s, QDate(2026, 5, 6)), "0000000002");
    const QString p1 = createMoneyDocument(c, DocKind::Payment, s, QDate(2026, 5, 6));
    const QString p2 = createMoneyDocument(c, DocKind::Payment, s, QDate(2026, 5, 6));
    EXPECT_EQ(p2.toLongLong(), p1.toLongLong() + 1);
    // line keys run over the whole line table
    EXPECT_EQ(scalar("select count(*) from getdetail").toInt(), 4);
    EXPECT_EQ(scalar("select max(intno) from getdetail").toString(), "0000000004");
}

TEST_F(MoneyDocument, PartyLookupCopiesThePartyAndItsBalance) {
    const QString no = createMoneyDocument(c, DocKind::Receipt, s, QDate(2026, 5, 6));
    // Lookup fills the header with the customer's code, its intno "000001", tel and balance, and
    // it copies the balance into the carry-over line's rest.
    const MoneyParty p = lookupMoneyParty(c, DocKind::Receipt, no, "C01");
    ASSERT_TRUE(p.found);
    EXPECT_EQ(p.name, "甲公司");
    EXPECT_EQ(p.persondeal, "张三");
    EXPECT_EQ(p.hbzl, "人民币");
    EXPECT_EQ(value("getlist", "customerid", "intno", no).toString(), "C01");
    EXPECT_EQ(value("getlist", "customerintno", "intno", no).toString(), "000001");
    EXPECT_EQ(value("getlist", "tel", "intno", no).toString(), "123");
    EXPECT_DOUBLE_EQ(num("getlist", "balance", "intno", no), 1000);
    EXPECT_DOUBLE_EQ(num("getdetail", "rest", "intno", firstLine(DocKind::Receipt, no)), 1000);
}

TEST_F(MoneyDocument, UnknownOrInexactCodesChangeNothing) {
    const struct {
        DocKind kind;
        const char *code;
        const char *message;
    } cases[] = {
        {DocKind::Receipt, "1", "查无此客户号！"},    {DocKind::Receipt, "c01", "查无此客户号！"},
        {DocKind::Receipt, "C01 ", "查无此客户号！"}, {DocKind::Payment, "P99", "查无此供应商号！"},
        {DocKind::Transfer, "999", "查无此银行号！"},
    };
    for (const auto &t : cases) {
        SCOPED_TRACE(t.code);
        const QString no = createMoneyDocument(c, t.kind, s, QDate(2026, 5, 6));
        const QStringList before = documentRows(t.kind, no);
        const MoneyParty p = lookupMoneyParty(c, t.kind, no, QString::fromUtf8(t.code));
        EXPECT_FALSE(p.found);
        EXPECT_EQ(p.message, QString::fromUtf8(t.message));
        // Equal row dumps show that a failed lookup writes nothing.
        EXPECT_EQ(documentRows(t.kind, no), before);
    }
}

TEST_F(MoneyDocument, TransferLookupTakesTheReceivingAccount) {
    const QString no = createMoneyDocument(c, DocKind::Transfer, s, QDate(2026, 5, 6));
    const MoneyParty p = lookupMoneyParty(c, DocKind::Transfer, no, "201");
    ASSERT_TRUE(p.found);
    EXPECT_EQ(p.name, "中行");
    EXPECT_EQ(value("tranlist", "customerid", "intno", no).toString(), "201");
    // For a transfer, customerintno holds the bank's code "201", not its intno.
    EXPECT_EQ(value("tranlist", "customerintno", "intno", no).toString(), "201");
    EXPECT_EQ(value("tranlist", "tel", "intno", no).toString(), "789");
    EXPECT_DOUBLE_EQ(num("trandetail", "rest", "intno", firstLine(DocKind::Transfer, no)), 5000);
}

TEST_F(MoneyDocument, TheCarryOverLineCannotBeDeletedOrGivenAnAccount) {
    const QString no = createMoneyDocument(c, DocKind::Payment, s, QDate(2026, 5, 6));
    const QString first = firstLine(DocKind::Payment, no);
    const QStringList before = documentRows(DocKind::Payment, no);
    // Both calls refuse with kCarryOverLocked and leave the stored rows unchanged.
    EXPECT_EQ(deleteMoneyLine(c, DocKind::Payment, no, first), kCarryOverLocked);
    EXPECT_EQ(setLineAccount(c, DocKind::Payment, no, first, "101"), kCarryOverLocked);
    EXPECT_EQ(documentRows(DocKind::Payment, no), before);

    const QString second = lastLine(DocKind::Payment, no);
    EXPECT_EQ(setLineAccount(c, DocKind::Payment, no, second, "102"), QString());
    // a code no account has is said, and the line keeps its account (below)
    EXPECT_EQ(setLineAccount(c, DocKind::Payment, no, second, "999"), QStringLiteral("查无此银行编号！"));
    // The line still holds bank 102: code in sphh, name in spmc, currency in spec.
    EXPECT_EQ(value("putdetail", "sphh", "intno", second).toString(), "102");
    EXPECT_EQ(value("putdetail", "spmc", "intno", second).toString(), "工行");
    EXPECT_EQ(value("putdetail", "spec", "intno", second).toString(), "美元");
    EXPECT_EQ(deleteMoneyLine(c, DocKind::Payment, no, second), QString());
    // Only the carry-over line remains in putdetail.
    EXPECT_EQ(scalar("select count(*) from putdetail").toInt(), 1);
    // with no line left at all the refusal stands too
    c.exec("delete from putdetail");
    // The refusal holds even when the carry-over line's row is gone.
    EXPECT_EQ(deleteMoneyLine(c, DocKind::Payment, no, first), kCarryOverLocked);
}

TEST_F(MoneyDocument, ReceiptRecalculationRunsTheBalanceDownTheLines) {
    const QString no = newDoc(DocKind::Receipt, {{"101", 300, 20}, {"102", 200, 0}});
    MoneyBoxes b = boxes(DocKind::Receipt);
    b.remark = QStringLiteral("备注");
    const MoneyRecalcResult r = recalculateMoney(c, DocKind::Receipt, no, b, true);
    ASSERT_TRUE(r.done);
    EXPECT_TRUE(r.partyMessage.isEmpty());
    EXPECT_DOUBLE_EQ(r.balance, 1000);
    EXPECT_DOUBLE_EQ(r.amount, 500);
    EXPECT_DOUBLE_EQ(r.deduck, 20);
    EXPECT_DOUBLE_EQ(r.rest, 480);
    // The summary lists the lines' account names, joined with 、.
    EXPECT_EQ(r.summary, "客户甲公司付款到现金银行帐:现金、工行");

    QSqlQuery q = c.exec("select rest, billtype, billname, hbzl, customerid, billdate from getdetail "
                         "where mainintno = :p order by intno",
                         {{"p", no}});
    ASSERT_TRUE(q.next());
    // The carry-over line's rest is the opening balance.
    EXPECT_DOUBLE_EQ(q.value(0).toDouble(), 1000);
    ASSERT_TRUE(q.next());
    EXPECT_DOUBLE_EQ(q.value(0).toDouble(), 680);
    // Recalculation stamps each line with billtype "13", the bill name, the currency, the customer
    // code and the bill date.
    EXPECT_EQ(q.value(1).toString(), "13");
    EXPECT_EQ(q.value(2).toString(), "收款单");
    EXPECT_EQ(q.value(3).toString(), "人民币");
    EXPECT_EQ(q.value(4).toString(), "C01");
    EXPECT_EQ(q.value(5).toDate(), QDate(2026, 5, 6));
    ASSERT_TRUE(q.next());
    EXPECT_DOUBLE_EQ(q.value(0).toDouble(), 480);

    EXPECT_DOUBLE_EQ(num("getlist", "amount", "intno", no), 500);
    EXPECT_DOUBLE_EQ(num("getlist", "deduck", "intno", no), 20);
    EXPECT_DOUBLE_EQ(num("getlist", "rest", "intno", no), 480);
    EXPECT_EQ(value("getlist", "summary", "intno", no).toString(), r.summary);
    EXPECT_EQ(value("getlist", "remark", "intno", no).toString(), "备注");
    EXPECT_EQ(value("getlist", "employeename", "intno", no).toString(), "王五");
    // the header's billtype waits for posting
    EXPECT_TRUE(value("getlist", "billtype", "intno", no).toString().isEmpty());
}

TEST_F(MoneyDocument, RecalculationFollowsThePartysCurrentBalance) {
    // The supplier's balance moves from 500 to 800 after the document was opened; recalculation
    // rereads it, so rest = 800 - 100 = 700.
    const QString no = newDoc(DocKind::Payment, {{"101", 100, 0}});
    c.exec("update provider set balance = 800 where id = 'P01'");
    books.emplace(c); // written around the documents: the books start here
    const MoneyRecalcResult r = recalculateMoney(c, DocKind::Payment, no, boxes(DocKind::Payment), true);
    EXPECT_DOUBLE_EQ(r.balance, 800);
    EXPECT_DOUBLE_EQ(r.rest, 700);
    EXPECT_EQ(r.summary, "付款到供应商丙厂的现金银行帐:现金");
}

TEST_F(MoneyDocument, TransferConvertsEachLineAtItsRate) {
    // A transfer line's pay is amount × rate, and it adds to the receiving bank's 5000: 100 × 7.5
    // = 750 gives 5750, while a rate of 0 gives pay 0 and leaves rest at 5000.
    const struct { double amount, rate, pay, rest; } cases[] = {{100, 7.5, 750, 5750}, {100, 0, 0, 5000}};
    for (const auto &t : cases) {
        const QString no = newDoc(DocKind::Transfer, {{"102", t.amount, 0, t.rate}});
        const QString line = lastLine(DocKind::Transfer, no);
        // a typed incoming amount and currency are overwritten
        c.exec("update trandetail set pay = 1, hbzl = 'X' where intno = :k", {{"k", line}});
        MoneyBoxes b = boxes(DocKind::Transfer);
        b.partyName = QStringLiteral("中行");
        b.djh = QStringLiteral("R-1");
        const MoneyRecalcResult r = recalculateMoney(c, DocKind::Transfer, no, b, true);
        EXPECT_DOUBLE_EQ(r.pay, t.pay);
        EXPECT_DOUBLE_EQ(r.amount, t.amount);
        EXPECT_DOUBLE_EQ(r.rest, t.rest);
        EXPECT_DOUBLE_EQ(num("trandetail", "pay", "intno", line), t.pay);
        EXPECT_EQ(value("trandetail", "hbzl", "intno", line).toString(), "人民币");
        EXPECT_DOUBLE_EQ(num("tranlist", "pay", "intno", no), t.pay);
        EXPECT_EQ(value("tranlist", "customerintno", "intno", no).toString(), "201");
        EXPECT_EQ(value("tranlist", "djh", "intno", no).toString(), "R-1");
        EXPECT_EQ(r.summary, "转帐到银行帐中行的现金银行帐:工行");
    }
}

TEST_F(MoneyDocument, SummarySkipsLinesWithoutAName) {
    // The party name is trimmed, and a line with an empty name adds nothing to the list.
    EXPECT_EQ(moneySummary(DocKind::Receipt, " 甲 ", {"A", "", "B"}), "客户甲付款到现金银行帐:A、B");
    // a separator goes before every name but the first line's, also when that line has none
    EXPECT_EQ(moneySummary(DocKind::Receipt, "甲", {" ", "B"}), "客户甲付款到现金银行帐:、B");
    // A trailing empty name adds no separator.
    EXPECT_EQ(moneySummary(DocKind::Receipt, "甲", {"A", "B", ""}), "客户甲付款到现金银行帐:A、B");
    // With no lines, the text ends at the colon.
    EXPECT_EQ(moneySummary(DocKind::Payment, "丙", {}), "付款到供应商丙的现金银行帐:");
}

TEST_F(MoneyDocument, RecalculationOfAReadOnlyOrPostedDocumentChangesNothing) {
    const QString no = newDoc(DocKind::Receipt, {{"101", 300, 20}});
    const QStringList before = documentRows(DocKind::Receipt, no);
    // A false last argument blocks recalculation, and so does a posted header (pass set below); in
    // both cases done is false and no row changes.
    EXPECT_FALSE(recalculateMoney(c, DocKind::Receipt, no, boxes(DocKind::Receipt), false).done);
    EXPECT_EQ(documentRows(DocKind::Receipt, no), before);
    c.exec("update getlist set pass = :t", {{"t", true}});
    const QStringList posted = documentRows(DocKind::Receipt, no);
    EXPECT_FALSE(recalculateMoney(c, DocKind::Receipt, no, boxes(DocKind::Receipt), true).done);
    EXPECT_EQ(documentRows(DocKind::Receipt, no), posted);
}

TEST_F(MoneyDocument, UnknownPartyKeepsTheHeadersPartyAndRunsFromTheStoredBalance) {
    const QString no = newDoc(DocKind::Receipt, {{"101", 300, 0}});
    // Unknown party C99: recalculation still finishes and reports the message. The header keeps
    // C01 and its stored 1000, so rest = 1000 - 300 = 700.
    const MoneyRecalcResult r =
        recalculateMoney(c, DocKind::Receipt, no, boxes(DocKind::Receipt, "C99"), true);
    ASSERT_TRUE(r.done);
    EXPECT_EQ(r.partyMessage, "查无此客户号！");
    EXPECT_DOUBLE_EQ(r.rest, 700);
    EXPECT_EQ(value("getlist", "customerid", "intno", no).toString(), "C01");
    EXPECT_DOUBLE_EQ(num("getlist", "balance", "intno", no), 1000);
}

// 退回 saves the boxes the operator changed and nothing else (a NULL left as shown stays NULL); a
// document the editor opened new goes when it has no line at all, a stored one only by 作废.
TEST_F(MoneyDocument, LeavingSavesTheChangedBoxesOrDropsANewEmptyHeader) {
    const QString no = createMoneyDocument(c, DocKind::Receipt, s, QDate(2026, 5, 6));
    MoneyBoxes b = boxes(DocKind::Receipt);
    b.djh = QStringLiteral("D1");
    b.currency = QStringLiteral("美元");
    b.remark = QStringLiteral("not typed");
    // Only the listed boxes are written. remark holds text but is not listed, so it stays NULL.
    leaveMoneyEditor(c, DocKind::Receipt, no, b, true, {"djh", "hbzl", "employeename"}, true);
    EXPECT_EQ(value("getlist", "djh", "intno", no).toString(), "D1");
    EXPECT_EQ(value("getlist", "hbzl", "intno", no).toString(), "美元");
    EXPECT_EQ(value("getlist", "employeename", "intno", no).toString(), "王五");
    EXPECT_TRUE(value("getlist", "remark", "intno", no).isNull());
    // nothing changed: nothing written
    b.djh = QStringLiteral("D2");
    // With the last argument false, nothing is written, so D2 is not stored.
    leaveMoneyEditor(c, DocKind::Receipt, no, b, true, {}, false);
    EXPECT_EQ(value("getlist", "djh", "intno", no).toString(), "D1");

    // Once the document has no lines, the header is dropped only by the call with both flags true;
    // the two calls before it keep the header.
    c.exec("delete from getdetail");
    leaveMoneyEditor(c, DocKind::Receipt, no, b, false, {}, true);
    EXPECT_TRUE(value("getlist", "intno", "intno", no).isValid());
    leaveMoneyEditor(c, DocKind::Receipt, no, b, true, {}, false);
    EXPECT_TRUE(value("getlist", "intno", "intno", no).isValid());
    leaveMoneyEditor(c, DocKind::Receipt, no, b, true, {}, true);
    EXPECT_FALSE(value("getlist", "intno", "intno", no).isValid());
}

TEST_F(MoneyDocument, ALongSummaryIsStoredCutToItsColumn) {
    // The bank's name is 30 copies of one character, so four lines make a summary longer than 80
    // characters. It is stored cut to its first 80 characters, while the result keeps the full
    // text.
    c.exec("insert into bank (intno, id, name) values ('0000000009', '109', :n)",
           {{"n", QString(30, QChar(0x94f6))}});
    QList<MoneyLine> lines;
    for (int i = 0; i < 4; ++i)
        lines.append({"109", 1, 0});
    const QString no = newDoc(DocKind::Receipt, lines);
    const MoneyRecalcResult r = recalculateMoney(c, DocKind::Receipt, no, boxes(DocKind::Receipt), true);
    ASSERT_TRUE(r.done);
    EXPECT_GT(r.summary.size(), 80);
    EXPECT_EQ(value("getlist", "summary", "intno", no).toString(), r.summary.left(80));
}

// Closing removes the blank lines of its own unposted document only: a posted receipt's line with an
// amount and no account stays in the ledger, and another document's blank line stays for its PC.
TEST_F(MoneyDocument, ClosingRemovesOnlyItsOwnUnpostedBlankLines) {
    // Lines of no: the carry-over line, the filled line, then mine and theirs. Removing only mine
    // leaves 3.
    const QString no = newDoc(DocKind::Receipt, {{"101", 1, 0}});
    const QString mine = addMoneyLine(c, DocKind::Receipt, no); // never given an account
    const QString theirs = addMoneyLine(c, DocKind::Receipt, no); // another PC's editor's, blank too
    const QString other = newDoc(DocKind::Receipt, {{"101", 1, 0}});
    const QString otherBlank = addMoneyLine(c, DocKind::Receipt, other);
    const QString posted = newDoc(DocKind::Receipt, {{"101", 1, 0}});
    const QString paid = addMoneyLine(c, DocKind::Receipt, posted);
    // The yes prompts let posting run without stopping for input; the receipt must post for the
    // later check to mean anything.
    ASSERT_TRUE(postMoneyDocument(c, DocKind::Receipt, posted, boxes(DocKind::Receipt), true, s, yes).done());
    // an amount and no account on a posted line (the posting itself refuses such a line today)
    c.exec("update getdetail set amount = 50 where intno = :p", {{"p", paid}});
    books.emplace(c); // written around the documents: the books start here

    // otherBlank belongs to another document, so only mine is removed and the count is 1; theirs
    // is not in the list, so it stays as well.
    EXPECT_EQ(deleteEmptyLines(c, DocKind::Receipt, no, {mine, otherBlank}), 1);
    EXPECT_EQ(scalar("select count(*) from getdetail where mainintno = :p", {{"p", no}}).toInt(), 3);
    EXPECT_EQ(value("getdetail", "mainintno", "intno", theirs).toString(), no);
    EXPECT_EQ(value("getdetail", "mainintno", "intno", otherBlank).toString(), other);
    // Nothing is removed from a posted document, and the line keeps its amount of 50.
    EXPECT_EQ(deleteEmptyLines(c, DocKind::Receipt, posted, {paid}), 0);
    EXPECT_DOUBLE_EQ(num("getdetail", "amount", "intno", paid), 50);
}

// A transfer's lines take the receiving account as the header gets it, looked up, whatever the name
// box holds.
TEST_F(MoneyDocument, TransferLinesTakeTheLookedUpName) {
    // The name box holds a hand-typed name, yet the result, the header and the line all take bank
    // 201's looked-up name.
    const QString no = newDoc(DocKind::Transfer, {{"102", 10, 0, 7}});
    MoneyBoxes b = boxes(DocKind::Transfer);
    b.partyName = QStringLiteral("手写的名字");
    const MoneyRecalcResult r = recalculateMoney(c, DocKind::Transfer, no, b, true);
    ASSERT_TRUE(r.done);
    EXPECT_EQ(r.partyName, "中行");
    EXPECT_EQ(value("tranlist", "customername", "intno", no).toString(), "中行");
    const QString line = lastLine(DocKind::Transfer, no);
    EXPECT_EQ(value("trandetail", "customername", "intno", line).toString(), "中行");
    EXPECT_EQ(value("trandetail", "customerid", "intno", line).toString(), "201");
}

} // namespace mx::test

namespace mx::test {

namespace {
// Points at the running test's list only while keepWarning is installed; when it is null, messages
// are dropped.
QStringList *g_warnings = nullptr;
// Collects the text of every message, whatever its type.
void keepWarning(QtMsgType, const QMessageLogContext &, const QString &text) {
    if (g_warnings)
        *g_warnings << text;
}
} // namespace

// A supplier has no currency of its own: looking one up reads only the columns its table has,
// and the log stays quiet.
TEST_F(MoneyDocument, PartyLookupReadsOnlyThePartyTablesOwnColumns) {
    const struct {
        DocKind kind;
        const char *code;
        const char *currency;
    } cases[] = {
        {DocKind::Receipt, "C01", "人民币"},
        {DocKind::Payment, "P01", ""},
        {DocKind::Transfer, "201", "人民币"},
    };
    for (const auto &t : cases) {
        SCOPED_TRACE(t.code);
        const QString no = createMoneyDocument(c, t.kind, s, QDate(2026, 5, 6));
        QStringList warnings;
        g_warnings = &warnings;
        // The previous handler is restored straight after the lookup, and g_warnings is cleared
        // before the list goes out of scope.
        const QtMessageHandler before = qInstallMessageHandler(keepWarning);
        const MoneyParty p = lookupMoneyParty(c, t.kind, no, QString::fromUtf8(t.code));
        qInstallMessageHandler(before);
        g_warnings = nullptr;
        EXPECT_TRUE(p.found);
        // The supplier table has no currency column, so a payment's lookup returns an empty hbzl.
        EXPECT_EQ(p.hbzl, QString::fromUtf8(t.currency));
        EXPECT_EQ(warnings, QStringList());
    }
}

} // namespace mx::test

/*
 * Checks how document numbers and line keys are drawn, formatted, given back and skipped, and what
 * a new document is created with. Document counters live in the nextno table, one row per header
 * table, and hold the year-month times a million plus a sequence. The fixture reads and writes
 * those rows directly, so a test can put a counter at a chosen value before calling takeDocNumber
 * or createNewDocument. Each test draws from the fixture's one date, so its expected year-month
 * prefix matches the one the code under test uses.
 */
#include "fixture.h"

#include "data/numbering.h"
#include "domestic/docnumber.h"
#include "domestic/document.h"
#include "domestic/reversal.h"

using namespace mx;
using namespace mx::test;

namespace {

// Gives each test direct access to a table's counter row in nextno, alongside the drawing
// functions under test.
class Numbering : public DomesticFixture {
protected:
    // Set once when the fixture is built; every draw and every expected prefix in a test uses this
    // same date.
    QDate today = QDate::currentDate();
    // Pads the year-month to four digits: March 2024 gives 2403, as the ByKind cases show, and a
    // value of 503 would become "0503".
    QString yymm() const {
        return QStringLiteral("%1").arg(counterYearMonth(today), 4, 10, QLatin1Char('0'));
    }
    // The counter comes back as text, the raw yymm plus six-digit sequence, for example
    // "2403000013".
    QString counter(const QString &table) { return text("nextno", "intno", "tablename", table); }
    // Writes the counter as given; the tests pass a yymm prefix plus a six-digit sequence.
    void setCounter(const QString &table, const QString &value) {
        c.exec("update nextno set intno = :v where tablename = :t", {{"v", value}, {"t", table}});
    }
};

} // namespace

// A counter value is the year-month times a million plus the sequence, so 2403000012 is sequence
// 12 of March 2024. Sales and sales returns put C in the fifth place and purchases put J. A
// domestic order's C replaces the sequence's first digit, an export order puts the day there, and
// the other kinds keep the digits as they are.
TEST(DocNumberFormat, ByKind) {
    // Only the export order case reads the day: its number carries "07" from the 7th.
    const QDate day7(2024, 3, 7);
    struct Case {
        NumberKind kind;
        qint64 value;
        const char *number;
    };
    // The last case exceeds 2147483647, the largest signed 32-bit value, which is why the value is
    // a qint64.
    const Case cases[] = {
        {NumberKind::Sales, 2403000012, "2403C00012"},
        {NumberKind::SalesReturn, 2403000012, "2403C00012"},
        {NumberKind::DomesticOrder, 2403123456, "2403C23456"}, // the letter takes the sequence's first digit
        {NumberKind::Purchase, 2403000012, "2403J00012"},
        {NumberKind::PurchaseReturn, 2403000012, "2403J00012"},
        {NumberKind::ExportOrder, 2403000045, "2403070045"}, // the day in places 5-6
        {NumberKind::Quotation, 2403000045, "2403000045"},
        {NumberKind::ExportDocs, 2403000045, "2403000045"},
        {NumberKind::SalesFromOrder, 2403000012, "2403000012"},
        {NumberKind::Payment, 2403000012, "2403000012"},
        {NumberKind::Transfer, 2403000012, "2403000012"},
        {NumberKind::Receipt, 18, "0000000018"},
        {NumberKind::Sales, 9912999999, "9912C99999"}, // beyond 32 bits
    };
    // Each failure is tagged with the expected number, so it shows which case broke.
    for (const Case &k : cases)
        EXPECT_EQ(formatDocNumber(k.kind, k.value, day7), QString::fromLatin1(k.number)) << k.number;
}

// A sales draw turns counter 000012 into number C00012 and leaves the counter at 000013.
TEST_F(Numbering, SalesAndPurchaseDrawTheirCountersWithoutRestart) {
    setCounter("outlist", yymm() + "000012");
    setCounter("inlist", yymm() + "000012");
    EXPECT_EQ(takeDocNumber(c, NumberKind::Sales, today), yymm() + "C00012");
    EXPECT_EQ(counter("outlist"), yymm() + "000013");
    // Purchases draw from the inlist counter, so the sales draw above leaves their sequence at 12.
    EXPECT_EQ(takeDocNumber(c, NumberKind::Purchase, today), yymm() + "J00012");

    // last month's counter: sales runs on, a sales made from an order restarts at this month
    const QString old =
        QStringLiteral("%1").arg(counterYearMonth(today.addMonths(-1)), 4, 10, QLatin1Char('0'));
    // A sales counter from last month is used as it stands: the number keeps last month's prefix.
    setCounter("outlist", old + "000040");
    EXPECT_EQ(takeDocNumber(c, NumberKind::Sales, today), old + "C00040");
    // A sales made from an order shares the outlist counter but restarts: last month's 000040
    // gives this month's 000001 and leaves 000002 behind.
    setCounter("outlist", old + "000040");
    EXPECT_EQ(takeDocNumber(c, NumberKind::SalesFromOrder, today), yymm() + "000001");
    EXPECT_EQ(counter("outlist"), yymm() + "000002");
    // Quotations restart the same way on the bjlist counter.
    setCounter("bjlist", old + "000040");
    EXPECT_EQ(takeDocNumber(c, NumberKind::Quotation, today), yymm() + "000001");
    EXPECT_EQ(counter("bjlist"), yymm() + "000002");
}

// Receipts use no counter: the number is the highest getlist key plus one, ten digits wide, and 1
// on an empty table.
TEST_F(Numbering, ReceiptsTakeTheHighestPlusOne) {
    EXPECT_EQ(takeDocNumber(c, NumberKind::Receipt, today), "0000000001");
    exec("insert into getlist (intno) values ('0000000017')");
    EXPECT_EQ(takeDocNumber(c, NumberKind::Receipt, today), "0000000018");
}

// The fourth argument of voidDocument says the document was just created. With it set, voiding a
// sales document returns its number, and the next new sales document gets it again.
TEST_F(Numbering, VoidingANewSalesDocumentGivesItsNumberBackAPurchaseLeavesAGap) {
    const OperatorPrompts yes = prompts(true);
    const QString first = createNewDocument(c, DocKind::Sales, s, today).number;
    ASSERT_TRUE(voidDocument(c, DocKind::Sales, first, true, yes).done());
    EXPECT_EQ(createNewDocument(c, DocKind::Sales, s, today).number, first);

    // reopened from the list: no give-back
    const QString second = createNewDocument(c, DocKind::Sales, s, today).number;
    // Without the flag, the number is not returned and the next document takes a fresh one.
    ASSERT_TRUE(voidDocument(c, DocKind::Sales, second, false, yes).done());
    EXPECT_NE(createNewDocument(c, DocKind::Sales, s, today).number, second);

    // A purchase does not return its number even with the flag set.
    const QString bought = createNewDocument(c, DocKind::Purchase, s, today).number;
    ASSERT_TRUE(voidDocument(c, DocKind::Purchase, bought, true, yes).done());
    EXPECT_NE(createNewDocument(c, DocKind::Purchase, s, today).number, bought);
}

// nextLineKey takes the highest key in the table whatever document the line belongs to: 0000000099
// gives 0000000100.
TEST_F(Numbering, LineKeysCountOverTheWholeTable) {
    EXPECT_EQ(nextLineKey(c, "outdetail"), "0000000001");
    exec("insert into outdetail (intno, mainintno) values ('0000000099', 'x')");
    EXPECT_EQ(nextLineKey(c, "outdetail"), "0000000100");
    // other tables keep their own count
    EXPECT_EQ(nextLineKey(c, "indetail"), "0000000001");
}

// Every header and line table of each document kind, and each work table, must hold all the shared
// header or line columns. Names are compared without regard to case.
TEST_F(Numbering, EveryTableHoldsItsWholeColumnSet) {
    for (DocKind kind : allDocKinds()) {
        const DocKindInfo &k = docKind(kind);
        const QStringList header = c.columns(k.headerTable);
        for (const QString &col : billHeaderColumns())
            EXPECT_TRUE(header.contains(col, Qt::CaseInsensitive)) << qPrintable(k.headerTable + "." + col);
        const QStringList lines = c.columns(k.lineTable);
        for (const QString &col : billLineColumns())
            EXPECT_TRUE(lines.contains(col, Qt::CaseInsensitive)) << qPrintable(k.lineTable + "." + col);
    }
    for (const QString &t : headerWorkTables())
        for (const QString &col : billHeaderColumns())
            EXPECT_TRUE(c.columns(t).contains(col, Qt::CaseInsensitive)) << qPrintable(t + "." + col);
    for (const QString &t : lineWorkTables())
        for (const QString &col : billLineColumns())
            EXPECT_TRUE(c.columns(t).contains(col, Qt::CaseInsensitive)) << qPrintable(t + "." + col);
}

// Only the sales document carries the configured remark2 as its note. Only the purchase header
// stores bank 101 here, and each new document gets exactly one line under the carry-over name.
TEST_F(Numbering, ANewDocumentIsStoredWithItsCarryOverLine) {
    struct Case {
        DocKind kind;
        const char *letter;
        const char *bank;
    };
    const Case cases[] = {
        {DocKind::Sales, "C", ""}, {DocKind::Purchase, "J", "101"}, {DocKind::PurchaseReturn, "J", ""}};
    // A non-empty remark2 lets the sales note be told apart from the empty notes of the other
    // kinds.
    exec("update config set remark2 = 'note'");
    for (const Case &k : cases) {
        const DocKindInfo &info = docKind(k.kind);
        const NewDocument d = createNewDocument(c, k.kind, s, today);
        // The fifth character follows the four-digit year-month.
        EXPECT_EQ(d.number.mid(4, 1), QString::fromLatin1(k.letter));
        EXPECT_EQ(d.note, k.kind == DocKind::Sales ? "note" : "");
        EXPECT_FALSE(flag(info.headerTable, "pass", d.number));
        // opno1 records the operator number of the fixture's session, 473.
        EXPECT_EQ(text(info.headerTable, "opno1", "intno", d.number), "473");
        EXPECT_EQ(text(info.headerTable, "bankid", "intno", d.number), QString::fromLatin1(k.bank));
        EXPECT_EQ(count(QStringLiteral("select count(*) from %1 where mainintno = :p and spmc = :n")
                            .arg(info.lineTable),
                        {{"p", d.number}, {"n", kCarryOverName}}),
                  1);
    }
}

// A new document's account is "101" where the office has it, else none: never an account nobody
// chose (the lowest-keyed one).
TEST_F(Numbering, ANewDocumentPresetsAccount101OrNone) {
    // Each case puts the listed accounts in the bank table and names the preset a new document
    // should get.
    struct Case {
        QStringList accounts;
        const char *preset;
    };
    const Case cases[] = {{{"101", "102"}, "101"}, {{"901", "902"}, ""}, {{}, ""}};
    for (const Case &k : cases) {
        // Clears the table so only the case's accounts exist.
        exec("delete from bank");
        // Keys are given in list order, so in the second case 901 gets the lowest key, 0000000001,
        // and still must not be preset.
        int key = 0;
        for (const QString &code : k.accounts)
            c.exec(QStringLiteral("insert into bank (intno, id, name, balance) values (:k, :c, :c, 0)"),
                   {{"k", QString::number(++key).rightJustified(10, QLatin1Char('0'))}, {"c", code}});
        // Both kinds report the preset in NewDocument.bankId. Only the purchase header is checked
        // for storing it: the previous test shows a sales header storing no bank.
        for (DocKind kind : {DocKind::Sales, DocKind::Purchase}) {
            const NewDocument d = createNewDocument(c, kind, s, today);
            EXPECT_EQ(d.bankId, QString::fromLatin1(k.preset)) << k.accounts.join(',').toStdString();
            if (kind == DocKind::Purchase)
                EXPECT_EQ(text(docKind(kind).headerTable, "bankid", "intno", d.number), QString::fromLatin1(k.preset));
        }
    }
}

// A found code copies the party's name and currency into the result. It writes the party's key and
// balance into the header, and the document's only line, the carry-over line, takes the balance
// 200 as its rest.
TEST_F(Numbering, PartyLookupNeedsTheExactCode) {
    const QString no = createNewDocument(c, DocKind::Sales, s, today).number;
    PartyLookup p = lookupParty(c, DocKind::Sales, no, "C01");
    ASSERT_TRUE(p.found);
    EXPECT_EQ(p.name, "甲公司");
    EXPECT_EQ(p.hbzl, "人民币");
    EXPECT_EQ(text("outlist", "customerintno", "intno", no), "000001");
    EXPECT_EQ(num("outlist", "balance", "intno", no), 200);
    EXPECT_EQ(scalar("select rest from outdetail where mainintno = :p", {{"p", no}}).toDouble(), 200);

    // the database may find "ab1" for "AB1"; the code must still match exactly
    p = lookupParty(c, DocKind::Sales, no, "ab1");
    EXPECT_FALSE(p.found);
    EXPECT_EQ(p.message, "查无此客户号！");
    EXPECT_EQ(text("outlist", "customerid", "intno", no), "C01");

    const QString bought = createNewDocument(c, DocKind::Purchase, s, today).number;
    // The supplier side has its own not-found message.
    EXPECT_EQ(lookupParty(c, DocKind::Purchase, bought, "P9").message, "查无此供应商号！");
}

// A sales return has its own header table and counter, which starts where the sales counter
// starts, so both new documents get the same number.
TEST_F(Numbering, ASalesAndASalesReturnMayShareANumber) {
    const QString sale = createNewDocument(c, DocKind::Sales, s, today).number;
    const QString back = createNewDocument(c, DocKind::SalesReturn, s, today).number;
    ASSERT_EQ(sale, back); // both counters start alike
    // Voiding the return must touch only outbacklist: the sales header and its carry-over line
    // stay.
    ASSERT_TRUE(voidDocument(c, DocKind::SalesReturn, back, false, prompts(true)).done());
    EXPECT_EQ(count("select count(*) from outlist where intno = :p", {{"p", sale}}), 1);
    EXPECT_EQ(count("select count(*) from outdetail where mainintno = :p", {{"p", sale}}), 1);
    EXPECT_EQ(count("select count(*) from outbacklist where intno = :p", {{"p", back}}), 0);
}

// Closing an editor removes the blank lines it added to its own document only, and only while
// unposted: another document's blank line, or one another PC's editor added to this document, may
// be one that PC is about to type a code into, and a posted document's lines belong to the ledger.
TEST_F(Numbering, ClosingDeletesOnlyItsOwnUnpostedDocumentsBlankLines) {
    // posted is marked posted further down by setting pass directly.
    const QString mine = createNewDocument(c, DocKind::Sales, s, today).number;
    const QString other = createNewDocument(c, DocKind::Sales, s, today).number;
    const QString posted = createNewDocument(c, DocKind::DomesticOrder, s, today).number;
    // myBlank and the row 0000000901 are this editor's own blank lines of mine, the only two that
    // may go.
    const QString myBlank = addEmptyLine(c, DocKind::Sales, mine);
    // A blank line that belongs to no document is passed to the call and must stay.
    exec("insert into outdetail (intno, mainintno, spmc) values ('0000000900', '', '')"); // no document
    c.exec("insert into outdetail (intno, mainintno, spmc) values ('0000000901', :p, '')", {{"p", mine}});
    const QString otherBlank = addEmptyLine(c, DocKind::Sales, other);
    const QString postedLine = addEmptyLine(c, DocKind::DomesticOrder, posted);
    // Marks the order posted straight in the table, so deleting its blank line must be refused.
    c.exec("update dhlist set pass = :t where intno = :p", {{"t", true}, {"p", posted}});
    // Not in the list passed below, so it stays even though it belongs to mine.
    const QString theirBlank = addEmptyLine(c, DocKind::Sales, mine); // another PC's 新增

    // Of the four keys passed, only myBlank and 0000000901 belong to mine, so the count is 2.
    EXPECT_EQ(deleteEmptyLines(c, DocKind::Sales, mine, {myBlank, "0000000901", otherBlank, "0000000900"}), 2);
    // the carry-over line and the other PC's blank line
    EXPECT_EQ(count("select count(*) from outdetail where mainintno = :p", {{"p", mine}}), 2);
    EXPECT_EQ(text("outdetail", "mainintno", "intno", theirBlank), mine);
    EXPECT_EQ(text("outdetail", "mainintno", "intno", otherBlank), other);
    EXPECT_EQ(count("select count(*) from outdetail where intno = '0000000900'"), 1);
    // A posted document gives up none of its lines, even one named in the list.
    EXPECT_EQ(deleteEmptyLines(c, DocKind::DomesticOrder, posted, {postedLine}), 0);
    EXPECT_EQ(text("dhdetail", "mainintno", "intno", postedLine), posted);
    EXPECT_EQ(count("select count(*) from outdetail where intno = :p", {{"p", myBlank}}), 0);
}

// A counter that points at a number in use (a month end run twice, a number given back after another
// document was numbered) moves past it instead of failing every new document of the kind.
TEST_F(Numbering, ADrawPassesOverNumbersInUse) {
    // Every kind with its header table. SalesFromOrder shares outlist with Sales.
    struct Case {
        NumberKind kind;
        const char *table;
    };
    const Case cases[] = {{NumberKind::Sales, "outlist"},
                          {NumberKind::SalesReturn, "outbacklist"},
                          {NumberKind::DomesticOrder, "dhlist"},
                          {NumberKind::Purchase, "inlist"},
                          {NumberKind::PurchaseReturn, "inbacklist"},
                          {NumberKind::Payment, "putlist"},
                          {NumberKind::Transfer, "tranlist"},
                          {NumberKind::Quotation, "bjlist"},
                          {NumberKind::ExportOrder, "planlist"},
                          {NumberKind::ExportDocs, "outwlist"},
                          {NumberKind::SalesFromOrder, "outlist"}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.table);
        const QString table = QString::fromLatin1(k.table);
        // Empties the table so only the three inserted numbers are in use.
        c.exec(QStringLiteral("delete from %1").arg(table));
        setCounter(table, yymm() + "000001");
        // the first three numbers of the counter are in use
        for (qint64 v = 1; v <= 3; ++v)
            c.exec(QStringLiteral("insert into %1 (intno) values (:p)").arg(table),
                   {{"p", formatDocNumber(k.kind, counterYearMonth(today) * qint64(1000000) + v, today)}});
        // The draw skips the three numbers in use and returns the fourth, and the counter ends
        // past it at sequence 5.
        const QString n = takeDocNumber(c, k.kind, today);
        EXPECT_EQ(n, formatDocNumber(k.kind, counterYearMonth(today) * qint64(1000000) + 4, today));
        EXPECT_EQ(counter(table).toLongLong(), counterYearMonth(today) * qint64(1000000) + 5);
    }
}

// For each goods kind, three numbers are drawn, then every counter is set back to this month's
// first number. New documents must still be created without throwing, and with none of the numbers
// already used.
TEST_F(Numbering, MonthEndRunTwiceLeavesNewDocumentsOpening) {
    for (DocKind kind : goodsDocKinds()) {
        SCOPED_TRACE(qPrintable(docKind(kind).headerTable));
        QStringList numbers;
        for (int i = 0; i < 3; ++i)
            numbers << createNewDocument(c, kind, s, today).number;
        // the month end sends every counter back to this month's first number
        c.exec("update nextno set intno = :p", {{"p", yymm() + "000001"}});
        QString next;
        ASSERT_NO_THROW(next = createNewDocument(c, kind, s, today).number);
        EXPECT_FALSE(numbers.contains(next));
        ASSERT_NO_THROW(createNewDocument(c, kind, s, today));
    }
}

// 作废 gives the number back only while the counter still stands right after it.
TEST_F(Numbering, GiveBackOnlyWhileTheCounterStandsRightAfterTheNumber) {
    const OperatorPrompts yes = prompts(true);
    // a and b are drawn in turn, so after b the counter no longer stands right after a.
    const QString a = createNewDocument(c, DocKind::Sales, s, today).number;
    const QString b = createNewDocument(c, DocKind::Sales, s, today).number;
    const QString afterB = counter("outlist");
    ASSERT_TRUE(voidDocument(c, DocKind::Sales, a, true, yes).done());
    // Voiding a with give-back leaves the counter where b left it, and a direct give-back of a is
    // refused.
    EXPECT_EQ(counter("outlist"), afterB); // b was numbered in between
    EXPECT_FALSE(giveBackDocNumber(c, NumberKind::Sales, a, today));
    // d is the newest number, so voiding it moves the counter back and the next document gets d
    // again.
    const QString d = createNewDocument(c, DocKind::Sales, s, today).number;
    EXPECT_NE(d, b);
    ASSERT_TRUE(voidDocument(c, DocKind::Sales, d, true, yes).done());
    EXPECT_EQ(createNewDocument(c, DocKind::Sales, s, today).number, d); // right after: given back
}

// Line keys come from a counter that only moves forward: a deleted line's key is not drawn again.
TEST_F(Numbering, LineKeysAreNeverDrawnTwice) {
    // Line keys come from a forward-only counter, not from the highest key in the table as
    // nextLineKey does.
    const QString no = createNewDocument(c, DocKind::Sales, s, today).number;
    const QString first = addEmptyLine(c, DocKind::Sales, no);
    c.exec("delete from outdetail where intno = :p", {{"p", first}});
    const QString second = addEmptyLine(c, DocKind::Sales, no);
    EXPECT_GT(second, first);
    // keys written by other means count as well
    exec("insert into outdetail (intno, mainintno) values ('0000000500', 'x')");
    EXPECT_EQ(addEmptyLine(c, DocKind::Sales, no), "0000000501");
    // After the rows at or above 500 are deleted, the counter remembers 501 and gives 0000000502.
    c.exec("delete from outdetail where intno >= '0000000500'");
    EXPECT_EQ(addEmptyLine(c, DocKind::Sales, no), "0000000502");
    // the longest line table keeps a counter of its own
    EXPECT_EQ(keyCounterName("outbackdetail").size(), 12);
    EXPECT_NE(keyCounterName("outbackdetail"), keyCounterName("outdetail"));
}

// 新增 adds an empty line under the next key of the whole table; a rate chosen in the header reaches
// every line but the carry-over line.
TEST_F(Numbering, NewLinesAndHeaderRatesLeaveTheCarryOverLineAlone) {
    // A sales document is created with its carry-over line; the line added next belongs to it.
    const NewDocument d = createNewDocument(c, DocKind::Sales, s, today);
    const QString table = docKind(DocKind::Sales).lineTable;
    // The carry-over line is found by its name; its key is passed below as the line the rates must
    // skip.
    const QString carry = text(table, "intno", "spmc", kCarryOverName);
    const QString added = addEmptyLine(c, DocKind::Sales, d.number);
    EXPECT_EQ(text(table, "mainintno", "intno", added), d.number);
    // The flag picks the column: true writes the rebate, false writes the tax rate, as the checks
    // below read them.
    applyRateToLines(c, DocKind::Sales, d.number, true, 85, carry);
    applyRateToLines(c, DocKind::Sales, d.number, false, 13, carry);
    // Reads one rate column of one line of the sales line table by key.
    const auto rate = [&](const char *col, const QString &key) {
        return c
            .scalar(QStringLiteral("select %1 from %2 where intno = :p").arg(QLatin1String(col), table),
                    {{"p", key}})
            .toDouble();
    };
    EXPECT_DOUBLE_EQ(rate("rebate", added), 85);
    EXPECT_DOUBLE_EQ(rate("taxrate", added), 13);
    EXPECT_NE(rate("rebate", carry), 85);
    EXPECT_NE(rate("taxrate", carry), 13);
}

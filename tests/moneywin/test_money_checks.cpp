/*
 * Checks the line-account rule of posting a receipt, payment or transfer through
 * postCheckedMoneyDocument on the fixture's connection. Each case builds a fresh document and may
 * add one extra line whose account code and amount are then overwritten. It snapshots the figures
 * and the document rows, then posts. A refused case must carry the expected message and leave both
 * snapshots unchanged, while an accepted case must mark the header posted. The last two tests fix
 * the order of checks: a declined confirmation returns before any line is examined, and an already
 * posted document gets the posting's own refusal before its blanked account line is considered.
 */
#include "accounts/moneychecks.h"
#include "accounts/moneyfixture.h"

namespace mx::test {

using MoneyChecks = MoneyFixture;

namespace {

// One scenario: the document's starting lines, then an optional extra line whose account code and
// amount are set after it is added.
struct LineCase {
    const char *name;
    QList<MoneyLine> lines;
    const char *emptyAccountLine; // a line's account code overwritten afterwards (nullptr: none)
    double amountOfThatLine;
    QString refusal; // empty: the posting goes through
};

// Codes are matched exactly. An empty code with a non-zero amount is refused, and so are an
// unknown code and codes that differ from an existing account only by a trailing blank or by
// letter case. An empty line with amount 0 goes through, and so do fully accounted lines.
QList<LineCase> lineCases() {
    return {
        {"amount without account", {{"101", 300, 0, 1}}, "", 50, kLineWithoutAccount},
        {"unknown account", {{"101", 300, 0, 1}}, "999", 50, unknownLineAccountMessage("999")},
        {"account with a trailing blank",
         {{"101", 300, 0, 1}},
         "101 ",
         50,
         unknownLineAccountMessage("101 ")},
        {"account in other letter case", {{"101", 300, 0, 1}}, "ab", 50, unknownLineAccountMessage("ab")},
        {"empty line without amount", {{"101", 300, 0, 1}}, "", 0, {}},
        {"accounts on every line", {{"101", 300, 0, 1}, {"102", 200, 0, 1}}, nullptr, 0, {}},
    };
}

} // namespace

TEST_F(MoneyChecks, LinesWithoutAnExistingAccountAreRefusedBeforeAnyWrite) {
    // Account AB exists so that the case with code ab shows the lookup does not fold letter case.
    exec("insert into bank (intno, id, name, balance) values ('0000000009', 'AB', '大写', 0)");
    for (DocKind kind : {DocKind::Receipt, DocKind::Payment, DocKind::Transfer}) {
        for (const LineCase &k : lineCases()) {
            SCOPED_TRACE(std::string(docKind(kind).billType.toStdString()) + " " + k.name);
            const QString no = newDoc(kind, k.lines);
            // A null pointer adds no line, while an empty string adds one with an empty code.
            if (k.emptyAccountLine) {
                const QString key = addMoneyLine(c, kind, no);
                c.exec(QStringLiteral("update %1 set sphh = :s, amount = :a where intno = :k")
                           .arg(docKind(kind).lineTable),
                       {{"s", QString::fromUtf8(k.emptyAccountLine)}, {"a", k.amountOfThatLine}, {"k", key}});
            }
            const auto before = figures();
            const QStringList rows = documentRows(kind, no);
            const MoneyActionResult r = postCheckedMoneyDocument(c, kind, no, boxes(kind), true, s, yes);
            if (k.refusal.isEmpty()) {
                EXPECT_TRUE(r.done());
                EXPECT_TRUE(value(docKind(kind).headerTable, "pass", "intno", no).toBool());
                continue;
            }
            EXPECT_EQ(r.action.outcome, DocOutcome::Refused);
            EXPECT_EQ(r.action.message, k.refusal);
            // Only a receipt's refusal carries kReceiptNotAvailable as its follow-up; payments and
            // transfers carry none.
            EXPECT_EQ(r.action.followUp, kind == DocKind::Receipt ? kReceiptNotAvailable : QString());
            // neither the party nor any account moved, and the document is as it was
            EXPECT_EQ(changes(before, figures()), (QMap<QString, double>{}));
            EXPECT_EQ(documentRows(kind, no), rows);
        }
    }
}

TEST_F(MoneyChecks, CancelInTheQuestionChecksNothing) {
    // The single line has no account and would be refused with kLineWithoutAccount. A Cancelled
    // outcome with no message therefore shows that the question comes before every check.
    const QString no = newDoc(DocKind::Payment, {{"", 100, 0, 1}});
    OperatorPrompts no_;
    no_.confirm = [](const QString &) { return false; };
    const MoneyActionResult r =
        postCheckedMoneyDocument(c, DocKind::Payment, no, boxes(DocKind::Payment), true, s, no_);
    EXPECT_EQ(r.action.outcome, DocOutcome::Cancelled);
    EXPECT_TRUE(r.action.message.isEmpty());
}

TEST_F(MoneyChecks, APostedDocumentIsRefusedInThePostingsOwnWords) {
    const QString no = newDoc(DocKind::Payment, {{"101", 100, 0, 1}});
    ASSERT_TRUE(
        postCheckedMoneyDocument(c, DocKind::Payment, no, boxes(DocKind::Payment), true, s, yes).done());
    // If lines were checked first, the blanked account would produce the line refusal; the
    // expected text is the already-posted one instead.
    c.exec(QStringLiteral("update putdetail set sphh = '' where mainintno = :p"), {{"p", no}});
    books.emplace(c); // written around the documents: the books start here
    const MoneyActionResult r =
        postCheckedMoneyDocument(c, DocKind::Payment, no, boxes(DocKind::Payment), true, s, yes);
    EXPECT_EQ(r.action.message, QStringLiteral("该单据已过帐,不能再过帐！"));
}

} // namespace mx::test

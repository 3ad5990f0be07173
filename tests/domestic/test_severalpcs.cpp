#include "fixture.h"

#include "data/numbering.h"
#include "domestic/docnumber.h"
#include "domestic/document.h"
#include "domestic/posting.h"
#include "domestic/reversal.h"

#include <memory>

using namespace mx;
using namespace mx::test;

namespace {

// Two PCs on one database: this fixture's connection is the first, `other` the second.
class SeveralPCs : public DomesticFixture {
protected:
    QDate today = QDate::currentDate();
    std::unique_ptr<Connection> other;
    Session otherSession;

    void SetUp() override {
        DomesticFixture::SetUp();
        other = home.openSecondConnection();
        otherSession.OperatorNo = kAdministratorNo;
    }
};

} // namespace

// The first PC opens a new document, the second PC opens the next one, then the first voids its
// own: the number is not given back (the counter no longer stands right after it), and new
// documents keep opening on both PCs.
TEST_F(SeveralPCs, GiveBackAfterAnotherPCsDocumentLeavesNewDocumentsOpening) {
    for (DocKind kind : {DocKind::Sales, DocKind::SalesReturn, DocKind::DomesticOrder}) {
        SCOPED_TRACE(qPrintable(docKind(kind).headerTable));
        const QString mine = createNewDocument(c, kind, s, today).number;
        const QString theirs = createNewDocument(*other, kind, otherSession, today).number;
        ASSERT_TRUE(voidDocument(c, kind, mine, true, prompts(true)).done());

        QSet<QString> numbers = {theirs};
        for (int i = 0; i < 2; ++i) {
            QString a, b;
            ASSERT_NO_THROW(a = createNewDocument(c, kind, s, today).number);
            ASSERT_NO_THROW(b = createNewDocument(*other, kind, otherSession, today).number);
            EXPECT_FALSE(numbers.contains(a));
            numbers.insert(a);
            EXPECT_FALSE(numbers.contains(b));
            numbers.insert(b);
        }
    }
}

// The second PC closes its editor while the first PC's new line is still blank: the blank line
// survives, the first PC's sample lands in it and is posted, and no key is drawn twice.
TEST_F(SeveralPCs, ClosingAnEditorLeavesAnotherPCsBlankLine) {
    const QString mine = newDoc(DocKind::Sales, "C01");
    const QString myLine = addEmptyLine(c, DocKind::Sales, mine); // 新增: blank until a code is typed

    const QString theirs = createNewDocument(*other, DocKind::Sales, otherSession, today).number;
    const QString theirLine = addEmptyLine(*other, DocKind::Sales, theirs);
    deleteEmptyLines(*other, DocKind::Sales, theirs, {theirLine}); // the second PC closes its editor

    ASSERT_EQ(text("outdetail", "mainintno", "intno", myLine), mine);
    // the second PC opens a new document: none of its keys is one the first PC holds
    const QString next = createNewDocument(*other, DocKind::Sales, otherSession, today).number;
    const QString nextLine = addEmptyLine(*other, DocKind::Sales, next);
    EXPECT_NE(nextLine, myLine);
    EXPECT_EQ(count("select count(*) from outdetail where intno = :p", {{"p", myLine}}), 1);
    EXPECT_EQ(text("outdetail", "mainintno", "intno", myLine), mine);

    // the first PC types its sample into its line and posts the whole document
    c.exec("update outdetail set spintno = '0000000001', spmc = '茶杯', sl = 3, dj_n = 10, rebate = 100 "
           "where intno = :p",
           {{"p", myLine}});
    const double stock = num("product", "sl", "intno", "0000000001");
    ASSERT_TRUE(
        postDocument(c, DocKind::Sales, mine, editor(DocKind::Sales, mine, "C01"), s, prompts()).done());
    EXPECT_DOUBLE_EQ(num("product", "sl", "intno", "0000000001"), stock - 3);
    EXPECT_DOUBLE_EQ(num("outlist", "amount", "intno", mine), 30);
    EXPECT_EQ(text("outdetail", "mainintno", "intno", nextLine), next);
}

// Line keys drawn on two PCs in turn, with lines deleted in between, are never drawn twice.
TEST_F(SeveralPCs, LineKeysAreNotReusedAcrossPCs) {
    const QString mine = createNewDocument(c, DocKind::Purchase, s, today).number;
    const QString theirs = createNewDocument(*other, DocKind::Purchase, otherSession, today).number;
    QSet<QString> drawn;
    for (int i = 0; i < 5; ++i) {
        const QString a = addEmptyLine(c, DocKind::Purchase, mine);
        // the highest line goes (删除 on the first PC) before the second PC draws
        c.exec("delete from indetail where intno = :p", {{"p", a}});
        const QString b = addEmptyLine(*other, DocKind::Purchase, theirs);
        EXPECT_FALSE(drawn.contains(a));
        drawn.insert(a);
        EXPECT_FALSE(drawn.contains(b));
        drawn.insert(b);
    }
}

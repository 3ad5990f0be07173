// 数据整理's purge on an office that several PCs share: it removes the blank lines (no name and
// nothing else typed) of unposted documents nobody has open, and nothing else: not a posted line
// without a name, which the ledgers count, not a nameless line that holds what was typed, and not the
// line another PC's editor is typing into. Once that editor has closed, its document's blank lines
// go too.
#include "admin/backup.h"
#include "admin/period.h"
#include "data/connection.h"
#include "data/dm.h"
#include "data/dochold.h"
#include "data/errors.h"
#include "domestic/document.h"
#include "domestic/posting.h"
#include "domestic/recalc.h"
#include "export/exportdocs.h"
#include "export/ui/exportrows.h"
#include "kit/ui/documentwatch.h"
#include "shell/session.h"
#include "support/books.h"
#include "support/office.h"
#include "support/testhome.h"

#include <gtest/gtest.h>

#include <QSqlQuery>
#include <memory>

using namespace mx;

namespace {

QString S(const char *s) { return QString::fromUtf8(s); }

Session administrator() {
    Session s;
    s.OperatorNo = kAdministratorNo;
    return s;
}

OperatorPrompts yes() {
    OperatorPrompts p;
    p.confirm = [](const QString &) { return true; };
    p.inform = [](const QString &) {};
    return p;
}

// A line of goods of a sale as typed, with or without a name.
QString typeSaleLine(Connection &c, const QString &no, const QString &sample, const QString &name) {
    const QString line = addEmptyLine(c, DocKind::Sales, no);
    c.exec(S("update outdetail set spintno = :s, spmc = :n, ss = 1, sl_s = 12, sl = 12, dj_n = 5, rebate = 100, "
             "taxrate = 0 where intno = :k"),
           {{"s", sample}, {"n", name}, {"k", line}});
    return line;
}

QString newSale(Connection &c, const QString &customer) {
    Session s = administrator();
    const QString no = createNewDocument(c, DocKind::Sales, s, QDate::currentDate()).number;
    if (!lookupParty(c, DocKind::Sales, no, customer).found)
        throw Refusal(S("no customer"));
    c.exec(S("update outlist set bankid = '101' where intno = :n"), {{"n", no}});
    return no;
}

// A line of a quotation: 添加, then what was typed into it (column -> value).
QString quotationLine(Connection &c, const QString &no, const QVariantMap &typed) {
    const QString line = addExportLine(c, ExportKind::Quotation, no);
    for (auto it = typed.cbegin(); it != typed.cend(); ++it)
        c.exec(S("update bjdetail set %1 = :v where intno = :k").arg(it.key()), {{"v", it.value()}, {"k", line}});
    return line;
}

int rows(Connection &c, const QString &table, const QString &key) {
    return c.scalar(S("select count(*) from %1 where intno = :k").arg(table), {{"k", key}}).toInt();
}

// Another PC's editor on its document, as every editor holds the document it may change.
std::unique_ptr<DocumentWatch> editorOn(Connection &other, const QString &headerTable, const QString &docNo) {
    DocumentWatch::Editor e;
    e.editorClass = QStringLiteral("OtherPC");
    e.docNo = [docNo] { return docNo; };
    e.stored = [] { return true; };
    e.closing = [] { return false; };
    e.commitCell = [] {};
    e.cancelEdits = [] {};
    e.close = [] {};
    e.connection = &other;
    e.headerTable = headerTable;
    auto watch = std::make_unique<DocumentWatch>(e);
    watch->readNow();
    return watch;
}

} // namespace

TEST(Purge, LeavesPostedLinesTypedLinesAndWhatAnotherPCHasOpen) {
    test::TestHome home;
    Tfrdm &dm = home.dm();
    Connection &c = dm.ADOCon;
    const test::Made customer = test::addCustomer(dm, S("甲公司"), {{"id", S("1")}});
    const test::Made maker = test::addManufacturer(dm, S("丙厂"));
    SampleForm f;
    f.gsbh = S("G1");
    f.sphh = S("H1");
    f.spmc = S("杯子");
    f.sl_s = S("12");
    const QString cup = test::addSample(dm, maker, f);

    // a posted sale whose line of goods has no name, as an office carried over from a version whose
    // posting let such a line through holds it: the ledgers count it
    const QString posted = newSale(c, customer.code);
    const QString postedLine = typeSaleLine(c, posted, cup, S("杯子"));
    {
        EditorState st;
        st.currentLineKey = postedLine;
        st.boxes = storedBoxes(c, DocKind::Sales, posted);
        recalculate(c, DocKind::Sales, posted, st);
        st.boxes = storedBoxes(c, DocKind::Sales, posted);
        const DocActionResult r = postDocument(c, DocKind::Sales, posted, st, administrator(), yes());
        ASSERT_TRUE(r.done()) << r.message.toStdString();
    }
    c.exec(S("update outdetail set spmc = '' where intno = :k"), {{"k", postedLine}});
    // an unposted sale nobody has open: a blank line, and one whose name was cleared after its figures
    const QString open = newSale(c, customer.code);
    const QString blankSaleLine = typeSaleLine(c, open, QString(), S(""));
    c.exec(S("update outdetail set ss = 0, sl_s = 0, sl = 0, dj_n = 0 where intno = :k"), {{"k", blankSaleLine}});
    const QString figuresLine = typeSaleLine(c, open, cup, S(""));

    // an unposted quotation nobody has open: a blank line, a nameless one with an article number
    // typed, one never given a name (NULL)
    const QString quoted = createExportDocument(c, ExportKind::Quotation, QDate::currentDate());
    const QString blankQuoteLine = quotationLine(c, quoted, {{S("spmc"), S("")}});
    const QString articleLine = quotationLine(c, quoted, {{S("spmc"), S("")}, {S("sphh"), S("H9")}});
    const QString neverNamed = quotationLine(c, quoted, {});
    // a quotation another PC's editor has open, whose operator has just cleared a line's name
    auto other = home.openSecondConnection();
    const QString typing = createExportDocument(*other, ExportKind::Quotation, QDate::currentDate());
    const QString typedLine = quotationLine(*other, typing, {{S("spmc"), S("")}});
    auto editor = editorOn(*other, S("bjlist"), typing);
    const qint64 readAt = documentVersion(*other, S("bjlist"), typing);
    // a line of an order gone before it: nobody can open it
    c.exec(S("insert into plandetail (intno, mainintno, spmc) values ('0000009999', '9999999999', '')"));

    test::Books books(c);
    purgeBlankRows(c);

    const struct {
        const char *table;
        QString line;
        bool kept;
        const char *why;
    } expected[] = {
        {"outdetail", postedLine, true, "a posted line without a name"},
        {"outdetail", blankSaleLine, false, "a blank line of an unposted sale"},
        {"outdetail", figuresLine, true, "a nameless line with figures"},
        {"bjdetail", blankQuoteLine, false, "a blank line of an unposted quotation"},
        {"bjdetail", articleLine, true, "a nameless line with an article number"},
        {"bjdetail", neverNamed, true, "a line whose name is NULL"},
        {"bjdetail", typedLine, true, "the line another PC's editor has open"},
        {"plandetail", S("0000009999"), false, "a blank line of no document"},
    };
    for (const auto &e : expected)
        EXPECT_EQ(rows(c, S(e.table), e.line), e.kept ? 1 : 0) << e.why;
    EXPECT_EQ(books.faults().join(QLatin1Char('\n')).toStdString(), "");
    // the other PC's editor goes on with its document as it read it
    EXPECT_EQ(documentFate(*other, S("bjlist"), typing, readAt), DocumentFate::AsRead);

    // the other PC's editor closed: the next 数据整理 takes its blank line
    editor.reset();
    purgeBlankRows(c);
    EXPECT_EQ(rows(c, S("bjdetail"), typedLine), 0);
    EXPECT_EQ(rows(c, S("bjdetail"), articleLine), 1);
}

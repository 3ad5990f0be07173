// The Excel export of a document's lines: the header row, typed cells, the amounts right.
#include "../export/fixture.h"
#include "export/exportprint.h"
#include "catalogue/excelexport.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

using namespace mx;
using namespace mx::test;

namespace {

// Builds a QString from UTF-8 bytes; every literal goes through it so the Chinese captions compare
// as text.
QString S(const char *s) { return QString::fromUtf8(s); }

// Prints one member of the zip archive to stdout with unzip -p and waits up to 20 seconds; when
// unzip is not found the output is empty, which is why the tests look for it first and skip.
QString unzipped(const QString &file, const QString &member) {
    QProcess p;
    p.start(QStandardPaths::findExecutable(S("unzip")), {S("-p"), file, member});
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The sheet as text: a row per line, cells "A1=s:text" (string) or "B2=n:12.5" (number).
QStringList sheetCells(const QString &file) {
    // Shared strings in document order: a cell marked t="s" holds the index of its text in this
    // list, so positions must match the <si> entries one for one.
    QStringList shared;
    const QString ss = unzipped(file, S("xl/sharedStrings.xml"));
    // Non-greedy and matching across line ends, so each <si> is taken on its own even when its
    // text spans lines.
    static const QRegularExpression si(S("<si>(.*?)</si>"), QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression tags(S("<[^>]*>"));
    for (auto it = si.globalMatch(ss); it.hasNext();) {
        QString t = it.next().captured(1);
        // Strips inner tags such as <t> or rich-text runs, then undoes only the three entities
        // listed.
        t.remove(tags);
        t.replace(S("&amp;"), S("&")).replace(S("&lt;"), S("<")).replace(S("&gt;"), S(">"));
        shared << t;
    }
    const QString sheet = unzipped(file, S("xl/worksheets/sheet1.xml"));
    QStringList cells;
    static const QRegularExpression c(S("<c r=\"([A-Z]+[0-9]+)\"([^>]*)>(.*?)</c>"));
    static const QRegularExpression v(S("<v>(.*?)</v>"));
    for (auto it = c.globalMatch(sheet); it.hasNext();) {
        const auto m = it.next();
        // A formula is recognised before the cell type, so any cell with <f> becomes "=f:" plus
        // its raw content; otherwise <c r="B2" t="s"><v>3</v></c> gives "B2=s:" followed by shared
        // string 3, and an index past the end gives an empty text.
        const QString value = v.match(m.captured(3)).captured(1);
        if (m.captured(3).contains(S("<f>")))
            cells << m.captured(1) + S("=f:") + m.captured(3);
        else if (m.captured(2).contains(S("t=\"s\"")))
            cells << m.captured(1) + S("=s:") + shared.value(value.toInt());
        else
            cells << m.captured(1) + S("=n:") + value;
    }
    return cells;
}

class LinesToExcel : public ExportFixture {};

TEST_F(LinesToExcel, HeaderRowCaptionsAndTypedCells) {
    if (QStandardPaths::findExecutable(S("unzip")).isEmpty())
        GTEST_SKIP() << "unzip is not installed";
    header(ExportKind::Order, S("0000000001"));
    ExLine l;
    // sphh "=1+1" looks like a formula and must still arrive as a string cell, which the "=f:"
    // check below enforces.
    l.gsbh = S("G1"), l.sphh = S("=1+1"), l.spmc = S("茶杯"), l.ss = 10, l.sl_s = 12, l.sl = 120, l.dj = 2.5;
    line(ExportKind::Order, S("0000000001"), l);
    // Sets dj_j, amount and css on every plandetail row (only this one exists), so T2, S2 and U2
    // can be checked as 1.5, 300 and 4.
    c.exec("update plandetail set dj_j = 1.5, amount = 300, css = 4");
    const QString path = home.folder() + S("/lines.xlsx");
    QString error;
    ASSERT_TRUE(exportLinesToExcel(c, ExportKind::Order, S("0000000001"), path, true, &error))
        << error.toStdString();
    const QStringList cells = sheetCells(path);
    const QStringList head{S("A1=s:编号"), S("B1=s:货号"), S("C1=s:中文品名"), S("D1=s:英文品名"),
                           S("E1=s:中文包装形式"), S("F1=s:英文包装形式"), S("G1=s:长"), S("H1=s:宽"), S("I1=s:高"),
                           S("J1=s:内盒个数"), S("K1=s:数量/箱"), S("L1=s:PCS/DOZ"), S("M1=s:箱数"), S("N1=s:sl"),
                           S("O1=s:毛重"), S("P1=s:净重"), S("Q1=s:尺码"), S("R1=s:销售价"), S("S1=s:金额"),
                           S("T1=s:厂价"), S("U1=s:存货箱数"), S("V1=s:存货数量")};
    // With the amounts right the order sheet has 22 columns, A to V; the first 22 cells, read row
    // by row, must be exactly this header row in order.
    EXPECT_EQ(cells.mid(0, head.size()), head);
    for (const char *want : {"A2=s:G1", "B2=s:=1+1", "C2=s:茶杯", "M2=n:10", "N2=n:120", "R2=n:2.5", "S2=n:300",
                             "T2=n:1.5", "U2=n:4", "L2=s:PCS"})
        EXPECT_TRUE(cells.contains(S(want))) << want << "\n" << cells.join(' ').toStdString();
    for (const QString &cell : cells)
        EXPECT_FALSE(cell.contains(S("=f:"))) << cell.toStdString();
    // nothing else on the sheet
    EXPECT_FALSE(cells.join(' ').contains(S("A3=")));
}

// Without the amounts right each kind drops its price columns: the order goes from the 22 columns
// above to 19, the captions 销售价, 金额 and 厂价 and the fields dj, amount and dj_j disappear, and the
// line's dj of 8 must not appear as a number cell. The same file path and header number are reused
// for every kind.
TEST_F(LinesToExcel, WithoutTheAmountsRightNoPricesAreWritten) {
    if (QStandardPaths::findExecutable(S("unzip")).isEmpty())
        GTEST_SKIP() << "unzip is not installed";
    struct Case {
        ExportKind kind;
        int columns;
        const char *last;
    } cases[] = {{ExportKind::Quotation, 21, "备注"}, {ExportKind::Order, 19, "存货数量"},
                 {ExportKind::Shipping, 17, "尺码"}};
    for (const Case &k : cases) {
        header(k.kind, S("0000000009"));
        ExLine l;
        l.dj = 8;
        line(k.kind, S("0000000009"), l);
        const QVector<ExcelColumn> cols = excelColumns(k.kind, false);
        EXPECT_EQ(cols.size(), k.columns);
        EXPECT_EQ(cols.last().caption, S(k.last));
        for (const ExcelColumn &col : cols) {
            EXPECT_TRUE(col.field != S("dj") && col.field != S("amount") && col.field != S("dj_j"));
            // the quantity column keeps its field name as its header, in every kind
            if (col.field == S("sl"))
                EXPECT_EQ(col.caption, S("sl"));
        }
        const QString path = home.folder() + S("/noprices.xlsx");
        ASSERT_TRUE(exportLinesToExcel(c, k.kind, S("0000000009"), path, false));
        const QString all = sheetCells(path).join(' ');
        EXPECT_FALSE(all.contains(S("销售价")) || all.contains(S("金额")) || all.contains(S("厂价")));
        EXPECT_FALSE(all.contains(S("=n:8")));
    }
}

// The export runs before the unzip check, so writing an order without lines is tested even where
// unzip is missing; 22 cells is the header row alone.
TEST_F(LinesToExcel, AnOrderWithoutLinesGivesTheHeaderRowOnly) {
    header(ExportKind::Order, S("0000000002"));
    const QString path = home.folder() + S("/empty.xlsx");
    ASSERT_TRUE(exportLinesToExcel(c, ExportKind::Order, S("0000000002"), path, true));
    if (QStandardPaths::findExecutable(S("unzip")).isEmpty())
        GTEST_SKIP() << "unzip is not installed";
    const QStringList cells = sheetCells(path);
    EXPECT_EQ(cells.size(), 22);
    EXPECT_FALSE(cells.join(' ').contains(S("A2=")));
}

// The chosen name is trimmed, an existing .xlsx in any case is kept, ".XLS" gets only the missing
// "x" with its case left as typed, any other ending gets ".xlsx" appended, and an empty choice
// stays empty.
TEST(ExcelFileName, TheWorkbookExtensionIsAddedOnce) {
    struct Case {
        const char *chosen, *want;
    } cases[] = {{" a ", "a.xlsx"}, {"a.XLS", "a.XLSx"}, {"a.xlsx", "a.xlsx"}, {"b.Xlsx", "b.Xlsx"},
                 {"c.txt", "c.txt.xlsx"}, {"", ""}};
    for (const Case &k : cases)
        EXPECT_EQ(excelFileName(S(k.chosen)), S(k.want)) << k.chosen;
}

// The office's own database file under works/ must be refused as a target, with an error text; the
// test is skipped on PostgreSQL, where no such file exists.
TEST_F(LinesToExcel, TheDatabaseFileIsNeverAnExportTarget) {
    header(ExportKind::Order, S("0000000003"));
    const QString db = home.folder() + S("/works/mxdb.db");
    if (home.isPostgres())
        GTEST_SKIP() << "no database file on PostgreSQL";
    const QByteArray before = [&] {
        QFile f(db);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    QString error;
    EXPECT_FALSE(exportLinesToExcel(c, ExportKind::Order, S("0000000003"), db, true, &error));
    EXPECT_FALSE(error.isEmpty());
}

// The catalogue's export of the marked samples: a sample marked without a marking time comes
// first on either engine, then the samples in the order they were marked.
TEST_F(LinesToExcel, MarkedSamplesInTheSameOrderOnEitherEngine) {
    if (QStandardPaths::findExecutable(S("unzip")).isEmpty())
        GTEST_SKIP() << "unzip is not installed";
    // Product 0000000002 is marked with a time and product 0000000001 without one, so the sample
    // with no marking time has to be put first by the ordering itself.
    c.exec("update product set szbj = :t, sptime = :d where intno = '0000000002'",
           {{"t", true}, {"d", c.toDb(QDateTime(QDate(2026, 1, 2), QTime(9, 0)))}});
    c.exec("update product set szbj = :t, sptime = null where intno = '0000000001'", {{"t", true}});
    c.exec("insert into provider (intno, id, name) values ('000001', 'P1', 'F')");
    const QString path = home.folder() + S("/samples.xlsx");
    // writeSamplesWorkbook returns an error text, empty on success, and is given only the gsbh
    // column.
    const QString error = writeSamplesWorkbook(c, {S("gsbh")}, path);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    // the rows as written, strings inline
    const QString sheet = unzipped(path, S("xl/worksheets/sheet1.xml"));
    // This workbook writes its strings inline, so the raw sheet XML is searched; rows appear there
    // top to bottom, so G1 standing before G2 is the row order.
    const int g1 = sheet.indexOf(S(">G1<")), g2 = sheet.indexOf(S(">G2<"));
    EXPECT_TRUE(g1 >= 0 && g2 >= 0) << sheet.toStdString();
    EXPECT_LT(g1, g2) << sheet.toStdString();
}

} // namespace

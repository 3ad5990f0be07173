/*
 * Tests the catalogue's batch rules against each test's own database: marked samples imported into
 * document lines and into a customer's samples, deletion of listed samples, stock cartons and
 * marks, the Excel export of chosen fields, and saving mark templates. Providers and products are
 * inserted by plain SQL, and marked() reads the marked samples through the list dataset that the
 * imports take as input. SqlLines gives importIntoDocument the two callbacks an editor would give
 * it: one writes the current line by key and one moves to another key. The Excel checks unzip the
 * written workbook and read its sheet XML with regular expressions.
 */
#include "catalogue/batchactions.h"
#include "catalogue/cataloguelist.h"
#include "catalogue/excelexport.h"
#include "catalogue/marks.h"
#include "data/dataset.h"
#include "data/dm.h"
#include "data/errors.h"
#include "support/testhome.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace mx;
using namespace mx::test;

namespace {

QString S(const char *s) {
    return QString::fromUtf8(s);
}

// Zero-pads to ten digits, so key(7) is "0000000007". String order then matches numeric order,
// which the "order by intno" queries and the EXPECT_GT on keys rely on.
QString key(int n) {
    return QStringLiteral("%1").arg(n, 10, 10, QLatin1Char('0'));
}

// Every product from addSample points at this provider through pvintno. Its id F01 is what the
// customer import copies into pvid.
void addProvider(Connection &c) {
    c.exec(S("insert into provider (intno, id, name) values ('000001', 'F01', :n)"), {{"n", S("一厂")}});
}

// Sample n gets gsbh G%05d, sphh Hn, dj_j 1.5n and dj 2.5n, so n=2 gives G00002 with prices 3 and
// 5. Each sample also gets sptj 0.05 and l 60, and szbj holds the mark. sl, sl_s and ss feed
// computeStockCartons.
void addSample(Connection &c, int n, bool marked, double sl = 0, double sl_s = 12, double ss = 0) {
    c.exec(S("insert into product (intno, gsbh, sphh, spmc, pvintno, dj_j, dj, sl_s, sl, ss, sptj, l, szbj) "
             "values (:a, :b, :c, :d, '000001', :e, :f, :g, :h, :i, :j, :k, :m)"),
           {{"a", key(n)},
            {"b", QStringLiteral("G%1").arg(n, 5, 10, QLatin1Char('0'))},
            {"c", QStringLiteral("H%1").arg(n)},
            {"d", S("品") + QString::number(n)},
            {"e", 1.5 * n},
            {"f", 2.5 * n},
            {"g", sl_s},
            {"h", sl},
            {"i", ss},
            {"j", 0.05},
            {"k", 60.0},
            {"m", marked}});
}

// Opens the marked-samples list on dm's Aqkcsp dataset and returns its rows as maps, which is the
// form the import functions take.
QVector<QVariantMap> marked(Tfrdm &dm) {
    openMarkedList(*dm.Aqkcsp);
    return listRows(*dm.Aqkcsp);
}

int count(Connection &c, const QString &sql, const QVariantMap &p = {}) {
    return c.scalar(sql, p).toInt();
}

// A document's lines reached by key, as an editor's current line would be.
struct SqlLines {
    Connection &c;
    QString table;
    // Key of the line that writeCurrent updates. If it is empty, the document has no current line.
    QString current;
    int refuseAt = -1; // the write that finds the line read-only
    // Counts every call to writeCurrent, including the refused one, so refuseAt 1 refuses the
    // second write.
    int writes = 0;
    // The callbacks capture this, so the SqlLines object must outlive the import. importLines
    // keeps it on its stack for the whole call.
    DocumentLines lines(const QString &docNo) {
        DocumentLines d;
        d.docNo = docNo;
        d.hasCurrentLine = !current.isEmpty();
        d.writeCurrent = [this](const LineFields &f) {
            // With the default refuseAt of -1 the count never matches, and every write goes
            // through.
            if (writes++ == refuseAt)
                return false;
            QStringList sets;
            QVariantMap p{{S("key"), current}};
            // Each value is bound to its own placeholder (v0, v1, and so on). Only the column
            // names from f are pasted into the SQL text.
            for (int i = 0; i < f.size(); ++i) {
                sets << f[i].first + S("=:v") + QString::number(i);
                p.insert(S("v") + QString::number(i), f[i].second);
            }
            c.exec(S("update %1 set %2 where intno=:key").arg(table, sets.join(S(","))), p);
            return true;
        };
        // After the import moves to a line it has added, later writes update that key.
        d.moveTo = [this](const QString &key) { current = key; };
        return d;
    }
};

// Returns what importIntoDocument returns. The tests compare it with the key of the last line, the
// empty one.
QString importLines(Connection &c, ImportKind kind, const char *table, const QString &docNo,
                    const QString &current, const QVector<QVariantMap> &samples, int refuseAt = -1) {
    SqlLines l{c, S(table), current, refuseAt};
    return importIntoDocument(c, kind, samples, l.lines(docNo));
}

// Each test gets a fresh TestHome, and its dm() and folder() are where every test reads and
// writes.
class Batch : public ::testing::Test {
protected:
    TestHome home;
};

} // namespace

// There are 200 marked samples and one unmarked sample. The current line key(1) takes sample 1,
// keys 2 to 200 take samples 2 to 200, and key(201) is the empty line, so there are 201 rows.
TEST_F(Batch, ImportTakesAtMostTwoHundredSamples) {
    Tfrdm &dm = home.dm();
    Connection &c = dm.ADOCon;
    addProvider(c);
    for (int n = 1; n <= 201; ++n)
        addSample(c, n, n <= 200);
    c.exec(S("insert into bjdetail (intno, mainintno) values (:a, 'Q1')"), {{"a", key(1)}});
    // 200: every sample a line, and the empty line at the end
    const QString last = importLines(c, ImportKind::Quotation, "bjdetail", S("Q1"), key(1), marked(dm));
    EXPECT_EQ(count(c, S("select count(*) from bjdetail")), 201);
    EXPECT_EQ(last, key(201));
    // 201: refused before anything is written
    c.exec(S("update product set szbj=:t"), {{"t", true}});
    try {
        importLines(c, ImportKind::Quotation, "bjdetail", S("Q1"), last, marked(dm));
        FAIL() << "201 samples imported";
    } catch (const Refusal &r) {
        EXPECT_EQ(r.message(), BatchMsg::TooMany);
    }
    EXPECT_EQ(count(c, S("select count(*) from bjdetail")), 201);
    EXPECT_THROW(importIntoCustomerSamples(c, S("000001"), marked(dm)), Refusal);
    EXPECT_EQ(count(c, S("select count(*) from cproduct")), 0);
}

// Each case writes to its own table, so keys key(1) and key(2) are fresh in every pass.
TEST_F(Batch, TwoSamplesFillTheCurrentLineAndOneNewLineAndLeaveAnEmptyLine) {
    const struct {
        ImportKind kind;
        const char *table;
        bool sizes; // the product sizes l1, w1, h1 are written
    } cases[] = {
        {ImportKind::Quotation, "bjdetail", true},
        {ImportKind::Order, "plandetail", false},
        {ImportKind::Document, "outwdetail", false},
    };
    Tfrdm &dm = home.dm();
    Connection &c = dm.ADOCon;
    addProvider(c);
    addSample(c, 1, true);
    addSample(c, 2, true);
    // l1 and spds are set on every product. l1 is checked only where sizes is true, and spds is
    // checked to stay empty in the lines.
    c.exec(S("update product set l1=7, spds='DOZ'"));
    for (const auto &cs : cases) {
        SCOPED_TRACE(cs.table);
        const QString t = S(cs.table);
        // an earlier document's line and the current line, which already holds something
        c.exec(S("insert into %1 (intno, mainintno, gsbh) values (:a, 'D0', 'OLD')").arg(t), {{"a", key(1)}});
        c.exec(S("insert into %1 (intno, mainintno, gsbh, ss) values (:a, 'D1', 'X', 9)").arg(t),
               {{"a", key(2)}});
        // The current line key(2) is overwritten with sample 1: its gsbh X and ss 9 are replaced.
        // Sample 2 goes into new line key(3), and key(4) is the empty line, so last is key(4).
        // Each imported line gets ss 1, the sample's dj (2.5 and 5) and its l of 60.
        const QString last = importLines(c, cs.kind, cs.table, S("D1"), key(2), marked(dm));
        EXPECT_EQ(last, key(4));
        QSqlQuery q =
            c.exec(S("select intno, mainintno, gsbh, spintno, ss, dj, l, spds from %1 where mainintno='D1' "
                     "order by intno")
                       .arg(t));
        QStringList rows;
        while (q.next())
            rows << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                q.value(3).toString(), q.value(4).toString(), q.value(5).toString(),
                                q.value(6).toString(), q.value(7).toString()}
                        .join(S("|"));
        // spds is not written by the imports
        EXPECT_EQ(
            rows.join(S("\n")).toStdString(),
            (QStringList{key(2) + S("|D1|G00001|") + key(1) + S("|1|2.5|60|"),
                         key(3) + S("|D1|G00002|") + key(2) + S("|1|5|60|"), key(4) + S("|D1|||0|0|0|")})
                .join(S("\n"))
                .toStdString());
        // The line of document D0 is outside the import and keeps OLD.
        EXPECT_EQ(c.scalar(S("select gsbh from %1 where intno=:a").arg(t), {{"a", key(1)}}).toString(),
                  S("OLD"));
        if (cs.sizes)
            EXPECT_EQ(c.scalar(S("select l1 from %1 where intno=:a").arg(t), {{"a", key(2)}}).toDouble(),
                      7.0);
    }
}

// With no marked sample, not even an empty line is added, so the one current line stays alone.
TEST_F(Batch, NoMarkedSampleWritesNothing) {
    Tfrdm &dm = home.dm();
    Connection &c = dm.ADOCon;
    addProvider(c);
    addSample(c, 1, false);
    c.exec(S("insert into bjdetail (intno, mainintno) values (:a, 'Q1')"), {{"a", key(1)}});
    importLines(c, ImportKind::Quotation, "bjdetail", S("Q1"), key(1), marked(dm));
    EXPECT_EQ(count(c, S("select count(*) from bjdetail")), 1);
}

// A sample already held by C1 is skipped: the second call adds 0, and marking sample 3 adds just
// that one. The C2 row for sample 1 does not stop C1 from getting it.
TEST_F(Batch, CustomerImportTwiceAddsEachSampleOnce) {
    Tfrdm &dm = home.dm();
    Connection &c = dm.ADOCon;
    addProvider(c);
    addSample(c, 1, true);
    addSample(c, 2, true);
    addSample(c, 3, false);
    // another customer's rows do not count
    c.exec(S("insert into cproduct (intno, cuintno, spintno) values (:a, 'C2', :b)"),
           {{"a", key(1)}, {"b", key(1)}});
    EXPECT_EQ(importIntoCustomerSamples(c, S("C1"), marked(dm)), 2);
    EXPECT_EQ(importIntoCustomerSamples(c, S("C1"), marked(dm)), 0);
    c.exec(S("update product set szbj=:t where intno=:k"), {{"t", true}, {"k", key(3)}});
    EXPECT_EQ(importIntoCustomerSamples(c, S("C1"), marked(dm)), 1);
    EXPECT_EQ(count(c, S("select count(*) from cproduct where cuintno='C1'")), 3);
    EXPECT_EQ(count(c, S("select count(distinct spintno) from cproduct where cuintno='C1'")), 3);
    QSqlQuery q =
        c.exec(S("select intno, gsbh, ss, dj_j, pvid from cproduct where cuintno='C1' and spintno=:k"),
               {{"k", key(2)}});
    // Sample 2's row has a ten-character key of its own, the product's ss of 0, dj_j 1.5*2 = 3 and
    // the provider id F01.
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString().size(), 10);
    EXPECT_EQ(q.value(1).toString(), S("G00002"));
    EXPECT_EQ(q.value(2).toDouble(), 0.0);
    EXPECT_EQ(q.value(3).toDouble(), 3.0);
    EXPECT_EQ(q.value(4).toString(), S("F01"));
}

// Samples 1 to 3 are marked and listed. Each sample also has a customer row, to check that those
// rows go with it.
TEST_F(Batch, DeleteRemovesExactlyTheListedSamples) {
    Tfrdm &dm = home.dm();
    Connection &c = dm.ADOCon;
    addProvider(c);
    for (int n = 1; n <= 4; ++n)
        addSample(c, n, n <= 3);
    for (int n = 1; n <= 4; ++n)
        c.exec(S("insert into cproduct (intno, cuintno, spintno) values (:a, 'C1', :b)"),
               {{"a", key(n)}, {"b", key(n)}});
    QStringList listedKeys;
    for (const QVariantMap &r : marked(dm))
        listedKeys << r.value(S("intno")).toString();
    ASSERT_EQ(listedKeys, (QStringList{key(1), key(2), key(3)}));
    // after the list was confirmed: another PC marks sample 4 and unmarks sample 3
    c.exec(S("update product set szbj=:t where intno=:k"), {{"t", true}, {"k", key(4)}});
    c.exec(S("update product set szbj=:t where intno=:k"), {{"t", false}, {"k", key(3)}});
    // Only listed keys that are still marked go. Sample 3 was unmarked after listing and stays;
    // sample 4 was never listed and stays. The customer rows of samples 1 and 2 go with them,
    // leaving 2.
    deleteMarkedSamples(c, listedKeys);
    QSqlQuery q = c.exec(S("select intno from product order by intno"));
    QStringList left;
    while (q.next())
        left << q.value(0).toString();
    EXPECT_EQ(left, (QStringList{key(3), key(4)}));
    EXPECT_EQ(count(c, S("select count(*) from cproduct")), 2);
}

// The extra arguments are sl, sl_s and ss. The cartons come from sl / sl_s: 30/12 = 2.5 and 24/12
// = 2.0. Sample 3 has sl_s 0, so its ss keeps 4.
TEST_F(Batch, MarksAndStockCartons) {
    Tfrdm &dm = home.dm();
    Connection &c = dm.ADOCon;
    addProvider(c);
    addSample(c, 1, true, 30, 12, 4);
    addSample(c, 2, false, 24, 12, 4);
    addSample(c, 3, false, 10, 0, 4);
    computeStockCartons(c);
    const QVariantMap p{{"a", key(1)}, {"b", key(2)}, {"c", key(3)}};
    EXPECT_DOUBLE_EQ(c.scalar(S("select ss from product where intno=:a"), p).toDouble(), 2.5);
    EXPECT_DOUBLE_EQ(c.scalar(S("select ss from product where intno=:b"), p).toDouble(), 2.0);
    EXPECT_DOUBLE_EQ(c.scalar(S("select ss from product where intno=:c"), p).toDouble(), 4.0);
    // Sample 1 was already marked, so marking sample 2 makes two marked samples.
    markSamples(c, {key(2)});
    EXPECT_EQ(count(c, S("select count(*) from product where szbj=:t"), {{"t", true}}), 2);
    clearAllMarks(c);
    EXPECT_EQ(count(c, S("select count(*) from product where szbj=:t"), {{"t", true}}), 0);
}

namespace {

// Runs the unzip command with -p, which writes the member to standard output, and waits up to 30
// seconds. A missing member gives an empty result.
QByteArray unzipMember(const QString &zip, const QString &member) {
    QProcess p;
    p.start(S("unzip"), {S("-p"), zip, member});
    p.waitForFinished(30000);
    return p.readAllStandardOutput();
}

// A cell of the sheet as written: its kind ("s" text, "n" number, "f" formula) and value.
struct Cell {
    QString kind, value;
    bool operator==(const Cell &o) const { return kind == o.kind && value == o.value; }
};
// Lets gtest print a mismatched Cell as kind:value.
std::ostream &operator<<(std::ostream &os, const Cell &c) {
    return os << c.kind.toStdString() << ":" << c.value.toStdString();
}

// Maps each cell reference such as A1 to its kind and value. Shared strings are collected in file
// order, so the index in a cell's v element picks its text. An index out of range gives an empty
// string.
QMap<QString, Cell> readSheet(const QString &xlsx) {
    const QString xml = QString::fromUtf8(unzipMember(xlsx, S("xl/worksheets/sheet1.xml")));
    QStringList shared;
    const QString sst = QString::fromUtf8(unzipMember(xlsx, S("xl/sharedStrings.xml")));
    static const QRegularExpression si(S("<si>.*?<t[^>]*>(.*?)</t>.*?</si>"));
    for (auto it = si.globalMatch(sst); it.hasNext();)
        shared << it.next().captured(1);
    QMap<QString, Cell> cells;
    static const QRegularExpression c(S("<c r=\"([A-Z]+[0-9]+)\"([^>]*)>(.*?)</c>"));
    for (auto it = c.globalMatch(xml); it.hasNext();) {
        const auto m = it.next();
        const QString attrs = m.captured(2), body = m.captured(3);
        static const QRegularExpression t(S("<t[^>]*>(.*?)</t>")), v(S("<v>(.*?)</v>"));
        // Formulas are tested first. Such a cell keeps its whole body, and any formula then shows
        // up as an f cell.
        if (body.contains(S("<f>")))
            cells.insert(m.captured(1), {S("f"), body});
        else if (attrs.contains(S("t=\"inlineStr\"")))
            cells.insert(m.captured(1), {S("s"), t.match(body).captured(1)});
        else if (attrs.contains(S("t=\"s\"")))
            cells.insert(m.captured(1), {S("s"), shared.value(v.match(body).captured(1).toInt())});
        else
            cells.insert(m.captured(1), {S("n"), v.match(body).captured(1)});
    }
    return cells;
}

// Ticks the export choice whose fieldnameen is field, by setting its szbj.
void tick(Connection &c, const char *field) {
    c.exec(S("update export set szbj=:t where fieldnameen=:f"), {{"t", true}, {"f", S(field)}});
}

} // namespace

TEST_F(Batch, ExcelExportWritesTypedCellsInTickOrder) {
    Tfrdm &dm = home.dm();
    Connection &c = dm.ADOCon;
    addProvider(c);
    addSample(c, 1, true);
    addSample(c, 2, true);
    addSample(c, 3, false);
    // Sample 2 gets a gsbh with leading zeros and a name that looks like a formula. Sample 1 gets
    // a name starting with +, and the two get different sptime values.
    c.exec(S("update product set gsbh='00123', spmc='=1+1', sptime=:t where intno=:k"),
           {{"t", QDateTime(QDate(2024, 5, 2), QTime(10, 0))}, {"k", key(2)}});
    c.exec(S("update product set spmc='+A1', sptime=:t where intno=:k"),
           {{"t", QDateTime(QDate(2024, 5, 2), QTime(11, 0))}, {"k", key(1)}});
    rebuildExportChoices(c);
    // The rebuild leaves 31 choices numbered from intid 1.
    EXPECT_EQ(c.scalar(S("select count(*) from export")).toInt(), 31);
    EXPECT_EQ(c.scalar(S("select min(intid) from export")).toInt(), 1);
    const QString book = home.folder() + S("/excel/book1.xlsx");

    // nothing ticked: the company code alone
    ASSERT_EQ(chosenExportFields(c), QStringList{S("gsbh")});
    // An empty string from writeSamplesWorkbook means the write succeeded.
    ASSERT_EQ(writeSamplesWorkbook(c, chosenExportFields(c), book), QString());
    QMap<QString, Cell> cells = readSheet(book);
    EXPECT_EQ(cells.value(S("A1")), (Cell{S("s"), S("公司编号")}));
    // 00123 stays text with its leading zeros. Unmarked sample 3 gets no row, so A4 is absent.
    EXPECT_EQ(cells.value(S("A2")), (Cell{S("s"), S("00123")})); // ticked first
    EXPECT_EQ(cells.value(S("A3")), (Cell{S("s"), S("G00001")}));
    EXPECT_FALSE(cells.contains(S("B1")));
    EXPECT_FALSE(cells.contains(S("A4")));

    // ticking the company code does not repeat it; a stored name of no column is not taken
    tick(c, "dj");
    tick(c, "spmc");
    tick(c, "gsbh");
    tick(c, "units");
    // A ticked choice whose name is no product column must be left out of the chosen fields.
    c.exec(S("insert into export (intid, szbj, fieldnameen, fieldnamecn) values (99, :t, 'gsbh;drop table "
             "x', 'x')"),
           {{"t", true}});
    // gsbh comes first and only once, however it was ticked.
    ASSERT_EQ(chosenExportFields(c), (QStringList{S("gsbh"), S("spmc"), S("units"), S("dj")}));
    ASSERT_EQ(writeSamplesWorkbook(c, chosenExportFields(c), book), QString());
    cells = readSheet(book);
    EXPECT_EQ(cells.value(S("B1")), (Cell{S("s"), S("品名")}));
    EXPECT_EQ(cells.value(S("C1")), (Cell{S("s"), S("单位")}));
    EXPECT_EQ(cells.value(S("D1")), (Cell{S("s"), S("销售价")}));
    // Text starting with = or + is stored as a string, and the sheet holds no formula at all.
    EXPECT_EQ(cells.value(S("B2")), (Cell{S("s"), S("=1+1")}));
    EXPECT_EQ(cells.value(S("B3")), (Cell{S("s"), S("+A1")}));
    // dj is written as a number: 2.5*2 = 5 for sample 2 and 2.5 for sample 1.
    EXPECT_EQ(cells.value(S("D2")), (Cell{S("n"), S("5")}));
    EXPECT_EQ(cells.value(S("D3")), (Cell{S("n"), S("2.5")}));
    const QString xml = QString::fromUtf8(unzipMember(book, S("xl/worksheets/sheet1.xml")));
    EXPECT_FALSE(xml.contains(S("<f>")));
    // Row height 28, a column width near 18.7 (any width starting with 18 passes) and visible grid
    // lines.
    EXPECT_TRUE(xml.contains(S("ht=\"28\"")));
    EXPECT_TRUE(xml.contains(S("width=\"18.7109375\"")) || xml.contains(S("width=\"18")));
    EXPECT_TRUE(xml.contains(S("gridLines=\"1\"")));
    // nothing half-written beside it
    EXPECT_EQ(QDir(home.folder() + S("/excel")).entryList(QDir::Files | QDir::Hidden),
              QStringList{S("book1.xlsx")});
}

TEST_F(Batch, ExcelFileNamesAndAFailedWrite) {
    const struct {
        const char *typed, *saved;
    } cases[] = {{"test", "test.xlsx"}, {" a.XLSX ", "a.XLSX"}, {"b.xls", "b.xlsx"}, {"c.XLS", "c.XLSx"}};
    for (const auto &cs : cases)
        EXPECT_EQ(workbookFileName(S(cs.typed)), S(cs.saved)) << cs.typed;
    Tfrdm &dm = home.dm();
    Connection &c = dm.ADOCon;
    // a target that is a folder cannot be replaced: the error is returned and nothing is left
    const QString dir = home.folder() + S("/excel/x.xlsx");
    // x.xlsx is made a folder with a subfolder inside, so the workbook cannot take its place.
    QDir().mkpath(dir + S("/inner"));
    EXPECT_NE(writeSamplesWorkbook(c, {S("gsbh")}, dir), QString());
    // entryList lists files only, so the x.xlsx folder is not counted. An empty list means no file
    // was left behind.
    EXPECT_EQ(QDir(home.folder() + S("/excel")).entryList(QDir::Files | QDir::Hidden), QStringList{});
    // A field list that includes intno also returns an error.
    EXPECT_NE(writeSamplesWorkbook(c, {S("gsbh"), S("intno")}, home.folder() + S("/excel/y.xlsx")),
              QString());
}

TEST_F(Batch, ALineThatMayNotBeWrittenUndoesTheImport) {
    Tfrdm &dm = home.dm();
    Connection &c = dm.ADOCon;
    addProvider(c);
    for (int n = 1; n <= 3; ++n)
        addSample(c, n, true);
    c.exec(S("insert into plandetail (intno, mainintno) values (:a, 'P1')"), {{"a", key(1)}});
    // With refuseAt 1, the current line takes sample 1 and the write of the next line is refused.
    // The import throws, and even the first write is undone: one line remains, with an empty gsbh.
    EXPECT_THROW(importLines(c, ImportKind::Order, "plandetail", S("P1"), key(1), marked(dm), 1), Refusal);
    EXPECT_EQ(count(c, S("select count(*) from plandetail")), 1);
    EXPECT_EQ(c.scalar(S("select gsbh from plandetail")).toString(), QString());
    // without a current line the first sample gets a new line of its own
    // the next keys (on the server the undone import's keys are not handed out again)
    const QString last = importLines(c, ImportKind::Order, "plandetail", S("P2"), QString(), marked(dm));
    if (c.isPostgres())
        EXPECT_GT(last, key(5));
    else
        EXPECT_EQ(last, key(5));
    EXPECT_EQ(count(c, S("select count(*) from plandetail where mainintno='P2'")), 4);
}

// a template deleted meanwhile: its save reaches no row and says so, on either engine
TEST_F(Batch, SavingAGoneMarkTemplateReportsIt) {
    Connection &c = home.dm().ADOCon;
    // intno starts empty and is set from addMark's result.
    MarkTemplate m{QString(), S("A"), S("front"), S("side"), S("inner"), QString(), QString()};
    m.intno = addMark(c, m);
    m.rmark = S("front 2");
    EXPECT_TRUE(saveMark(c, m));
    EXPECT_EQ(loadMark(c, m.intno).rmark, S("front 2"));
    deleteMark(c, m.intno);
    m.rmark = S("front 3");
    // Once the row is deleted, saveMark returns false and does not add the row back, so the mark
    // table stays empty.
    EXPECT_FALSE(saveMark(c, m));
    EXPECT_EQ(c.scalar(S("select count(*) from mark")).toInt(), 0);
}

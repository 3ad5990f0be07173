/*
 * Drives saveSample against a test database and two picture folders, a local one and a host one,
 * to pin down what a save writes and what it refuses. The fixture seeds two manufacturers and one
 * sample, then plays the editor: showStored fills SampleSaveState with the shown row's keys, code
 * and category and calls readForSave, whose reading the save compares against. SampleSaveUi
 * records each note and question and answers questions from a prepared list. The tests check rows,
 * the state left behind, and the exact files below each folder, comparing byte maps taken before
 * and after.
 */
#include "catalogue/samplesave.h"
#include "data/dataset.h"
#include "data/errors.h"
#include "shell/sharedfuncs.h"
#include "support/testhome.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace mx;
using namespace mx::test;

namespace {

QString S(const char *s) {
    return QString::fromUtf8(s);
}

// The target folder may not exist yet, so it is made first. ASSERT inside this void helper ends
// only the helper; the failure still marks the test.
void writeJpeg(const QString &path, int w, int h, Qt::GlobalColor colour = Qt::red) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(colour);
    ASSERT_TRUE(img.save(path, "JPG"));
}

// Every file below a folder with its bytes.
QMap<QString, QByteArray> filesBelow(const QString &folder) {
    // Keys are paths relative to the folder, so maps of the local and host folders compare as file
    // layouts with their contents.
    QMap<QString, QByteArray> out;
    // QDir::Files lists files only, so an empty folder left behind does not show in the
    // comparisons.
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        QFile file(f);
        file.open(QIODevice::ReadOnly);
        out.insert(QDir(folder).relativeFilePath(f), file.readAll());
    }
    return out;
}

// A database with the default group, two manufacturers and one sample (0000000001, code A12, category 01).
struct SaveFixture : ::testing::Test {
    // Declared before c, so the home is built before c binds to its connection.
    TestHome home;
    Connection &c = home.dm().ADOCon;
    SampleSaveState st;
    // Every note shown and every question asked, in order, for the tests to compare.
    QStringList notes, asked;
    QList<bool> answers;
    // The question callback takes the next prepared answer and says yes once the list is empty, so
    // tests that set no answers accept every question.
    SampleSaveUi ui{[this](const QString &m) { notes << m; },
                    [this](const QString &, const QString &q) {
                        asked << q;
                        return answers.isEmpty() ? true : answers.takeFirst();
                    }};

    // The sample points at 000001 through pvintno and at 000002 through pintno, so the two links
    // can be told apart after a save. Its ss of 3 contrasts with the zero a new sample gets.
    void SetUp() override {
        c.exec(
            S("insert into provider (intno, id, name, tel) values ('000001', '101', '华美玩具厂', '0754-1'), "
              "('000002', '102', '金星塑胶厂', '0754-2')"));
        c.exec(
            S("insert into product (intno, pvintno, gsbh, sphh, splbh, spmc, pintno, orderid, dj_j, dj, ss) "
              "values ('0000000001', '000001', 'A12', 'H1', '01', '小车', '000002', '000001000002', 5, 5.5, "
              "3)"));
        st.localFolder = home.folder() + S("/picture");
        st.hostFolder = home.folder() + S("/host");
        QDir().mkpath(st.localFolder);
        QDir().mkpath(st.hostFolder);
        showStored();
    }
    // the editor on the stored sample
    void showStored() {
        // Puts the editor back on sample 0000000001 as stored, so it can be called again after a
        // save, a refusal or a throw.
        st.newRecord = false;
        st.newProvider = false;
        st.rowKey = S("0000000001");
        st.providerKey = S("000001");
        st.loadedCode = S("A12");
        st.loadedCategory = S("01");
        st.listRowCode = S("A12");
        // the editor reads what its save compares as it shows the sample
        readForSave(c, st);
    }
    // Matches the seeded rows, so each test changes only the fields it names. Zero sides keep the
    // volume rule on the box value.
    SampleForm storedForm() const {
        SampleForm f;
        f.id = S("101");
        f.name = S("华美玩具厂");
        f.tel = S("0754-1");
        f.gsbh = S("A12");
        f.sphh = S("H1");
        f.splbh = S("01");
        f.spmc = S("小车");
        f.dj_j = S("5");
        f.dj = S("5.5");
        f.l = f.w = f.h = f.l1 = f.w1 = f.h1 = S("0");
        f.sptj = S("0");
        f.spdate = f.xgdate = QDate(2026, 3, 1);
        f.group = S("样品资料库");
        return f;
    }
    // the editor after 新增 for the first manufacturer
    void startNew(SampleForm &f, const QString &code) {
        st.newRecord = true;
        st.loadedCode = f.gsbh = code;
        st.loadedCategory = f.splbh = S("00");
        f.sphh = S("N1");
        f.spmc = S("新样品");
    }
    // The column name is spliced into the SQL because a column cannot be a bound parameter; only
    // literal names are passed.
    QString productValue(const QString &key, const char *column) {
        return c
            .scalar(S("select %1 from product where intno=:p1").arg(QString::fromLatin1(column)),
                    {{S("p1"), key}})
            .toString();
    }
    int products() { return c.scalar(S("select count(*) from product")).toInt(); }
    QString local(const char *rel) const { return st.localFolder + QLatin1Char('/') + S(rel); }
    QString host(const char *rel) const { return st.hostFolder + QLatin1Char('/') + S(rel); }
};

} // namespace

// Changing only the name must leave both folders byte for byte, with no note. The host copy is
// blue, so a copy from local to host would show in its bytes.
TEST_F(SaveFixture, NothingChangedTouchesNoFile) {
    writeJpeg(local("01/A12.jpg"), 40, 30);
    writeJpeg(host("01/A12.jpg"), 40, 30, Qt::blue);
    const auto before = filesBelow(home.folder() + S("/picture"));
    const auto hostBefore = filesBelow(st.hostFolder);
    SampleForm f = storedForm();
    f.spmc = S("小车改");
    ASSERT_TRUE(saveSample(c, f, st, ui).saved);
    EXPECT_EQ(filesBelow(st.localFolder), before);
    EXPECT_EQ(filesBelow(st.hostFolder), hostBefore);
    EXPECT_EQ(productValue(S("0000000001"), "spmc"), S("小车改"));
    EXPECT_TRUE(notes.isEmpty());
}

TEST_F(SaveFixture, PicturesMoveWithTheCodeOrCategory) {
    struct Case {
        const char *category, *code, *to;
    } cases[] = {
        {"01", "B7", "01/B7.jpg"},
        {"", "A12", "A12.jpg"},
        {"02", "A12", "02/A12.jpg"}, // a new category folder is made
        {"", "C3", "C3.jpg"},
    };
    // Each case resets the row and both folders to A12 in category 01 and shows the stored sample,
    // so every case moves the same picture. An empty category puts it directly under the folder.
    for (const Case &k : cases) {
        SCOPED_TRACE(k.to);
        c.exec(S("update product set gsbh='A12', splbh='01' where intno='0000000001'"));
        QDir(st.localFolder).removeRecursively();
        QDir(st.hostFolder).removeRecursively();
        writeJpeg(local("01/A12.jpg"), 40, 30);
        writeJpeg(host("01/A12.jpg"), 40, 30);
        showStored();
        SampleForm f = storedForm();
        f.splbh = S(k.category);
        f.gsbh = S(k.code);
        ASSERT_TRUE(saveSample(c, f, st, ui).saved);
        EXPECT_TRUE(QFileInfo::exists(local(k.to)));
        EXPECT_TRUE(QFileInfo::exists(host(k.to)));
        EXPECT_FALSE(QFileInfo::exists(local("01/A12.jpg")));
        EXPECT_FALSE(QFileInfo::exists(host("01/A12.jpg")));
        // The state takes the new code and category, so a further save would not move the picture
        // again.
        EXPECT_EQ(st.loadedCode, S(k.code));
        EXPECT_EQ(st.loadedCategory, S(k.category));
        EXPECT_TRUE(notes.isEmpty()) << notes.join('|').toStdString();
    }
}

// The chosen picture is scaled to the width and height given as text in the state, then the choice
// is cleared. Matching bytes with JResize at quality 70 shows the save uses that function and
// setting, not just the same size.
TEST_F(SaveFixture, ChosenPictureIsStoredAtTheSetSize) {
    const QString chosen = home.folder() + S("/camera/DSC0001.JPG");
    writeJpeg(chosen, 1600, 1200);
    struct Case {
        const char *w, *h;
        QSize stored;
    } cases[] = {{"400", "300", QSize(400, 300)}, {"389", "292", QSize(389, 292)}};
    for (const Case &k : cases) {
        st.chosenPicture = chosen;
        st.width = S(k.w);
        st.height = S(k.h);
        // The form is unchanged, so the picture lands at the stored code's place, 01/A12.jpg, in
        // both folders.
        ASSERT_TRUE(saveSample(c, storedForm(), st, ui).saved);
        EXPECT_EQ(QImage(local("01/A12.jpg")).size(), k.stored);
        EXPECT_EQ(QImage(host("01/A12.jpg")).size(), k.stored);
        EXPECT_TRUE(st.chosenPicture.isEmpty());
        // scaled by the shared picture function with the set quality: the same bytes
        const QString reference = home.folder() + S("/reference.jpg");
        ASSERT_TRUE(JResize(chosen, reference, k.stored.width(), k.stored.height(), 70));
        EXPECT_EQ(filesBelow(st.localFolder).value(S("01/A12.jpg")),
                  filesBelow(home.folder()).value(S("reference.jpg")));
        QFile::remove(reference);
    }
    // nothing but the pictures was left behind
    EXPECT_EQ(filesBelow(st.localFolder).keys(), QStringList{S("01/A12.jpg")});
    EXPECT_EQ(filesBelow(st.hostFolder).keys(), QStringList{S("01/A12.jpg")});
}

// A new sample with a chosen file that is no JPEG: the rows, the new telephone included, are still
// written. The only trace is the PictureFailed note, and neither folder gets a file.
TEST_F(SaveFixture, PictureThatCannotBeScaledDoesNotStopTheSave) {
    const QString chosen = home.folder() + S("/notjpeg.jpg");
    QFile bad(chosen);
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a picture");
    bad.close();
    SampleForm f = storedForm();
    startNew(f, S("N9"));
    f.tel = S("0754-99");
    st.chosenPicture = chosen;
    ASSERT_TRUE(saveSample(c, f, st, ui).saved);
    EXPECT_EQ(notes, QStringList{SampleSaveMsg::PictureFailed});
    EXPECT_EQ(productValue(st.rowKey, "gsbh"), S("N9"));
    EXPECT_EQ(c.scalar(S("select tel from provider where intno='000001'")).toString(), S("0754-99"));
    EXPECT_TRUE(filesBelow(st.localFolder).isEmpty());
    EXPECT_TRUE(filesBelow(st.hostFolder).isEmpty());
}

// A second sample, 0000000002, holds B7. Each case restores A12 on the first and deletes later
// rows, so saved new samples do not pile up. Codes are compared trimmed, the refusal carries
// CodeUsed, and focus goes to Edit2.
TEST_F(SaveFixture, CompanyCodesOfOtherSamplesAreRefused) {
    c.exec(S("insert into product (intno, pvintno, gsbh, pintno, orderid) values "
             "('0000000002', '000002', 'B7', '000002', '000001000002')"));
    struct Case {
        bool newRecord;
        const char *code;
        bool saved;
        const char *stored; // gsbh of the saved row
    } cases[] = {
        {false, "B7", false, ""},    // another sample's code
        {false, " B7 ", false, ""},  // the same, as typed with blanks
        {false, "A12", true, "A12"}, // its own code
        {false, " A12", true, "A12"}, {true, "A12", false, ""},
        {true, " A12", false, ""}, // blanks do not make a new code
        {true, "N5 ", true, "N5"}, // stored as it is compared: trimmed
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.code);
        c.exec(S("update product set gsbh='A12' where intno='0000000001'"));
        c.exec(S("delete from product where intno>'0000000002'"));
        showStored();
        SampleForm f = storedForm();
        if (k.newRecord)
            startNew(f, S(k.code));
        else
            f.gsbh = S(k.code);
        const SampleSaveResult r = saveSample(c, f, st, ui);
        EXPECT_EQ(r.saved, k.saved);
        if (k.saved) {
            EXPECT_EQ(productValue(st.rowKey, "gsbh"), S(k.stored));
            // Exactly one row holds the stored code, so the save neither duplicated it nor left a
            // copy padded with blanks.
            EXPECT_EQ(
                c.scalar(S("select count(*) from product where gsbh=:p1"), {{S("p1"), S(k.stored)}}).toInt(),
                1);
        } else {
            EXPECT_EQ(r.refusal, SampleSaveMsg::CodeUsed);
            EXPECT_EQ(r.focus, S("Edit2"));
        }
    }
}

// Stored as H9, so the duplicate check of a new sample of the same manufacturer matches it. The
// prepared no then keeps that save back.
TEST_F(SaveFixture, ArticleNumbersAreStoredTrimmed) {
    SampleForm f = storedForm();
    f.sphh = S(" H9 ");
    ASSERT_TRUE(saveSample(c, f, st, ui).saved);
    EXPECT_EQ(productValue(S("0000000001"), "sphh"), S("H9"));
    // and found again by the check of a new sample of the same manufacturer
    SampleForm n = storedForm();
    startNew(n, S("N1"));
    n.sphh = S("H9");
    answers = {false};
    EXPECT_FALSE(saveSample(c, n, st, ui).saved);
    EXPECT_EQ(asked, QStringList{SampleSaveMsg::ArticleAsk});
}

// A new sample that reuses H1 of the same manufacturer is asked about. No returns focus Edit7 with
// no refusal text, writes no row, copies no picture and leaves newRecord set, so the same form can
// be saved again.
TEST_F(SaveFixture, ArticleQuestionNoStoresNothing) {
    writeJpeg(home.folder() + S("/p.jpg"), 80, 60);
    SampleForm f = storedForm();
    startNew(f, S("N1"));
    f.sphh = S("H1"); // the stored sample's article number, same manufacturer
    st.chosenPicture = home.folder() + S("/p.jpg");
    answers = {false};
    const SampleSaveResult r = saveSample(c, f, st, ui);
    EXPECT_FALSE(r.saved);
    EXPECT_EQ(r.focus, S("Edit7"));
    EXPECT_TRUE(r.refusal.isEmpty());
    EXPECT_EQ(asked, QStringList{SampleSaveMsg::ArticleAsk});
    EXPECT_EQ(products(), 1);
    EXPECT_TRUE(filesBelow(st.localFolder).isEmpty());
    EXPECT_TRUE(st.newRecord);

    // 是 stores it
    answers = {true};
    EXPECT_TRUE(saveSample(c, f, st, ui).saved);
    EXPECT_EQ(products(), 2);

    // a sample whose article number is only its own is not asked
    c.exec(S("delete from product where intno<>'0000000001'"));
    asked.clear();
    showStored();
    EXPECT_TRUE(saveSample(c, storedForm(), st, ui).saved);
    EXPECT_TRUE(asked.isEmpty());
}

// The first save of a new sample leaves its key, 0000000002, in the state with newRecord cleared,
// so the second save updates that row instead of inserting another. The new row's ss starts at
// zero, while its links match the stored sample's.
TEST_F(SaveFixture, SecondSaveEditsTheSameSample) {
    SampleForm f = storedForm();
    startNew(f, S("N1"));
    f.dj = S("7.25");
    ASSERT_TRUE(saveSample(c, f, st, ui).saved);
    EXPECT_EQ(st.rowKey, S("0000000002"));
    EXPECT_FALSE(st.newRecord);
    EXPECT_EQ(productValue(S("0000000002"), "ss").toDouble(), 0.0);
    EXPECT_EQ(productValue(S("0000000002"), "pvintno"), S("000001"));
    EXPECT_EQ(productValue(S("0000000002"), "pintno"), S("000002"));
    EXPECT_EQ(productValue(S("0000000002"), "orderid"), S("000001000002"));
    f.spmc = S("第二次");
    ASSERT_TRUE(saveSample(c, f, st, ui).saved);
    EXPECT_EQ(products(), 2);
    EXPECT_EQ(productValue(S("0000000002"), "spmc"), S("第二次"));
    EXPECT_DOUBLE_EQ(productValue(S("0000000002"), "dj").toDouble(), 7.25);
}

// The key proposed at 新增 is taken by another connection before the save. The save writes the
// manufacturer under the next key, 000004, links the sample to it and records it in the state, so
// a second save edits that manufacturer.
TEST_F(SaveFixture, NewManufacturerLinksTheSampleToItsRow) {
    SampleForm f = storedForm();
    startNew(f, S("N1"));
    st.newProvider = true;
    st.providerKey = S("000003"); // proposed at 新增
    f.id = S("000003");
    f.name = S("新厂");
    f.tel = S("020-1");
    // meanwhile another PC appends a manufacturer under that key
    c.exec(S("insert into provider (intno, id, name) values ('000003', '333', '别的厂')"));
    ASSERT_TRUE(saveSample(c, f, st, ui).saved);
    EXPECT_EQ(st.providerKey, S("000004"));
    EXPECT_FALSE(st.newProvider);
    EXPECT_EQ(productValue(st.rowKey, "pvintno"), S("000004"));
    // The join goes through the sample's pvintno, so it shows the link leads to the row holding
    // the typed data.
    QSqlQuery q =
        c.exec(S("select p.id, p.name, p.tel from product s, provider p where s.pvintno=p.intno and "
                 "s.intno=:p1"),
               {{S("p1"), st.rowKey}});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), S("000003"));
    EXPECT_EQ(q.value(1).toString(), S("新厂"));
    EXPECT_EQ(q.value(2).toString(), S("020-1"));
    // the other PC's manufacturer is untouched
    EXPECT_EQ(c.scalar(S("select name from provider where intno='000003'")).toString(), S("别的厂"));
}

// The typed number 101 already belongs to 000001, so the new manufacturer is refused with
// ProviderUsed. The sample and provider counts stay unchanged.
TEST_F(SaveFixture, NewManufacturerNumberAlreadyUsedIsRefused) {
    SampleForm f = storedForm();
    startNew(f, S("N1"));
    st.newProvider = true;
    st.providerKey = S("000003");
    f.id = S("101");
    const SampleSaveResult r = saveSample(c, f, st, ui);
    EXPECT_FALSE(r.saved);
    EXPECT_EQ(r.refusal, SampleSaveMsg::ProviderUsed);
    EXPECT_EQ(products(), 1);
    EXPECT_EQ(c.scalar(S("select count(*) from provider")).toInt(), 2);
}

// The group is found by its name. A name with no group is refused, and focus goes to its box.
TEST_F(SaveFixture, MissingGroupIsRefused) {
    SampleForm f = storedForm();
    f.group = S("没有的组");
    const SampleSaveResult r = saveSample(c, f, st, ui);
    EXPECT_EQ(r.refusal, SampleSaveMsg::NoGroup);
    EXPECT_EQ(r.focus, S("ComboBox4"));
}

// Codes and categories that would lead outside the picture folder are refused before any write,
// with focus on Edit2 for the code or Edit14 for the category. The row and the existing picture
// stay as they were.
TEST_F(SaveFixture, CodesThatLeaveThePictureFolderAreRefused) {
    writeJpeg(local("01/A12.jpg"), 40, 30);
    struct Case {
        const char *code, *category, *focus;
    } cases[] = {{"../A12", "01", "Edit2"},
                 {"a/b", "01", "Edit2"},
                 {"x\\y", "01", "Edit2"},
                 {"A12", "..", "Edit14"},
                 {"A12", "0/1", "Edit14"}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.code);
        SampleForm f = storedForm();
        f.gsbh = S(k.code);
        f.splbh = S(k.category);
        const SampleSaveResult r = saveSample(c, f, st, ui);
        EXPECT_FALSE(r.saved);
        EXPECT_EQ(r.refusal, SampleSaveMsg::UnsafeName);
        EXPECT_EQ(r.focus, S(k.focus));
    }
    EXPECT_EQ(productValue(S("0000000001"), "gsbh"), S("A12"));
    EXPECT_EQ(filesBelow(st.localFolder).keys(), QStringList{S("01/A12.jpg")});
    // a stored path is checked against its folder too
    EXPECT_TRUE(safePictureFile(st.localFolder, S("01"), S("..")).isEmpty());
    EXPECT_EQ(safePictureFile(st.localFolder, S(" 01 "), S("A12 ")), QDir::cleanPath(local("01/A12.jpg")));
    EXPECT_TRUE(safePictureFile(QString(), S("01"), S("A12")).isEmpty());
}

TEST_F(SaveFixture, FailedWriteLeavesRowsAndPicturesAsTheyWere) {
    writeJpeg(local("01/A12.jpg"), 40, 30);
    writeJpeg(home.folder() + S("/p.jpg"), 80, 60, Qt::green);
    const auto before = filesBelow(st.localFolder);
    // the customers' copies cannot be written
    c.exec(S("drop table cproduct"));
    SampleForm f = storedForm();
    f.gsbh = S("B9");
    f.spmc = S("改了");
    f.tel = S("999");
    st.chosenPicture = home.folder() + S("/p.jpg");
    // A copy taken before the save, so the fields a successful save would update can be compared
    // after the throw.
    const SampleSaveState stBefore = st;
    EXPECT_THROW(saveSample(c, f, st, ui), DatabaseError);
    EXPECT_EQ(productValue(S("0000000001"), "gsbh"), S("A12"));
    EXPECT_EQ(productValue(S("0000000001"), "spmc"), S("小车"));
    EXPECT_EQ(c.scalar(S("select tel from provider where intno='000001'")).toString(), S("0754-1"));
    EXPECT_EQ(filesBelow(st.localFolder), before);
    EXPECT_TRUE(filesBelow(st.hostFolder).isEmpty());
    EXPECT_EQ(st.loadedCode, stBefore.loadedCode);
    EXPECT_EQ(st.chosenPicture, stBefore.chosenPicture);

    // a move planned for a code change is not made either
    st.chosenPicture.clear();
    // B9 still differs from the loaded A12, so the planned move is the only file work left, and it
    // must not happen.
    EXPECT_THROW(saveSample(c, f, st, ui), DatabaseError);
    EXPECT_EQ(filesBelow(st.localFolder), before);
}

// A customer's copy takes the trimmed code and article, the name, the category text, the factory
// price and both manufacturer links from the saved sample. Its own selling price, 9.5, is kept.
TEST_F(SaveFixture, CustomerCopiesFollowTheSample) {
    c.exec(S("insert into cproduct (intno, cuintno, spintno, gsbh, sphh, spmc, dj_j, dj) values "
             "('0000000001', '000001', '0000000001', 'A12', 'H1', '小车', 5, 9.5)"));
    SampleForm f = storedForm();
    f.gsbh = S("A13 ");
    f.sphh = S(" H2");
    f.spmc = S("大车");
    f.splb = S("玩具");
    f.dj_j = S("6.5");
    ASSERT_TRUE(saveSample(c, f, st, ui).saved);
    QSqlQuery q = c.exec(S("select gsbh, sphh, spmc, dj_j, dj, splb, pintno, pvintno from cproduct"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), S("A13"));
    EXPECT_EQ(q.value(1).toString(), S("H2"));
    EXPECT_EQ(q.value(2).toString(), S("大车"));
    EXPECT_DOUBLE_EQ(q.value(3).toDouble(), 6.5);
    EXPECT_DOUBLE_EQ(q.value(4).toDouble(), 9.5); // the customer's own price stays
    EXPECT_EQ(q.value(5).toString(), S("玩具"));
    EXPECT_EQ(q.value(6).toString(), S("000002"));
    EXPECT_EQ(q.value(7).toString(), S("000001"));
}

// With mayWriteProvider false the sample saves but the telephone stays as stored. With it true,
// the same form writes the telephone.
TEST_F(SaveFixture, ContactDataNeedTheModifyRight) {
    SampleForm f = storedForm();
    f.tel = S("111");
    st.mayWriteProvider = false;
    ASSERT_TRUE(saveSample(c, f, st, ui).saved);
    EXPECT_EQ(c.scalar(S("select tel from provider where intno='000001'")).toString(), S("0754-1"));
    st.mayWriteProvider = true;
    ASSERT_TRUE(saveSample(c, f, st, ui).saved);
    EXPECT_EQ(c.scalar(S("select tel from provider where intno='000001'")).toString(), S("111"));
}

TEST_F(SaveFixture, VolumeAndNumbersAsStored) {
    SampleForm f = storedForm();
    f.sptj = S("0.5");
    ASSERT_TRUE(saveSample(c, f, st, ui).saved);
    EXPECT_DOUBLE_EQ(productValue(S("0000000001"), "sptj").toDouble(), 0.5);
    f.l = S("60");
    f.w = S("40");
    f.h = S("50");
    ASSERT_TRUE(saveSample(c, f, st, ui).saved);
    EXPECT_DOUBLE_EQ(productValue(S("0000000001"), "sptj").toDouble(), 0.12);
    // a malformed number writes nothing
    f.spmz = S("1.2.3");
    f.spmc = S("不该写");
    EXPECT_THROW(saveSample(c, f, st, ui), ConvertError);
    EXPECT_EQ(productValue(S("0000000001"), "spmc"), S("小车"));
    st.width = S("4x");
    // try and catch rather than EXPECT_THROW, so the message, which quotes the bad width text, can
    // be compared.
    try {
        saveSample(c, storedForm(), st, ui);
        ADD_FAILURE() << "a picture width that is no number was taken";
    } catch (const ConvertError &e) {
        EXPECT_EQ(e.message().toStdString(), S("'4x' 不是有效的整数").toStdString());
    }
}

// a sample or manufacturer deleted on another PC while its editor was open: nothing lands
TEST_F(SaveFixture, RowGoneMeanwhileIsRefusedAndMovesNothing) {
    struct Case {
        const char *name;
        const char *gone; // the row another PC deletes
        bool choosePicture;
    };
    const Case cases[] = {
        {"sample, renamed", "delete from product where intno='0000000001'", false},
        {"sample, picture chosen", "delete from product where intno='0000000001'", true},
        {"manufacturer", "delete from provider where intno='000001'", false},
    };
    // Each case empties both tables and reruns SetUp, which seeds the rows, makes the folders and
    // shows the stored sample. Notes are cleared first because SetUp keeps them.
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        c.exec(S("delete from product"));
        c.exec(S("delete from provider"));
        notes.clear();
        SetUp();
        QDir(st.localFolder).removeRecursively();
        writeJpeg(local("01/A12.jpg"), 40, 30);
        writeJpeg(home.folder() + S("/chosen.jpg"), 80, 60, Qt::blue);
        const auto before = filesBelow(st.localFolder);
        SampleForm f = storedForm();
        f.gsbh = S("A13"); // would move the picture
        f.name = S("改名厂");
        f.spmc = S("大车");
        if (k.choosePicture)
            st.chosenPicture = home.folder() + S("/chosen.jpg");
        // The row goes after the editor read it and before the save. The save must refuse with
        // kRowChangedByOthers, write no row, move, copy or note no picture, and keep loadedCode at
        // A12.
        c.exec(S(k.gone));
        const SampleSaveResult r = saveSample(c, f, st, ui);
        EXPECT_FALSE(r.saved);
        EXPECT_EQ(r.refusal, QString::fromUtf8(kRowChangedByOthers));
        EXPECT_EQ(filesBelow(st.localFolder), before);
        EXPECT_TRUE(filesBelow(st.hostFolder).isEmpty());
        EXPECT_TRUE(notes.isEmpty());
        EXPECT_EQ(c.scalar(S("select count(*) from product where spmc='大车' or gsbh='A13'")).toInt(), 0);
        EXPECT_EQ(c.scalar(S("select count(*) from provider where name='改名厂'")).toInt(), 0);
        EXPECT_EQ(st.loadedCode, S("A12"));
        // SetUp does not touch the chosen picture, so it is cleared for the next case.
        st.chosenPicture.clear();
    }
}

// a manufacturer is never written without its number
TEST_F(SaveFixture, EmptyManufacturerNumberIsRefused) {
    // A number of blanks is refused with the fixed message and focus Edit25, for a new and an
    // existing manufacturer alike. No sample or manufacturer row is added.
    for (bool newProvider : {true, false}) {
        SCOPED_TRACE(newProvider ? "new manufacturer" : "existing manufacturer");
        SampleForm f = storedForm();
        startNew(f, S("N1"));
        st.newProvider = newProvider;
        if (newProvider)
            st.providerKey = S("000003");
        f.id = S("  ");
        const SampleSaveResult r = saveSample(c, f, st, ui);
        EXPECT_FALSE(r.saved);
        EXPECT_EQ(r.refusal, S("厂家号不能为空,请输入厂家号！"));
        EXPECT_EQ(r.focus, S("Edit25"));
        EXPECT_EQ(products(), 1);
        EXPECT_EQ(c.scalar(S("select count(*) from provider")).toInt(), 2);
        // showStored resets newRecord, newProvider and providerKey, so the next pass starts from
        // the stored sample.
        showStored();
    }
}

// The catalogue's sample editor saving a stored sample: prices and weights the boxes show rounded
// stay as stored unless the operator types new ones; a volume and dates that the boxes cannot show
// as stored stay so too, from either editor; the pictures when the host picture folder is the
// program's own picture folder; what is said about a host picture folder that is gone.
#include "catalogue/samplerules.h"
#include "catalogue/samplesave.h"
#include "catalogue/ui/kcsp.h"
#include "catalogue/ui/kcspdetail.h"
#include "catalogue/ui/productedit.h"
#include "catalogue/ui/provider.h"
#include "catalogue/ui/register.h"
#include "data/dm.h"
#include "shell/dateformat.h"
#include "shell/session.h"
#include "shell/ui/commands.h"
#include "support/modal.h"
#include "support/office.h"
#include "support/recorders.h"
#include "support/testhome.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QtTest>

using namespace mx;

namespace {

QString S(const char *s) { return QString::fromUtf8(s); }

void writeJpeg(const QString &path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(QColor(200, 60, 40));
    QVERIFY(img.save(path, "JPG"));
}

QVariantMap sampleRow(Connection &c, const QString &code) {
    QSqlQuery q = c.exec(S("select * from product where gsbh=:k"), {{S("k"), code}});
    QVariantMap out;
    if (q.next())
        for (int i = 0; i < q.record().count(); ++i)
            out.insert(q.record().fieldName(i).toLower(), q.value(i));
    return out;
}

// A sample in category 01 whose prices, weights and volume (its carton sides 0) have more decimals
// than the boxes show.
QString fill(Tfrdm &dm) {
    dm.ADOCon.exec(S("insert into ptype (intno, id, name, name1) values ('0000000001', '01', '玩具', 'TOYS')"));
    SampleForm f;
    f.gsbh = S("A12");
    f.sphh = S("H1");
    f.splbh = S("01");
    f.splb = S("玩具");
    f.spmc = S("小车");
    f.dj_j = S("3.456");
    f.dj = S("5.1849");
    f.spmz = S("1.2345");
    f.spzz = S("1.0049");
    f.sptj = S("0.0455");
    f.group = S("全部样品");
    return test::addSample(dm, test::addManufacturer(dm, S("华美玩具厂")), f);
}

// A sample packed 24 to the carton with no inner boxes typed, in category 01 without its English
// name, and a volume of 0.0455 typed without carton sides.
QString fillPacked(Tfrdm &dm) {
    dm.ADOCon.exec(S("insert into ptype (intno, id, name, name1) values ('0000000001', '01', '玩具', 'TOYS')"));
    SampleForm f;
    f.gsbh = S("P24");
    f.sphh = S("H24");
    f.splbh = S("01");
    f.splb = S("玩具");
    f.spmc = S("小球");
    f.sl_s = S("24");
    f.spzs = S("0");
    f.spnh = S("0");
    f.l = S("0");
    f.w = S("40");
    f.h = S("30");
    f.sptj = S("0.0455");
    f.dj_j = S("3.456");
    f.dj = S("5.1849");
    f.group = S("全部样品");
    return test::addSample(dm, test::addManufacturer(dm, S("华美玩具厂")), f);
}

// A sample whose carton sides 30 × 35 × 55.8 give 0.05859 m³ but whose stored volume is 0.059, and
// whose dates hold a time of day (or are empty), as another program or an older save left them.
QString fillOddlyStored(Tfrdm &dm, const QVariant &spdate, const QVariant &xgdate) {
    dm.ADOCon.exec(
        S("insert into ptype (intno, id, name, name1) values ('0000000001', '01', '玩具', 'TOYS')"));
    SampleForm f;
    f.gsbh = S("V59");
    f.sphh = S("H59");
    f.splbh = S("01");
    f.splb = S("玩具");
    f.spmc = S("大熊");
    f.l = S("30");
    f.w = S("35");
    f.h = S("55.8");
    f.dj_j = S("3.456");
    f.dj = S("5.1849");
    f.group = S("全部样品");
    const QString key = test::addSample(dm, test::addManufacturer(dm, S("华美玩具厂")), f);
    dm.ADOCon.exec(S("update product set sptj=:v, spdate=:d, xgdate=:x where intno=:k"),
                   {{S("v"), 0.059}, {S("d"), spdate}, {S("x"), xgdate}, {S("k"), key}});
    return key;
}

QVariant noDate() {
    return QVariant(QMetaType(QMetaType::QDateTime));
}

// What moves with any write: the rows' versions of the sample and manufacturer tables on
// PostgreSQL, the connection's count of changed rows on SQLite.
QString writeMark(Connection &c, bool postgres) {
    if (!postgres)
        return c.scalar(S("select total_changes()")).toString();
    QStringList marks;
    for (const char *table : {"product", "provider", "cproduct"}) {
        QSqlQuery q = c.exec(S("select intno, xmin::text from %1 order by intno").arg(S(table)));
        while (q.next())
            marks << q.value(0).toString() + S(":") + q.value(1).toString();
    }
    return marks.join(S(","));
}

void clickRow(QTableView *grid, int row) {
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->model()->index(row, 2)).center());
    QApplication::processEvents();
}

} // namespace

class SampleStoredValues : public QObject {
    Q_OBJECT
    test::RecordingPrompts m_prompts;
    test::RecordingBoxes m_boxes;

    // 样品资料 from the menu, then 明细 on the sample with the company code `code`
    Tfrkcspdetail *openDetail(Tfrdm &dm, QWidget &main, QPointer<TFrkcsp> &k, const QString &code) {
        registerCatalogueCommands();
        main.setEnabled(false);
        if (!CommandTable::instance().run(S("M23"), &main))
            return nullptr;
        k = qobject_cast<TFrkcsp *>(WindowRegistry::instance().find(S("TFrkcsp")));
        if (!k || !k->list()->locate(S("gsbh"), code))
            return nullptr;
        k->ToolButton6->trigger();
        return qobject_cast<Tfrkcspdetail *>(WindowRegistry::instance().find(S("Tfrkcspdetail")));
    }

    // 明细 on the only sample, from 样品资料 or from 厂家资料's samples tab
    SampleEditor *openStored(Tfrdm &dm, QWidget &main, bool fromManufacturer, QPointer<QWidget> &list) {
        registerCatalogueCommands();
        main.setEnabled(false);
        if (fromManufacturer) {
            dm.AQprovider->open();
            if (!CommandTable::instance().run(S("M22"), &main))
                return nullptr;
            auto *w = qobject_cast<TFrprovider *>(WindowRegistry::instance().find(S("TFrprovider")));
            if (!w)
                return nullptr;
            list = w;
            QTest::mouseClick(w->DBGrid1->viewport(), Qt::LeftButton, {},
                              w->DBGrid1->visualRect(w->DBGrid1->model()->index(0, 1)).center());
            clickRow(w->DBGrid2, 0);
            w->ToolButton17->trigger();
            return qobject_cast<Tfrproductedit *>(WindowRegistry::instance().find(S("Tfrproductedit")));
        }
        if (!CommandTable::instance().run(S("M23"), &main))
            return nullptr;
        auto *k = qobject_cast<TFrkcsp *>(WindowRegistry::instance().find(S("TFrkcsp")));
        if (!k)
            return nullptr;
        list = k;
        clickRow(k->DBGrid1, 0);
        k->ToolButton6->trigger();
        return qobject_cast<Tfrkcspdetail *>(WindowRegistry::instance().find(S("Tfrkcspdetail")));
    }

    void tickModify(SampleEditor *e) {
        QTest::mouseClick(e->CheckBox1, Qt::LeftButton, {}, QPoint(4, e->CheckBox1->height() / 2));
        QVERIFY(e->CheckBox1->isChecked());
    }

    void retype(QLineEdit *e, const QString &text) {
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, text);
        QTest::keyClick(e, Qt::Key_Tab);
    }

private slots:
    void init() {
        test::beginRecording(m_prompts, m_boxes);
        session().rmxm = S("张三");
    }
    void cleanup() { test::endRecording(); }

    // 明细 → 修改 → 保存 of a sample as it is shown: every column as stored, whatever the decimals of
    // 系统选项 round the boxes to.
    void savedUnchangedKeepsItsNumbers_data() {
        QTest::addColumn<QString>("decimals");
        QTest::newRow("2 位小数") << S("2");
        QTest::newRow("0 位小数") << S("0");
        QTest::newRow("4 位小数") << S("4");
        QTest::newRow("3 位小数") << S("3");
    }
    void savedUnchangedKeepsItsNumbers() {
        QFETCH(QString, decimals);
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        fill(dm);
        test::setDataFormatOptions(dm, [decimals](DataFormatPage &p) {
            p.priceDecimals = decimals;
            p.weightDecimals = decimals;
            p.volumeDecimals = decimals;
        });
        const QVariantMap before = sampleRow(c, S("A12"));
        QCOMPARE(before.value(S("sptj")).toDouble(), 0.0455);
        QWidget main;
        QPointer<TFrkcsp> k;
        QPointer<Tfrkcspdetail> e = openDetail(dm, main, k, S("A12"));
        QVERIFY(e);
        tickModify(e);
        m_prompts.messages.clear();
        QTest::mouseClick(e->Bpost, Qt::LeftButton);
        QCOMPARE(m_prompts.messages.value(m_prompts.messages.size() - 1), SampleSaveMsg::Saved);
        QCOMPARE(sampleRow(c, S("A12")), before);
        // a second save of the same editor keeps them too
        QTest::mouseClick(e->Bpost, Qt::LeftButton);
        QCOMPARE(sampleRow(c, S("A12")), before);
        e->close();
        k->close();
        QVERIFY2(test::g_errors.isEmpty(), qPrintable(test::g_errors.join('|')));
    }

    // A price or weight typed anew is taken as typed; the others stay as stored.
    void aTypedNumberIsTaken() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        fill(dm);
        test::setDataFormatOptions(dm, [](DataFormatPage &p) { p.priceDecimals = S("2"); });
        QWidget main;
        QPointer<TFrkcsp> k;
        QPointer<Tfrkcspdetail> e = openDetail(dm, main, k, S("A12"));
        QVERIFY(e);
        e->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(e));
        tickModify(e);
        QCOMPARE(e->Edit17->text(), S("3.46"));
        retype(e->Edit15, S("2.5"));
        m_prompts.messages.clear();
        QTest::mouseClick(e->Bpost, Qt::LeftButton);
        QCOMPARE(m_prompts.messages.value(m_prompts.messages.size() - 1), SampleSaveMsg::Saved);
        QVariantMap row = sampleRow(c, S("A12"));
        QCOMPARE(row.value(S("spmz")).toDouble(), 2.5);
        QCOMPARE(row.value(S("dj_j")).toDouble(), 3.456);
        QCOMPARE(row.value(S("dj")).toDouble(), 5.1849);
        QCOMPARE(row.value(S("spzz")).toDouble(), 1.0049);
        // the factory price typed anew: it and the selling price worked out from it are stored
        retype(e->Edit17, S("4.125"));
        const QString selling = e->Edit18->text();
        QVERIFY(selling != S("5.18"));
        QTest::mouseClick(e->Bpost, Qt::LeftButton);
        row = sampleRow(c, S("A12"));
        QCOMPARE(row.value(S("dj_j")).toDouble(), 4.125);
        QCOMPARE(row.value(S("dj")).toDouble(), selling.toDouble());
        // and typed back to what the box first showed: what is typed is what is stored
        retype(e->Edit15, S("1.23"));
        QTest::mouseClick(e->Bpost, Qt::LeftButton);
        QCOMPARE(sampleRow(c, S("A12")).value(S("spmz")).toDouble(), 1.23);
        e->close();
        k->close();
        QVERIFY2(test::g_errors.isEmpty(), qPrintable(test::g_errors.join('|')));
    }

    // Passing through the boxes converts nothing: Enter in 内盒装量 or 内盒个数 (修改 ticked or not),
    // a click into the read-only 材积 and out, Enter through every packing, category and carton
    // box and clicks into 体积 and 材积 with 修改 ticked; 保存 then stores every column as it was.
    void passingThroughConvertsNothing_data() {
        QTest::addColumn<QString>("decimals");
        QTest::addColumn<QString>("path");
        QTest::newRow("内盒装量 Enter") << S("2") << S("Edit11");
        QTest::newRow("内盒个数 Enter") << S("2") << S("Edit12");
        QTest::newRow("材积 clicked, 2 位小数") << S("2") << S("材积");
        QTest::newRow("材积 clicked, 4 位小数") << S("4") << S("材积");
        QTest::newRow("修改, Enter through, 2 位小数") << S("2") << S("修改");
        QTest::newRow("修改, Enter through, 4 位小数") << S("4") << S("修改");
    }
    void passingThroughConvertsNothing() {
        QFETCH(QString, decimals);
        QFETCH(QString, path);
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        fillPacked(dm);
        test::setDataFormatOptions(dm, [decimals](DataFormatPage &p) {
            p.priceDecimals = decimals;
            p.volumeDecimals = decimals;
        });
        const QVariantMap before = sampleRow(c, S("P24"));
        QCOMPARE(before.value(S("sl_s")).toDouble(), 24.0);
        QWidget main;
        QPointer<TFrkcsp> k;
        QPointer<Tfrkcspdetail> e = openDetail(dm, main, k, S("P24"));
        QVERIFY(e);
        e->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(e));
        QCOMPARE(e->Edit13->text(), S("24"));
        auto clickInto = [](QLineEdit *box) {
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
            QApplication::processEvents();
        };
        if (path == S("Edit11") || path == S("Edit12")) {
            QLineEdit *box = path == S("Edit11") ? e->Edit11 : e->Edit12;
            clickInto(box);
            QTest::keyClick(box, Qt::Key_Return);
            QCOMPARE(e->Edit13->text(), S("24"));
        } else if (path == S("材积")) {
            QVERIFY(e->Esptj1->isReadOnly());
            clickInto(e->Esptj1);
            QVERIFY(e->Esptj1->hasFocus());
            clickInto(e->Edit8);
        } else {
            tickModify(e);
            clickInto(e->Edit11);
            // 内盒装量 on to 产品尺寸: packing, unit, category and the three carton sides
            for (int i = 0; i < 10; ++i)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(e->Edit28));
            clickInto(e->Esptj);
            clickInto(e->Esptj1);
            clickInto(e->Edit8);
        }
        m_prompts.messages.clear();
        QTest::mouseClick(e->Bpost, Qt::LeftButton);
        QCOMPARE(m_prompts.messages.value(m_prompts.messages.size() - 1), SampleSaveMsg::Saved);
        const QVariantMap after = sampleRow(c, S("P24"));
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            QVERIFY2(after.value(it.key()) == it.value(),
                     qPrintable(it.key() + S(": ") + it.value().toString() + S(" -> ") +
                                after.value(it.key()).toString()));
        e->close();
        k->close();
        QVERIFY2(test::g_errors.isEmpty(), qPrintable(test::g_errors.join('|')));
    }

    // A box the operator changed converts as it always did: 内盒装量 and 内盒个数 typed give
    // 外箱装量, 材积 typed gives the volume stored.
    void aChangedBoxConverts() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        fillPacked(dm);
        QWidget main;
        QPointer<TFrkcsp> k;
        QPointer<Tfrkcspdetail> e = openDetail(dm, main, k, S("P24"));
        QVERIFY(e);
        e->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(e));
        tickModify(e);
        retype(e->Edit11, S("12"));
        retype(e->Edit12, S("10"));
        QCOMPARE(e->Edit13->text(), S("120"));
        retype(e->Esptj1, S("3.532"));
        QCOMPARE(e->Esptj->text(), S("0.100"));
        m_prompts.messages.clear();
        QTest::mouseClick(e->Bpost, Qt::LeftButton);
        QCOMPARE(m_prompts.messages.value(m_prompts.messages.size() - 1), SampleSaveMsg::Saved);
        const QVariantMap row = sampleRow(c, S("P24"));
        QCOMPARE(row.value(S("spzs")).toDouble(), 12.0);
        QCOMPARE(row.value(S("spnh")).toDouble(), 10.0);
        QCOMPARE(row.value(S("sl_s")).toDouble(), 120.0);
        QCOMPARE(row.value(S("sptj")).toDouble(), 0.1);
        e->close();
        k->close();
        QVERIFY2(test::g_errors.isEmpty(), qPrintable(test::g_errors.join('|')));
    }

    // A volume that is not the sides' product as the boxes round it, and dates with a time of day
    // or none: 保存 with nothing typed (修改 ticked or not, Enter through every box or not) leaves
    // the row as stored, from either editor and with any volume decimals; a real change stores
    // what was changed and what it calls for, and keeps the rest.
    void nothingTypedKeepsTheStoredRow_data() {
        QTest::addColumn<bool>("fromManufacturer");
        QTest::addColumn<QString>("decimals");
        QTest::addColumn<QVariant>("spdate");
        QTest::addColumn<QVariant>("xgdate");
        QTest::addColumn<QString>("typed"); // the box typed into ("" none, "Enter" Enter through all)
        const QVariant morning(QDateTime(QDate(2025, 3, 4), QTime(9, 41, 7)));
        const QVariant evening(QDateTime(QDate(2026, 11, 30), QTime(17, 5, 59)));
        for (const bool fromManufacturer : {false, true}) {
            const char *where = fromManufacturer ? "厂家资料" : "样品资料";
            auto row = [where](const char *what) -> QTestData & {
                return QTest::newRow(qPrintable(S(where) + S(", ") + S(what)));
            };
            row("3 位小数, 保存") << fromManufacturer << S("3") << morning << evening << QString();
            row("2 位小数, 修改, 保存") << fromManufacturer << S("2") << morning << evening << S("修改");
            row("4 位小数, Enter through, 保存")
                << fromManufacturer << S("4") << morning << evening << S("Enter");
            row("dates empty, 保存") << fromManufacturer << S("3") << noDate() << noDate() << QString();
            row("品名 typed") << fromManufacturer << S("3") << morning << evening << S("Edit8");
            row("长 typed") << fromManufacturer << S("3") << morning << evening << S("Edit10");
            row("体积 typed") << fromManufacturer << S("3") << morning << evening << S("Esptj");
            row("登录日期 typed") << fromManufacturer << S("3") << morning << evening << S("MaskEdit1");
            row("修改日期 typed, dates empty")
                << fromManufacturer << S("3") << noDate() << noDate() << S("MaskEdit2");
        }
    }
    void nothingTypedKeepsTheStoredRow() {
        QFETCH(bool, fromManufacturer);
        QFETCH(QString, decimals);
        QFETCH(QVariant, spdate);
        QFETCH(QVariant, xgdate);
        QFETCH(QString, typed);
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        fillOddlyStored(dm, spdate, xgdate);
        test::setDataFormatOptions(dm, [decimals](DataFormatPage &p) { p.volumeDecimals = decimals; });
        const QVariantMap before = sampleRow(c, S("V59"));
        QCOMPARE(before.value(S("sptj")).toDouble(), 0.059);
        QWidget main;
        QPointer<QWidget> list;
        QPointer<SampleEditor> e = openStored(dm, main, fromManufacturer, list);
        QVERIFY(e);
        QCOMPARE(e->Edit2->text(), S("V59"));
        e->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(e));
        QHash<QString, QVariant> expected; // the columns the typing changes, and to what
        if (typed == S("修改")) {
            tickModify(e);
        } else if (typed == S("Enter")) {
            tickModify(e);
            e->Edit2->setFocus();
            for (int i = 0; i < 60 && QApplication::focusWidget() != e->Bpost; ++i)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(e->Bpost));
        } else if (typed == S("Edit8")) {
            tickModify(e);
            retype(e->Edit8, S("Teddy"));
            expected.insert(S("spmc"), S("Teddy"));
        } else if (typed == S("Edit10")) {
            tickModify(e);
            retype(e->Edit10, S("31"));
            expected.insert(S("l"), 31.0);
            expected.insert(S("sptj"), 31 * 35 * 55.8 / 1000000);
        } else if (typed == S("Esptj")) {
            // the sides are whole: a typed volume gives way to theirs
            tickModify(e);
            retype(e->Esptj, S("0.07"));
            expected.insert(S("sptj"), 30 * 35 * 55.8 / 1000000);
        } else if (typed == S("MaskEdit1")) {
            tickModify(e);
            retype(e->MaskEdit1, dateToText(QDate(2024, 1, 2)));
            expected.insert(S("spdate"), QDateTime(QDate(2024, 1, 2), QTime(0, 0)));
        } else if (typed == S("MaskEdit2")) {
            tickModify(e);
            retype(e->MaskEdit2, dateToText(QDate(2024, 1, 2)));
            expected.insert(S("xgdate"), QDateTime(QDate(2024, 1, 2), QTime(0, 0)));
        }
        const QString mark = writeMark(c, home.isPostgres());
        m_prompts.messages.clear();
        QTest::mouseClick(e->Bpost, Qt::LeftButton);
        QCOMPARE(m_prompts.messages.value(m_prompts.messages.size() - 1), SampleSaveMsg::Saved);
        // with nothing typed nothing is written at all
        if (expected.isEmpty())
            QCOMPARE(writeMark(c, home.isPostgres()), mark);
        const QVariantMap after = sampleRow(c, S("V59"));
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            const QVariant now = after.value(it.key());
            if (expected.contains(it.key())) {
                const QVariant want = expected.value(it.key());
                const bool same =
                    want.typeId() == QMetaType::Double      ? qFuzzyCompare(now.toDouble(), want.toDouble())
                    : want.typeId() == QMetaType::QDateTime ? now.toDateTime() == want.toDateTime()
                                                            : now == want;
                QVERIFY2(same,
                         qPrintable(it.key() + S(": ") + now.toString() + S(", not ") + want.toString()));
            } else {
                QVERIFY2(now == it.value(),
                         qPrintable(it.key() + S(": ") + it.value().toString() + S(" -> ") + now.toString()));
            }
        }
        // a second 保存 with nothing more typed leaves it as the first stored it
        QTest::mouseClick(e->Bpost, Qt::LeftButton);
        QCOMPARE(sampleRow(c, S("V59")), after);
        e->close();
        if (list)
            list->close();
        QVERIFY2(test::g_errors.isEmpty(), qPrintable(test::g_errors.join('|')));
    }

    // The host picture folder set to the program's own picture folder: a changed company code
    // moves the picture once, and nothing fails.
    void hostFolderIsTheProgramsPictureFolder() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        fill(dm);
        const QString own = QDir(home.folder()).filePath(S("picture"));
        QVERIFY(QDir().mkpath(own));
        test::setOtherOptions(dm, [own](OtherSettingsPage &p) { p.picturePath = own; });
        writeJpeg(own + S("/01/A12.jpg"));
        QWidget main;
        QPointer<TFrkcsp> k;
        QPointer<Tfrkcspdetail> e = openDetail(dm, main, k, S("A12"));
        QVERIFY(e);
        QVERIFY(!m_prompts.messages.contains(SampleMsg::NoHostFolder));
        tickModify(e);
        e->Edit2->setText(S("B34"));
        m_prompts.messages.clear();
        QTest::mouseClick(e->Bpost, Qt::LeftButton);
        QCOMPARE(m_prompts.messages, QStringList{SampleSaveMsg::Saved});
        QVERIFY(QFileInfo::exists(own + S("/01/B34.jpg")));
        QVERIFY(!QFileInfo::exists(own + S("/01/A12.jpg")));
        QCOMPARE(c.scalar(S("select count(*) from product where gsbh='B34'")).toInt(), 1);
        e->close();
        k->close();
    }

    // A host picture folder that is set but gone is named, not asked for as one never set.
    void aGoneHostFolderIsNamed() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        fill(dm);
        const QString gone = QDir(home.folder()).filePath(S("server/pictures"));
        QVERIFY(QDir().mkpath(gone));
        test::setOtherOptions(dm, [gone](OtherSettingsPage &p) { p.picturePath = gone; });
        QVERIFY(QDir(QDir(home.folder()).filePath(S("server"))).removeRecursively());
        QWidget main;
        QPointer<TFrkcsp> k;
        QPointer<Tfrkcspdetail> e = openDetail(dm, main, k, S("A12"));
        QVERIFY(e);
        QVERIFY(!m_prompts.messages.contains(SampleMsg::NoHostFolder));
        bool named = false;
        for (const QString &m : m_prompts.messages)
            named = named || m.contains(QDir::toNativeSeparators(gone));
        QVERIFY2(named, qPrintable(m_prompts.messages.join('|')));
        e->close();
        k->close();
    }
};

QTEST_MAIN(SampleStoredValues)
#include "test_sample_stored_values.moc"

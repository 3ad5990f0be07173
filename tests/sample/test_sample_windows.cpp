/*
 * Exercises the sample editor (Tfrkcspdetail), the editor opened from the manufacturer window
 * (Tfrproductedit), the FOB calculator (TFrprobj) and the manufacturer picker (TFrprovider)
 * through Qt Test. Each test builds a fresh test home with fill, opens a window through the
 * command table and then finds it again by name in the window registry. Messages go to a
 * RecordingPrompts installed in init, so tests assert on the recorded texts and no dialog appears.
 * Rights tests insert oprhto rows for operator 001 and switch the session to that operator before
 * a window opens, because the windows read the rights when they open.
 */
#include "admin/options.h"
#include "catalogue/cataloguelist.h"
#include "catalogue/samplerules.h"
#include "catalogue/samplesave.h"
#include "catalogue/ui/kcsp.h"
#include "catalogue/ui/kcspdetail.h"
#include "catalogue/ui/probj.h"
#include "catalogue/ui/productedit.h"
#include "catalogue/ui/provider.h"
#include "catalogue/ui/register.h"
#include "data/dm.h"
#include "data/errors.h"
#include "shell/dateformat.h"
#include "shell/protocols.h"
#include "shell/session.h"
#include "shell/ui/commands.h"
#include "support/modal.h"
#include "support/office.h"
#include "support/testhome.h"

#include <QSqlQuery>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QtTest>

using namespace mx;

namespace {

// Reads source literals as UTF-8, so the Chinese texts compare equal to what the windows show and
// store.
QString S(const char *s) {
    return QString::fromUtf8(s);
}

// Writes a solid picture with a differently coloured rectangle over its middle half. For 800 x 400
// the rectangle covers x 200..599 and y 100..299. Missing parent folders are created first,
// because a save into a missing folder fails.
void writeJpeg(const QString &path, int w, int h) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(200, 60, 40));
    for (int y = h / 4; y < 3 * h / 4; ++y)
        for (int x = w / 4; x < 3 * w / 4; ++x)
            img.setPixelColor(x, y, QColor(40, 90, 200));
    // QVERIFY inside a void helper returns only from the helper, so a failed save marks the test
    // failed while the caller carries on.
    QVERIFY(img.save(path, "JPG"));
}

// 点率 as the data-format page of 系统选项 saves it.
void setMarkup(Tfrdm &dm, const char *markup) {
    // The mark-up is passed as text, so "0" and "10" reach the page exactly as a user would type
    // them.
    test::setDataFormatOptions(dm, [&](DataFormatPage &p) { p.markup = S(markup); });
}

// Keys returned by the helpers. hm owns the sample A12; jx has no sample until a test adds one.
struct Office {
    test::Made hm, jx; // 华美, 金星
    QString a12;       // the sample's key
};

// Two manufacturers, one sample with a picture in category 01, the default group; the barcode
// follows the company code from the next start on.
Office fill(test::TestHome &home) {
    Tfrdm &dm = home.dm();
    // The prefix shows in proposed codes such as "MX-000002". With sampleTree off the group box is
    // hidden, and with autoCode off the code is not rebuilt from the article number. Tests that
    // need other settings change them after this function.
    test::setOtherOptions(dm, [](OtherSettingsPage &p) {
        p.prefix = S("MX-");
        p.sampleTree = false;
        p.autoCode = false;
        p.barcodeFromCode = true;
    });
    // A mark-up of 10 turns a factory price of 5 into a selling price of 5 × 1.10 = 5.50.
    setMarkup(dm, "10");
    Connection &c = dm.ADOCon;
    // Category "01" with its English name "TOYS" is the row the category lookups find; any other
    // number, such as "99", finds nothing.
    c.exec(S("insert into ptype (intno, id, name, name1) values ('0000000001', '01', '玩具', 'TOYS')"));
    // The only package row. The package lookups find "彩盒"/"COLOR BOX" and report NoPackage for any
    // other name.
    c.exec(S("insert into package (intno, name, name1) values ('0000000001', '彩盒', 'COLOR BOX')"));
    Office o;
    // With these two manufacturers in place, the new-sample editor proposes "000003" as the next
    // manufacturer number. The tel and addr values are what the picker test expects in Edit1 and
    // Edit33.
    o.hm = test::addManufacturer(dm, S("华美玩具厂"), {{S("tel"), S("0754-1")}, {S("addr"), S("汕头")}});
    o.jx = test::addManufacturer(dm, S("金星塑胶厂"), {{S("tel"), S("0754-2")}, {S("addr"), S("澄海")}});
    SampleForm f;
    // The stored barcode differs from the one the code would yield.
    // showsAStoredSampleWithItsPicture relies on that to prove the stored value is shown.
    f.gsbh = S("A12");
    f.barcode = S("1234567890128");
    f.sphh = S("H1");
    f.splbh = S("01");
    f.splb = S("玩具");
    f.spmc = S("小车");
    f.dj_j = S("5");
    f.dj = S("5.5");
    // The sides 60 x 40 x 50 give 0.12 as the carton volume, which matches sptj and the "0.120"
    // the editor shows. sl_s 24 is the count the FOB window takes over.
    f.l = S("60");
    f.w = S("40");
    f.h = S("50");
    f.sptj = S("0.12");
    f.sl_s = S("24");
    o.a12 = test::addSample(dm, o.hm, f);
    // The picture lives under picture/<category>/<code>.jpg. At 800 x 400 it is fitted to 354 x
    // 177 in the editor.
    writeJpeg(home.folder() + S("/picture/01/A12.jpg"), 800, 400);
    // Restarts only after all options and rows are in place, because the barcode rule applies from
    // the next start.
    home.restart();
    return o;
}

// A sample of `maker` as the editor saves it.
QString addSample(Tfrdm &dm, const test::Made &maker, const char *gsbh, const char *spmc, const char *dj = "") {
    SampleForm f;
    f.gsbh = S(gsbh);
    f.spmc = S(spmc);
    f.dj = S(dj);
    return test::addSample(dm, maker, f);
}

// A column of a stored row.
QVariant stored(Tfrdm &dm, const char *table, const char *column, const QString &key) {
    // Table and column are pasted into the SQL text, so only literal names may be passed; the key
    // is bound as a parameter.
    return dm.ADOCon.scalar(S("select %1 from %2 where intno=:k").arg(S(column), S(table)), {{S("k"), key}});
}

// Grants operator "001" every right on `table` and then clears the one `flag` column, so each call
// denies exactly one right. Calling it twice for the same table inserts a second row, and the
// update clears the flag on both rows.
void denyRight(Connection &c, const char *table, const char *flag) {
    // Each literal "true" in the text becomes "1" when the database is not PostgreSQL; the
    // update's boolean is bound as a parameter instead.
    mx::test::adminExec(c, S("insert into oprhto (opno, tablename, z, r, w, d, a, h) values ('001', :p1, true, true, true, "
             "true, "
             "true, true)")
               .replace(S("true"), c.isPostgres() ? S("true") : S("1")),
           {{S("p1"), S(table)}});
    mx::test::adminExec(c, S("update oprhto set %1=:p2 where tablename=:p1").arg(S(flag)),
           {{S("p1"), S(table)}, {S("p2"), false}});
}

} // namespace

class SampleWindows : public QObject {
    Q_OBJECT
    test::RecordingPrompts m_prompts;

    // Opens the catalogue list and moves it to `key` before running the command, since the editor
    // shows the catalogue's current row. The opener is disabled first, so a test can prove that
    // closing the editor enables it again. Returns null when the command table refuses to run the
    // command.
    Tfrkcspdetail *openExisting(Tfrdm &dm, QWidget &catalogue, const QString &key) {
        openCatalogueList(*dm.Aqkcsp);
        dm.Aqkcsp->locate(S("intno"), key);
        catalogue.setEnabled(false);
        registerCatalogueCommands();
        if (!CommandTable::instance().run(S("Tfrkcspdetail"), &catalogue, OpenRequest{.rowKey = key}))
            return nullptr;
        return qobject_cast<Tfrkcspdetail *>(WindowRegistry::instance().find(S("Tfrkcspdetail")));
    }
    // Leaves the opener enabled and ignores the command's result. A refused open shows up as a
    // null pointer from the registry lookup.
    Tfrkcspdetail *openNew(Tfrdm &dm, QWidget &catalogue) {
        openCatalogueList(*dm.Aqkcsp);
        registerCatalogueCommands();
        CommandTable::instance().run(S("Tfrkcspdetail"), &catalogue, OpenRequest{.newRecord = true});
        return qobject_cast<Tfrkcspdetail *>(WindowRegistry::instance().find(S("Tfrkcspdetail")));
    }

private slots:
    // Each test starts as the administrator with a known operator name; the appended record's
    // Edit21 later shows that name. A fresh recorder replaces the previous test's messages.
    void init() {
        session().reset();
        session().OperatorNo = kAdministratorNo;
        session().rmxm = S("张三");
        m_prompts = test::RecordingPrompts();
        Prompts::install(&m_prompts);
    }
    // Uninstalls the recorder before the session is reset, so no message from a later test lands
    // in it.
    void cleanup() {
        Prompts::install(nullptr);
        session().reset();
    }

    // Groups shown, a sample in a group other than the list's first: Tab into 所属分组, Enter, 保存.
    // The box keeps the sample's group and the sample stays in it.
    void enterInTheGroupBoxKeepsTheGroup() {
        test::TestHome home;
        const Office o = fill(home);
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        // Changed after fill's restart, so this setting goes straight to the options the editor
        // reads when it opens.
        test::setOtherOptions(dm, [](OtherSettingsPage &p) { p.sampleTree = true; });
        // Takes the first tree node by orderid as the root. The new group's orderid is the root's
        // path followed by its own key, which puts it under that root.
        QSqlQuery top = c.exec(S("select intno, orderid from producttv order by orderid"));
        QVERIFY(top.next());
        const QString root = top.value(0).toString().trimmed(), path = top.value(1).toString().trimmed();
        c.exec(S("insert into producttv (intno, pintno, indexname, orderid) values ('000090', :p, :n, :o)"),
               {{S("p"), root}, {S("n"), S("相框")}, {S("o"), path + S("000090")}});
        // Moves the sample into the new group, so it no longer sits in the list's first group.
        c.exec(S("update product set pintno = '000090', orderid = :o where intno = :k"),
               {{S("o"), path + S("000090")}, {S("k"), o.a12}});
        QWidget catalogue;
        QPointer<Tfrkcspdetail> e = openExisting(dm, catalogue, o.a12);
        QVERIFY(e);
        QVERIFY(e->ComboBox4->isVisible());
        QCOMPARE(e->ComboBox4->currentText(), S("相框"));
        e->CheckBox1->click(); // 修改
        // passed by Tab once, then arrived at by Tab again and left by Enter
        for (Qt::Key key : {Qt::Key_Tab, Qt::Key_Return}) {
            e->ComboBox4->setFocus(Qt::TabFocusReason);
            e->ComboBox4->lineEdit()->selectAll(); // as a Tab into the box leaves it
            QTest::keyClick(e->ComboBox4, key);
        }
        QCOMPARE(e->ComboBox4->currentText(), S("相框"));
        QTest::mouseClick(e->Bpost, Qt::LeftButton);
        QCOMPARE(c.scalar(S("select pintno from product where intno = :k"), {{S("k"), o.a12}}).toString().trimmed(),
                 S("000090"));
        // Guarded by the QPointer because the window may already be gone once the test has saved.
        if (e)
            e->close();
    }

    void showsAStoredSampleWithItsPicture() {
        test::TestHome home;
        const Office o = fill(home);
        Tfrdm &dm = home.dm();
        QWidget catalogue;
        QPointer<Tfrkcspdetail> e = openExisting(dm, catalogue, o.a12);
        QVERIFY(e);
        QVERIFY(e->isVisible());
        // The editor opens at a fixed 800 x 580 with no prompt at all.
        QCOMPARE(e->size(), QSize(800, 580));
        QCOMPARE(e->windowTitle(), SampleMsg::EditorTitle);
        QVERIFY(m_prompts.messages.isEmpty());
        QCOMPARE(e->Edit25->text(), o.hm.code);
        QCOMPARE(e->Edit3->text(), S("华美玩具厂"));
        QCOMPARE(e->Edit33->text(), S("汕头"));
        QCOMPARE(e->Edit2->text(), S("A12"));
        QCOMPARE(e->Edit19->text(), S("1234567890128")); // the stored barcode, not the rebuilt one
        // Prices are shown with two decimals and the volume with three, whatever form they were
        // stored in; "5" appears as "5.00".
        QCOMPARE(e->Edit17->text(), S("5.00"));
        QCOMPARE(e->Edit18->text(), S("5.50"));
        QCOMPARE(e->Esptj->text(), S("0.120"));
        QCOMPARE(e->Esptj1->text(), S("4.238"));
        QCOMPARE((QStringList{e->Edit35->text(), e->Edit36->text(), e->Edit37->text(), e->Edit38->text()}),
                 (QStringList{S("5600"), S("11200"), S("13600"), S("15000")}));
        // The group box holds the root group's name even while it is hidden, because sampleTree is
        // off.
        QCOMPARE(e->ComboBox4->currentText(), S("样品资料库"));
        QVERIFY(!e->ComboBox4->isVisible());
        // The mark-up of 10 set by fill is shown as "10.000".
        QCOMPARE(e->ComboBox3->currentText(), S("10.000"));
        // 800 x 400 fitted into the box
        QVERIFY(e->Image1->isVisible());
        // 800 x 400 keeps its 2 : 1 ratio at 354 x 177, placed at 433, 170 inside the picture box.
        QCOMPARE(e->Image1->size(), QSize(354, 177));
        QCOMPARE(e->Image1->pos(), QPoint(433, 170));
        // an existing sample stays read-only until 修改
        QVERIFY(!e->CheckBox1->isChecked());
        QVERIFY(e->Edit2->isReadOnly());
        QVERIFY(!e->ComboBox1->isEnabled());
        e->CheckBox1->click();
        QVERIFY(!e->Edit2->isReadOnly());
        QVERIFY(e->ComboBox1->isEnabled());
        // The manufacturer number stays read-only even under 修改 for a stored sample.
        QVERIFY(e->Edit25->isReadOnly());
        // closing enables the opener
        QVERIFY(!catalogue.isEnabled());
        e->close();
        QVERIFY(catalogue.isEnabled());
    }

    // ordinary values show whole in their boxes: the English name, the manufacturer's e-mail and
    // web address, and its telephones
    void ordinaryNamesAndAddressesShowWhole() {
        test::TestHome home;
        const Office o = fill(home);
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        // Long but ordinary values that each need most of their box's width.
        c.exec(S("update product set spmc1 = 'REMOTE CONTROL RACING CAR 1:16' where intno = :k"), {{S("k"), o.a12}});
        c.exec(S("update provider set email = 'toys@shantou-huamei.com', url = 'www.shantou-huamei.com', "
                 "tel = '0754-85123456', movetel = '13902745678' where intno = :k"),
               {{S("k"), o.hm.key}});
        QWidget catalogue;
        QPointer<Tfrkcspdetail> e = openExisting(dm, catalogue, o.a12);
        QVERIFY(e);
        // Waits until the window is shown, so the box widths and the style metrics are final
        // before they are measured.
        QVERIFY(QTest::qWaitForWindowExposed(e));
        // Saves a grab only when MX_SCREENSHOT_DIR is set.
        if (const QByteArray dir = qgetenv("MX_SCREENSHOT_DIR"); !dir.isEmpty())
            e->grab().save(QString::fromLocal8Bit(dir) + S("/sample_editor.png"));
        QCOMPARE(e->size(), QSize(800, 580));
        for (QLineEdit *box : {e->Edit22, e->Edit32, e->Edit34, e->Edit1, e->Edit4}) {
            QVERIFY2(!box->text().isEmpty(), qPrintable(box->objectName()));
            // the box's frame and its inner margins, then the text
            const int frame = box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, box);
            const QMargins m = box->textMargins();
            // The text room is the width less both frames, the text margins and four more pixels.
            // A 200-pixel box with a 2-pixel frame and no margins leaves 200 - 4 - 0 - 4 = 192.
            const int room = box->width() - 2 * frame - m.left() - m.right() - 4;
            QVERIFY2(box->fontMetrics().horizontalAdvance(box->text()) <= room,
                     qPrintable(S("%1 \"%2\": %3 needed, %4 there")
                                    .arg(box->objectName(), box->text())
                                    .arg(box->fontMetrics().horizontalAdvance(box->text()))
                                    .arg(room)));
        }
        e->close();
    }

    void fitSizesAndZoom() {
        // The fit keeps the picture's ratio. 800 x 400 is bounded by width at 354 x 177, and 300 x
        // 400 is bounded by height at 265, with a width of about 265 × 3 / 4 = 199.
        QCOMPARE(SampleEditor::fitSize(800, 400), QSize(354, 177));
        QCOMPARE(SampleEditor::fitSize(300, 400), QSize(199, 265));
        // A large picture is shown at its own size in the picture window. 300 x 400 is scaled by
        // 1.5 to 450 x 600.
        QCOMPARE(SampleEditor::pictureWindowSize(800, 400), QSize(800, 400));
        QCOMPARE(SampleEditor::pictureWindowSize(300, 400), QSize(450, 600));

        test::TestHome home;
        const Office o = fill(home);
        Tfrdm &dm = home.dm();
        QWidget catalogue;
        QPointer<Tfrkcspdetail> e = openExisting(dm, catalogue, o.a12);
        QVERIFY(e);
        // a chosen 300 x 400 picture
        const QString tall = home.folder() + S("/camera/TALL.JPG");
        writeJpeg(tall, 300, 400);
        // Replaces the open dialog with a fixed answer, so no file dialog appears.
        e->openPictureFile = [tall](QWidget *) { return tall; };
        e->Button5->click();
        QCOMPARE(e->chosenPicture(), tall);
        QCOMPARE(e->Image1->size(), QSize(199, 265));
        // stretched into the whole box without the fit
        e->CBox1->click();
        QCOMPARE(e->Image1->size(), QSize(354, 265));
        // Each zoom step grows the picture by about a tenth. 354 × 1.1 = 389.4 gives 389, and 265
        // × 1.1 = 291.5 gives 292. The picture then moves to the left edge and hides the field
        // group and the save button.
        e->ToolZoomIn->trigger();
        QCOMPARE(e->Image1->size(), QSize(389, 292));
        QCOMPARE(e->Image1->pos(), QPoint(2, 170));
        QVERIFY(!e->GroupBox2->isVisible());
        QVERIFY(!e->Bpost->isVisible());
        // A second step gives 389 × 1.1 = 427.9, shown as 428, and 292 × 1.1 = 321.2, shown as
        // 321; the width and height boxes show these values.
        e->ToolZoomIn->trigger();
        QCOMPARE(e->Image1->size(), QSize(428, 321));
        QCOMPARE(e->eWidth->text(), S("428"));
        QCOMPARE(e->eHeight->text(), S("321"));
        // Restore returns to the stretched size and the box position but leaves the width and
        // height boxes as they were.
        e->ToolRestore->trigger();
        QCOMPARE(e->Image1->size(), QSize(354, 265));
        QCOMPARE(e->Image1->pos(), QPoint(433, 170));
        QVERIFY(e->GroupBox2->isVisible());
        QCOMPARE(e->eWidth->text(), S("428")); // not reset

        // a file that is no JPG is refused and never reaches the save
        const QString bmp = home.folder() + S("/x.bmp");
        e->openPictureFile = [bmp](QWidget *) { return bmp; };
        m_prompts.messages.clear();
        e->Button5->click();
        QCOMPARE(m_prompts.messages, QStringList{S("x.bmp") + SampleMsg::NotJpg});
        QCOMPARE(e->chosenPicture(), tall);
        // An empty answer, as from a cancelled dialog, gives the message without a file name.
        e->openPictureFile = [](QWidget *) { return QString(); };
        e->Button5->click();
        QCOMPARE(m_prompts.messages.last(), SampleMsg::NotJpg);

        // 图片另存 writes the picture shown
        const QString copy = home.folder() + S("/saved.jpg");
        e->savePictureFile = [copy](QWidget *) { return copy; };
        // The saved file has the picture's own 300 x 400, not the zoomed size shown in the box.
        e->Button2->click();
        QCOMPARE(QImage(copy).size(), QSize(300, 400));
        // a name typed without an extension is saved as a JPEG
        e->savePictureFile = [&home](QWidget *) { return home.folder() + S("/plain"); };
        e->Button2->click();
        QCOMPARE(QImage(home.folder() + S("/plain.jpg")).size(), QSize(300, 400));
        // a file that cannot be written is said, and a file that was there is kept whole
        QFile old(home.folder() + S("/old.wmf"));
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("keep") == 4);
        old.close();
        for (const QString &target : {home.folder() + S("/old.wmf"), home.folder() + S("/none/x.jpg")}) {
            m_prompts.messages.clear();
            e->savePictureFile = [target](QWidget *) { return target; };
            e->Button2->click();
            QCOMPARE(m_prompts.messages, QStringList{S("无法写入文件: ") + QDir::toNativeSeparators(target)});
        }
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("keep"));
        // The failed save must not create the missing folder.
        QVERIFY(!QFileInfo::exists(home.folder() + S("/none")));
        e->close();
    }

    void appendKeepsThePriceAndEmptiesTheBarcode() {
        test::TestHome home;
        const Office o = fill(home);
        Tfrdm &dm = home.dm();
        QWidget catalogue;
        QPointer<Tfrkcspdetail> e = openExisting(dm, catalogue, o.a12);
        QVERIFY(e);
        // Append starts a new record for the same manufacturer. It proposes the next code and
        // number, empties the barcode, resets the factory price to 0.00, keeps the selling price
        // and name, sets the operator name, shows no picture and ticks 修改.
        e->Bappend->click();
        QVERIFY(e->saveState().newRecord);
        QVERIFY(!e->saveState().newProvider);
        QCOMPARE(e->Edit2->text(), S("MX-000002"));
        QCOMPARE(e->Edit6->text(), S("00000002"));
        QVERIFY(e->Edit19->text().isEmpty());
        QCOMPARE(e->Edit17->text(), S("0.00"));
        QCOMPARE(e->Edit18->text(), S("5.50"));
        QCOMPARE(e->Edit8->text(), S("小车"));
        QCOMPARE(e->Edit21->text(), S("张三"));
        QVERIFY(!e->Image1->isVisible());
        QVERIFY(e->CheckBox1->isChecked());
        // the barcode follows the next change of the code
        e->Edit2->setText(S("abc"));
        QCOMPARE(e->Edit19->text(), S("7890000000000"));

        // saved as a new sample of the same manufacturer, the copy's picture untouched
        e->Bpost->click();
        QCOMPARE(m_prompts.messages.last(), SampleSaveMsg::Saved);
        QCOMPARE(dm.ADOCon.scalar(S("select count(*) from product")).toInt(), 2);
        QCOMPARE(dm.ADOCon.scalar(S("select pvintno from product where gsbh='abc'")).toString(), o.hm.key);
        QCOMPARE(dm.ADOCon.scalar(S("select dj from product where gsbh='abc'")).toDouble(), 5.5);
        QVERIFY(QFileInfo::exists(home.folder() + S("/picture/01/A12.jpg")));
        // After the save the catalogue list points at the new row, and the editor's state turns
        // into an existing record keyed on that row.
        QCOMPARE(dm.Aqkcsp->value(S("gsbh")).toString(), S("abc")); // the list moved to it
        QVERIFY(!e->saveState().newRecord);
        QCOMPARE(e->saveState().rowKey, dm.Aqkcsp->value(S("intno")).toString());
        e->close();
    }

    void newSampleWithANewManufacturerAndTheSecondPick() {
        test::TestHome home;
        const Office o = fill(home);
        Tfrdm &dm = home.dm();
        QWidget catalogue;
        QPointer<Tfrkcspdetail> e = openNew(dm, catalogue);
        QVERIFY(e);
        // the next manufacturer key is proposed as its number
        QCOMPARE(e->Edit25->text(), S("000003"));
        QCOMPARE(e->saveState().providerKey, S("000003"));
        QVERIFY(e->Edit3->text().isEmpty());
        QCOMPARE(e->Edit2->text(), S("MX-000002"));
        QCOMPARE(e->Edit14->text(), S("00"));
        QCOMPARE(e->Edit17->text(), S("0.00"));
        QCOMPARE(e->Edit18->text(), S("0"));
        // Leaving the field without a matching manufacturer marks the sample as bringing a new
        // one.
        e->Edit25Exit(); // no manufacturer of that number
        QVERIFY(e->saveState().newProvider);

        // the picker writes the chosen number, leaving the field loads the manufacturer
        e->pickProvider();
        QPointer<TFrprovider> picker =
            qobject_cast<TFrprovider *>(WindowRegistry::instance().find(S("TFrprovider")));
        QVERIFY(picker);
        // The picker knows it was opened by the sample editor; the pick writes only the number
        // into Edit25.
        QCOMPARE(picker->callerCode(), int(CallerCodes::SampleEditor));
        QVERIFY(picker->dataset()->locate(S("id"), o.jx.code));
        picker->pickClick();
        // pickClick closes the picker; QTRY waits until the window has been deleted.
        QTRY_VERIFY(!picker);
        QCOMPARE(e->Edit25->text(), o.jx.code);
        // Only leaving the number field loads the manufacturer. The new-manufacturer flag clears,
        // and the key becomes jx's key.
        e->Edit25Exit();
        QVERIFY(!e->saveState().newProvider);
        QCOMPARE(e->saveState().providerKey, o.jx.key);
        QCOMPARE(e->Edit3->text(), S("金星塑胶厂"));
        // a second pick is refused
        m_prompts.messages.clear();
        e->pickProvider();
        QCOMPARE(m_prompts.messages, QStringList{SampleMsg::NotNewNoPick});
        QVERIFY(!WindowRegistry::instance().isOpen(S("TFrprovider")));
        e->close();

        // a new manufacturer typed in is stored with the sample, linked under its own key
        m_prompts.messages.clear();
        e = openNew(dm, catalogue);
        QVERIFY(e);
        e->Edit3->setText(S("新厂"));
        e->Edit1->setText(S("020-8"));
        e->Edit8->setText(S("新样品"));
        // another PC appends a manufacturer meanwhile
        test::addManufacturer(dm, S("别的厂"), {{S("id"), S("333")}});
        e->Bpost->click();
        QCOMPARE(m_prompts.messages.last(), SampleSaveMsg::Saved);
        QCOMPARE(dm.ADOCon
                     .scalar(S("select p.name from product s, provider p where s.pvintno=p.intno and "
                               "s.spmc='新样品'"))
                     .toString(),
                 S("新厂"));
        QCOMPARE(e->saveState().providerKey, S("000004"));
        e->close();
    }

    void keysEnterAndLookups() {
        test::TestHome home;
        const Office o = fill(home);
        Tfrdm &dm = home.dm();
        QWidget catalogue;
        QPointer<Tfrkcspdetail> e = openNew(dm, catalogue);
        QVERIFY(e);
        QVERIFY(QTest::qWaitForWindowExposed(e));
        e->activateWindow();
        // numeric, digit and phone fields drop other keys
        e->Edit11->clear();
        e->Edit11->setFocus();
        QTest::keyClicks(e->Edit11, S("a1.5x"));
        QCOMPARE(e->Edit11->text(), S("1.5"));
        e->Edit12->clear();
        QTest::keyClicks(e->Edit12, S("1.2"));
        QCOMPARE(e->Edit12->text(), S("12"));
        QTest::keyClicks(e->Edit1, S("0754-a1"));
        QCOMPARE(e->Edit1->text(), S("0754-1"));
        // Enter follows the chain, Down and Up the form
        e->Edit22->setFocus();
        QTest::keyClick(e->Edit22, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), e->ComboBox1);
        e->Edit13->setFocus();
        QTest::keyClick(e->Edit13, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), e->CBspds);
        e->Edit2->setFocus();
        QTest::keyClick(e->Edit2, Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), e->Edit19);
        QTest::keyClick(e->Edit19, Qt::Key_Up);
        QCOMPARE(QApplication::focusWidget(), e->Edit2);
        // the field with the focus is aqua
        auto inside = [](QLineEdit *f) {
            const QImage img = f->grab().toImage();
            return QColor(img.pixel(img.width() - 5, img.height() / 2));
        };
        QCOMPARE(inside(e->Edit2), QColor(0, 255, 255));
        QVERIFY(inside(e->Edit19) != QColor(0, 255, 255));

        // leaving 内盒个数 typed computes the pieces, leaving a carton side typed the volume and the
        // loads
        auto type = [](QLineEdit *box, const QString &text) {
            box->setFocus();
            box->selectAll();
            QTest::keyClicks(box, text);
        };
        // 12 and 2 give 12 × 2 = 24 pieces in Edit13 once the focus leaves Edit12.
        type(e->Edit11, S("12"));
        type(e->Edit12, S("2"));
        e->Edit10->setFocus();
        QCOMPARE(e->Edit13->text(), S("24"));
        // Sides of 60, 40 and 50 give a volume of 0.120 and an Edit38 load of 15000, the same
        // values fill's sample shows.
        type(e->Edit10, S("60"));
        type(e->Edit23, S("40"));
        type(e->Edit24, S("50"));
        e->Edit28->setFocus();
        QCOMPARE(e->Esptj->text(), S("0.120"));
        QCOMPARE(e->Edit38->text(), S("15000"));
        // the selling price follows the factory price with the mark-up
        e->ComboBox3->setEditText(S("10"));
        e->Edit17->setText(S("5"));
        e->Edit17Exit();
        QCOMPARE(e->Edit18->text(), S("5.50"));
        e->ComboBox3->setEditText(QString());
        e->ComboBox3Change();
        QCOMPARE(e->ComboBox3->currentText(), S("1.0"));
        QCOMPARE(e->Edit18->text(), S("5.05"));

        // lookups warn when a field is left, and fill their partners
        m_prompts.messages.clear();
        // An unknown category number gives NoCategoryNo when the field is left, and the typed
        // value stays in the box.
        type(e->Edit14, S("99"));
        e->Edit10->setFocus();
        QCOMPARE(m_prompts.messages, QStringList{SampleMsg::NoCategoryNo});
        QCOMPARE(e->Edit14->text(), S("99")); // the value stays
        e->Edit14->setText(S("01"));
        e->Edit14Exit();
        QCOMPARE(e->ComboBox2->currentText(), S("玩具"));
        QCOMPARE(e->CBsplb1->currentText(), S("TOYS"));
        e->ComboBox1->setEditText(S("彩盒"));
        e->ComboBox1Exit();
        QCOMPARE(e->CBspbzxh1->currentText(), S("COLOR BOX"));
        e->ComboBox1->setEditText(S("木箱"));
        e->ComboBox1Exit();
        QCOMPARE(m_prompts.messages.last(), SampleMsg::NoPackage);
        // each of a set's fields finds the row and fills the others
        e->CBspbzxh1->setEditText(S("COLOR BOX"));
        e->CBspbzxh1Exit();
        QCOMPARE(e->ComboBox1->currentText(), S("彩盒"));
        e->Edit14->clear();
        e->CBsplb1->setEditText(QString());
        e->ComboBox2->setEditText(S("玩具"));
        e->ComboBox2Exit();
        QCOMPARE(e->Edit14->text(), S("01"));
        QCOMPARE(e->CBsplb1->currentText(), S("TOYS"));
        e->Edit14->clear();
        e->ComboBox2->setEditText(QString());
        e->CBsplb1->setEditText(S("TOYS"));
        e->CBsplb1Exit();
        QCOMPARE(e->Edit14->text(), S("01"));
        QCOMPARE(e->ComboBox2->currentText(), S("玩具"));
        e->CBsplb1->setEditText(S("NONE"));
        e->CBsplb1Exit();
        QCOMPARE(m_prompts.messages.last(), SampleMsg::NoCategoryName);
        // a date that is none
        // the box's mask puts the run's separator between the digits
        e->MaskEdit1->setText(S("2026/13/40"));
        QVERIFY(!e->dateExit(e->MaskEdit1));
        QCOMPARE(m_prompts.messages.last(), S("2026-13-40") + SampleMsg::InvalidDate);
        e->close();
    }

    // A side typed as "0.0", "00" or "0." is no dimension, as "0" is: the volume typed into the box
    // (修改 ticked) is what the save stores, as the box shows it.
    void aZeroSideTypedAnyWayKeepsTheTypedVolume_data() {
        // Four spellings of a zero side, one data row each.
        QTest::addColumn<QString>("side");
        for (const char *z : {"0", "0.0", "00", "0."})
            QTest::newRow(z) << S(z);
    }
    // With one side zero, leaving the box must not recompute the volume. The 0.7 typed after it is
    // what the box shows and what the save stores.
    void aZeroSideTypedAnyWayKeepsTheTypedVolume() {
        QFETCH(QString, side);
        test::TestHome home;
        const Office o = fill(home);
        Tfrdm &dm = home.dm();
        QWidget catalogue;
        QPointer<Tfrkcspdetail> e = openExisting(dm, catalogue, o.a12);
        QVERIFY(e);
        QVERIFY(QTest::qWaitForWindowExposed(e));
        e->activateWindow();
        QApplication::setActiveWindow(e);
        e->CheckBox1->click();
        e->Edit24->setFocus();
        e->Edit24->selectAll();
        QTest::keyClicks(e->Edit24, side);
        e->Esptj->setFocus();
        e->Esptj->selectAll();
        QTest::keyClicks(e->Esptj, S("0.7"));
        e->Edit8->setFocus();
        QCOMPARE(e->Esptj->text(), S("0.7"));
        e->Bpost->click();
        QCOMPARE(m_prompts.messages.last(), SampleSaveMsg::Saved);
        QCOMPARE(stored(dm, "product", "sptj", o.a12).toDouble(), 0.7);
        e->close();
    }

    void recordMovesDropUnsavedChanges() {
        test::TestHome home;
        const Office o = fill(home);
        Tfrdm &dm = home.dm();
        // A second sample for jx, so the record buttons have two rows to move through.
        const QString b7 = addSample(dm, o.jx, "B7", "杯子", "2");
        QWidget catalogue;
        QPointer<Tfrkcspdetail> e = openExisting(dm, catalogue, o.a12);
        QVERIFY(e);
        // An unsaved change. BNext moves on without storing it, and BFirst shows the stored name
        // again.
        e->Edit8->setText(S("没保存"));
        e->BNext->click();
        QCOMPARE(e->saveState().rowKey, b7);
        QCOMPARE(e->Edit2->text(), S("B7"));
        QCOMPARE(e->Edit25->text(), o.jx.code);
        QCOMPARE(e->Edit3->text(), S("金星塑胶厂"));
        // B7 was added without a picture or sides, so its picture is hidden and its loads are
        // empty.
        QVERIFY(!e->Image1->isVisible());     // no picture of its own
        QVERIFY(e->Edit35->text().isEmpty()); // no volume, no loads
        e->BFirst->click();
        QCOMPARE(e->Edit8->text(), S("小车"));
        QVERIFY(e->Image1->isVisible());
        e->BLast->click();
        QCOMPARE(e->Edit2->text(), S("B7"));
        e->BPrior->click();
        QCOMPARE(e->Edit2->text(), S("A12"));
        QCOMPARE(stored(dm, "product", "spmc", o.a12).toString(),
                 S("小车"));
        // Enter on the remark goes to 保存, Enter there saves
        QVERIFY(QTest::qWaitForWindowExposed(e));
        e->activateWindow();
        QApplication::setActiveWindow(e);
        e->CheckBox1->click();
        e->Edit8->setText(S("存了"));
        e->Edit20->setFocus();
        // Enter on the remark moves the focus to 保存, and Enter on 保存 saves.
        QTest::keyClick(e->Edit20, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), e->Bpost);
        QTest::keyClick(e->Bpost, Qt::Key_Return);
        QCOMPARE(m_prompts.messages.last(), SampleSaveMsg::Saved);
        QCOMPARE(stored(dm, "product", "spmc", o.a12).toString(),
                 S("存了"));
        e->close();
    }

    void pictureBrowserViewsOnly() {
        test::TestHome home;
        const Office o = fill(home);
        Tfrdm &dm = home.dm();
        addSample(dm, o.jx, "B7", "");
        openCatalogueList(*dm.Aqkcsp);
        dm.Aqkcsp->locate(S("intno"), o.a12);
        QWidget browser;
        // The opener is disabled by hand, because this command path does not go through
        // openExisting; the test later expects closing the editor to enable it again.
        browser.setEnabled(false);
        registerCatalogueCommands();
        QVERIFY(CommandTable::instance().run(S("Tfrkcspdetail.view"), &browser, OpenRequest{.rowKey = o.a12}));
        QPointer<Tfrkcspdetail> e =
            qobject_cast<Tfrkcspdetail *>(WindowRegistry::instance().find(S("Tfrkcspdetail")));
        QVERIFY(e);
        // The buttons are checked before and after a record move, so the move must not bring back
        // save, append or the picture buttons. Two moves from A12 end on B7, the last row.
        for (int round = 0; round < 2; ++round) {
            QVERIFY(!e->Bpost->isEnabled());
            QVERIFY(!e->Bappend->isEnabled());
            QVERIFY(!e->Button1->isEnabled());
            QVERIFY(!e->Button2->isEnabled());
            QVERIFY(e->BNext->isEnabled());
            e->BNext->click(); // a record move shows the next sample, still to be looked at
        }
        QCOMPARE(e->Edit2->text(), S("B7"));
        e->close();
        QVERIFY(browser.isEnabled());
    }

    void companyCodeFromManufacturerAndArticle() {
        test::TestHome home;
        const Office o = fill(home);
        Tfrdm &dm = home.dm();
        // autoCode is switched on after fill's restart and applies to the editor opened next.
        test::setOtherOptions(dm, [](OtherSettingsPage &p) { p.autoCode = true; });
        QWidget catalogue;
        QPointer<Tfrkcspdetail> e = openExisting(dm, catalogue, o.a12);
        QVERIFY(e);
        // also on a shown sample without 修改
        e->Edit7->setText(S(" A-7 "));
        e->Edit7Exit();
        QCOMPARE(e->Edit2->text(), S("MX-") + o.hm.code + S("-A-7"));
        QCOMPARE(e->Edit19->text(), barcodeFromCode(S("MX-") + o.hm.code + S("-A-7")));
        // without BarcodeFromCode the barcode stays
        session().BarcodeFromCode = S("F");
        e->Edit2->setText(S("XYZ"));
        QCOMPARE(e->Edit19->text(), barcodeFromCode(S("MX-") + o.hm.code + S("-A-7")));
        e->close();
    }

    // An article number with "/" builds a code no picture may be named: leaving 产品货号 keeps the
    // code shown and says why once; the code the operator then types stays at every later visit.
    void articleNumberThatBuildsARefusedCode() {
        test::TestHome home;
        const Office o = fill(home);
        Tfrdm &dm = home.dm();
        test::setOtherOptions(dm, [](OtherSettingsPage &p) { p.autoCode = true; });
        QWidget catalogue;
        QPointer<Tfrkcspdetail> e = openExisting(dm, catalogue, o.a12);
        QVERIFY(e);
        e->show();
        QVERIFY(QTest::qWaitForWindowExposed(e));
        e->CheckBox1->click();
        // A null text means the field is only passed through, without typing. Enter must move the
        // focus on.
        auto leaveArticle = [&](const QString &typed) {
            e->Edit7->setFocus();
            if (!typed.isNull()) {
                e->Edit7->selectAll();
                QTest::keyClicks(e->Edit7, typed);
            }
            QTest::keyClick(e->Edit7, Qt::Key_Return);
            QVERIFY(!e->Edit7->hasFocus());
        };
        // "A/7" would build a code containing "/". The old code stays, and CodeUnsafe names the
        // code that was refused.
        leaveArticle(S("A/7"));
        QCOMPARE(e->Edit2->text(), S("A12"));
        QCOMPARE(m_prompts.messages,
                 QStringList{SampleMsg::CodeUnsafe.arg(S("MX-") + o.hm.code + S("-A/7"))});
        // the operator types a code of his own; passing 产品货号 again leaves it, without a word
        e->Edit2->setFocus();
        e->Edit2->selectAll();
        QTest::keyClicks(e->Edit2, S("A7X"));
        // Passed twice, so a repeated warning or a rebuilt code would show up in the message count
        // or in Edit2.
        leaveArticle(QString());
        leaveArticle(QString());
        QCOMPARE(e->Edit2->text(), S("A7X"));
        QCOMPARE(m_prompts.messages.size(), 1);
        e->Bpost->click();
        // The operator's code and the raw article number are stored side by side.
        QCOMPARE(stored(dm, "product", "gsbh", o.a12).toString(), S("A7X"));
        QCOMPARE(stored(dm, "product", "sphh", o.a12).toString(), S("A/7"));
        // an article number without it builds the code again
        if (!e->CheckBox1->isChecked())
            e->CheckBox1->click();
        leaveArticle(S("A-8"));
        QCOMPARE(e->Edit2->text(), S("MX-") + o.hm.code + S("-A-8"));
        e->close();
    }

    void rightsOnShownSamples() {
        test::TestHome home;
        const Office o = fill(home);
        Tfrdm &dm = home.dm();
        // Three rights denied to operator 001: the price right on samples, the view right on
        // customers and the write right on manufacturers.
        denyRight(dm.ADOCon, "product", "z");
        denyRight(dm.ADOCon, "customer", "r");
        denyRight(dm.ADOCon, "provider", "w");
        session().OperatorNo = S("001");
        QWidget catalogue;
        QPointer<Tfrkcspdetail> e = openExisting(dm, catalogue, o.a12);
        QVERIFY(e);
        // Without the price right the factory price and Edit20 are masked, the factory price is
        // read-only and the mark-up box is disabled with "1.00".
        QCOMPARE(e->Edit17->echoMode(), QLineEdit::Password);
        QVERIFY(e->Edit17->isReadOnly());
        QCOMPARE(e->Edit20->echoMode(), QLineEdit::Password);
        QCOMPARE(e->ComboBox3->currentText(), S("1.00"));
        QVERIFY(!e->ComboBox3->isEnabled());
        // passing through the locked factory price leaves the selling price as stored
        e->Edit17Exit();
        QCOMPARE(e->Edit18->text(), S("5.50"));
        // the selling price is not for an operator who may not see customers
        QVERIFY(!e->Edit18->isVisible());
        QVERIFY(!e->Label18->isVisible());
        // contact data stay read-only under 修改 and are not written
        e->CheckBox1->click();
        QVERIFY(e->Edit3->isReadOnly());
        QVERIFY(e->Edit17->isReadOnly());
        QVERIFY(!e->ComboBox3->isEnabled());
        e->Edit3->setText(S("改名"));
        e->Edit8->setText(S("大车"));
        e->Bpost->click();
        QCOMPARE(stored(dm, "product", "spmc", o.a12).toString(),
                 S("大车"));
        QCOMPARE(stored(dm, "product", "dj", o.a12).toDouble(), 5.5);
        QCOMPARE(stored(dm, "provider", "name", o.hm.key).toString(),
                 S("华美玩具厂"));
        // 新增 unmasks the factory price
        e->Button1->click();
        QCOMPARE(e->Edit17->echoMode(), QLineEdit::Normal);
        QCOMPARE(e->Edit17->text(), S("0.00"));
        QVERIFY(!e->Edit17->isReadOnly());
        e->close();

        // without the manufacturer view right the block is hidden and nothing can be saved
        mx::test::adminExec(dm.ADOCon, S("update oprhto set r=:p1 where tablename='provider'"), {{S("p1"), false}});
        e = openExisting(dm, catalogue, o.a12);
        QVERIFY(e);
        QVERIFY(!e->GroupBox1->isVisible());
        QVERIFY(!e->Edit17->isVisible());
        QVERIFY(!e->Bpost->isEnabled());
        QVERIFY(!e->Button1->isEnabled());
        QVERIFY(!e->Button2->isEnabled());
        e->close();
    }

    void fobCalculator() {
        test::TestHome home;
        const Office o = fill(home);
        Tfrdm &dm = home.dm();
        // RMB is the new office's own
        dm.ADOCon.exec(S("insert into hbzl (intno, name, hbhl) values ('0000000002', 'USD', 6.8)"));
        dm.ADOCon.exec(S("insert into pcyh (intno, loadport) values ('0000000001', '深圳'), ('0000000002', '上海')"));
        QWidget catalogue;
        QPointer<Tfrkcspdetail> e = openExisting(dm, catalogue, o.a12);
        QVERIFY(e);
        // Typed without leaving the box. The FOB window reads the box's text, so it still receives
        // "10".
        e->Edit17->setText(S("10"));
        // Created with the editor as parent and not shown modally, so the test can drive it
        // directly.
        QPointer<TFrprobj> f = new TFrprobj(dm, e);
        QCOMPARE(f->windowTitle(), S("报价计算"));
        QCOMPARE(f->edj_j->text(), S("10"));
        QCOMPARE(f->esl_s->text(), S("24"));
        QCOMPARE(f->Esptj->text(), S("0.120"));
        QCOMPARE(f->espdjw->text(), S("5.50"));
        // the container shown is the one whose volume is used
        QCOMPARE(f->Cbhjtype->currentText(), S("40\"柜"));
        QCOMPARE(f->epctj->text(), S("56"));
        QCOMPARE(f->cbhbzl->currentText(), S("RMB"));
        QCOMPARE(f->cbloadport->count(), 2);
        f->Button2->click();
        QCOMPARE(f->espdjw->text(), S("10.858"));
        f->Cbhjtype->setCurrentText(S("20\"柜"));
        QCOMPARE(f->epctj->text(), S("28"));
        f->Button2->click();
        QCOMPARE(f->espdjw->text(), S("10.916"));
        f->cbhbzl->setCurrentText(S("USD"));
        f->cbhbzlChange();
        QCOMPARE(f->ehbhl->text(), S("6.80"));
        m_prompts.messages.clear();
        // EUR is not in hbzl, so a message appears and the rate keeps the earlier 6.80.
        f->cbhbzl->setEditText(S("EUR"));
        f->cbhbzlChange();
        QCOMPARE(m_prompts.messages, QStringList{S("查无此货币名,请重新录入！")});
        QCOMPARE(f->ehbhl->text(), S("6.80"));
        // an unknown name typed and Enter: said once, and it never joins the list
        const int listed = f->cbhbzl->count();
        m_prompts.messages.clear();
        f->cbhbzl->lineEdit()->selectAll();
        QTest::keyClick(f->cbhbzl->lineEdit(), Qt::Key_Backspace);
        QTest::keyClicks(f->cbhbzl->lineEdit(), S("GBP"));
        QTest::keyClick(f->cbhbzl->lineEdit(), Qt::Key_Return);
        QCOMPARE(m_prompts.messages, QStringList{S("查无此货币名,请重新录入！")});
        QCOMPARE(f->cbhbzl->count(), listed);
        QCOMPARE(f->cbhbzl->findText(S("GBP")), -1);
        QCOMPARE(f->ehbhl->text(), S("6.80"));
        f->Cbhjtype->setCurrentText(S("40\"柜"));
        f->Button2->click();
        QCOMPARE(f->espdjw->text(), S("1.597"));
        // 确定 writes the computed price into the editor's selling price and closes the window; QTRY
        // waits for its deletion.
        f->Button1->click();
        QCOMPARE(e->Edit18->text(), S("1.597"));
        QTRY_VERIFY(!f);

        // 确定 without computing writes the editor's price back unchanged; a zero volume is refused
        e->Edit18->setText(S("7.25"));
        e->Esptj->setText(S("0"));
        f = new TFrprobj(dm, e);
        m_prompts.messages.clear();
        f->Button2->click();
        QCOMPARE(m_prompts.messages, QStringList{S("外箱体积和货币汇率不能为0!")});
        QCOMPARE(f->espdjw->text(), S("7.25"));
        f->Button1->click();
        QCOMPARE(e->Edit18->text(), S("7.25"));
        e->close();
    }

    void manufacturerWindowOpensItsEditor() {
        test::TestHome home;
        const Office o = fill(home);
        Tfrdm &dm = home.dm();
        QWidget main;
        // The manufacturer window reads AQprovider, so the dataset is opened before M22 runs.
        dm.AQprovider->open();
        registerCatalogueCommands();
        QVERIFY(CommandTable::instance().run(S("M22"), &main));
        QPointer<TFrprovider> w =
            qobject_cast<TFrprovider *>(WindowRegistry::instance().find(S("TFrprovider")));
        QVERIFY(w);
        QVERIFY(dm.AQprovider->locate(S("id"), o.hm.code));
        // The grid click loads the samples of the current manufacturer, here hm with its one
        // sample.
        w->DBGrid1CellClick();
        QCOMPARE(w->samples()->recordCount(), 1);
        // 明细
        w->ToolButton17->trigger();
        QPointer<Tfrproductedit> e =
            qobject_cast<Tfrproductedit *>(WindowRegistry::instance().find(S("Tfrproductedit")));
        QVERIFY(e);
        QVERIFY(!w->isEnabled());
        QCOMPARE(e->Edit25->text(), o.hm.code);
        QCOMPARE(e->Edit3->text(), S("华美玩具厂"));
        QCOMPARE(e->Edit2->text(), S("A12"));
        QCOMPARE(e->StatusPanel1->text(), SampleMsg::StatusProvider);
        // This editor has no picker button, and pickProvider does nothing and says nothing.
        QVERIFY(!e->SpeedButton1->isVisible());
        // no picker here
        m_prompts.messages.clear();
        e->pickProvider();
        QVERIFY(m_prompts.messages.isEmpty());
        QVERIFY(!WindowRegistry::instance().isOpen(S("TFrprovider")) ||
                WindowRegistry::instance().find(S("TFrprovider")) == w);
        e->close();
        QVERIFY(w->isEnabled());

        // 新增: always this manufacturer
        w->ToolButton16->trigger();
        e = qobject_cast<Tfrproductedit *>(WindowRegistry::instance().find(S("Tfrproductedit")));
        QVERIFY(e);
        QCOMPARE(e->Edit25->text(), o.hm.code);
        QVERIFY(!e->saveState().newProvider);
        QCOMPARE(e->saveState().providerKey, o.hm.key);
        QCOMPARE(e->Edit2->text(), S("MX-000002"));
        e->Edit8->setText(S("第二样"));
        e->Bpost->click();
        QCOMPARE(m_prompts.messages.last(), SampleSaveMsg::Saved);
        // After the save, the window's sample list holds the new row as its current one and the
        // count text follows it.
        QCOMPARE(w->samples()->recordCount(), 2);
        QCOMPARE(w->countText(), S("样品记录数:2"));
        QCOMPARE(w->samples()->value(S("spmc")).toString(), S("第二样"));
        // a second save edits the same sample
        e->Edit8->setText(S("第二样改"));
        e->Bpost->click();
        QCOMPARE(dm.ADOCon.scalar(S("select count(*) from product")).toInt(), 2);
        e->close();
        w->close();
    }

    // an editor saves the sample it shows, whatever another editor opened meanwhile
    void saveWritesTheSampleItShows() {
        test::TestHome home;
        const Office o = fill(home);
        Tfrdm &dm = home.dm();
        // hm's second sample, so the manufacturer window lists two and B7 can be opened there.
        const QString b7 = addSample(dm, o.hm, "B7", "乙样");
        QWidget main;
        dm.AQprovider->open();
        registerCatalogueCommands();
        QVERIFY(CommandTable::instance().run(S("M22"), &main));
        QPointer<TFrprovider> w =
            qobject_cast<TFrprovider *>(WindowRegistry::instance().find(S("TFrprovider")));
        QVERIFY(w);
        QVERIFY(dm.AQprovider->locate(S("id"), o.hm.code));
        w->DBGrid1CellClick();
        QCOMPARE(w->samples()->recordCount(), 2);
        // 产品资料: the catalogue for this manufacturer, 明细 on A12
        w->N1->trigger();
        QPointer<TFrkcsp> k = qobject_cast<TFrkcsp *>(WindowRegistry::instance().find(S("TFrkcsp")));
        QVERIFY(k);
        QVERIFY(k->list()->locate(S("gsbh"), S("A12")));
        k->ToolButton6->trigger();
        QPointer<Tfrkcspdetail> a =
            qobject_cast<Tfrkcspdetail *>(WindowRegistry::instance().find(S("Tfrkcspdetail")));
        QVERIFY(a);
        QCOMPARE(a->Edit2->text(), S("A12"));
        // the manufacturer window's own 明细 on B7, closed again
        QVERIFY(w->isEnabled());
        // A second editor, this time on B7, is opened and closed while A12's editor stays open.
        // The later save must still write A12.
        QVERIFY(w->samples()->locate(S("gsbh"), S("B7")));
        w->ToolButton17->trigger();
        QPointer<Tfrproductedit> b =
            qobject_cast<Tfrproductedit *>(WindowRegistry::instance().find(S("Tfrproductedit")));
        QVERIFY(b);
        QCOMPARE(b->Edit2->text(), S("B7"));
        b->close();
        // Waits until B7's editor has been deleted, as its close is only done once the event loop
        // runs.
        QTRY_VERIFY(!b);
        // A12's editor: 修改, a new name, 保存
        QTest::mouseClick(a->CheckBox1, Qt::LeftButton, {}, QPoint(4, a->CheckBox1->height() / 2));
        QVERIFY(a->CheckBox1->isChecked());
        a->Edit8->setFocus();
        a->Edit8->selectAll();
        QTest::keyClicks(a->Edit8, S("Big car"));
        QTest::mouseClick(a->Bpost, Qt::LeftButton);
        QCOMPARE(m_prompts.messages.last(), SampleSaveMsg::Saved);
        QCOMPARE(stored(dm, "product", "spmc", o.a12).toString(),
                 S("Big car"));
        // B7 keeps its code and name, so the save did not touch the row the other editor showed.
        QCOMPARE(stored(dm, "product", "gsbh", b7).toString(),
                 S("B7"));
        QCOMPARE(stored(dm, "product", "spmc", b7).toString(),
                 S("乙样"));
        a->close();
        if (k)
            k->close();
        w->close();
    }

    // the FOB window shows and writes only the prices the editor lets the operator see and change
    void fobKeepsToTheOperatorsPriceRights() {
        test::TestHome home;
        const Office o = fill(home);
        Tfrdm &dm = home.dm();
        denyRight(dm.ADOCon, "product", "z");
        session().OperatorNo = S("001");
        QWidget catalogue;
        QPointer<Tfrkcspdetail> e = openExisting(dm, catalogue, o.a12);
        QVERIFY(e);
        QVERIFY(QTest::qWaitForWindowExposed(e));
        QTest::mouseClick(e->CheckBox1, Qt::LeftButton, {}, QPoint(4, e->CheckBox1->height() / 2));
        QVERIFY(e->Edit18->isVisible());
        QCOMPARE(e->Edit18->echoMode(), QLineEdit::Password);
        // a double click on the masked 销售价: both prices masked in FOB; 计算报价 and 确定 change nothing
        struct Seen {
            QLineEdit::EchoMode factory = QLineEdit::Normal, selling = QLineEdit::Normal;
            bool factoryShown = false;
            bool calculates = true;
            QString price;
        } seen;
        // Runs once the FOB window opens modally from the double click, and closes it with 确定
        // before the double click returns.
        test::onModal([&seen](QWidget *m) {
            auto *f = qobject_cast<TFrprobj *>(m);
            QVERIFY(f);
            seen.factory = f->edj_j->echoMode();
            seen.selling = f->espdjw->echoMode();
            seen.factoryShown = f->edj_j->isVisible();
            // no price is worked out from a factory price the operator may not see
            seen.calculates = f->Button2->isEnabled();
            // Tries both the button and the handler itself, so neither path may compute a price
            // from the hidden factory price.
            f->Button2->click();
            f->Button2Click();
            seen.price = f->espdjw->text();
            f->Button1->click();
        });
        QTest::mouseDClick(e->Edit18, Qt::LeftButton);
        QCOMPARE(seen.factory, QLineEdit::Password);
        QCOMPARE(seen.selling, QLineEdit::Password);
        QVERIFY(!seen.calculates);
        QCOMPARE(seen.price, S("5.50"));
        QCOMPARE(e->Edit18->text(), S("5.50"));
        QTest::mouseClick(e->Bpost, Qt::LeftButton);
        QCOMPARE(stored(dm, "product", "dj", o.a12).toDouble(), 5.5);
        e->close();

        // without the manufacturer view right the factory price is hidden in FOB as in the editor
        mx::test::adminExec(dm.ADOCon, S("update oprhto set z=:p1 where tablename='product'"), {{S("p1"), true}});
        denyRight(dm.ADOCon, "provider", "r");
        e = openExisting(dm, catalogue, o.a12);
        QVERIFY(e);
        QVERIFY(QTest::qWaitForWindowExposed(e));
        QVERIFY(!e->Edit17->isVisible());
        seen = Seen{};
        // Starts true, so the check fails if the callback never runs.
        seen.factoryShown = true;
        test::onModal([&seen](QWidget *m) {
            auto *f = qobject_cast<TFrprobj *>(m);
            QVERIFY(f);
            seen.factoryShown = f->edj_j->isVisible();
            seen.calculates = f->Button2->isEnabled();
            f->close();
        });
        QTest::mouseDClick(e->Edit18, Qt::LeftButton);
        QVERIFY(!seen.factoryShown);
        QVERIFY(!seen.calculates);
        e->close();
    }

    // an empty carton volume or rate is refused as a zero one
    void fobRefusesEmptyVolumeAndRate() {
        test::TestHome home;
        const Office o = fill(home);
        Tfrdm &dm = home.dm();
        QWidget catalogue;
        QPointer<Tfrkcspdetail> e = openExisting(dm, catalogue, o.a12);
        QVERIFY(e);
        // Round 0 empties the volume and round 1 empties the rate. Each gives the zero message and
        // leaves the price at 5.50.
        for (int which = 0; which < 2; ++which) {
            QPointer<TFrprobj> f = new TFrprobj(dm, e);
            (which == 0 ? f->Esptj : f->ehbhl)->setText(QString());
            m_prompts.messages.clear();
            QTest::mouseClick(f->Button2, Qt::LeftButton);
            QCOMPARE(m_prompts.messages, QStringList{S("外箱体积和货币汇率不能为0!")});
            QCOMPARE(f->espdjw->text(), S("5.50"));
            f->close();
        }
        // any other input left empty is no number: the calculation fails, the price stays
        QStringList errors;
        // The hook lambda captures nothing, so it reaches the list through a static pointer that
        // is set just before.
        static QStringList *seen = nullptr;
        seen = &errors;
        setErrorHook([](const std::exception &x, const QString &) { *seen << QString::fromUtf8(x.what()); });
        // Each other input emptied in turn must report exactly one error through the hook and
        // leave the price as it was.
        for (const char *name : {"edj_j", "esl_s", "epctj", "epchy"}) {
            QPointer<TFrprobj> f = new TFrprobj(dm, e);
            f->findChild<QLineEdit *>(S(name))->clear();
            errors.clear();
            m_prompts.messages.clear();
            QTest::mouseClick(f->Button2, Qt::LeftButton);
            QCOMPARE(errors.size(), 1);
            QCOMPARE(f->espdjw->text(), S("5.50"));
            f->close();
        }
        // Removes the hook before the list goes out of scope.
        setErrorHook(nullptr);
        e->close();
    }

    // 新增 of the manufacturer's samples tab needs the add right of the samples
    void newSampleNeedsTheAddRight() {
        test::TestHome home;
        const Office o = fill(home);
        Tfrdm &dm = home.dm();
        denyRight(dm.ADOCon, "product", "a");
        session().OperatorNo = S("001");
        QWidget main;
        dm.AQprovider->open();
        registerCatalogueCommands();
        QVERIFY(CommandTable::instance().run(S("M22"), &main));
        QPointer<TFrprovider> w =
            qobject_cast<TFrprovider *>(WindowRegistry::instance().find(S("TFrprovider")));
        QVERIFY(w);
        QVERIFY(dm.AQprovider->locate(S("id"), o.hm.code));
        w->DBGrid1CellClick();
        QVERIFY(!w->ToolButton16->isEnabled());
        // reached all the same (a key, a stale button): refused
        w->ToolButton16->setEnabled(true);
        w->ToolButton16->trigger();
        QCoreApplication::processEvents();
        QTRY_VERIFY(!WindowRegistry::instance().isOpen(S("Tfrproductedit")));
        QCOMPARE(m_prompts.messages, QStringList{S("该用户无权使用此功能！")});
        QVERIFY(w->isEnabled());
        // an editor asked for in new mode all the same does not stay
        w->setEnabled(false);
        // Opening the editor in new mode directly must not leave it open. The caller is enabled
        // again, and no sample or manufacturer without a number is stored.
        CommandTable::instance().run(S("Tfrproductedit"), w, OpenRequest{.newRecord = true});
        QTRY_VERIFY(!WindowRegistry::instance().isOpen(S("Tfrproductedit")));
        QVERIFY(w->isEnabled());
        QCOMPARE(dm.ADOCon.scalar(S("select count(*) from product")).toInt(), 1);
        QCOMPARE(dm.ADOCon.scalar(S("select count(*) from provider where id is null or id=''")).toInt(), 0);
        w->close();
    }

    // the 厂号 picker: the manufacturer's data arrive with the number; without the manufacturer
    // view right the manufacturer window does not open
    void providerPickerFillsAtOnceAndNeedsTheViewRight() {
        test::TestHome home;
        const Office o = fill(home);
        Tfrdm &dm = home.dm();
        QWidget catalogue;
        QPointer<Tfrkcspdetail> e = openNew(dm, catalogue);
        QVERIFY(e);
        QVERIFY(QTest::qWaitForWindowExposed(e));
        // The picker button opens the manufacturer list. The pick fills the number, name, address
        // and telephone at once, without leaving the field.
        QTest::mouseClick(e->SpeedButton1, Qt::LeftButton);
        QPointer<TFrprovider> picker =
            qobject_cast<TFrprovider *>(WindowRegistry::instance().find(S("TFrprovider")));
        QVERIFY(picker);
        QVERIFY(picker->dataset()->locate(S("id"), o.jx.code));
        picker->pickClick();
        QTRY_VERIFY(!picker);
        QCOMPARE(e->Edit25->text(), o.jx.code);
        QCOMPARE(e->Edit3->text(), S("金星塑胶厂"));
        QCOMPARE(e->Edit33->text(), S("澄海"));
        QCOMPARE(e->Edit1->text(), S("0754-2"));
        e->close();

        // Without the manufacturer view right neither the button, if it is shown at all, nor a
        // double click on the number opens the list; the rights message is recorded instead.
        denyRight(dm.ADOCon, "provider", "r");
        session().OperatorNo = S("001");
        m_prompts.messages.clear();
        e = openNew(dm, catalogue);
        QVERIFY(e);
        QVERIFY(QTest::qWaitForWindowExposed(e));
        if (e->SpeedButton1->isVisible())
            QTest::mouseClick(e->SpeedButton1, Qt::LeftButton);
        QTest::mouseDClick(e->Edit25, Qt::LeftButton);
        QVERIFY(!WindowRegistry::instance().isOpen(S("TFrprovider")));
        QVERIFY(m_prompts.messages.contains(S("该用户无权使用此功能！")));
        e->close();
    }

    // passing through 出厂价 keeps a selling price set by hand; a changed one prices it again
    void sellingPriceFollowsOnlyAChangedFactoryPrice() {
        test::TestHome home;
        const Office o = fill(home);
        Tfrdm &dm = home.dm();
        // Mark-up 0 and prices stored as 45.5 and 68, so the selling price is not the factory
        // price with the mark-up.
        setMarkup(dm, "0");
        dm.ADOCon.exec(S("update product set dj_j=45.5, dj=68"));
        QWidget catalogue;
        QPointer<Tfrkcspdetail> e = openExisting(dm, catalogue, o.a12);
        QVERIFY(e);
        e->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(e));
        QTest::mouseClick(e->CheckBox1, Qt::LeftButton, {}, QPoint(4, e->CheckBox1->height() / 2));
        QCOMPARE(e->Edit18->text(), S("68.00"));
        // Clicking into and out of the factory price, and pressing Enter without typing, must keep
        // the selling price of 68.00 set by hand.
        QTest::mouseClick(e->Edit17, Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), e->Edit17);
        QTest::mouseClick(e->Edit8, Qt::LeftButton);
        QCOMPARE(e->Edit18->text(), S("68.00"));
        QTest::keyClick(e->Edit17, Qt::Key_Return); // nothing typed: Enter on does not price either
        e->Edit17->setFocus(Qt::TabFocusReason);
        QTest::keyClick(e->Edit17, Qt::Key_Return);
        QCOMPARE(e->Edit18->text(), S("68.00"));
        // typed: priced from it
        QTest::mouseClick(e->Edit17, Qt::LeftButton);
        // Only a typed change reprices. The expected value comes from sellingPrice(50, 0), the
        // same function the editor is checked against.
        QTest::keyClick(e->Edit17, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(e->Edit17, S("50"));
        QTest::mouseClick(e->Edit8, Qt::LeftButton);
        QCOMPARE(e->Edit18->text(), sellingPrice(50, 0));
        QTest::mouseClick(e->Bpost, Qt::LeftButton);
        QCOMPARE(stored(dm, "product", "dj", o.a12).toDouble(),
                 sellingPrice(50, 0).toDouble());
        e->close();
    }

    // number boxes take select-all, copy and paste; a text that is no number is said on leaving
    void numberBoxesTakeShortcutsAndSayABadNumber() {
        test::TestHome home;
        const Office o = fill(home);
        Tfrdm &dm = home.dm();
        QStringList errors;
        static QStringList *seen = nullptr;
        seen = &errors;
        // Collects errors instead of showing an exception window; the test expects none.
        setErrorHook([](const std::exception &x, const QString &) { *seen << QString::fromUtf8(x.what()); });
        QWidget catalogue;
        QPointer<Tfrkcspdetail> e = openExisting(dm, catalogue, o.a12);
        QVERIFY(e);
        e->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(e));
        QTest::mouseClick(e->CheckBox1, Qt::LeftButton, {}, QPoint(4, e->CheckBox1->height() / 2));
        // paste over the whole factory price
        QTest::mouseClick(e->Edit17, Qt::LeftButton);
        // Ctrl+A, Ctrl+C and Ctrl+V reach the number boxes as in a plain line edit, so a paste
        // over a selection replaces it.
        QTest::keyClick(e->Edit17, Qt::Key_A, Qt::ControlModifier);
        QApplication::clipboard()->setText(S("45.50"));
        QTest::keyClick(e->Edit17, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(e->Edit17->text(), S("45.50"));
        // copy from one box, paste into another
        QTest::keyClick(e->Edit17, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(e->Edit17, Qt::Key_C, Qt::ControlModifier);
        QTest::mouseClick(e->Edit15, Qt::LeftButton);
        QTest::keyClick(e->Edit15, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(e->Edit15, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(e->Edit15->text(), S("45.50"));
        // a pasted text that is no number: the message on leaving, the focus back, no exception window
        QApplication::clipboard()->setText(S("abc"));
        QTest::keyClick(e->Edit15, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(e->Edit15, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(e->Edit15->text(), S("abc"));
        m_prompts.messages.clear();
        // Leaving a box that holds no number gives the type message and puts the focus back in the
        // box.
        QTest::mouseClick(e->Edit16, Qt::LeftButton);
        QCOMPARE(m_prompts.messages, QStringList{S("输入的数据类型错误")});
        QCOMPARE(QApplication::focusWidget(), e->Edit15);
        // The save is refused without raising an error, and the stored column keeps its 0.
        QTest::mouseClick(e->Bpost, Qt::LeftButton);
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
        QVERIFY(!m_prompts.messages.contains(SampleSaveMsg::Saved));
        QCOMPARE(stored(dm, "product", "spmz", o.a12).toDouble(), 0.0);
        // a 点率 that is no number says so too
        e->Edit15->setText(S("1"));
        m_prompts.messages.clear();
        e->ComboBox3->lineEdit()->setFocus();
        e->ComboBox3->lineEdit()->selectAll();
        // In the mark-up box the message comes while typing, without leaving the box.
        QTest::keyClicks(e->ComboBox3->lineEdit(), S("x"));
        QVERIFY(m_prompts.messages.contains(S("输入的数据类型错误")));
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
        e->close();
        setErrorHook(nullptr);
    }

    // typing into a box the form filled replaces what it holds
    void typingReplacesAFilledBox() {
        test::TestHome home;
        const Office o = fill(home);
        Tfrdm &dm = home.dm();
        QWidget catalogue;
        QPointer<Tfrkcspdetail> e = openNew(dm, catalogue);
        QVERIFY(e);
        e->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(e));
        QTest::mouseClick(e->Edit11, Qt::LeftButton);
        QTest::keyClick(e->Edit11, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(e->Edit11, S("12"));
        // Enter moves from Edit11 to Edit12 and on to Edit13, which then holds 24 computed by the
        // form.
        QTest::keyClick(e->Edit11, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), e->Edit12);
        QTest::keyClicks(e->Edit12, S("2"));
        QTest::keyClick(e->Edit12, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), e->Edit13);
        QCOMPARE(e->Edit13->text(), S("24"));
        // Typing into the box the form filled replaces its text, so "36" gives "36" rather than
        // "2436".
        QTest::keyClicks(e->Edit13, S("36"));
        QCOMPARE(e->Edit13->text(), S("36"));
        // the arrows too
        QTest::keyClick(e->Edit13, Qt::Key_Up);
        QTest::keyClicks(QApplication::focusWidget(), S("3"));
        QCOMPARE(static_cast<QLineEdit *>(QApplication::focusWidget())->text(), S("3"));
        e->close();
    }

    // texts take at most their column's width; the dates take their mask
    void textsKeepToTheirColumnsAndDatesToTheirMask() {
        test::TestHome home;
        const Office o = fill(home);
        Tfrdm &dm = home.dm();
        QWidget catalogue;
        QPointer<Tfrkcspdetail> e = openExisting(dm, catalogue, o.a12);
        QVERIFY(e);
        // The maximum length of each box, one entry per box.
        const struct {
            QLineEdit *edit;
            int width;
        } cases[] = {{e->Edit3, 40},
                     {e->Edit1, 16},
                     {e->Edit5, 12},
                     {e->Edit2, 18},
                     {e->Edit19, 13},
                     {e->Edit7, 15},
                     {e->Edit6, 8},
                     {e->Edit8, 40},
                     {e->Edit22, 40},
                     {e->Edit21, 8},
                     {e->Edit32, 40},
                     {e->Edit34, 50},
                     {e->ComboBox1->lineEdit(), 18},
                     {e->CBspds->lineEdit(), 3},
                     {e->cbunits->lineEdit(), 6},
                     {e->ComboBox4->lineEdit(), 20}};
        for (const auto &c : cases)
            QVERIFY2(c.edit->maxLength() == c.width, qPrintable(c.edit->objectName()));
        QTest::mouseClick(e->CheckBox1, Qt::LeftButton, {}, QPoint(4, e->CheckBox1->height() / 2));
        e->Edit8->setFocus();
        e->Edit8->selectAll();
        // 50 characters typed into a 40-character box keep only the first 40, and those 40 are
        // stored.
        QTest::keyClicks(e->Edit8, QString(50, QLatin1Char('x')));
        QCOMPARE(e->Edit8->text(), QString(40, QLatin1Char('x')));
        QTest::mouseClick(e->Bpost, Qt::LeftButton);
        QCOMPARE(stored(dm, "product", "spmc", o.a12).toString(),
                 QString(40, QLatin1Char('x')));
        const QString sep(dateSeparator());
        // The mask takes four digits for the year, then up to two each for month and day, with the
        // run's separator between them.
        QCOMPARE(e->MaskEdit1->inputMask(), S("0000") + sep + S("99") + sep + S("90"));
        e->MaskEdit1->setFocus();
        e->MaskEdit1->selectAll();
        // Clears the box and goes back to its start, so the eight digits fill the mask from the
        // year on.
        QTest::keyClick(e->MaskEdit1, Qt::Key_Delete);
        e->MaskEdit1->home(false);
        QTest::keyClicks(e->MaskEdit1, S("20260301"));
        QCOMPARE(e->MaskEdit1->text(), S("2026") + sep + S("03") + sep + S("01"));
        e->close();
    }

    void screenshots() {
        // MX_SHOTS=<folder>: both editors with a picture, grabbed for a look
        const QString dir = qEnvironmentVariable("MX_SHOTS");
        // Skipped unless MX_SHOTS names a folder, so ordinary runs write no files.
        if (dir.isEmpty())
            QSKIP("MX_SHOTS not set");
        test::TestHome home;
        const Office o = fill(home);
        Tfrdm &dm = home.dm();
        dm.ADOCon.exec(
            S("update product set spmc1='TOY CAR', spbzxh='彩盒', spbzxh1='COLOR BOX', splb='玩具', "
              "splb1='TOYS', spnh=2, spzs=12, remark='样品' where intno=:k"),
            {{S("k"), o.a12}});
        QWidget catalogue;
        QPointer<Tfrkcspdetail> e = openExisting(dm, catalogue, o.a12);
        QVERIFY(e);
        QVERIFY(QTest::qWaitForWindowExposed(e));
        // Short waits let the windows finish painting before they are grabbed.
        QTest::qWait(200);
        e->grab().save(dir + S("/kcspdetail.png"));
        {
            auto *f = new TFrprobj(dm, e);
            f->show();
            QVERIFY(QTest::qWaitForWindowExposed(f));
            f->Button2->click();
            QTest::qWait(100);
            f->grab().save(dir + S("/probj.png"));
            f->close();
        }
        e->close();
        // an operator without the price right: both prices masked in the editor and in FOB
        denyRight(dm.ADOCon, "product", "z");
        session().OperatorNo = S("001");
        e = openExisting(dm, catalogue, o.a12);
        QVERIFY(e);
        QVERIFY(QTest::qWaitForWindowExposed(e));
        QTest::qWait(100);
        e->grab().save(dir + S("/kcspdetail_operator.png"));
        {
            auto *f = new TFrprobj(dm, e);
            f->show();
            QVERIFY(QTest::qWaitForWindowExposed(f));
            QTest::qWait(100);
            f->grab().save(dir + S("/probj_operator.png"));
            f->close();
        }
        e->close();
        session().OperatorNo = kAdministratorNo;
        QWidget main;
        dm.AQprovider->open();
        QVERIFY(CommandTable::instance().run(S("M22"), &main));
        auto *w = qobject_cast<TFrprovider *>(WindowRegistry::instance().find(S("TFrprovider")));
        QVERIFY(dm.AQprovider->locate(S("id"), o.hm.code));
        w->DBGrid1CellClick();
        w->ToolButton17->trigger();
        auto *p = qobject_cast<Tfrproductedit *>(WindowRegistry::instance().find(S("Tfrproductedit")));
        QVERIFY(p);
        QVERIFY(QTest::qWaitForWindowExposed(p));
        p->CheckBox1->click();
        QTest::qWait(200);
        p->grab().save(dir + S("/productedit.png"));
        p->close();
        w->close();
    }
};

// Creates the application object that the widgets need and runs each private slot as a test,
// calling init before and cleanup after it.
QTEST_MAIN(SampleWindows)
#include "test_sample_windows.moc"

// The catalogue's sample editor reached from the catalogue window: where its picture goes when the
// host picture folder is gone, a company code built too long for its box, and the folder the
// picture dialog opens on.
#include "catalogue/cataloguelist.h"
#include "catalogue/samplerules.h"
#include "catalogue/samplesave.h"
#include "catalogue/ui/kcsp.h"
#include "catalogue/ui/kcspdetail.h"
#include "catalogue/ui/register.h"
#include "data/dm.h"
#include "shell/session.h"
#include "shell/ui/commands.h"
#include "support/modal.h"
#include "support/office.h"
#include "support/testhome.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

using namespace mx;

namespace {

QString S(const char *s) {
    return QString::fromUtf8(s);
}

void writeJpeg(const QString &path, int w, int h) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(200, 60, 40));
    QVERIFY(img.save(path, "JPG"));
}

// A manufacturer numbered as the sample editor numbers a new one, with a sample in category 01 of
// the root group; the new office's own host picture folder; the barcode follows the company code
// from the next start on.
void fill(test::TestHome &home) {
    Tfrdm &dm = home.dm();
    test::setOtherOptions(dm, [](OtherSettingsPage &p) {
        p.prefix = S("MX-");
        p.sampleTree = true;
        p.autoCode = true;
        p.barcodeFromCode = true;
    });
    dm.ADOCon.exec(S("insert into ptype (intno, id, name, name1) values ('0000000001', '01', '玩具', 'TOYS')"));
    SampleForm f;
    f.gsbh = S("A12");
    f.sphh = S("H1");
    f.splbh = S("01");
    f.splb = S("玩具");
    f.spmc = S("小车");
    f.group = S("全部样品");
    test::addSample(dm, test::addManufacturer(dm, S("华美玩具厂")), f);
    home.restart();
}

} // namespace

class SampleEditorPaths : public QObject {
    Q_OBJECT
    test::RecordingPrompts m_prompts;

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

    void tickModify(Tfrkcspdetail *e) {
        QTest::mouseClick(e->CheckBox1, Qt::LeftButton, {}, QPoint(4, e->CheckBox1->height() / 2));
        QVERIFY(e->CheckBox1->isChecked());
    }

private slots:
    void init() {
        session().reset();
        session().OperatorNo = kAdministratorNo;
        session().rmxm = S("张三");
        m_prompts = test::RecordingPrompts();
        Prompts::install(&m_prompts);
    }
    void cleanup() {
        Prompts::install(nullptr);
        session().reset();
    }

    // A chosen picture goes into the host folder when it is there (its category folder made); a
    // host folder that is gone is never made again: the picture stays on this PC and that is said.
    void pictureAndTheHostFolder_data() {
        QTest::addColumn<bool>("hostThere");
        QTest::newRow("host folder there") << true;
        QTest::newRow("host folder gone") << false;
    }
    void pictureAndTheHostFolder() {
        QFETCH(bool, hostThere);
        test::TestHome home;
        fill(home);
        Tfrdm &dm = home.dm();
        const QString host = folderInUse(dm.ADOCon.scalar(S("select picpath from config")).toString());
        QVERIFY(QFileInfo(host).isDir());
        if (!hostThere)
            QVERIFY(QDir(host).removeRecursively());
        QWidget main;
        QPointer<TFrkcsp> k;
        QPointer<Tfrkcspdetail> e = openDetail(dm, main, k, S("A12"));
        QVERIFY(e);
        // a folder that is gone is named, not asked for as one never set
        const QString goneNote = kHostPictureFolderGone.arg(QDir::toNativeSeparators(host));
        QCOMPARE(m_prompts.messages.contains(goneNote), !hostThere);
        QVERIFY(!m_prompts.messages.contains(SampleMsg::NoHostFolder));
        const QString chosen = home.folder() + S("/camera/P1.JPG");
        writeJpeg(chosen, 800, 600);
        e->openPictureFile = [chosen](QWidget *) { return chosen; };
        tickModify(e);
        QTest::mouseClick(e->Button5, Qt::LeftButton);
        m_prompts.messages.clear();
        QTest::mouseClick(e->Bpost, Qt::LeftButton);

        QVERIFY(QFileInfo::exists(home.folder() + S("/picture/01/A12.jpg")));
        if (hostThere) {
            QCOMPARE(m_prompts.messages, QStringList{SampleSaveMsg::Saved});
            QVERIFY(QFileInfo::exists(host + S("01/A12.jpg")));
        } else {
            QCOMPARE(m_prompts.messages, (QStringList{SampleSaveMsg::PictureFailed, SampleSaveMsg::Saved}));
            QVERIFY(!QFileInfo::exists(host));
        }
        // the sample row is stored all the same
        QCOMPARE(dm.ADOCon.scalar(S("select count(*) from product")).toInt(), 1);
        e->close();
        // the next show of the editor still warns while the folder is gone
        m_prompts.messages.clear();
        k->ToolButton6->trigger();
        e = qobject_cast<Tfrkcspdetail *>(WindowRegistry::instance().find(S("Tfrkcspdetail")));
        QVERIFY(e);
        QCOMPARE(m_prompts.messages.contains(goneNote), !hostThere);
        e->close();
        k->close();
    }

    // The company code built from manufacturer and article number: one that fits is taken as it is;
    // one longer than the box keeps what fits and the operator is told, never cut in silence.
    void builtCompanyCodeTooLongIsSaid_data() {
        QTest::addColumn<QString>("article");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("told");
        QTest::newRow("fits") << S("TOY-1") << S("MX-000001-TOY-1") << false;
        QTest::newRow("exactly 18") << S("TOY-2024") << S("MX-000001-TOY-2024") << false;
        QTest::newRow("too long") << S("TOY-2024-XL9") << S("MX-000001-TOY-2024") << true;
    }
    void builtCompanyCodeTooLongIsSaid() {
        QFETCH(QString, article);
        QFETCH(QString, shown);
        QFETCH(bool, told);
        test::TestHome home;
        fill(home);
        Tfrdm &dm = home.dm();
        QWidget main;
        QPointer<TFrkcsp> k;
        QPointer<Tfrkcspdetail> e = openDetail(dm, main, k, S("A12"));
        QVERIFY(e);
        e->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(e));
        tickModify(e);
        m_prompts.messages.clear();
        e->Edit7->setFocus();
        e->Edit7->selectAll();
        QTest::keyClicks(e->Edit7, article);
        QTest::keyClick(e->Edit7, Qt::Key_Return);
        QCOMPARE(e->Edit2->text(), shown);
        if (told) {
            QCOMPARE(m_prompts.messages.size(), 1);
            const QString said = m_prompts.messages.first();
            QVERIFY2(said.contains(S("MX-000001-TOY-2024-XL9")) && said.contains(shown), qPrintable(said));
        } else {
            QVERIFY2(m_prompts.messages.isEmpty(), qPrintable(m_prompts.messages.join('|')));
        }
        // leaving the article field again with the same code says nothing more
        m_prompts.messages.clear();
        e->Edit7->setFocus();
        QTest::keyClick(e->Edit7, Qt::Key_Return);
        QVERIFY2(m_prompts.messages.isEmpty(), qPrintable(m_prompts.messages.join('|')));
        e->close();
        k->close();
    }

    // 选择图片 opens on a folder that is there, with no file name typed in advance.
    void pictureDialogStartsEmpty() {
        test::TestHome home;
        fill(home);
        Tfrdm &dm = home.dm();
        QWidget main;
        QPointer<TFrkcsp> k;
        QPointer<Tfrkcspdetail> e = openDetail(dm, main, k, S("A12"));
        QVERIFY(e);
        tickModify(e);
        QString fileName = S("(no dialog)");
        QString folder;
        test::onModal([&](QWidget *m) {
            auto *d = qobject_cast<QFileDialog *>(m);
            if (!d)
                return;
            if (auto *name = d->findChild<QLineEdit *>(S("fileNameEdit")))
                fileName = name->text();
            folder = d->directory().absolutePath();
            d->grab().save(QDir::temp().filePath(S("sample_picture_dialog.png")));
            d->reject();
        });
        QTest::mouseClick(e->Button5, Qt::LeftButton);
        QVERIFY2(fileName.isEmpty(), qPrintable(fileName));
        QVERIFY2(QFileInfo(folder).isDir(), qPrintable(folder));
        e->close();
        k->close();
    }
};

QTEST_MAIN(SampleEditorPaths)
#include "test_sample_editor_paths.moc"

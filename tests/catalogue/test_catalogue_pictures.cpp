// The catalogue's picture import and export through its 导入/导出 menu: the import keeps to the
// right to change samples, the export never loses a file it could not replace.
#include "catalogue/batchactions.h"
#include "catalogue/picturebatch.h"
#include "catalogue/ui/batch.h"
#include "catalogue/ui/input.h"
#include "catalogue/ui/kcsp.h"
#include "catalogue/ui/register.h"
#include "data/dm.h"
#include "shell/session.h"
#include "shell/ui/commands.h"
#include "support/modal.h"
#include "support/office.h"
#include "support/testhome.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QtTest>
#include <tuple>

using namespace mx;

namespace {

QString S(const char *s) {
    return QString::fromUtf8(s);
}

void writeFile(const QString &path, const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray readFile(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
}

// Two samples of category 01, marked by 选择全部样品.
void seed(Tfrdm &dm) {
    const test::Made maker = test::addManufacturer(dm, S("A"));
    QStringList keys;
    for (const auto &[gsbh, sphh, spmc] : {std::tuple{"A12", "H1", "P1"}, std::tuple{"A13", "H2", "P2"}}) {
        SampleForm f;
        f.gsbh = S(gsbh);
        f.sphh = S(sphh);
        f.spmc = S(spmc);
        f.splbh = S("01");
        keys << test::addSample(dm, maker, f);
    }
    markSamples(dm.ADOCon, keys);
}

// The item of the catalogue's menu bar with this caption.
QAction *menuItem(TFrkcsp *k, const char *caption) {
    for (QAction *m : k->MainMenu1->actions())
        if (m->menu())
            for (QAction *a : m->menu()->actions())
                if (a->text() == S(caption))
                    return a;
    return nullptr;
}

} // namespace

class CataloguePictures : public QObject {
    Q_OBJECT
    test::RecordingPrompts m_prompts;

private slots:
    void init() {
        session().reset();
        session().OperatorNo = kAdministratorNo;
        m_prompts = test::RecordingPrompts();
        Prompts::install(&m_prompts);
        registerCatalogueCommands();
    }
    void cleanup() {
        Prompts::install(nullptr);
        session().reset();
    }

    // without the right to change samples the import is off, and refused when reached all the same
    void pictureImportNeedsTheModifyRight() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        seed(dm);
        dm.ADOCon.exec(S("insert into oprhto (opno, tablename, z, r, w, d, a, h) values "
                         "('001', 'product', :t, :t, :f, :t, :t, :t)"),
                       {{S("t"), true}, {S("f"), false}});
        struct Row {
            const char *operatorNo;
            bool allowed;
        } rows[] = {{"001", false}, {"473", true}};
        for (const Row &r : rows) {
            session().OperatorNo = S(r.operatorNo);
            QWidget main;
            QPointer<TFrkcsp> k = new TFrkcsp(dm, &main);
            k->show();
            QAction *item = menuItem(k, "批量导入图片到选中样品");
            QVERIFY(item);
            QCOMPARE(item->isEnabled(), r.allowed);
            item->setEnabled(true); // a stale item or a key
            m_prompts.messages.clear();
            item->trigger();
            QCoreApplication::processEvents();
            QPointer<TFrinput> input = k->findChild<TFrinput *>();
            QCOMPARE(bool(input), r.allowed);
            QCOMPARE(m_prompts.messages, r.allowed ? QStringList() : QStringList{S("该用户无权使用此功能！")});
            QCOMPARE(k->isEnabled(), !r.allowed);
            if (input)
                input->close();
            k->close();
        }
    }

    // 导出选中样品图片 over files already in the folder: a copy that fails keeps the file that was
    // there, one that succeeds replaces it
    void pictureExportKeepsWhatItCannotReplace() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        seed(dm);
        const QString pictures = home.folder() + S("/picture/01/");
        writeFile(pictures + S("A12.jpg"), "NEW12");
        // A13's picture cannot be read: a folder in its place
        QVERIFY(QDir().mkpath(pictures + S("A13.jpg")));
        const QString out = home.folder() + S("/out/");
        writeFile(out + S("A12.jpg"), "OLD12");
        writeFile(out + S("A13.jpg"), "OLD13");
        BatchHooks::current().askSaveFile = [out](QWidget *, const QString &, const QString &, const QString &,
                                                  const QString &) { return out + S("anything.jpg"); };
        QWidget main;
        QPointer<TFrkcsp> k = new TFrkcsp(dm, &main);
        k->show();
        QAction *item = menuItem(k, "导出选中样品图片");
        QVERIFY(item);
        for (const QByteArray &now : {QByteArray("NEW12"), QByteArray("NEWER12")}) {
            writeFile(pictures + S("A12.jpg"), now);
            m_prompts.messages.clear();
            item->trigger();
            QCOMPARE(m_prompts.messages, (QStringList{PictureMsg::ExportFailed, PictureMsg::ExportDone}));
            QCOMPARE(readFile(out + S("A12.jpg")), now);
            QCOMPARE(readFile(out + S("A13.jpg")), QByteArray("OLD13"));
            // nothing half-written is left beside them
            QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden | QDir::System),
                     (QStringList{S("A12.jpg"), S("A13.jpg")}));
        }
        BatchHooks::current().askSaveFile = nullptr;
        k->close();
    }
};

QTEST_MAIN(CataloguePictures)
#include "test_catalogue_pictures.moc"

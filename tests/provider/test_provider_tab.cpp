// The manufacturer window's samples tab: it follows the manufacturer the list stands on, the
// sample editor it opens shows and saves that sample's own manufacturer, and the picture preview
// stays while it takes the activation.
#include "catalogue/samplesave.h"
#include "catalogue/ui/img2.h"
#include "catalogue/ui/productedit.h"
#include "catalogue/ui/provider.h"
#include "catalogue/ui/register.h"
#include "data/dm.h"
#include "shell/session.h"
#include "shell/ui/commands.h"
#include "support/modal.h"
#include "support/office.h"
#include "support/testhome.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFocusEvent>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QWheelEvent>
#include <QtTest>

using namespace mx;

namespace {

QString S(const char *s) {
    return QString::fromUtf8(s);
}

QStringList column(Dataset &ds, const char *field) {
    QStringList out;
    for (int r = 0; r < ds.recordCount(); ++r)
        out << ds.value(r, ds.fieldIndex(QString::fromLatin1(field))).toString().trimmed();
    return out;
}

// Three manufacturers with one sample each, made through the editors' saves of a new office.
struct Office {
    test::Made hm, jx, hd; // 华美, 金星, 宏达
};

Office fill(test::TestHome &home) {
    Tfrdm &dm = home.dm();
    test::setOtherOptions(dm, [](OtherSettingsPage &p) { p.sampleTree = true; });
    Office o;
    o.hm = test::addManufacturer(dm, S("华美玩具厂"), {{S("tel"), S("0754-1")}, {S("persondeal"), S("李明")}});
    o.jx = test::addManufacturer(dm, S("金星塑胶厂"), {{S("tel"), S("0754-2")}, {S("persondeal"), S("王红")}});
    o.hd = test::addManufacturer(dm, S("宏达工艺厂"), {{S("tel"), S("020-3")}, {S("persondeal"), S("陈东")}});
    const auto sample = [&dm](const test::Made &maker, const char *gsbh, const char *sphh, const char *spmc) {
        SampleForm f;
        f.gsbh = S(gsbh);
        f.sphh = S(sphh);
        f.spmc = S(spmc);
        test::addSample(dm, maker, f);
    };
    sample(o.hm, "A12", "H1", "小车");
    sample(o.jx, "B7", "H2", "水枪");
    sample(o.hd, "C5", "H3", "花篮");
    return o;
}

void wheelDown(QTableView *grid) {
    const QPointF at = grid->viewport()->rect().center();
    QWheelEvent e(at, grid->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(grid->viewport(), &e);
}

void clickCell(QTableView *grid, int row, int col) {
    const QModelIndex i = grid->model()->index(row, col);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(i).center());
}

} // namespace

class ProviderTab : public QObject {
    Q_OBJECT
    test::RecordingPrompts m_prompts;

    TFrprovider *openFromMenu(Tfrdm &dm, QWidget &main) {
        main.setEnabled(false);
        dm.AQprovider->open();
        registerCatalogueCommands();
        if (!CommandTable::instance().run(S("M22"), &main))
            return nullptr;
        auto *w = qobject_cast<TFrprovider *>(WindowRegistry::instance().find(S("TFrprovider")));
        if (w && !QTest::qWaitForWindowExposed(w))
            return nullptr;
        return w;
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

    // Down, the wheel and a find move the list: the tab shows the samples of the manufacturer the
    // list stands on, and 明细 then 修改 保存 leaves every manufacturer as it was.
    void tabFollowsTheListAndTheSaveKeepsEachManufacturer() {
        test::TestHome home;
        const Office o = fill(home);
        Tfrdm &dm = home.dm();
        QWidget main;
        QPointer<TFrprovider> w = openFromMenu(dm, main);
        QVERIFY(w);

        clickCell(w->DBGrid1, 0, 1);
        QCOMPARE(dm.AQprovider->value(S("id")).toString(), o.hm.code);
        QCOMPARE(column(*w->samples(), "gsbh"), QStringList{S("A12")});

        w->DBGrid1->setFocus();
        QTest::keyClick(w->DBGrid1, Qt::Key_Down);
        QCOMPARE(dm.AQprovider->value(S("id")).toString(), o.jx.code);
        QCOMPARE(column(*w->samples(), "gsbh"), QStringList{S("B7")});
        QCOMPARE(w->countText(), S("样品记录数:1"));

        wheelDown(w->DBGrid1);
        QCOMPARE(dm.AQprovider->value(S("id")).toString(), o.hd.code);
        QCOMPARE(column(*w->samples(), "gsbh"), QStringList{S("C5")});

        // 查找 by 厂名: the list holds 金星 alone
        w->ComboBox1->setCurrentText(S("厂名"));
        w->Edit1->setText(S("金星"));
        w->ToolButton6->trigger();
        QCOMPARE(column(*dm.AQprovider, "id"), QStringList{o.jx.code});
        QCOMPARE(column(*w->samples(), "gsbh"), QStringList{S("B7")});

        // 明细: 金星's sample with 金星's data; 修改 and 保存 write 金星 only
        w->ToolButton17->trigger();
        QPointer<Tfrproductedit> e =
            qobject_cast<Tfrproductedit *>(WindowRegistry::instance().find(S("Tfrproductedit")));
        QVERIFY(e);
        QCOMPARE(e->Edit2->text(), S("B7"));
        QCOMPARE(e->Edit25->text(), o.jx.code);
        QCOMPARE(e->Edit3->text(), S("金星塑胶厂"));
        QCOMPARE(e->Edit1->text(), S("0754-2"));
        QTest::mouseClick(e->CheckBox1, Qt::LeftButton, {}, QPoint(4, e->CheckBox1->height() / 2));
        QVERIFY(e->CheckBox1->isChecked());
        QTest::mouseClick(e->Bpost, Qt::LeftButton);
        QCOMPARE(m_prompts.messages.last(), SampleSaveMsg::Saved);
        const auto maker = [&dm](const QString &key) {
            QSqlQuery q = dm.ADOCon.exec(S("select id, name, tel, persondeal from provider where intno=:p1"),
                                         {{S("p1"), key}});
            q.next();
            return QStringList{q.value(0).toString().trimmed(), q.value(1).toString().trimmed(),
                               q.value(2).toString().trimmed(), q.value(3).toString().trimmed()};
        };
        QCOMPARE(maker(o.hm.key), (QStringList{o.hm.code, S("华美玩具厂"), S("0754-1"), S("李明")}));
        QCOMPARE(maker(o.jx.key), (QStringList{o.jx.code, S("金星塑胶厂"), S("0754-2"), S("王红")}));
        QCOMPARE(maker(o.hd.key), (QStringList{o.hd.code, S("宏达工艺厂"), S("020-3"), S("陈东")}));
        e->close();
        QTRY_VERIFY(w->isEnabled());
        w->close();
    }

    // The sample editor shows the sample's own manufacturer, whichever row the list stands on, and
    // its save writes that manufacturer's block only.
    void editorShowsAndSavesTheSamplesOwnManufacturer() {
        test::TestHome home;
        const Office o = fill(home);
        Tfrdm &dm = home.dm();
        QWidget main;
        QPointer<TFrprovider> w = openFromMenu(dm, main);
        QVERIFY(w);
        clickCell(w->DBGrid1, 0, 1);
        QCOMPARE(column(*w->samples(), "gsbh"), QStringList{S("A12")});
        // the list moved without telling anyone (as a requery on another path might)
        {
            QSignalBlocker quiet(dm.AQprovider);
            QVERIFY(dm.AQprovider->locate(S("id"), o.jx.code));
        }
        w->ToolButton17->trigger();
        QPointer<Tfrproductedit> e =
            qobject_cast<Tfrproductedit *>(WindowRegistry::instance().find(S("Tfrproductedit")));
        QVERIFY(e);
        QCOMPARE(e->Edit2->text(), S("A12"));
        QCOMPARE(e->Edit25->text(), o.hm.code);
        QCOMPARE(e->Edit3->text(), S("华美玩具厂"));
        QTest::mouseClick(e->CheckBox1, Qt::LeftButton, {}, QPoint(4, e->CheckBox1->height() / 2));
        e->Edit5->setText(S("李明明"));
        QTest::mouseClick(e->Bpost, Qt::LeftButton);
        QCOMPARE(m_prompts.messages.last(), SampleSaveMsg::Saved);
        const auto stored = [&dm](const char *col, const QString &key) {
            return dm.ADOCon.scalar(S("select %1 from provider where intno=:p1").arg(S(col)), {{S("p1"), key}})
                .toString()
                .trimmed();
        };
        QCOMPARE(stored("name", o.hm.key), S("华美玩具厂"));
        QCOMPARE(stored("persondeal", o.hm.key), S("李明明"));
        QCOMPARE(stored("persondeal", o.jx.key), S("王红"));
        e->close();
        QTRY_VERIFY(w->isEnabled());
        w->close();
    }

    // A click on 货号 shows the preview; the preview (or the window manager) taking the activation
    // does not close it, leaving the grid for another control does.
    void previewStaysWhenItTakesTheActivation() {
        test::TestHome home;
        fill(home);
        Tfrdm &dm = home.dm();
        QImage img(80, 60, QImage::Format_RGB32);
        img.fill(Qt::darkCyan);
        QVERIFY(img.save(QDir(home.folder()).filePath(S("picture/A12.jpg")), "JPG") ||
                (QDir().mkpath(QDir(home.folder()).filePath(S("picture"))) &&
                 img.save(QDir(home.folder()).filePath(S("picture/A12.jpg")), "JPG")));
        QWidget main;
        QPointer<TFrprovider> w = openFromMenu(dm, main);
        QVERIFY(w);
        clickCell(w->DBGrid1, 0, 1);
        QCOMPARE(column(*w->samples(), "gsbh"), QStringList{S("A12")});
        w->DBGrid2->setFocus();
        clickCell(w->DBGrid2, 0, 2);
        QPointer<Tfrimg2> pic = w->findChild<Tfrimg2 *>();
        QVERIFY(pic);
        // under a window manager the preview's own activation arrives now
        QTest::qWait(300);
        QVERIFY(pic && pic->isVisible());

        QFocusEvent activation(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        QApplication::sendEvent(w->DBGrid2, &activation);
        QVERIFY(pic && pic->isVisible());
        // the whole screen where there is one, so the preview is in the picture
        if (QGuiApplication::platformName() == QLatin1String("xcb"))
            QGuiApplication::primaryScreen()->grabWindow(0).save(
                QDir::temp().filePath(S("provider_tab_preview.png")));
        else
            w->grab().save(QDir::temp().filePath(S("provider_tab_preview.png")));

        QFocusEvent leaving(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(w->DBGrid2, &leaving);
        QVERIFY(!pic || !pic->isVisible());
        w->close();
    }
};

QTEST_MAIN(ProviderTab)
#include "test_provider_tab.moc"

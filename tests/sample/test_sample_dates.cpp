// The sample editor's dates: one that is no date is said in Chinese and nothing is written.
#include "catalogue/ui/kcsp.h"
#include "catalogue/ui/kcspdetail.h"
#include "catalogue/ui/register.h"
#include "data/dm.h"
#include "shell/session.h"
#include "shell/ui/commands.h"
#include "support/office.h"
#include "support/recorders.h"
#include "support/testhome.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

using namespace mx;

namespace {
// Converts literals from UTF-8 so the Chinese names and messages compare as they are written.
QString S(const char *s) { return QString::fromUtf8(s); }
} // namespace

class TestSampleDates : public QObject {
    Q_OBJECT
    test::RecordingPrompts m_prompts;
    test::RecordingBoxes m_boxes;

private slots:
    // QtTest calls init and cleanup around every data row, so recording is begun and ended once
    // per row.
    void init() { test::beginRecording(m_prompts, m_boxes); }
    void cleanup() { test::endRecording(); }

    // Each row is a string no calendar accepts: February has no 30th day, and there is no month 13
    // or day 45.
    void dateThatIsNoneIsSaidInChinese_data() {
        QTest::addColumn<QString>("typed");
        QTest::newRow("no such day") << S("2026-02-30");
        QTest::newRow("no month") << S("2026-13-45");
    }
    void dateThatIsNoneIsSaidInChinese() {
        QFETCH(QString, typed);
        test::TestHome home;
        Tfrdm &dm = home.dm();
        const test::Made maker = test::addManufacturer(dm, S("华美玩具厂"));
        SampleForm f;
        f.gsbh = S("A12");
        f.sphh = S("H1");
        f.spmc = S("小车");
        test::addSample(dm, maker, f);

        QWidget main;
        registerCatalogueCommands();
        main.setEnabled(false);
        QVERIFY(CommandTable::instance().run(S("M23"), &main));
        QPointer<TFrkcsp> k = qobject_cast<TFrkcsp *>(WindowRegistry::instance().find(S("TFrkcsp")));
        // A12 must be the current row before 明细, so the editor opens that stored sample.
        QVERIFY(k && k->list()->locate(S("gsbh"), S("A12")));
        k->ToolButton6->trigger(); // 明细
        QPointer<Tfrkcspdetail> e = qobject_cast<Tfrkcspdetail *>(WindowRegistry::instance().find(S("Tfrkcspdetail")));
        QVERIFY(e);
        // The click lands near the box's left edge at mid-height, where the indicator is, so 修改 is
        // ticked and the fields become editable.
        QTest::mouseClick(e->CheckBox1, Qt::LeftButton, {}, QPoint(4, e->CheckBox1->height() / 2)); // 修改
        QVERIFY(e->CheckBox1->isChecked());
        // A changed name makes any write visible: the check below expects spmc to still be 小车.
        e->Edit8->setText(S("不该写"));
        e->MaskEdit1->setText(typed);
        QTest::mouseClick(e->Bpost, Qt::LeftButton); // 保存
        // The expected message is built from what MaskEdit1 shows after the text is set, not from
        // the raw typed value.
        QCOMPARE(test::g_errors, QStringList{S("'%1' 不是有效的日期").arg(e->MaskEdit1->text())});
        QCOMPARE(dm.ADOCon.scalar(S("select spmc from product where gsbh='A12'")).toString().trimmed(), S("小车"));
        e->close();
        k->close();
    }
};

QTEST_MAIN(TestSampleDates)
#include "test_sample_dates.moc"

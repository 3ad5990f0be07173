// 系统选项's 确定 after another PC saved the options or the company: what this PC left as loaded is
// not written back over the other PC's save, and a setting both PCs changed is refused with nothing
// written.
#include "admin/ui/config.h"
#include "data/dataset.h"
#include "data/dm.h"
#include "support/recorders.h"
#include "support/testhome.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

using namespace mx;

class OptionsSavedElsewhere : public QObject {
    Q_OBJECT
    test::RecordingPrompts m_prompts;
    test::RecordingBoxes m_boxes;

    static QString cfg(Connection &c, const char *column) {
        return c.scalar(QStringLiteral("select %1 from config").arg(QString::fromLatin1(column))).toString();
    }
    static void showTab(Tfrconfig *w, Tfrconfig::Page p) {
        QTabBar *tabs = w->PageControl1->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(p).center());
        QCOMPARE(w->PageControl1->currentIndex(), int(p));
    }
    // 系统选项 as the menu opens it, shown
    static Tfrconfig *openOptions(test::TestHome &home) {
        auto *w = new Tfrconfig(home.dm());
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->show();
        return QTest::qWaitForWindowExposed(w) ? w : nullptr;
    }
    static void retype(QLineEdit *e, const QString &text) {
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, text);
        QCOMPARE(e->text(), text);
    }

private slots:
    void init() { test::beginRecording(m_prompts, m_boxes); }
    void cleanup() { test::endRecording(); }

    // Another PC saves the prefix 'ZZ'; this PC, on a page loaded before, changes another box.
    void anotherPcsPrefixStays_data() {
        QTest::addColumn<int>("page");
        QTest::newRow("其它设置") << int(Tfrconfig::OtherPage);
        QTest::newRow("数据设置") << int(Tfrconfig::DataPage);
    }
    void anotherPcsPrefixStays() {
        QFETCH(int, page);
        test::TestHome home;
        Connection &c = home.dm().ADOCon;
        c.exec(QStringLiteral("update config set prechar='', picpath='', amountformat='0.00'"));
        auto other = home.openSecondConnection();
        Tfrconfig *w = openOptions(home);
        QVERIFY(w);
        QPointer<Tfrconfig> alive(w);
        showTab(w, Tfrconfig::Page(page));
        other->exec(QStringLiteral("update config set prechar='ZZ'"));
        if (page == Tfrconfig::OtherPage) {
            retype(w->EditPicPath, QStringLiteral("/srv/pic"));
            QTest::mouseClick(w->BtnOtherOk, Qt::LeftButton);
        } else {
            retype(w->EditAmount, QStringLiteral("3"));
            QTest::mouseClick(w->BtnDataOk, Qt::LeftButton);
        }
        QTRY_VERIFY(alive.isNull());
        QCOMPARE(m_prompts.messages, QStringList{});
        QCOMPARE(cfg(c, "prechar"), QStringLiteral("ZZ"));
        if (page == Tfrconfig::OtherPage)
            QCOMPARE(cfg(c, "picpath"), QStringLiteral("/srv/pic/"));
        else
            QVERIFY(cfg(c, "amountformat").endsWith(QStringLiteral(".000")));
    }

    // Both PCs change the prefix: the later 确定 is refused, nothing of it is written, and the page
    // shows what is stored; a second 确定 then saves.
    void bothChangeThePrefix() {
        test::TestHome home;
        Connection &c = home.dm().ADOCon;
        c.exec(QStringLiteral("update config set prechar='', picpath=''"));
        auto other = home.openSecondConnection();
        Tfrconfig *w = openOptions(home);
        QVERIFY(w);
        QPointer<Tfrconfig> alive(w);
        showTab(w, Tfrconfig::OtherPage);
        other->exec(QStringLiteral("update config set prechar='ZZ'"));
        retype(w->EditOtherPrefix, QStringLiteral("AB"));
        retype(w->EditPicPath, QStringLiteral("/srv/pic"));
        QTest::mouseClick(w->BtnOtherOk, Qt::LeftButton);
        QCOMPARE(m_prompts.messages, QStringList{QString::fromUtf8(kRowChangedByOthers)});
        QVERIFY(!alive.isNull());
        QCOMPARE(cfg(c, "prechar"), QStringLiteral("ZZ"));
        QCOMPARE(cfg(c, "picpath"), QString());
        QCOMPARE(w->EditOtherPrefix->text(), QStringLiteral("ZZ"));
        retype(w->EditOtherPrefix, QStringLiteral("AB"));
        QTest::mouseClick(w->BtnOtherOk, Qt::LeftButton);
        QTRY_VERIFY(alive.isNull());
        QCOMPARE(cfg(c, "prechar"), QStringLiteral("AB"));
    }

    // 公司资料: another PC saves a telephone; this PC, on the page loaded before, changes the name
    // (the telephone stays the other PC's), or the same telephone (refused, nothing written, the
    // page shows what is stored).
    void companyPageSavedElsewhere_data() {
        QTest::addColumn<bool>("sameBox");
        QTest::newRow("another box") << false;
        QTest::newRow("the same box") << true;
    }
    void companyPageSavedElsewhere() {
        QFETCH(bool, sameBox);
        test::TestHome home;
        Connection &c = home.dm().ADOCon;
        c.exec(QStringLiteral("update company set name='Jia Co', tel1='111'"));
        auto other = home.openSecondConnection();
        Tfrconfig *w = openOptions(home);
        QVERIFY(w);
        QPointer<Tfrconfig> alive(w);
        showTab(w, Tfrconfig::CompanyPage);
        QCOMPARE(w->EditTel1->text(), QStringLiteral("111"));
        other->exec(QStringLiteral("update company set tel1='999'"));
        auto company = [&c](const char *column) {
            return c.scalar(QStringLiteral("select %1 from company").arg(QString::fromLatin1(column))).toString();
        };
        if (!sameBox) {
            retype(w->EditName, QStringLiteral("Yi Co"));
            QTest::mouseClick(w->BtnCompanyOk, Qt::LeftButton);
            QTRY_VERIFY(alive.isNull());
            QCOMPARE(m_prompts.messages, QStringList{});
            QCOMPARE(company("name"), QStringLiteral("Yi Co"));
            QCOMPARE(company("tel1"), QStringLiteral("999"));
            return;
        }
        retype(w->EditName, QStringLiteral("Yi Co"));
        retype(w->EditTel1, QStringLiteral("222"));
        QTest::mouseClick(w->BtnCompanyOk, Qt::LeftButton);
        QCOMPARE(m_prompts.messages, QStringList{QString::fromUtf8(kRowChangedByOthers)});
        QVERIFY(!alive.isNull());
        QCOMPARE(company("name"), QStringLiteral("Jia Co"));
        QCOMPARE(company("tel1"), QStringLiteral("999"));
        QCOMPARE(w->EditTel1->text(), QStringLiteral("999"));
        retype(w->EditTel1, QStringLiteral("222"));
        QTest::mouseClick(w->BtnCompanyOk, Qt::LeftButton);
        QTRY_VERIFY(alive.isNull());
        QCOMPARE(company("tel1"), QStringLiteral("222"));
    }
};

QTEST_MAIN(OptionsSavedElsewhere)
#include "test_options_saved_elsewhere.moc"

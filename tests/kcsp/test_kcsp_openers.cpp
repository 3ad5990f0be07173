// The windows that open a picker, closed by their close box before the picker: the main window is
// given back and no stale picker code is left for the next window.
#include "accounts/ui/register.h"
#include "admin/ui/register.h"
#include "catalogue/ui/kcsp.h"
#include "catalogue/ui/kcspdetail.h"
#include "catalogue/ui/provider.h"
#include "catalogue/ui/register.h"
#include "data/dm.h"
#include "domestic/ui/outdetail.h"
#include "domestic/ui/outlist.h"
#include "domestic/ui/register.h"
#include "export/ui/register.h"
#include "partners/ui/custsamplepage.h"
#include "partners/ui/customer.h"
#include "partners/ui/register.h"
#include "shell/protocols.h"
#include "shell/session.h"
#include "shell/ui/main.h"
#include "shell/ui/password.h"
#include "support/modal.h"
#include "support/office.h"
#include "support/testhome.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

#include <functional>

using namespace mx;

namespace {

QString S(const char *s) {
    return QString::fromUtf8(s);
}

void settle() {
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A customer, a manufacturer and its sample, as their editors save them.
void seed(Tfrdm &dm) {
    test::addCustomer(dm, S("甲贸易公司"));
    SampleForm f;
    f.gsbh = S("MX-000101");
    f.sphh = S("A12");
    f.spmc = S("卡通水杯");
    f.dj_j = S("5");
    f.dj = S("8");
    test::addSample(dm, test::addManufacturer(dm, S("宏达玩具厂")), f);
}

template <typename W> W *shown(QWidget *under) {
    for (W *w : under->findChildren<W *>())
        if (w->isVisible())
            return w;
    return nullptr;
}

// One opener and its picker: the menu item that opens the opener, what a person does there to
// open the picker, and which window is closed first.
struct Case {
    const char *name;
    int code;      // the picker's caller code
    const char *menu;
    // opens the picker from the opened menu window; returns the window to close first
    std::function<QWidget *(Tfrmain &, QWidget *menuWindow)> openPicker;
    // how a person leaves the opener: its close box, or its 退回 where it has none
    std::function<void(QWidget *)> leave = [](QWidget *w) { w->close(); };
};

Case domesticCase(const char *name, int code, const char *menu) {
    return {name, code, menu,
            [](Tfrmain &, QWidget *w) -> QWidget * {
                auto *list = qobject_cast<DomesticListWindow *>(w);
                list->ToolButton5->trigger(); // 新开单
                settle();
                auto *editor = shown<DomesticEditor>(list);
                if (!editor)
                    return nullptr;
                // the "…" where the editor has one, else a double click in the party box
                if (editor->partyButton)
                    QTest::mouseClick(editor->partyButton, Qt::LeftButton);
                else
                    QTest::mouseDClick(editor->Edit2, Qt::LeftButton);
                return editor;
            },
            [](QWidget *w) { qobject_cast<DomesticEditor *>(w)->ToolButton11->trigger(); }}; // 退回
}

} // namespace

class TestKcspOpeners : public QObject {
    Q_OBJECT
    test::RecordingPrompts m_prompts;

private slots:
    void initTestCase() {
        registerAdminCommands();
        registerCatalogueCommands();
        registerPartnersCommands();
        registerDomesticCommands();
        registerExportCommands();
        registerAccountsCommands();
    }

    void openerClosedBeforeItsPickerGivesTheMainWindowBack_data() {
        QTest::addColumn<int>("row");
        for (int i = 0; i < 8; ++i)
            QTest::newRow(QByteArray::number(i)) << i;
    }

    void openerClosedBeforeItsPickerGivesTheMainWindowBack() {
        QFETCH(int, row);
        const Case cases[] = {
            // 导入 on the customer window's samples page opens the catalogue for the customer
            {"customer 导入", CallerCodes::CustomerImport, "M24",
             [](Tfrmain &, QWidget *w) -> QWidget * {
                 auto *c = qobject_cast<TFrcustomer *>(w);
                 c->ComboBox1->setCurrentText(S("客户名"));
                 c->Edit1->setText(S("甲")); // typed through the input method
                 c->ToolButton6->trigger(); // 查找
                 c->PageControl1->setCurrentWidget(c->TabSheet1);
                 c->TabSheet1->ToolButton5->trigger();
                 return c;
             }},
            // 产品资料 of the manufacturer window opens the catalogue on the manufacturer's samples
            {"manufacturer 产品资料", CallerCodes::Receipt, "M22",
             [](Tfrmain &, QWidget *w) -> QWidget * {
                 auto *p = qobject_cast<TFrprovider *>(w);
                 p->ToolButton4->trigger();
                 return p;
             }},
            // the sample editor of the catalogue opens the manufacturer window as its 厂号 picker
            {"sample editor 厂号", CallerCodes::SampleEditor, "M23",
             [](Tfrmain &, QWidget *w) -> QWidget * {
                 auto *k = qobject_cast<TFrkcsp *>(w);
                 k->ToolButton5->trigger(); // 新增: a new sample has no manufacturer yet
                 settle();
                 auto *editor = shown<Tfrkcspdetail>(k);
                 if (!editor)
                     return nullptr;
                 QTest::mouseClick(editor->SpeedButton1, Qt::LeftButton);
                 return editor;
             }},
            // a new goods document's "…" beside the customer or manufacturer opens that window as its
            // picker; the editor is left by its 退回
            domesticCase("sales editor 客户", CallerCodes::Sales, "M44"),
            domesticCase("purchase editor 厂家", CallerCodes::Purchase, "M41"),
            domesticCase("domestic order editor 客户", CallerCodes::DomesticOrder, "M43"),
            domesticCase("sales return editor 客户", CallerCodes::SalesReturn, "M45"),
            domesticCase("purchase return editor 厂家", CallerCodes::PurchaseReturn, "M42"),
        };
        const Case &c = cases[row];
        test::TestHome home;
        Tfrdm &dm = home.dm();
        seed(dm);
        session().reset();
        m_prompts = test::RecordingPrompts();
        Prompts::install(&m_prompts);
        {
            Tfrmain main(dm);
            main.hooks().terminate = [] {};
            main.hooks().execModal = [](QDialog &d) {
                if (auto *login = qobject_cast<TFrpassword *>(&d)) {
                    login->ComboBox1->setEditText(S("473"));
                    login->Edit1->setText(S("473"));
                    login->BokClick();
                    return d.result();
                }
                return d.exec();
            };
            main.show();
            QVERIFY(main.login());
            auto openMenuWindow = [&](const char *key) -> QWidget * {
                main.menuItem(S(key))->trigger();
                settle();
                for (QWidget *w : main.findChildren<QWidget *>())
                    if (w->isWindow() && w->isVisible() && w != &main && w->parentWidget() == &main)
                        return w;
                return nullptr;
            };
            QPointer<QWidget> menuWindow = openMenuWindow(c.menu);
            QVERIFY2(menuWindow, c.name);
            QVERIFY(!main.isEnabled());
            QPointer<QWidget> opener = c.openPicker(main, menuWindow);
            settle();
            QVERIFY2(opener, c.name);
            // the picker holds the code its opener handed over
            auto pickerCode = [](QWidget *o) {
                for (TFrkcsp *k : o->findChildren<TFrkcsp *>())
                    if (k->isVisible())
                        return k->callerCode();
                for (MasterListWindow *m : o->findChildren<MasterListWindow *>())
                    if (m->isVisible())
                        return m->callerCode();
                return -1;
            };
            QCOMPARE(pickerCode(opener), c.code);
            // the opener left, its picker still open
            c.leave(opener);
            settle();
            QVERIFY(!opener);
            if (menuWindow) {
                QVERIFY2(!main.isEnabled(), c.name);
                menuWindow->close();
                settle();
            }
            QVERIFY2(main.isEnabled(), c.name);
            // the next window from the menu is no picker and gives the main window back as well
            QPointer<QWidget> again = openMenuWindow("M24");
            QVERIFY(again);
            again->close();
            settle();
            QVERIFY2(main.isEnabled(), c.name);
            QVERIFY2(m_prompts.messages.isEmpty(), qPrintable(m_prompts.messages.join('|')));
        }
        settle();
        Prompts::install(nullptr);
        session().reset();
    }
};

QTEST_MAIN(TestKcspOpeners)
#include "test_kcsp_openers.moc"

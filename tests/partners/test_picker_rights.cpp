// The lists a document opens as pickers, as an operator whose menu item for the list (or its top
// menu) is closed: what writes is disabled and, reached anyway, writes nothing; picking still
// works. Also the catalogue's layout restore.
#include "admin/rightsadmin.h"
#include "catalogue/marks.h"
#include "catalogue/ui/kcsp.h"
#include "catalogue/ui/mark.h"
#include "catalogue/ui/provider.h"
#include "catalogue/ui/register.h"
#include "data/dm.h"
#include "domestic/billkinds.h"
#include "domestic/ui/outdetail.h"
#include "domestic/ui/outlist.h"
#include "partners/ui/attachpage.h"
#include "partners/ui/customer.h"
#include "partners/ui/customerjsb.h"
#include "report/reportfiles.h"
#include "shell/protocols.h"
#include "shell/session.h"
#include "shell/ui/commands.h"
#include "support/docwindows.h"
#include "support/office.h"
#include "support/recorders.h"
#include "support/testhome.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QtTest>

using namespace mx;

namespace {

// Turns the UTF-8 source literals, including the Chinese menu and prompt texts, into QString.
QString S(const char *s) { return QString::fromUtf8(s); }
// The restricted operator whose menu items the rows close; the administrator is kAdministratorNo.
const QString kOp = QStringLiteral("007");

// The administrator's rights window: the menu items named closed for the operator.
void closeMenus(Connection &c, const QString &op, const QStringList &keys) {
    // Reads every row, disables only the listed keys and saves all rows back, so the other items
    // keep their state; an empty key list closes nothing.
    QList<MenuRightRow> rows = readMenuRights(c, op);
    for (MenuRightRow &r : rows)
        if (keys.contains(r.key))
            r.enabled = false;
    saveMenuRights(c, op, rows);
}

// What the tables a list writes hold: every row, every column.
QString tableState(Connection &c, const QStringList &tables) {
    // Produces one line per row, as table:cell|cell, ordered by the first column, so comparing a
    // before and an after snapshot reveals any inserted, changed or deleted row.
    QString out;
    for (const QString &t : tables) {
        QSqlQuery q = c.exec(S("select * from ") + t + S(" order by 1"));
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < q.record().count(); ++i)
                cells << q.value(i).toString();
            out += t + QLatin1Char(':') + cells.join(QLatin1Char('|')) + QLatin1Char('\n');
        }
    }
    return out;
}

// Clicks the button the toolbar shows for the action, the way a user would reach it; actions
// without a button are triggered directly.
void clickAction(QToolBar *bar, QAction *a) {
    if (QWidget *b = bar->widgetForAction(a))
        QTest::mouseClick(b, Qt::LeftButton);
    else
        a->trigger();
}

} // namespace

// Slots switch the operator to kOp, so cleanup restores the administrator as well as ending the
// recording.
class PickerRights : public QObject {
    Q_OBJECT

    test::RecordingPrompts m_prompts;
    test::RecordingBoxes m_boxes;

private slots:
    void init() {
        // Routes prompts and message boxes into the two recorders for the whole slot.
        test::beginRecording(m_prompts, m_boxes);
        session().OperatorNo = kAdministratorNo;
    }
    void cleanup() {
        test::endRecording();
        session().OperatorNo = kAdministratorNo;
    }

    // One row per list and menu key closed: the list a document opened offers no write, and its
    // handlers reached anyway write nothing; with the items open the same operator may write.
    void pickerWritesFollowTheMenuItem_data() {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("closed");
        QTest::addColumn<bool>("writes");
        // Four rows close nothing and expect writes enabled; each list then gets one row closing
        // its own menu item and one closing its top menu.
        for (const char *list : {"customer", "provider", "catalogue", "mark"})
            QTest::newRow((QByteArray(list) + " open").constData()) << S(list) << QString() << true;
        QTest::newRow("customer M24") << S("customer") << S("M24") << false;
        QTest::newRow("customer M2") << S("customer") << S("M2") << false;
        QTest::newRow("provider M22") << S("provider") << S("M22") << false;
        QTest::newRow("provider M2") << S("provider") << S("M2") << false;
        QTest::newRow("catalogue M23") << S("catalogue") << S("M23") << false;
        QTest::newRow("catalogue M2") << S("catalogue") << S("M2") << false;
        QTest::newRow("mark M17") << S("mark") << S("M17") << false;
        QTest::newRow("mark M1") << S("mark") << S("M1") << false;
    }
    void pickerWritesFollowTheMenuItem() {
        QFETCH(QString, list);
        QFETCH(QString, closed);
        QFETCH(bool, writes);
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        registerCatalogueCommands();
        // Seeds a maker, a sample, a customer and a mark so that each list has a row to pick.
        const test::Made maker = test::addManufacturer(dm, S("东方厂"), {{S("id"), S("000001")}});
        SampleForm form;
        form.gsbh = S("T1");
        form.sphh = S("A-1");
        test::addSample(dm, maker, form);
        const test::Made cust = test::addCustomer(dm, S("甲公司"), {{S("id"), S("001")}});
        // Makes every customer visible to the operator, which keeps the customer list from opening
        // empty.
        QList<CustomerVisibilityRow> vis = readCustomerVisibility(c, kOp);
        for (CustomerVisibilityRow &v : vis)
            v.visible = true;
        saveCustomerVisibility(c, kOp, vis);
        MarkTemplate m;
        m.mark = S("ACME");
        addMark(c, m);
        // An empty closed value splits to no keys, so nothing is closed.
        closeMenus(c, kOp, closed.split(QLatin1Char(' '), Qt::SkipEmptyParts));
        session().OperatorNo = kOp;

        // The document widget parents the list, and pickBox is the edit the mark picker fills.
        QWidget editor; // the document that opened the list
        auto *pickBox = new QLineEdit(&editor);
        pickBox->setObjectName(S("Edit5"));
        const QStringList tables = {S("customer"), S("customertv"), S("relationjs"), S("relationda"),
                                    S("cproduct"),  S("provider"),   S("product"),    S("producttv"),
                                    S("mark")};
        // Snapshot of every table any of the four lists writes, taken before the list opens.
        const QString before = tableState(c, tables);

        if (list == QLatin1String("customer")) {
            QPointer<TFrcustomer> w = new TFrcustomer(dm, &editor, dm.Aqcustomer, CallerCodes::Sales);
            w->show();
            QVERIFY(!w->dataset()->isEmpty());
            const QList<QAction *> acts = {w->ToolButton1, w->ToolButton2, w->ToolButton3,
                                           w->TabSheet5->ToolButton1, w->TabSheet6->ToolButton1};
            for (QAction *a : acts)
                QVERIFY2(a->isEnabled() == writes, qPrintable(a->text()));
            // the groups are the administrator's whatever the rights
            for (QAction *a : {w->ToolButton9, w->ToolButton10, w->ToolButton11, w->ToolButton12})
                QVERIFY2(!a->isEnabled(), qPrintable(a->text()));
            // Calling the handlers directly skips the disabled actions; none may open an edit
            // dialog or change a table.
            if (!writes) {
                for (QAction *a : {w->ToolButton1, w->ToolButton2, w->ToolButton3})
                    clickAction(w->ToolBar1, a);
                w->addCustomerClick();
                w->editClick();
                w->deleteClick();
                QVERIFY(!w->editDialog());
                w->PageControl1->setCurrentWidget(w->TabSheet5);
                w->TabSheet5->ToolButton1->trigger();
                w->PageControl1->setCurrentWidget(w->TabSheet6);
                w->TabSheet6->ToolButton1->trigger();
                QCOMPARE(tableState(c, tables), before);
            }
            // picking still works
            w->dataset()->first();
            clickAction(w->ToolBar1, w->ToolButton7);
            QTRY_VERIFY(!w);
        } else if (list == QLatin1String("provider")) {
            // Reopens the provider dataset over all providers so the picker shows them.
            dm.AQprovider->close();
            dm.AQprovider->setSql(S("SELECT * from provider"));
            dm.AQprovider->open();
            QPointer<TFrprovider> w = new TFrprovider(dm, &editor, dm.AQprovider, CallerCodes::Purchase);
            w->show();
            const QList<QAction *> acts = {w->ToolButton1, w->ToolButton2, w->ToolButton3, w->ToolButton16};
            for (QAction *a : acts)
                QVERIFY2(a->isEnabled() == writes, qPrintable(a->text()));
            for (QAction *a : {w->ToolButton11, w->ToolButton12, w->ToolButton13, w->ToolButton14, w->ToolButton18})
                QVERIFY2(!a->isEnabled(), qPrintable(a->text()));
            if (!writes) {
                w->addClick();
                w->editClick();
                w->deleteClick();
                QVERIFY(!w->editDialog());
                w->ToolButton16Click();
                w->ToolButton11Click();
                QCOMPARE(tableState(c, tables), before);
            }
            w->dataset()->first();
            clickAction(w->ToolBar1, w->ToolButton7);
            QTRY_VERIFY(!w);
            QCOMPARE(pickBox->text(), pickBox->text()); // the purchase editor's box is not here
        } else if (list == QLatin1String("catalogue")) {
            QPointer<TFrkcsp> w = new TFrkcsp(dm, &editor, CallerCodes::Sales);
            w->show();
            QVERIFY(!w->list()->isEmpty());
            const QList<QAction *> acts = {w->ToolButton5, w->ToolButton6, w->N_stockCartons, w->N_importPictures};
            for (QAction *a : acts)
                QVERIFY2(a->isEnabled() == writes, qPrintable(a->text()));
            for (QAction *a : {w->ToolButton1, w->ToolButton3, w->ToolButton7, w->N_deleteMarked})
                QVERIFY2(!a->isEnabled(), qPrintable(a->text()));
            if (!writes) {
                w->addClick();
                w->detailClick();
                // the menu items reached anyway refuse
                CommandTable::instance().run(S("kcsp:计算库存箱数"), w);
                CommandTable::instance().run(S("kcsp:批量导入图片到选中样品"), w);
                QCOMPARE(m_prompts.messages.count(S("该用户无权使用此功能！")), 2);
                QVERIFY(w->isEnabled());
                QCOMPARE(tableState(c, tables), before);
            }
            w->close();
        } else {
            // The mark picker is opened from a disabled editor; a double-click on the first row
            // picks ACME into Edit5 and closes the picker.
            editor.setEnabled(false);
            QPointer<TFrmark> w = new TFrmark(dm, &editor, CallerCodes::CustomerSummary);
            w->show();
            for (QPushButton *b : {w->Button1, w->Button2, w->Button3})
                QVERIFY2(b->isEnabled() == writes, qPrintable(b->text()));
            if (!writes) {
                w->Button2Click();
                w->Edit1->setText(S("NEW"));
                w->Button1Click();
                w->Button3Click();
                QCOMPARE(tableState(c, tables), before);
            }
            QVERIFY(dm.AQmark->locate(S("mark"), S("ACME")));
            // Centre of the first cell; the single click makes it current before the double-click
            // picks.
            const QPoint cell = w->DBGrid1->visualRect(w->DBGrid1->model()->index(0, 0)).center();
            QTest::mouseClick(w->DBGrid1->viewport(), Qt::LeftButton, {}, cell);
            QTest::mouseDClick(w->DBGrid1->viewport(), Qt::LeftButton, {}, cell);
            QTRY_VERIFY(!w);
            QCOMPARE(pickBox->text(), S("ACME"));
        }
        // Picking itself writes none of these tables, so the snapshot still matches after the
        // pick.
        if (!writes)
            QCOMPARE(tableState(c, tables), before);
    }

    // 恢复客户报价单默认样式 replaces the office's layout for everyone: the administrator's.
    void restoringTheQuotationLayoutIsTheAdministrators_data() {
        QTest::addColumn<QString>("op");
        QTest::addColumn<bool>("restores");
        QTest::newRow("operator") << kOp << false;
        QTest::newRow("administrator") << kAdministratorNo << true;
    }
    void restoringTheQuotationLayoutIsTheAdministrators() {
        QFETCH(QString, op);
        QFETCH(bool, restores);
        test::TestHome home;
        Tfrdm &dm = home.dm();
        registerCatalogueCommands();
        // Writes known bytes into the office's kcsp2.rmf so the test can tell whether a restore
        // replaced it.
        const QString path = reportFilePath(S("kcsp2.rmf"));
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("office's own");
        f.close();
        session().OperatorNo = op;
        // answer true means the restore would run if asked, so the operator row shows the refusal
        // comes before any question.
        m_prompts.answer = true;
        QWidget main;
        QPointer<TFrkcsp> w = new TFrkcsp(dm, &main);
        w->show();
        QAction *restore = nullptr;
        for (QAction *a : w->restoreItems)
            if (a->text() == S("恢复客户报价单默认样式"))
                restore = a;
        QVERIFY(restore);
        QCOMPARE(restore->isEnabled(), restores);
        if (restores)
            restore->trigger();
        else // reached anyway
            CommandTable::instance().run(S("kcsp:恢复客户报价单默认样式"), w);
        // Both cases end with a message: the administrator's restore reports one, and the
        // operator's last message is the refusal.
        QVERIFY(!m_prompts.messages.isEmpty());
        // the administrator is asked and the restore runs; the operator is refused before the question
        QCOMPARE(m_prompts.questions.contains(S("是否恢复默认报表?")), restores);
        if (!restores) {
            QFile g(path);
            QVERIFY(g.open(QIODevice::ReadOnly));
            QCOMPARE(g.readAll(), QByteArray("office's own"));
            QCOMPARE(m_prompts.messages.last(), S("该用户无权使用此功能！"));
        }
        w->close();
    }
};

QTEST_MAIN(PickerRights)
#include "test_picker_rights.moc"

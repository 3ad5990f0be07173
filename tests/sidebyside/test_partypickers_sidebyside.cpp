// The supplier and account pickers of the goods and money editors side by side: a second picker of
// the same editor, or the menu's own window on the same table, neither moves, closes nor re-points
// the rows a picker picks from.
#include "accounts/ui/getdetail.h"
#include "accounts/ui/getlist.h"
#include "catalogue/ui/provider.h"
#include "data/dm.h"
#include "domestic/billkinds.h"
#include "domestic/ui/outdetail.h"
#include "domestic/ui/outlist.h"
#include "partners/ui/bank.h"
#include "shell/session.h"
#include "support/docwindows.h"
#include "support/modal.h"
#include "support/office.h"
#include "support/recorders.h"
#include "support/testhome.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QtTest>

using namespace mx;

namespace {

QString S(const char *s) { return QString::fromUtf8(s); }

// Two manufacturers, two accounts.
void seed(Tfrdm &dm) {
    test::addManufacturer(dm, S("丙厂"), {{S("id"), S("301")}});
    test::addManufacturer(dm, S("丁厂"), {{S("id"), S("302")}});
    dm.ADOCon.exec(S("update bank set name = '现金' where id = '101'"));
    dm.ADOCon.exec(S("insert into bank (intno, id, name, balance, rest) values ('0000000002', '102', '工行', 0, 0)"));
}

// The editor a new document of the kind opens, through 新开单 of its list owned by `main`.
QWidget *newEditor(Tfrdm &dm, QWidget *main, DocKind kind) {
    test::prepareList(dm, kind);
    if (kind == DocKind::Purchase) {
        DomesticListWindow *list = createDomesticList(dm, kind, main);
        list->show();
        list->ToolButton5Click();
        return test::visibleChildOf<DomesticEditor>(list);
    }
    MoneyListWindow *list = createMoneyList(dm, kind, main);
    list->show();
    list->ToolButton5Click();
    return test::visibleChildOf<MoneyEditor>(list);
}

// The picker a double click on the box opens (the one that was not there before).
template <typename W> W *doubleClickFor(QWidget *editor, QLineEdit *box) {
    const QList<W *> before = editor->findChildren<W *>();
    QTest::mouseDClick(box, Qt::LeftButton);
    for (W *w : editor->findChildren<W *>())
        if (!before.contains(w) && w->isVisible())
            return w;
    return nullptr;
}

// The editor's box of that name: 厂号 (Edit2) or 帐户 (Edit10) of a goods editor, the party box of a money one.
QLineEdit *box(QWidget *editor, const char *name) {
    if (auto *d = qobject_cast<DomesticEditor *>(editor))
        return qstrcmp(name, "Edit10") == 0 ? d->Edit10 : d->Edit2;
    if (auto *m = qobject_cast<MoneyEditor *>(editor))
        return m->Edit2;
    return nullptr;
}

// 选中 on the picker's row of that code, its whole table shown whatever group it shows at first.
void choose(MasterListWindow *w, const char *table, const char *code) {
    w->dataset()->close();
    w->dataset()->setSql(S("SELECT * from ") + S(table));
    w->dataset()->open();
    QVERIFY(w->dataset()->locate(S("id"), S(code)));
    w->ToolButton7->trigger();
}

} // namespace

class PartyPickersSideBySide : public QObject {
    Q_OBJECT
    test::RecordingPrompts m_prompts;

private slots:
    void init() { test::beginWindowTest(m_prompts); }
    void cleanup() {
        test::dropModalWatches();
        test::endWindowTest();
    }

    // Two pickers of one editor's box: the first closed with 返回 leaves the second its rows, and
    // its 选中 writes into the editor.
    void aSecondPickerLeavesTheFirstItsRows_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("boxName");
        QTest::addColumn<bool>("bank");
        QTest::newRow("进货单 厂号") << int(DocKind::Purchase) << S("Edit2") << false;
        QTest::newRow("进货单 帐户") << int(DocKind::Purchase) << S("Edit10") << true;
        QTest::newRow("付款单 厂号") << int(DocKind::Payment) << S("Edit2") << false;
        QTest::newRow("转帐单 帐户") << int(DocKind::Transfer) << S("Edit2") << true;
    }
    void aSecondPickerLeavesTheFirstItsRows() {
        QFETCH(int, kind);
        QFETCH(QString, boxName);
        QFETCH(bool, bank);
        test::TestHome home;
        Tfrdm &dm = home.dm();
        seed(dm);
        QWidget main;
        QWidget *e = newEditor(dm, &main, DocKind(kind));
        QVERIFY(e);
        QLineEdit *b = box(e, boxName.toLatin1().constData());
        QVERIFY(b);
        QPointer<MasterListWindow> first, second;
        if (bank) {
            first = doubleClickFor<TFrbank>(e, b);
            second = doubleClickFor<TFrbank>(e, b);
        } else {
            first = doubleClickFor<TFrprovider>(e, b);
            second = doubleClickFor<TFrprovider>(e, b);
        }
        QVERIFY(first && second && first != second);
        first->ToolButton15->trigger(); // 返回
        QTRY_VERIFY(!first);
        QVERIFY(second->dataset()->isActive());
        QVERIFY(second->dataset()->recordCount() >= 2);
        choose(second, bank ? "bank" : "provider", bank ? "102" : "302");
        QTRY_VERIFY(!second);
        QCOMPARE(b->text().trimmed(), S(bank ? "102" : "302"));
    }

    // The menu's 现金银行帐 and 厂家资料 open beside a purchase's pickers: moving to another row
    // there and closing the window leaves each picker its own current row, and its 选中 writes it.
    void theMenuWindowLeavesThePickerItsRows_data() {
        QTest::addColumn<bool>("bank");
        QTest::newRow("帐户") << true;
        QTest::newRow("厂号") << false;
    }
    void theMenuWindowLeavesThePickerItsRows() {
        QFETCH(bool, bank);
        test::TestHome home;
        Tfrdm &dm = home.dm();
        seed(dm);
        QWidget main, menuMain;
        QWidget *e = newEditor(dm, &main, DocKind::Purchase);
        QVERIFY(e);
        QLineEdit *b = box(e, bank ? "Edit10" : "Edit2");
        QPointer<MasterListWindow> picker;
        if (bank)
            picker = doubleClickFor<TFrbank>(e, b);
        else
            picker = doubleClickFor<TFrprovider>(e, b);
        QVERIFY(picker);
        picker->dataset()->close();
        picker->dataset()->setSql(S(bank ? "SELECT * from bank" : "SELECT * from provider"));
        picker->dataset()->open();
        QVERIFY(picker->dataset()->locate(S("id"), S(bank ? "102" : "302")));
        // the menu's window on the data module's rows, as the main menu opens it
        Dataset *table = bank ? dm.AQbank : dm.AQprovider;
        table->close();
        table->setSql(S(bank ? "SELECT * from bank" : "SELECT * from provider"));
        table->open();
        QPointer<MasterListWindow> menu;
        if (bank)
            menu = new TFrbank(dm, &menuMain);
        else
            menu = new TFrprovider(dm, &menuMain);
        menu->show();
        QVERIFY(menu->dataset()->locate(S("id"), S(bank ? "101" : "301")));
        menu->close();
        QApplication::processEvents();
        QVERIFY(picker);
        QCOMPARE(picker->dataset()->value(S("id")).toString().trimmed(), S(bank ? "102" : "302"));
        picker->ToolButton7->trigger(); // 选中
        QTRY_VERIFY(!picker);
        QCOMPARE(b->text().trimmed(), S(bank ? "102" : "302"));
    }
};

QTEST_MAIN(PartyPickersSideBySide)
#include "test_partypickers_sidebyside.moc"

// The lookup pages of 系统选项 side by side: each page writes the row its boxes show, in the
// mode it is in, whatever another page did meanwhile; 删除 and the grid's keys move the boxes with
// the row, and add mode ends with the add.
#include "admin/ui/admindialogs.h"
#include "admin/ui/config.h"
#include "admin/ui/lookuppage.h"
#include "data/dm.h"
#include "data/errors.h"
#include "shell/session.h"
#include "support/modal.h"
#include "support/testhome.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

using namespace mx;

namespace {

// Records every message and confirmation text instead of showing it. okCancel always answers OK,
// and the picture and folder choosers return empty strings.
struct FakeDialogs : AdminDialogs {
    QStringList messages;
    void message(QWidget *, const QString &text) override { messages << text; }
    bool okCancel(QWidget *, const QString &text, const QString &) override {
        messages << text;
        return true;
    }
    QString openPicture(QWidget *) override { return {}; }
    QString openBmp(QWidget *) override { return {}; }
    QString chooseFolder(QWidget *, const QString &, const QString &) override { return {}; }
};

// Texts of the exceptions passed to the error hook. Together with both recorders, they make up
// said().
QStringList g_errors;
void captureError(const std::exception &e, const QString &) { g_errors << QString::fromUtf8(e.what()); }

// Saves a grab only when MX_SCREENSHOT_DIR is set; otherwise it does nothing.
void saveShot(QWidget *w, const char *name) {
    const QByteArray dir = qgetenv("MX_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        w->grab().save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + QString::fromLatin1(name) + QStringLiteral(".png"));
}

QString S(const char *s) { return QString::fromUtf8(s); }

// The tab of the page, clicked.
void clickTab(Tfrconfig *w, Tfrconfig::Page p) {
    // The tab is clicked at its rectangle, so the page change goes through the tab bar as a user's
    // would. A Page value is the tab's index.
    QTabBar *bar = w->PageControl1->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(int(p)).center());
    QCOMPARE(w->PageControl1->currentIndex(), int(p));
}

// A click on the grid row whose `column` holds `text`.
void clickRow(LookupPage *p, const QString &column, const QString &text) {
    QTableView *g = p->DBGrid1;
    QAbstractItemModel *m = g->model();
    Dataset &ds = p->dataset();
    int row = -1;
    // Searches the dataset, comparing trimmed values. The dataset's record number is used as the
    // grid's row.
    for (int r = 0; r < ds.recordCount() && row < 0; ++r)
        if (ds.value(r, ds.fieldIndex(column)).toString().trimmed() == text)
            row = r;
    QVERIFY2(row >= 0, qPrintable(text));
    // Scrolled into view first, since visualRect gives no clickable point for a row outside the
    // viewport.
    g->scrollTo(m->index(row, 0));
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(m->index(row, 0)).center());
}

void typeInto(QLineEdit *box, const QString &text) {
    // Cleared with select-all and Backspace as key events, so the box sees the edit the way typing
    // produces it.
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
    // typed one character at a time, as an input method hands Chinese to the box
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

// One row added through the page's own 添加 and 保存, with the boxes given.
void addRow(LookupPage *p, const QList<QPair<QString, QString>> &boxes) {
    // 添加 puts the page in add mode; 保存 inserts the row and ends that mode.
    QTest::mouseClick(p->BtnAdd, Qt::LeftButton);
    for (const auto &[column, text] : boxes)
        typeInto(p->box(column), text);
    QTest::mouseClick(p->BtnSave, Qt::LeftButton);
}

int count(Connection &c, const QString &sql) { return c.scalar(sql).toInt(); }

} // namespace

// Each test builds a Tfrconfig on a fresh TestHome, moves between lookup pages by clicking tabs,
// and checks the tables after each 保存.
class LookupSideBySide : public QObject {
    Q_OBJECT
    FakeDialogs fake;
    test::RecordingPrompts prompts;

    // Everything the user would have seen. An empty list means the step went through without any
    // message or error.
    QStringList said() const { return fake.messages + prompts.messages + g_errors; }

private slots:
    void init() {
        // Runs before each test: fresh recorders installed, the error hook set, and an
        // administrator session. cleanup undoes these so the next test starts from defaults.
        fake = FakeDialogs();
        AdminDialogs::install(&fake);
        prompts = test::RecordingPrompts();
        Prompts::install(&prompts);
        g_errors.clear();
        setErrorHook(&captureError);
        session().reset();
        session().OperatorNo = kAdministratorNo;
        session().rmxm = S("管理员");
    }
    void cleanup() {
        setErrorHook(nullptr);
        AdminDialogs::install(nullptr);
        Prompts::install(nullptr);
        session().reset();
    }

    // 货币种类: the USD row clicked, 包装方式 shown and its row clicked, back: 保存 writes USD.
    void aSaveWritesTheRowItsPageShows() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        // Shown so that mouse clicks land on visible widgets; it is deleted at the end of the
        // test.
        auto *w = new Tfrconfig(dm);
        w->show();
        clickTab(w, Tfrconfig::CurrencyPage);
        LookupPage *cur = w->lookupPage(Tfrconfig::CurrencyPage);
        addRow(cur, {{S("allname"), S("美元")}, {S("name"), S("USD")}, {S("hbhl"), S("7.1")}});
        const QString usd = c.scalar(S("select intno from hbzl where name = 'USD'")).toString();
        // The new office's RMB holds 0000000001, so the added USD takes the next key.
        QCOMPARE(usd, S("0000000002"));
        clickRow(cur, S("name"), S("USD"));
        QCOMPARE(cur->box(S("name"))->text(), S("USD"));

        clickTab(w, Tfrconfig::PackingPage);
        LookupPage *pack = w->lookupPage(Tfrconfig::PackingPage);
        addRow(pack, {{S("name"), S("纸箱")}, {S("name1"), S("CARTON")}});
        addRow(pack, {{S("name"), S("木箱")}, {S("name1"), S("WOODEN")}});
        clickRow(pack, S("name"), S("纸箱"));

        clickTab(w, Tfrconfig::CurrencyPage);
        // After the packing page's clicks, the currency boxes still show USD.
        QCOMPARE(cur->box(S("name"))->text(), S("USD"));
        typeInto(cur->box(S("hbhl")), S("7.30"));
        QTest::mouseClick(cur->BtnSave, Qt::LeftButton);
        QVERIFY2(said().isEmpty(), qPrintable(said().join('|')));
        // The rate typed on the currency page is written to the USD row, not to the row clicked on
        // the packing page.
        QCOMPARE(c.scalar(S("select hbhl from hbzl where intno = :k"), {{S("k"), usd}}).toDouble(), 7.3);
        QCOMPARE(c.scalar(S("select name from hbzl where intno = '0000000001'")).toString(), S("RMB"));
        QCOMPARE(c.scalar(S("select hbhl from hbzl where intno = '0000000001'")).toDouble(), 1.0);
        // Still two rows: the save changed a row and inserted none.
        QCOMPARE(count(c, S("select count(*) from hbzl")), 2);

        // and the packing page still writes its own row
        clickTab(w, Tfrconfig::PackingPage);
        QCOMPARE(pack->box(S("name"))->text(), S("纸箱"));
        typeInto(pack->box(S("name1")), S("CARTON BOX"));
        QTest::mouseClick(pack->BtnSave, Qt::LeftButton);
        QVERIFY2(said().isEmpty(), qPrintable(said().join('|')));
        QCOMPARE(c.scalar(S("select name1 from package where name = :n"), {{S("n"), S("纸箱")}}).toString(), S("CARTON BOX"));
        QCOMPARE(c.scalar(S("select name1 from package where name = :n"), {{S("n"), S("木箱")}}).toString(), S("WOODEN"));
        QCOMPARE(c.scalar(S("select name from hbzl where intno = :k"), {{S("k"), usd}}).toString(), S("USD"));
        saveShot(w, "lookup_own_rows");
        w->close();
        delete w;
    }

    // 包装方式's 添加 leaves 货币种类 in change mode: its 保存 changes RMB, adds nothing.
    void addModeStaysOnItsPage() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        auto *w = new Tfrconfig(dm);
        w->show();
        clickTab(w, Tfrconfig::CurrencyPage);
        LookupPage *cur = w->lookupPage(Tfrconfig::CurrencyPage);
        // The currency page starts on RMB, the office's only currency row.
        QCOMPARE(cur->box(S("name"))->text(), S("RMB"));
        clickTab(w, Tfrconfig::PackingPage);
        LookupPage *pack = w->lookupPage(Tfrconfig::PackingPage);
        QTest::mouseClick(pack->BtnAdd, Qt::LeftButton);
        QVERIFY(pack->addMode());
        clickTab(w, Tfrconfig::CurrencyPage);
        // Add mode belongs to the page where 添加 was clicked; the currency page remains in change
        // mode.
        QVERIFY(!cur->addMode());
        typeInto(cur->box(S("allname")), S("人民币元"));
        QTest::mouseClick(cur->BtnSave, Qt::LeftButton);
        QVERIFY2(said().isEmpty(), qPrintable(said().join('|')));
        // Still one row, so the save changed RMB instead of adding.
        QCOMPARE(count(c, S("select count(*) from hbzl")), 1);
        QCOMPARE(c.scalar(S("select allname from hbzl where intno = '0000000001'")).toString(), S("人民币元"));
        // the packing page is still adding
        clickTab(w, Tfrconfig::PackingPage);
        QVERIFY(pack->addMode());
        typeInto(pack->box(S("name")), S("纸箱"));
        QTest::mouseClick(pack->BtnSave, Qt::LeftButton);
        QCOMPARE(count(c, S("select count(*) from package")), 1);
        // The save in add mode inserts one row and leaves add mode.
        QVERIFY(!pack->addMode());
        w->close();
        delete w;
    }

    // Units A, B, C: B clicked and deleted, the box shows the row then current, and 保存 writes
    // that row with what the box shows; ↓ in the grid moves the box with the row.
    void theBoxesFollowTheRowOnDeleteAndArrowKeys() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        auto *w = new Tfrconfig(dm);
        w->show();
        clickTab(w, Tfrconfig::UnitsPage);
        LookupPage *u = w->lookupPage(Tfrconfig::UnitsPage);
        for (const char *n : {"A", "B", "C"})
            addRow(u, {{S("name"), S(n)}});
        QCOMPARE(count(c, S("select count(*) from units")), 4); // PCS of the new office, A, B, C
        clickRow(u, S("name"), S("B"));
        QCOMPARE(u->box(S("name"))->text(), S("B"));
        // Deleting moves the dataset to another row, and the boxes must follow it.
        QTest::mouseClick(u->BtnDelete, Qt::LeftButton);
        QCOMPARE(count(c, S("select count(*) from units where name = 'B'")), 0);
        const QString shown = u->box(S("name"))->text();
        QCOMPARE(shown, u->dataset().value(S("name")).toString().trimmed());
        QTest::mouseClick(u->BtnSave, Qt::LeftButton);
        QVERIFY2(said().isEmpty(), qPrintable(said().join('|')));
        // Saving right after the delete writes the row shown with its own values, so B does not
        // come back and A and C stay.
        QCOMPARE(count(c, S("select count(*) from units where name = 'B'")), 0);
        QCOMPARE(count(c, S("select count(*) from units where name = 'C'")), 1);
        QCOMPARE(count(c, S("select count(*) from units where name = 'A'")), 1);

        // ↓ in the grid: the box shows the next unit, and 保存 writes that one
        clickRow(u, S("name"), S("A"));
        const int aRow = u->dataset().recNo();
        QTest::keyClick(u->DBGrid1, Qt::Key_Down);
        // Key_Down moves the dataset's current record one ahead.
        QCOMPARE(u->dataset().recNo(), aRow + 1);
        const QString next = u->dataset().value(S("name")).toString().trimmed();
        QCOMPARE(u->box(S("name"))->text(), next);
        typeInto(u->box(S("name")), S("大箱"));
        QTest::mouseClick(u->BtnSave, Qt::LeftButton);
        QCOMPARE(count(c, S("select count(*) from units where name = 'A'")), 1);
        QCOMPARE(c.scalar(S("select count(*) from units where name = :n"), {{S("n"), next}}).toInt(), 0);
        QCOMPARE(c.scalar(S("select count(*) from units where name = :n"), {{S("n"), S("大箱")}}).toInt(), 1);
        // The next unit was renamed, not added: the total stays at 3.
        QCOMPARE(count(c, S("select count(*) from units")), 3);

        // the currency page likewise: ↓ then 保存 writes the row shown
        clickTab(w, Tfrconfig::CurrencyPage);
        LookupPage *cur = w->lookupPage(Tfrconfig::CurrencyPage);
        addRow(cur, {{S("allname"), S("美元")}, {S("name"), S("USD")}, {S("hbhl"), S("7")}});
        clickRow(cur, S("name"), S("RMB"));
        // Uses whichever arrow key leads from RMB to USD, according to RMB's record number in the
        // two-row grid.
        QTest::keyClick(cur->DBGrid1, cur->dataset().recNo() == 0 ? Qt::Key_Down : Qt::Key_Up);
        QCOMPARE(cur->box(S("name"))->text(), S("USD"));
        typeInto(cur->box(S("hbfh")), S("$"));
        QTest::mouseClick(cur->BtnSave, Qt::LeftButton);
        QVERIFY2(said().isEmpty(), qPrintable(said().join('|')));
        QCOMPARE(c.scalar(S("select hbfh from hbzl where name = 'USD'")).toString(), S("$"));
        // RMB keeps its symbol, so the save went only to the row shown.
        QVERIFY(c.scalar(S("select hbfh from hbzl where name = 'RMB'")).toString() != S("$"));
        w->close();
        delete w;
    }

    // 删除 while adding cancels the add: nothing is deleted, the typing goes, the boxes show the
    // current row again in change mode, and 保存 changes that row, adding nothing.
    void deleteWhileAddingCancelsTheAdd_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        // One row per lookup page: its table and a column to type into.
        QTest::newRow("货币种类") << int(Tfrconfig::CurrencyPage) << "hbzl" << "allname";
        QTest::newRow("包装方式") << int(Tfrconfig::PackingPage) << "package" << "name";
        QTest::newRow("计量单位") << int(Tfrconfig::UnitsPage) << "units" << "name";
    }
    void deleteWhileAddingCancelsTheAdd() {
        QFETCH(int, page);
        QFETCH(QString, table);
        QFETCH(QString, column);
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        auto *w = new Tfrconfig(dm);
        w->show();
        clickTab(w, Tfrconfig::Page(page));
        LookupPage *p = w->lookupPage(Tfrconfig::Page(page));
        addRow(p, {{column, S("甲")}});
        addRow(p, {{column, S("乙")}});
        clickRow(p, column, S("乙"));
        // Row count with 乙 current, before 添加.
        const int before = count(c, S("select count(*) from %1").arg(table));
        QTest::mouseClick(p->BtnAdd, Qt::LeftButton);
        typeInto(p->box(column), S("欧元"));
        // 删除 while adding must cancel the add rather than delete 乙.
        QTest::mouseClick(p->BtnDelete, Qt::LeftButton);
        QCOMPARE(count(c, S("select count(*) from %1").arg(table)), before);
        QCOMPARE(c.scalar(S("select count(*) from %1 where %2 = :n").arg(table, column), {{S("n"), S("乙")}}).toInt(), 1);
        QVERIFY(!p->addMode());
        // The boxes show the current row again, in change mode.
        QCOMPARE(p->box(column)->text(), p->dataset().value(column).toString().trimmed());
        QCOMPARE(p->box(column)->text(), S("乙"));
        typeInto(p->box(column), S("丙"));
        QTest::mouseClick(p->BtnSave, Qt::LeftButton);
        QVERIFY2(said().isEmpty(), qPrintable(said().join('|')));
        // Same count as before, with 乙 renamed to 丙: the save changed a row and added none.
        QCOMPARE(count(c, S("select count(*) from %1").arg(table)), before);
        QCOMPARE(c.scalar(S("select count(*) from %1 where %2 = :n").arg(table, column), {{S("n"), S("乙")}}).toInt(), 0);
        QCOMPARE(c.scalar(S("select count(*) from %1 where %2 = :n").arg(table, column), {{S("n"), S("丙")}}).toInt(), 1);
        w->close();
        delete w;
    }

    // 产品类别: a row deleted, 国家地区 visited, back: what is typed is saved into the row shown,
    // without a refusal about another user.
    void aPageRevisitedAfterADeleteSavesWithoutRefusal() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        auto *w = new Tfrconfig(dm);
        w->show();
        clickTab(w, Tfrconfig::CategoryPage);
        LookupPage *cat = w->lookupPage(Tfrconfig::CategoryPage);
        addRow(cat, {{S("id"), S("01")}, {S("name"), S("玩具")}});
        addRow(cat, {{S("id"), S("02")}, {S("name"), S("文具")}});
        clickRow(cat, S("name"), S("玩具"));
        // The intno of the row about to be deleted.
        const QString deleted = cat->dataset().value(S("intno")).toString();
        QTest::mouseClick(cat->BtnDelete, Qt::LeftButton);
        QCOMPARE(count(c, S("select count(*) from ptype")), 2);
        // the country page adds rows until its last key is the one deleted on the category page
        clickTab(w, Tfrconfig::CountryPage);
        LookupPage *country = w->lookupPage(Tfrconfig::CountryPage);
        const char *countries[][2] = {{"CN", "中国"}, {"US", "美国"}, {"DE", "德国"}};
        int added = 0;
        // Adds at most three countries, stopping once the country table's highest intno equals the
        // deleted category's key. Both pages then hold the same key value.
        while (added < 3 && c.scalar(S("select max(intno) from country")).toString() != deleted) {
            addRow(country, {{S("bh"), S(countries[added][0])}, {S("name"), S(countries[added][1])}});
            ++added;
        }
        QCOMPARE(c.scalar(S("select max(intno) from country")).toString(), deleted);
        clickTab(w, Tfrconfig::CategoryPage);
        // The row the category page now shows after the delete.
        const QString key = cat->dataset().value(S("intno")).toString();
        const QString shownName = cat->box(S("name"))->text();
        QCOMPARE(shownName, cat->dataset().value(S("name")).toString().trimmed());
        typeInto(cat->box(S("name1")), S("TOYS"));
        // The save must succeed without a message, writing TOYS into the row shown.
        QTest::mouseClick(cat->BtnSave, Qt::LeftButton);
        QVERIFY2(said().isEmpty(), qPrintable(said().join('|')));
        QCOMPARE(c.scalar(S("select name1 from ptype where intno = :k"), {{S("k"), key}}).toString(), S("TOYS"));
        QCOMPARE(count(c, S("select count(*) from ptype where name1 = 'TOYS'")), 1);
        QCOMPARE(c.scalar(S("select name from country where bh = 'CN'")).toString(), S("中国"));
        // The country page's adds are all still there.
        QCOMPARE(count(c, S("select count(*) from country")), added);
        w->close();
        delete w;
    }
};

// QTEST_MAIN supplies the application object the widgets need.
QTEST_MAIN(LookupSideBySide)
#include "test_lookup_sidebyside.moc"

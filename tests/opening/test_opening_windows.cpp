/*
 * Widget tests that drive the opening-balance list windows for products, banks, suppliers and
 * customers, and their edit dialogs, through QtTest. They cover menu commands, searches, printing,
 * key filtering in the value boxes, Enter and arrow focus chains, saving against changes made on a
 * second connection, deleting keyless rows on a grid move, and where the dialog is placed. For
 * every test, init builds a fresh TestHome and main window and installs recording prompt and
 * dialog hooks plus an error hook that collects messages into g_errors; cleanup uninstalls them
 * again. open<W> mirrors the menu: it puts back the dataset's design query, opens the dataset,
 * disables the main window and shows W as its child.
 */
#include "accounts/ui/opening.h"
#include "accounts/ui/register.h"
#include "data/dataset.h"
#include "data/dm.h"
#include "data/errors.h"
#include "report/report.h"
#include "shell/ui/commands.h"
#include "support/modal.h"
#include "support/office.h"
#include "support/recorders.h"
#include "support/testhome.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QtTest>
#include <memory>

using namespace mx;

namespace {

QString S(const char *s) { return QString::fromUtf8(s); }

// A file-level list because setErrorHook takes a plain function; init clears it before every test.
QStringList g_errors;
void recordError(const std::exception &e, const QString &) { g_errors << QString::fromUtf8(e.what()); }

} // namespace

class OpeningWindows : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestHome> home;
    // The parent of every window opened, so resetting it destroys those windows too.
    std::unique_ptr<QWidget> mainWindow;
    // Records the questions and messages the code under test shows and supplies the answer it gets
    // back; it is reset in init.
    test::RecordingPrompts m_prompts;
    // Routed through m_prompts in init, so its questions land in the same record.
    test::RecordingBoxes m_boxes;

    Connection &c() { return home->dm().ADOCon; }
    // Inserted by raw SQL with rest and restss at 0 and the name "品" plus the article.
    void addProduct(const QString &key, const QString &sphh, const QString &pv, double perCarton) {
        c().exec(S("insert into product (intno, sphh, spmc, pvintno, sl_s, rest, restss) values (:k,:h,:m,:p,:s,0,0)"),
                 {{S("k"), key}, {S("h"), sphh}, {S("m"), S("品") + sphh}, {S("p"), pv}, {S("s"), perCarton}});
    }
    // A sample of the manufacturer as its editor saves it; returns its key.
    QString addSample(const test::Made &maker, const QString &sphh, double perCarton) {
        SampleForm f;
        f.sphh = sphh;
        f.spmc = S("品") + sphh;
        f.sl_s = QString::number(perCarton);
        // Goes through test::addSample, so the sample is saved the way its editor saves it and
        // linked to the maker.
        return test::addSample(home->dm(), maker, f);
    }
    // A customer as its editor saves it, with a balance and an opening value; returns its key.
    QString addCustomer(const QString &name, double balance, double rest) {
        // tel is 5550 so the concurrency cases can check whether it changed.
        const QString key = test::addCustomer(home->dm(), name, {{"tel", S("5550")}}).key;
        // what postings and the opening window leave
        c().exec(S("update customer set balance = :b, rest = :r where intno = :k"),
                 {{S("b"), balance}, {S("r"), rest}, {S("k"), key}});
        return key;
    }
    // Every party gets tel 5550 and the name "名" plus its code.
    void addParty(const QString &table, const QString &key, const QString &id, double balance, double rest) {
        c().exec(S("insert into %1 (intno, id, name, tel, balance, rest) values (:k,:i,:n,'5550',:b,:r)").arg(table),
                 {{S("k"), key}, {S("i"), id}, {S("n"), S("名") + id}, {S("b"), balance}, {S("r"), rest}});
    }
    // Opens the window as the menu does: main window disabled, dataset opened.
    template <typename W> W *open(Dataset *ds) {
        // The design query is put back so the window starts from the dataset's own query, not a
        // search applied to it earlier.
        ds->restoreDesignSql();
        ds->open();
        // Closing the window must enable the main window again, as
        // stockDialogConvertsAndSavesRowByRow checks.
        mainWindow->setEnabled(false);
        auto *w = new W(home->dm(), mainWindow.get());
        w->show();
        w->activateWindow();
        // Lets the show and activation events run before the test starts sending keys.
        QApplication::processEvents();
        return w;
    }
    // Most boxes in the edit dialogs pass focus on Return, so this drives the Enter chains.
    void enter(QWidget *w) { QTest::keyClick(w, Qt::Key_Return); }
    QString value(const QString &sql) { return c().scalar(sql).toString(); }

private slots:
    void init() {
        home = std::make_unique<test::TestHome>();
        home->dm();
        mainWindow = std::make_unique<QWidget>();
        g_errors.clear();
        // Exceptions shown through the error hook are caught in g_errors instead of opening error
        // windows.
        setErrorHook(&recordError);
        m_prompts = test::RecordingPrompts();
        Prompts::install(&m_prompts);
        m_boxes.prompts = &m_prompts;
        AdminDialogs::install(&m_boxes);
    }
    void cleanup() {
        // The hooks are uninstalled first, then the main window with its child windows is
        // destroyed before the home whose data module those windows were built on.
        AdminDialogs::install(nullptr);
        Prompts::install(nullptr);
        mainWindow.reset();
        home.reset();
    }

    // M61 to M64 must be registered; M62 must open the bank window as a child of the main window
    // under its fixed title.
    void menuKeysOpenTheWindows() {
        registerAccountsCommands();
        for (const char *k : {"M61", "M62", "M63", "M64"})
            QVERIFY2(CommandTable::instance().has(S(k)), k);
        home->dm().AQbank->open();
        QVERIFY(CommandTable::instance().run(S("M62"), mainWindow.get()));
        auto *w = mainWindow->findChild<TFrbank_b *>();
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), S("现金银行帐_期初建帐"));
        w->close();
    }

    // A1 holds 12 per carton, A2 has no carton size, and A0 has no manufacturer, so the list holds
    // two rows ordered by article with A1 first.
    void stockDialogConvertsAndSavesRowByRow() {
        const test::Made maker = test::addManufacturer(home->dm(), S("丙厂"));
        const QString a1 = addSample(maker, S("A1"), 12);
        addSample(maker, S("A2"), 0);
        addProduct(S("3"), S("A0"), QString(), 6); // no manufacturer: never listed
        auto *w = open<TFrproduct_b>(home->dm().AQproduct);
        Dataset *ds = w->dataset();
        QCOMPARE(ds->recordCount(), 2);
        QCOMPARE(ds->value(S("sphh")).toString(), S("A1"));

        w->ToolButton1->trigger();
        auto *d = qobject_cast<Tfrproductedit_b *>(w->editDialog());
        QVERIFY(d);
        QVERIFY(d->isVisible());
        QCOMPARE(d->windowTitle(), S("修改商品期初库存量"));
        // Edit3 shows the carton size and Edit4 the stored cartons.
        QCOMPARE(d->Edit3->text(), S("12"));
        QCOMPARE(d->Edit4->text(), S("0"));

        // letters and the decimal point do not go into the cartons box
        d->Edit4->clear();
        d->Edit4->setFocus();
        QTest::keyClicks(d->Edit4, S("5a."));
        QCOMPARE(d->Edit4->text(), S("5"));
        // Leaving the cartons box writes cartons × carton size into the quantity box: 5×12=60.
        d->edit4Exit();
        QCOMPARE(d->Edit5->text(), S("60"));

        d->Edit5->setText(S("61"));
        // Leaving the quantity box writes back the rounded cartons: 61/12 gives 5 and -24/12 gives
        // -2.
        d->edit5Exit();
        QCOMPARE(d->Edit4->text(), S("5"));
        d->Edit5->setText(S("-24"));
        d->edit5Exit();
        QCOMPARE(d->Edit4->text(), S("-2"));
        d->Edit5->setText(S("61"));
        d->edit5Exit();
        // The save stores the 5 cartons and 61 pieces as typed, not recomputed from each other,
        // and leaves sl_s at 12.
        d->Button1->click();
        QCOMPARE(value(S("select restss from product where intno='%1'").arg(a1)).toDouble(), 5.0);
        QCOMPARE(value(S("select rest from product where intno='%1'").arg(a1)).toDouble(), 61.0);
        QCOMPARE(value(S("select sl_s from product where intno='%1'").arg(a1)).toDouble(), 12.0);

        // next row: a carton of 0 leaves the cartons as they are
        d->Button4->click();
        QCOMPARE(d->Edit1->text(), S("A2"));
        d->Edit4->setText(S("3"));
        d->Edit5->setText(S("40"));
        // With a carton size of 0 no cartons can be derived, so Edit4 keeps its 3.
        d->edit5Exit();
        QCOMPARE(d->Edit4->text(), S("3"));
        // an empty box counts as 0
        d->Edit4->clear();
        // An emptied cartons box becomes 0, and 0 cartons make a quantity of 0.
        d->edit4Exit();
        QCOMPARE(d->Edit4->text(), S("0"));
        QCOMPARE(d->Edit5->text(), S("0"));

        // stepping drops unsaved boxes; the ends stay
        d->Edit5->setText(S("99"));
        // A2 is the last row, so stepping forward stays on it but reloads the stored 0 in place of
        // the unsaved 99; stepping back shows A1's saved 61.
        d->Button4->click();
        QCOMPARE(d->Edit1->text(), S("A2"));
        QCOMPARE(d->Edit5->text(), S("0"));
        d->Button3->click();
        QCOMPARE(d->Edit1->text(), S("A1"));
        QCOMPARE(d->Edit5->text(), S("61"));

        // The close is deferred, so the event loop must run before editDialog() reports no dialog.
        d->Button2->click();
        QApplication::processEvents();
        QVERIFY(!w->editDialog());
        // Closing the list window enables the main window again and closes the dataset.
        w->ToolButton15->trigger();
        QApplication::processEvents();
        QVERIFY(mainWindow->isEnabled());
        QVERIFY(!home->dm().AQproduct->isActive());
    }

    void stockSearchOpeningNotZero() {
        const test::Made maker = test::addManufacturer(home->dm(), S("丙厂"));
        addSample(maker, S("A1"), 12);
        // an opening stock as the opening window stores it
        c().exec(S("update product set rest=7 where intno=:k"), {{S("k"), addSample(maker, S("A2"), 12)}});
        auto *w = open<TFrproduct_b>(home->dm().AQproduct);
        w->ComboBox1->setCurrentText(S("初值非0"));
        w->findClick();
        QCOMPARE(w->dataset()->recordCount(), 1);
        QCOMPARE(w->dataset()->value(S("sphh")).toString(), S("A2"));
        QString printed;
        // Swapping the preview for a lambda keeps a real preview window from opening and captures
        // the report's title.
        w->preview = [&printed](report::Report &r, QWidget *) { printed = r.title(); };
        w->ToolButton5->trigger();
        QCOMPARE(printed, S("Marvix打印预览"));
        w->close();
    }

    void bankSearchAndDialogSaveEveryBox() {
        addParty(S("bank"), S("1"), S("0000000001"), 0, 0);
        addParty(S("bank"), S("2"), S("0000000002"), 0, 0);
        auto *w = open<TFrbank_b>(home->dm().AQbank);
        // The criterion box starts empty.
        QCOMPARE(w->ComboBox1->currentText(), QString());
        w->ComboBox1->setCurrentText(S("编号"));
        w->Edit1->setText(S("2"));
        w->findClick();
        // The typed "2" is padded to ten digits and written back into the search box.
        QCOMPARE(w->Edit1->text(), S("0000000002"));
        QCOMPARE(w->dataset()->recordCount(), 1);

        w->ToolButton1->trigger();
        auto *d = qobject_cast<Tfrbankedit_b *>(w->editDialog());
        QVERIFY(d);
        // The list window stays disabled while its edit dialog is open.
        QVERIFY(!w->isEnabled());
        // the code is the account editor's business: shown, never typed or saved here
        QVERIFY(d->Edit1->isReadOnly());
        QTest::keyClicks(d->Edit1, S("9"));
        QCOMPARE(d->Edit1->text(), S("0000000002"));
        d->Edit2->setText(S("零用金"));
        d->Edit3->setText(S("62-1"));
        // The dialog is made active so the focus check sees its real initial focus.
        QApplication::setActiveWindow(d);
        QVERIFY(QTest::qWaitForWindowActive(d));
        QCOMPARE(QApplication::focusWidget(), d->Edit4); // the opening box
        d->Edit4->clear();
        QTest::keyClicks(d->Edit4, S("--1-2..5")); // one leading sign, one point
        QCOMPARE(d->Edit4->text(), S("-12.5"));
        // Up moves back to the account number box and Down returns to the opening box; Enter there
        // moves to Button1, and Enter on Button1 saves and moves focus to Button4.
        QTest::keyClick(d->Edit4, Qt::Key_Up);
        QCOMPARE(QApplication::focusWidget(), d->Edit3);
        QTest::keyClick(d->Edit3, Qt::Key_Down);
        enter(d->Edit4);
        QCOMPARE(QApplication::focusWidget(), d->Button1);
        enter(d->Button1);
        QCOMPARE(QApplication::focusWidget(), d->Button4);
        QCOMPARE(value(S("select id from bank where intno='2'")), S("0000000002"));
        QCOMPARE(value(S("select name from bank where intno='2'")), S("零用金"));
        QCOMPARE(value(S("select accno from bank where intno='2'")), S("62-1"));
        QCOMPARE(value(S("select rest from bank where intno='2'")).toDouble(), -12.5);
        d->close();
        QApplication::processEvents();
        // Closing the dialog enables the list window again.
        QVERIFY(w->isEnabled());
        w->close();
    }

    void supplierValueTakesSignAndDecimals() {
        // The manufacturer's row is kept in provider under the returned key, so it appears in the
        // supplier list.
        const QString maker = test::addManufacturer(home->dm(), S("丙厂"), {{"tel", S("5550")}}).key;
        auto *w = open<TFrprovider_b>(home->dm().AQprovider);
        w->findClick();
        w->ToolButton1->trigger();
        auto *d = qobject_cast<Tfrprovideredit_b *>(w->editDialog());
        QVERIFY(d);
        QVERIFY(d->Edit1->isReadOnly());
        d->Edit4->clear();
        d->Edit4->setFocus();
        QTest::keyClicks(d->Edit4, S("-30.5"));
        QCOMPARE(d->Edit4->text(), S("-30.5"));
        // a lone "-" is no number: the error window tells, nothing is written
        d->Edit4->setText(S("-"));
        d->Button1->click();
        // The lone "-" reaches the error hook once and the stored 0 is kept.
        QCOMPARE(g_errors.size(), 1);
        QCOMPARE(value(S("select rest from provider where intno='%1'").arg(maker)).toDouble(), 0.0);
        d->Edit4->setText(S("-30.5"));
        d->Button1->click();
        QCOMPARE(value(S("select rest from provider where intno='%1'").arg(maker)).toDouble(), -30.5);
        d->close();
        w->close();
    }

    void customerPrintKeepsOnlyPartiesWithBalances() {
        addCustomer(S("甲"), 0, 0);
        addCustomer(S("乙"), 5, 0);
        addCustomer(S("丙"), 0, 8);
        auto *w = open<TFrcustomer_b>(home->dm().Aqcustomer);
        w->findClick();
        // All three customers are listed although 甲 has neither a balance nor an opening value.
        QCOMPARE(w->dataset()->recordCount(), 3);
        int rows = -1;
        // The preview counts the rows the print query leaves: only 乙 (balance 5) and 丙 (opening
        // 8).
        w->preview = [&rows, w](report::Report &, QWidget *) { rows = w->dataset()->recordCount(); };
        QVERIFY(w->dataset()->locate(S("id"), S("000003")));
        w->ToolButton5->trigger();
        QCOMPARE(rows, 2);
        // the print leaves the list as it was, on the same row
        QCOMPARE(w->dataset()->recordCount(), 3);
        QCOMPARE(w->dataset()->value(S("id")).toString(), S("000003"));
        w->ComboBox1->setCurrentText(S("编号"));
        w->Edit1->setText(S("1"));
        w->findClick();
        QCOMPARE(w->dataset()->recordCount(), 1);
        // The print ignores the current search: it still lists two rows, and afterwards the list
        // is back to its single row.
        w->ToolButton5->trigger();
        QCOMPARE(rows, 2);
        QCOMPARE(w->dataset()->recordCount(), 1);
        QCOMPARE(w->dataset()->value(S("id")).toString(), S("000001"));

        // the customer's opening value takes one sign and one point
        w->ToolButton1->trigger();
        auto *d = qobject_cast<Tfrcustomeredit_b *>(w->editDialog());
        QVERIFY(d);
        d->Edit4->clear();
        d->Edit4->setFocus();
        QTest::keyClicks(d->Edit4, S("-7.2.5-"));
        // Typing "-7.2.5-" drops the second point and the trailing minus, leaving "-7.25".
        QCOMPARE(d->Edit4->text(), S("-7.25"));
        d->close();
        w->close();
    }

    void gridMoveRemovesTheKeylessRowAfterTheQuestion() {
        addParty(S("customer"), S("1"), S("0001"), 0, 0);
        // Either way the rows are set up so the last one listed (0003) is keyless and 0002 also
        // lacks a usable key.
        if (test::testEngineIsPostgres()) {
            // the server keeps no NULL in a key: there the empty key is the keyless row
            addParty(S("customer"), S("2"), S("0002"), 0, 0);
            addParty(S("customer"), S(""), S("0003"), 0, 0);
        } else {
            addParty(S("customer"), S(""), S("0002"), 0, 0);
            c().exec(S("insert into customer (id, name) values ('0003', 'x')")); // a NULL key
        }
        auto *w = open<TFrcustomer_b>(home->dm().Aqcustomer);
        w->findClick();
        w->dataset()->last();
        QApplication::processEvents();
        m_prompts.answer = false;
        // Moving up off the keyless last row asks the question; answering no leaves all three
        // rows.
        QTest::keyClick(w->DBGrid1, Qt::Key_Up);
        QCOMPARE(m_prompts.questions, QStringList{S("确实要删除记录吗?")});
        QCOMPARE(value(S("select count(*) from customer")).toInt(), 3);
        // The cursor is put back on the last row before the move is tried again.
        w->dataset()->last();
        m_prompts.answer = true;
        QTest::keyClick(w->DBGrid1, Qt::Key_Up);
        QCOMPARE(w->dataset()->recordCount(), 2);
        QCOMPARE(value(S("select count(*) from customer")).toInt(), 2);
        // Only the row that was left goes; the other keyless row, 0002, stays.
        QCOMPARE(value(S("select count(*) from customer where id='0002'")).toInt(), 1);
        w->close();
    }

    void dialogOpensCentredAndOwnedByItsWindow() {
        addCustomer(S("甲"), 0, 0);
        // The main window sits low and to the left, so centring the dialog on it may push it
        // against the screen edge and need clamping.
        mainWindow->setGeometry(40, 420, 360, 260);
        mainWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(mainWindow.get()));
        auto *w = open<TFrcustomer_b>(home->dm().Aqcustomer);
        w->findClick();
        QTest::qWait(20);
        const QRect avail = w->screen()->availableGeometry();
        QVERIFY(avail.contains(w->frameGeometry()));
        w->ToolButton1->trigger();
        auto *d = qobject_cast<Tfrcustomeredit_b *>(w->editDialog());
        QVERIFY(d);
        QTest::qWait(20);
        // The dialog is a separate window owned by the list window and is not kept on top.
        QCOMPARE(d->parentWidget(), static_cast<QWidget *>(w));
        QVERIFY(d->isWindow());
        QVERIFY(!(d->windowFlags() & Qt::WindowStaysOnTopHint));
        const QRect f = d->frameGeometry();
        QVERIFY(avail.contains(f));
        // The expected top-left centres the dialog on the main window's frame and then clamps it
        // into the available area, using right()+1 because QRect::right() is left+width-1. For
        // example, with a frame centre x of 220 and a dialog 300 wide, x is 70 unless the screen's
        // left edge lies further right.
        const QPoint c = mainWindow->frameGeometry().center();
        const QPoint want(std::clamp(c.x() - f.width() / 2, avail.left(), avail.right() + 1 - f.width()),
                          std::clamp(c.y() - f.height() / 2, avail.top(), avail.bottom() + 1 - f.height()));
        // Allows two pixels of difference from the centred position.
        QVERIFY((f.topLeft() - want).manhattanLength() <= 2);
        d->grab().save(QDir::temp().filePath(S("opening_customer_dialog.png")));
        d->close();
        w->close();
    }

    // Another PC saves the customer while the dialog shows it; then 保存 here. The code, name and
    // telephone shown are never written back; a changed opening value or a removed row is refused.
    void customerSaveKeepsWhatAnotherPcSaved() {
        // refused expects the shared refusal message; rest, name and tel are what the table and
        // dialog must show afterwards, and a null rest means the row is gone.
        const struct Case {
            const char *otherSql;
            bool refused;
            const char *rest, *name, *tel;
        } cases[] = {
            {"update customer set name='乙方', tel='6660' where intno=:k", false, "12.5", "乙方", "6660"},
            {"update customer set id='000009' where intno=:k", false, "12.5", "甲", "5550"},
            {"update customer set rest=9 where intno=:k", true, "9", "甲", "5550"},
            {"delete from customer where intno=:k", true, nullptr, nullptr, nullptr},
        };
        auto other = home->openSecondConnection();
        for (const Case &k : cases) {
            c().exec(S("delete from customer"));
            m_prompts.messages.clear();
            // The customer starts with name 甲, tel 5550 and opening value 1.
            const QString key = addCustomer(S("甲"), 0, 1);
            auto *w = open<TFrcustomer_b>(home->dm().Aqcustomer);
            w->findClick();
            w->ToolButton1->trigger();
            // A QPointer because the dialog may be deleted when its row disappears.
            QPointer<Tfrcustomeredit_b> d = qobject_cast<Tfrcustomeredit_b *>(w->editDialog());
            QVERIFY(d);
            QCOMPARE(d->Edit2->text(), S("甲"));
            // The other connection writes while the dialog already shows the row that was read.
            other->exec(S(k.otherSql), {{S("k"), key}});
            d->Edit4->setText(S("12.5"));
            QTest::mouseClick(d->Button1, Qt::LeftButton);
            QApplication::processEvents();
            // Only refused saves show a message, and it is exactly kRowChangedByOthers.
            QCOMPARE(m_prompts.messages,
                     k.refused ? QStringList{QString::fromUtf8(kRowChangedByOthers)} : QStringList{});
            if (!k.rest) {
                QCOMPARE(value(S("select count(*) from customer")).toInt(), 0);
                // nothing left to show: the dialog closes
                QTRY_VERIFY(!d || !d->isVisible());
            } else {
                const QString where = S(" from customer where intno='%1'").arg(key);
                QCOMPARE(value(S("select rest") + where).toDouble(), QString::fromLatin1(k.rest).toDouble());
                QCOMPARE(value(S("select name") + where), S(k.name));
                QCOMPARE(value(S("select tel") + where), S(k.tel));
                // the dialog shows the row as stored now
                QCOMPARE(d->Edit2->text(), S(k.name));
                // The opening box shows the stored value as text: 12.5 after a save, 9 after a
                // refusal.
                QCOMPARE(d->Edit4->text(), S(k.rest));
                d->close();
            }
            w->close();
            QApplication::processEvents();
        }
    }

    // The stock dialog writes the opening cartons and quantity only, never the article and name it shows.
    void stockSaveKeepsTheSampleAnotherPcSaved() {
        const test::Made maker = test::addManufacturer(home->dm(), S("丙厂"));
        const QString a1 = addSample(maker, S("A1"), 12);
        auto *w = open<TFrproduct_b>(home->dm().AQproduct);
        w->ToolButton1->trigger();
        auto *d = qobject_cast<Tfrproductedit_b *>(w->editDialog());
        QVERIFY(d);
        auto other = home->openSecondConnection();
        // The other connection changes article, name and carton size, none of which the stock
        // dialog writes.
        other->exec(S("update product set sphh='A1-2', spmc='新品名', sl_s=6 where intno=:k"), {{S("k"), a1}});
        // Both boxes are set directly with no exit conversion, so 5 and 60 are stored as typed
        // even though the carton size is now 6.
        d->Edit4->setText(S("5"));
        d->Edit5->setText(S("60"));
        QTest::mouseClick(d->Button1, Qt::LeftButton);
        QCOMPARE(m_prompts.messages, QStringList{});
        const QString where = S(" from product where intno='%1'").arg(a1);
        QCOMPARE(value(S("select sphh") + where), S("A1-2"));
        QCOMPARE(value(S("select spmc") + where), S("新品名"));
        QCOMPARE(value(S("select restss") + where).toDouble(), 5.0);
        QCOMPARE(value(S("select rest") + where).toDouble(), 60.0);
        // and again, with what was just saved as the row read
        d->Edit5->setText(S("72"));
        QTest::mouseClick(d->Button1, Qt::LeftButton);
        QCOMPARE(m_prompts.messages, QStringList{});
        QCOMPARE(value(S("select rest") + where).toDouble(), 72.0);
        d->close();
        w->close();
    }

    // 修改, then Enter through 期初箱数 and 期初库存量 to 保存 with nothing typed: the stored
    // cartons and quantity stay as stored, however the boxes round them.
    void stockDialogPassedThroughKeepsStoredFigures_data() {
        // Each row pairs stored cartons and quantity that the boxes' rounding and conversion would
        // not reproduce, such as 61 pieces beside 5 cartons of 12, or 2.5 cartons.
        QTest::addColumn<double>("perCarton");
        QTest::addColumn<double>("cartons");
        QTest::addColumn<double>("quantity");
        QTest::newRow("61 beside 5 cartons of 12") << 12.0 << 5.0 << 61.0;
        QTest::newRow("12.5 shown as 13") << 12.0 << 1.0 << 12.5;
        QTest::newRow("no carton size") << 0.0 << 2.0 << 12.5;
        QTest::newRow("cartons of 2.5") << 6.0 << 2.5 << 15.0;
    }
    void stockDialogPassedThroughKeepsStoredFigures() {
        QFETCH(double, perCarton);
        QFETCH(double, cartons);
        QFETCH(double, quantity);
        const test::Made maker = test::addManufacturer(home->dm(), S("丙厂"));
        const QString a1 = addSample(maker, S("A1"), perCarton);
        c().exec(S("update product set restss = :s, rest = :q where intno = :k"),
                 {{S("s"), cartons}, {S("q"), quantity}, {S("k"), a1}});
        auto *w = open<TFrproduct_b>(home->dm().AQproduct);
        w->ToolButton1->trigger();
        auto *d = qobject_cast<Tfrproductedit_b *>(w->editDialog());
        QVERIFY(d);
        d->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(d));
        const QString where = S(" from product where intno='%1'").arg(a1);
        // Two passes of Enter through both boxes and save must each leave the stored figures
        // unchanged; putting focus back on Edit4 starts the second pass.
        for (int pass = 0; pass < 2; ++pass) {
            // Waits for the dialog to give the cartons box its initial focus.
            QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(d->Edit4));
            enter(d->Edit4);
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(d->Edit5));
            enter(d->Edit5);
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(d->Button1));
            enter(d->Button1); // 保存
            QCOMPARE(m_prompts.messages, QStringList{});
            QCOMPARE(value(S("select restss") + where).toDouble(), cartons);
            QCOMPARE(value(S("select rest") + where).toDouble(), quantity);
            d->Edit4->setFocus();
        }
        // Saves a picture of the dialog to the temporary directory.
        d->grab().save(QDir::temp().filePath(S("opening_stock_dialog.png")));
        // cartons typed are converted and stored with the quantity they make
        if (perCarton != 0) {
            d->Edit4->setFocus();
            d->Edit4->selectAll();
            QTest::keyClicks(d->Edit4, S("3"));
            enter(d->Edit4);
            // The typed 3 cartons become 3 × carton size in the quantity box: 36 for 12, 18 for 6.
            QCOMPARE(d->Edit5->text(), QString::number(3 * perCarton));
            enter(d->Edit5);
            enter(d->Button1);
            QCOMPARE(value(S("select restss") + where).toDouble(), 3.0);
            QCOMPARE(value(S("select rest") + where).toDouble(), 3 * perCarton);
        }
        // No error of either pass may have reached the error hook.
        QVERIFY2(g_errors.isEmpty(), qPrintable(g_errors.join('|')));
        d->close();
        w->close();
    }

    void editOnEmptyListDoesNothing() {
        auto *w = open<TFrcustomer_b>(home->dm().Aqcustomer);
        w->findClick();
        w->ToolButton1->trigger();
        // With no rows listed the edit button opens no dialog and leaves the window enabled.
        QVERIFY(!w->editDialog());
        QVERIFY(w->isEnabled());
        w->close();
    }
};

// QTEST_MAIN creates the QApplication and runs every private slot between init and cleanup; the
// moc include is needed because the Q_OBJECT class is declared in this file.
QTEST_MAIN(OpeningWindows)
#include "test_opening_windows.moc"

#include "catalogue/catalogueactions.h"
#include "catalogue/cataloguelist.h"
#include "catalogue/ui/find.h"
#include "catalogue/ui/findc.h"
#include "catalogue/ui/img.h"
#include "catalogue/ui/img2.h"
#include "catalogue/ui/kcsp.h"
#include "catalogue/ui/kcspimage.h"
#include "catalogue/ui/provider.h"
#include "catalogue/ui/register.h"
#include "catalogue/ui/tvkcsp.h"
#include "data/dataset.h"
#include "data/datasetmodel.h"
#include "data/dm.h"
#include "data/errors.h"
#include "domestic/billkinds.h"
#include "domestic/ui/outdetail.h"
#include "domestic/ui/outlist.h"
#include "kit/grouptree.h"
#include "kit/ui/grouptreeview.h"
#include "shell/dateformat.h"
#include "shell/protocols.h"
#include "shell/session.h"
#include "shell/ui/commands.h"
#include "shell/ui/prompts.h"
#include "support/docwindows.h"
#include "support/modal.h"
#include "support/office.h"
#include "support/testhome.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTreeWidget>
#include <QtTest>

using namespace mx;

namespace {

// Turns a UTF-8 literal into a QString, so the Chinese field names and texts in the tests keep
// their characters.
QString S(const char *s) {
    return QString::fromUtf8(s);
}

// Collects the text of every exception handed to the error hook; `init` empties it before each
// test, so tests can demand that nothing was thrown.
QStringList g_errors;
// Installed by `init` through `setErrorHook`; the second argument is ignored and only `what()` is
// kept.
void captureError(const std::exception &e, const QString &) {
    g_errors << QString::fromUtf8(e.what());
}

// Runs a statement with named parameters; the result is discarded, so it is only used for updates,
// inserts and deletes.
void exec(Connection &c, const QString &sql, const QVariantMap &p = {}) {
    c.exec(sql, p);
}

// What `seed` hands back, so tests can find the rows it made without querying for them.
struct Seeded {
    test::Made f1, f2; // 宏达玩具厂, 新兴陶瓷厂
    QStringList keys;  // the samples' keys, in the order they were made
};

// A sample as the sample editor saves it; its stock comes from postings, set after it is made.
QString addSample(Tfrdm &dm, const test::Made &maker, const char *gsbh, const char *sphh, const char *spmc,
                  double djj, const char *splbh = "", const char *splb = "", const char *group = "全部样品") {
    // Fills the sample editor's form with fixed packing and size data, so only the identifying
    // fields and prices vary between samples.
    SampleForm f;
    f.gsbh = S(gsbh);
    f.sphh = S(sphh);
    f.spmc = S(spmc);
    f.dj_j = QString::number(djj);
    // The selling price is always half as much again as the factory price: a factory price of 10
    // gives 15, which the picker test later reads back as `dj_n`.
    f.dj = QString::number(djj * 1.5);
    f.sl_s = S("24");
    f.spmz = S("8.5");
    f.spzz = S("7.25");
    f.l = S("40");
    f.w = S("30");
    f.h = S("25");
    f.splbh = S(splbh);
    f.splb = S(splb);
    f.spdate = QDate(2024, 5, 1);
    f.group = S(group);
    // The key returned is the new product row's `intno`, which the later update and every test
    // lookup use.
    const QString key = test::addSample(dm, maker, f);
    // 3 cartons of 24 in stock, as the postings left them
    exec(dm.ADOCon, S("update product set ss=3, sl=72 where intno=:k"), {{"k", key}});
    return key;
}

// 新增组 of the sample tree as the administrator, under the root.
void addSampleGroup(Tfrdm &dm, const char *name) {
    // Adds the group directly under the root of the sample group tree, through the tree's own
    // dataset.
    test::addGroup(dm, sampleGroupTree(), *dm.AQkcsptv, S(name));
}

// Two manufacturers and six samples in the root group, or in the groups `groups` names by 货号.
Seeded seed(Tfrdm &dm, const QHash<QString, QString> &groups = {}) {
    // All rows go through the test home's one connection, so the windows opened afterwards see
    // them.
    Connection &c = dm.ADOCon;
    // the two categories are the office's whole list: the new office's own 00 goes first, as an
    // operator may delete it
    exec(c, S("delete from ptype where id = '00'"));
    // Two categories, 01 and 02; the category chooser therefore lists exactly 杯 and 盘.
    exec(c, S("insert into ptype (intno, id, name) values ('0000000001', '01', '杯')"));
    exec(c, S("insert into ptype (intno, id, name) values ('0000000002', '02', '盘')"));
    // One sub-category under category 01.
    exec(c, S("insert into subtype (intno1, intno, name) values ('0000000001', '0000000001', '小类甲')"));
    Seeded o;
    // Both manufacturers share the same telephone, so a search by telephone cannot tell them
    // apart.
    o.f1 = test::addManufacturer(dm, S("宏达玩具厂"), {{S("tel"), S("8801")}});
    o.f2 = test::addManufacturer(dm, S("新兴陶瓷厂"), {{S("tel"), S("8801")}});
    // `second` picks the manufacturer: false for 宏达玩具厂 (A12, 12, X9), true for 新兴陶瓷厂 (120, 312B,
    // Q7). Sample 12 has an empty category code, so its picture sits at the top of the picture
    // folder rather than in a category folder.
    const struct {
        const char *gsbh, *sphh, *spmc;
        bool second;
        double djj;
        const char *splbh, *splb;
    } rows[] = {{"MX-000101", "A12", "卡通水杯", false, 5, "01", "杯"},
                {"MX-000102", "120", "陶瓷餐盘", true, 10, "01", "盘"},
                {"MX-000103", "312B", "储物罐", true, 15, "02", "罐"},
                {"MX-000104", "12", "玻璃花瓶", false, 20, "", "瓶"},
                {"MX-000105", "X9", "木制相框", false, 25, "02", "框"},
                {"MX-000106", "Q7", "陶瓷茶杯", true, 6, "01", "杯"}};
    // Samples are made in table order, so `keys[0]` is A12 and `keys[5]` is Q7.
    for (const auto &r : rows)
        o.keys << addSample(dm, r.second ? o.f2 : o.f1, r.gsbh, r.sphh, r.spmc, r.djj, r.splbh, r.splb,
                            groups.value(S(r.sphh), S("全部样品")).toUtf8().constData());
    return o;
}

QVariant sampleColumn(Tfrdm &dm, const char *column, const QString &key) {
    // The column name is pasted into the statement, while the key is bound as a parameter; the
    // result is a null QVariant when the column holds NULL.
    return dm.ADOCon.scalar(S("select %1 from product where intno=:k").arg(S(column)), {{S("k"), key}});
}

// A real JPEG of a plain drawing, so that the windows show something a person can recognise.
void writePicture(const QString &path, const QColor &colour, const QString &text,
                  const char *format = "JPG") {
    // Makes the folder first, so a category subfolder such as 01 exists before the image is saved
    // into it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage img(320, 240, QImage::Format_RGB32);
    img.fill(colour);
    QPainter p(&img);
    p.setPen(Qt::white);
    // A darker ellipse under centred white text, so pictures of different samples differ by colour
    // and label.
    p.setBrush(colour.darker(150));
    p.drawEllipse(QRect(60, 30, 200, 180));
    QFont f = p.font();
    f.setPointSize(28);
    p.setFont(f);
    p.drawText(img.rect(), Qt::AlignCenter, text);
    p.end();
    // On a failed save QVERIFY fails the test and returns from this helper only; the caller goes
    // on.
    QVERIFY(img.save(path, format));
}

QString pictureDir() {
    // Pictures live in the `picture` folder under the program folder, with one subfolder per
    // category code.
    return QDir(programFolder()).filePath(S("picture"));
}

// Reads one field from every record, in the dataset's current order, so the comparisons below also
// check the order of the list.
QStringList listed(Dataset *ds, const char *field = "sphh") {
    QStringList out;
    for (int r = 0; r < ds->recordCount(); ++r)
        out << ds->value(r, ds->fieldIndex(S(field))).toString();
    return out;
}

// Does nothing unless `MX_SCREENSHOT_DIR` is set; the file name is `name` plus `.png` in that
// folder.
void saveShot(QWidget *w, const char *name) {
    const QByteArray dir = qgetenv("MX_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        w->grab().save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + QString::fromLatin1(name) +
                       S(".png"));
}

// Adds a rights row for operator 001 on one table; the five flags go into columns r, a, w, d and z
// in that order, and h is always true. Tests set `session().OperatorNo` to 001 afterwards so the
// rows apply.
void rightsRow(Connection &c, const char *table, bool r, bool a, bool w, bool d, bool z) {
    exec(c,
         S("insert into oprhto (opno, tablename, r, a, w, d, z, h) values ('001', :t, :r, :a, :w, :d, :z, "
           "true)"),
         {{"t", S(table)}, {"r", r}, {"a", a}, {"w", w}, {"d", d}, {"z", z}});
}

} // namespace

// Each private slot is one test; QtTest runs `init` before and `cleanup` after every one of them.
class KcspWindows : public QObject {
    Q_OBJECT
    test::RecordingPrompts m_prompts;

private slots:
    void init() {
        // Begins a window test with the recording prompts, so messages and questions are recorded
        // rather than shown.
        test::beginWindowTest(m_prompts);
        g_errors.clear();
        // Hooked after clearing, so only errors raised during this test are collected.
        setErrorHook(&captureError);
    }
    void cleanup() { test::endWindowTest(); }

    // The catalogue opened as from the menu, with the domestic business off and group trees on.
    void openedFromTheMenu() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        const Seeded o = seed(dm);
        test::setOtherOptions(dm, [](OtherSettingsPage &p) {
            p.domestic = false;
            p.sampleTree = true;
        });
        QWidget main;
        // Disabled so the end of the test can show that going back enables it again.
        main.setEnabled(false);
        // A QPointer, because the window deletes itself on going back and the pointer then becomes
        // null.
        QPointer<TFrkcsp> w = new TFrkcsp(dm, &main);
        w->show();
        QCOMPARE(w->windowTitle(), KcspMsg::Caption);
        QCOMPARE(w->list()->recordCount(), 6);
        QCOMPARE(w->countText(), S("查找到记录数:6"));
        // the manufacturer's code shows as the text it is
        auto *model = w->DBGrid1->model();
        // Row 0 is A12, made by 宏达玩具厂, so the `id` column must hold that manufacturer's code.
        QCOMPARE(model->index(0, static_cast<DatasetModel *>(model)->columnOf(S("id"))).data().toString(),
                 o.f1.code);
        // without the domestic business no stock columns
        QVERIFY(!w->columnShown(S("ss")));
        QVERIFY(!w->columnShown(S("sl")));
        QVERIFY(!w->N_stockCartons->isVisible());
        QVERIFY(w->columnShown(S("dj_j")));
        // group trees on: the tree and its check box show
        QVERIFY(w->CheckBox1->isVisible());
        QVERIFY(!w->CheckBox1->isChecked());
        QVERIFY(w->tv_zb->isVisible());
        // the category chooser lists the categories
        QCOMPARE(w->ComboBox2->count(), 2);
        QCOMPARE(w->ComboBox2->itemText(0), S("杯"));

        // 货号 12 contains-search; a bad date stops before the list changes
        w->ComboBox1->setCurrentText(S("货号"));
        w->Edit1->setText(S("12"));
        w->findClick();
        // A contains-search: 12 is inside A12, 120, 312B and 12, while X9 and Q7 drop out, leaving
        // four rows in seed order.
        QCOMPARE(listed(w->list()), (QStringList{S("A12"), S("120"), S("312B"), S("12")}));
        w->ComboBox1->setCurrentText(S("登录日期"));
        // Choosing 登录日期 fills the search text with the date 30 days before today.
        QCOMPARE(w->Edit1->text(), dateToText(QDate::currentDate().addDays(-30)));
        // Month 13 makes this date invalid.
        w->Edit1->setText(S("2009-13-01"));
        w->findClick();
        QCOMPARE(m_prompts.messages.last(), S("2009-13-01是无效日期!"));
        // Still the four rows of the 货号 search, because the bad date stops the search before the
        // list is touched.
        QCOMPARE(w->list()->recordCount(), 4);
        // 公司编号 starts with the options' prefix
        test::setOtherOptions(dm, [](OtherSettingsPage &p) { p.prefix = S("MX-"); });
        w->ComboBox1->setCurrentText(S("公司编号"));
        QCOMPARE(w->Edit1->text(), S("MX-"));
        // 类别 swaps the search text for the category chooser
        w->ComboBox1->setCurrentText(S("类别"));
        QVERIFY(w->ComboBox2->isVisibleTo(w));
        QVERIFY(!w->Edit1->isVisibleTo(w));
        w->ComboBox2->setCurrentText(S("杯"));
        w->findClick();
        // Only A12 and Q7 are named 杯; 120 has category code 01 too, but its category name is 盘,
        // so it is left out.
        QCOMPARE(listed(w->list()), (QStringList{S("A12"), S("Q7")}));

        // closing: the main window back, the list closed
        w->backClick();
        QTRY_VERIFY(!w);
        QVERIFY(main.isEnabled());
        QVERIFY(!dm.Aqkcsp->isActive());
    }

    // Opens the catalogue through the command table, the way a menu key does.
    void menuKeyOpensTheCatalogue() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        const Seeded o = seed(dm);
        // Registers the catalogue's commands, so `run` can find M23 and the registry can find the
        // windows they open.
        registerCatalogueCommands();
        QWidget main;
        main.setEnabled(false); // as the main window leaves itself for the window it opens
        // `run` returns whether the command was handled; the window opens as a child of `main`.
        QVERIFY(CommandTable::instance().run(S("M23"), &main));
        QPointer<TFrkcsp> w = main.findChild<TFrkcsp *>();
        QVERIFY(w);
        QVERIFY(w->isVisible());
        QCOMPARE(w->list()->recordCount(), 6);
        // in menu mode the double click is 明细: the sample editor opens over the catalogue, and
        // closing it gives the catalogue back
        w->DBGrid1DblClick();
        // The sample editor is found through the window registry by its class name, not as a child
        // of the catalogue.
        QPointer<QWidget> editor = qobject_cast<QWidget *>(WindowRegistry::instance().find(S("Tfrkcspdetail")));
        QVERIFY(editor);
        // The catalogue stays disabled while the editor is open.
        QVERIFY(!w->isEnabled());
        editor->close();
        QTRY_VERIFY(w->isEnabled());
        QVERIFY(w->isVisible());
        // Space in the check column marks the sample and stamps the time; Insert and Down on the
        // last row add nothing
        w->DBGrid1->setFocus();
        // Column 0 is the check column; Space there sets `szbj` on A12 and fills `sptime`.
        w->DBGrid1->setCurrentIndex(w->DBGrid1->model()->index(0, 0));
        QTest::keyClick(w->DBGrid1, Qt::Key_Space);
        QCOMPARE(sampleColumn(dm, "szbj", o.keys[0]).toBool(), true);
        QVERIFY(!sampleColumn(dm, "sptime", o.keys[0]).isNull());
        // Row 5 is the last of the six; Down and Insert there must not append a row to the grid or
        // the table.
        w->DBGrid1->setCurrentIndex(w->DBGrid1->model()->index(5, 1));
        QTest::keyClick(w->DBGrid1, Qt::Key_Down);
        QTest::keyClick(w->DBGrid1, Qt::Key_Insert);
        QCOMPARE(w->DBGrid1->model()->rowCount(), 6);
        QCOMPARE(dm.ADOCon.scalar(S("select count(*) from product")).toInt(), 6);
        w->close();
        QTRY_VERIFY(!w);
        QVERIFY(main.isEnabled());
    }

    // Opened for the customer import caller, a double click closes the picker at once and shows no
    // message.
    void codeWithoutLineClosesWritingNothing() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        const Seeded o = seed(dm);
        QWidget customerWindow;
        // The main window is the parent; `w` becomes null once the picker deletes itself.
        QPointer<TFrkcsp> w = new TFrkcsp(dm, &customerWindow, CallerCodes::CustomerImport); // 55
        w->show();
        w->DBGrid1DblClick();
        QTRY_VERIFY(!w);
        QVERIFY(m_prompts.messages.isEmpty());
    }

    // The picker's parent is an editor; deleting the editor also deletes the picker, which must
    // close the catalogue dataset.
    void anEditorGoingAwayEndsThePickerMode() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        const Seeded o = seed(dm);
        auto *editor = new QWidget;
        auto *w = new TFrkcsp(dm, editor, CallerCodes::Sales);
        w->show();
        QVERIFY(w->list()->isActive());
        // Deleting the parent also deletes the child window, so `w` is not touched after this.
        delete editor;
        QVERIFY(!dm.Aqkcsp->isActive());
    }

    // An operator whose provider rights row has its first flag false, and whose product row has
    // its third flag false.
    void providerViewRightHidesTheManufacturer() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        const Seeded o = seed(dm);
        test::setOtherOptions(dm, [](OtherSettingsPage &p) { p.domestic = true; });
        // `bz` is the shared price flag in `dateconfig`; true here, and the test checks that it
        // stays true.
        exec(dm.ADOCon, S("update dateconfig set bz=:a"), {{"a", true}});
        rightsRow(dm.ADOCon, "provider", false, true, true, true, true);
        rightsRow(dm.ADOCon, "product", true, true, false, true, true);
        // Switching to operator 001 before the window is built makes the rights rows above apply.
        session().OperatorNo = S("001");
        QWidget main;
        QPointer<TFrkcsp> w = new TFrkcsp(dm, &main);
        w->show();
        // Every manufacturer column and the factory price are hidden for this operator; the
        // sample's own code and selling price still show.
        for (const char *f : {"id", "name", "tel", "movetel", "tel2", "movetel2", "persondeal", "dj_j"})
            QVERIFY2(!w->columnShown(S(f)), f);
        QVERIFY(w->columnShown(S("gsbh")));
        QVERIFY(w->columnShown(S("dj")));
        QVERIFY(!w->ToolButton13->isEnabled()); // 导出: administrator only
        // the price flag, shared by every PC, is not for an operator the right hides the price from
        QVERIFY(!w->N_priceToggle->isEnabled());
        // Called directly while the action is disabled: the handler must neither change the shared
        // flag nor show the factory price.
        w->priceToggleClick();
        QCOMPARE(dm.ADOCon.scalar(S("select bz from dateconfig")).toBool(), true);
        QVERIFY(!w->columnShown(S("dj_j")));
        QCOMPARE(w->N_priceToggle->text(), S("进货价显示/隐藏"));
        // without the modify right no typed cell is stored
        auto *model = static_cast<DatasetModel *>(w->DBGrid1->model());
        // No cell is editable, the stock columns included.
        for (const char *f : {"ss", "sl", "dj", "remark"})
            QVERIFY2(!(model->flags(model->index(0, model->columnOf(S(f)))) & Qt::ItemIsEditable), f);
        // Either `setData` refuses, or the stored selling price is unchanged: A12's factory price
        // 5 times 1.5 is 7.5.
        QVERIFY(!model->setData(model->index(0, model->columnOf(S("dj"))), S("99")) ||
                sampleColumn(dm, "dj", o.keys[0]).toDouble() == 7.5);
        QVERIFY(!w->ToolButton6->isEnabled());
        // no search by the manufacturer's data: the choices are gone, and 多功能查找's rows are off
        for (const char *c : {"厂号", "厂名", "电话1", "手机1", "电话2", "手机2", "联系人"})
            QVERIFY2(w->ComboBox1->findText(S(c)) < 0, c);
        QVERIFY(w->ComboBox1->findText(S("货号")) >= 0);
        w->superFindClick();
        // The 多功能查找 dialog is reached through the catalogue; its check boxes are indexed by row
        // number.
        Tfrfind *f = w->searchDialog();
        QVERIFY(f);
        // These rows are disabled for this operator, while row 2 stays enabled.
        for (int r : {4, 5, 6, 7, 8, 9, 10, 13, 14})
            QVERIFY2(!f->CheckBox[size_t(r)]->isEnabled(), qPrintable(QString::number(r)));
        QVERIFY(f->CheckBox[2]->isEnabled());
        f->close();
        w->close();
    }

    // The sample editor keeps the selling price from an operator without the amounts right; typing
    // into the grid's 售价 cell must not store it either.
    void priceCellNeedsTheAmountsRight() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        const Seeded o = seed(dm);
        test::setOtherOptions(dm, [](OtherSettingsPage &p) { p.domestic = true; });
        rightsRow(dm.ADOCon, "provider", true, true, true, true, true);
        rightsRow(dm.ADOCon, "customer", true, true, true, true, true);
        rightsRow(dm.ADOCon, "product", true, true, true, true, false);
        session().OperatorNo = S("001");
        QWidget main;
        QPointer<TFrkcsp> w = new TFrkcsp(dm, &main);
        w->show();
        // Waits until the window is exposed, so the key clicks below reach a shown grid.
        QVERIFY(QTest::qWaitForWindowExposed(w));
        auto *model = static_cast<DatasetModel *>(w->DBGrid1->model());
        // Read before typing, so the comparison after the Tab shows the typed 2 was not stored.
        const double before = sampleColumn(dm, "dj", o.keys[0]).toDouble();
        for (const char *f : {"ss", "sl"})
            QVERIFY2(model->flags(model->index(0, model->columnOf(S(f)))) & Qt::ItemIsEditable, f);
        // 售价, 厂价 and 备注 are hidden as the sample editor masks them, and 备注 takes no typing
        for (const char *f : {"dj", "dj_j", "remark"})
            QVERIFY2(!w->columnShown(S(f)), f);
        QVERIFY(!(model->flags(model->index(0, model->columnOf(S("remark")))) & Qt::ItemIsEditable));
        const QModelIndex price = model->index(0, model->columnOf(S("dj")));
        QVERIFY(!(model->flags(price) & Qt::ItemIsEditable));
        w->DBGrid1->setFocus();
        w->DBGrid1->setCurrentIndex(price);
        QTest::keyClicks(w->DBGrid1, S("2"));
        // Tab would commit an open editor; the stored price must still be `before`.
        QTest::keyClick(w->DBGrid1, Qt::Key_Tab);
        QCOMPARE(sampleColumn(dm, "dj", o.keys[0]).toDouble(), before);
        w->close();
    }

    // The administrator, with no rights rows, may type into the stock, price and remark cells but
    // not into the name.
    void administratorEditsCellsAndTogglesThePrice() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        const Seeded o = seed(dm);
        test::setOtherOptions(dm, [](OtherSettingsPage &p) { p.domestic = true; });
        // The shared price flag starts false, so the factory price column starts shown.
        exec(dm.ADOCon, S("update dateconfig set bz=:a"), {{"a", false}});
        QWidget main;
        auto *w = new TFrkcsp(dm, &main);
        w->show();
        auto *model = static_cast<DatasetModel *>(w->DBGrid1->model());
        for (const char *f : {"ss", "sl", "dj", "remark"})
            QVERIFY2(model->flags(model->index(0, model->columnOf(S(f)))) & Qt::ItemIsEditable, f);
        QVERIFY(!(model->flags(model->index(0, model->columnOf(S("spmc")))) & Qt::ItemIsEditable));
        // An empty entry in 箱数 is stored as 0.
        QVERIFY(model->setData(model->index(0, model->columnOf(S("ss"))), S("")));
        QCOMPARE(sampleColumn(dm, "ss", o.keys[0]).toDouble(), 0.0);
        // The first toggle hides the factory price and renames the action to `KcspMsg::ShowPrice`;
        // the second shows it again.
        w->priceToggleClick();
        QVERIFY(!w->columnShown(S("dj_j")));
        QCOMPARE(w->N_priceToggle->text(), KcspMsg::ShowPrice);
        w->priceToggleClick();
        QVERIFY(w->columnShown(S("dj_j")));
        w->close();
    }

    // Groups and deleting samples are the administrator's: another operator holding every right
    // finds them disabled in the catalogue and the manufacturer window, the administrator enabled.
    void administratorsWorkOfferedOnlyToHim() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        seed(dm);
        QWidget main;
        // The non-administrator runs first and the administrator second, with the same main
        // window.
        for (const QString &op : {S("402"), kAdministratorNo}) {
            session().OperatorNo = op;
            const bool admin = op == kAdministratorNo;
            QPointer<TFrkcsp> k = new TFrkcsp(dm, &main);
            k->show();
            // Five toolbar actions and 删除选中 are enabled exactly when the operator is the
            // administrator.
            for (QAction *a : {k->ToolButton1, k->ToolButton2, k->ToolButton3, k->ToolButton4, k->ToolButton7,
                               k->N_deleteMarked})
                QVERIFY2(a->isEnabled() == admin, qPrintable(op + QLatin1Char(' ') + a->text()));
            // adding and changing samples stay every right holder's
            QVERIFY(k->ToolButton5->isEnabled() && k->ToolButton6->isEnabled());
            if (!admin)
                saveShot(k, "kcsp_not_administrator");
            k->close();
            // The manufacturer window expects its dataset open before it is built.
            dm.AQprovider->open();
            QPointer<TFrprovider> p = new TFrprovider(dm, &main);
            p->show();
            // The manufacturer window's administrator actions follow the same rule, while
            // `ToolButton16` stays enabled for both operators.
            for (QAction *a : {p->ToolButton11, p->ToolButton12, p->ToolButton13, p->ToolButton14, p->ToolButton18})
                QVERIFY2(a->isEnabled() == admin, qPrintable(op + QLatin1Char(' ') + a->text()));
            QVERIFY(p->ToolButton16->isEnabled());
            if (!admin)
                saveShot(p, "provider_not_administrator");
            p->close();
        }
        // Neither operator was shown a message.
        QVERIFY(m_prompts.messages.isEmpty());
    }

    // Each refusal leaves the six samples untouched, checked step by step before the delete that
    // goes through.
    void deleteRefusals() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        const Seeded o = seed(dm);
        const test::Made customer = test::addCustomer(dm, S("甲公司"));
        // Links one customer sample to A12, so the successful delete must remove it as well.
        exec(dm.ADOCon, S("insert into cproduct (intno, spintno, gsbh, cuintno) values ('0000000001', :s, 'MX-000101', :c)"),
             {{"s", o.keys[0]}, {"c", customer.key}});
        auto count = [&] { return dm.ADOCon.scalar(S("select count(*) from product")).toInt(); };
        QWidget main;
        auto *w = new TFrkcsp(dm, &main);
        w->show();
        // not the administrator
        session().OperatorNo = S("001");
        w->deleteClick();
        QCOMPARE(m_prompts.messages.last(), KcspMsg::AdminOnly);
        QCOMPARE(count(), 6);
        session().OperatorNo = kAdministratorNo;
        // a wrong password
        QString warning;
        // Queues the answer to the password prompt and records any warning it causes; this
        // password is refused.
        test::typePassword(S("999"), &warning);
        w->deleteClick();
        QCOMPARE(warning, S("输入操作员密码错误,请重新操作！"));
        QCOMPARE(count(), 6);
        // the confirmation refused
        m_prompts.answer = false;
        test::typePassword(S("473"), &warning);
        w->deleteClick();
        QCOMPARE(m_prompts.questions.last(), KcspMsg::DeleteConfirm);
        QCOMPARE(count(), 6);
        // confirmed: the sample and its customer samples
        m_prompts.answer = true;
        test::typePassword(S("473"), &warning);
        w->deleteClick();
        // The current row, A12, goes; its customer sample goes too, and the window's list drops to
        // five.
        QCOMPARE(count(), 5);
        QCOMPARE(dm.ADOCon.scalar(S("select count(*) from cproduct")).toInt(), 0);
        QCOMPARE(w->list()->recordCount(), 5);
        // an operator without the delete right is stopped by the handler too
        rightsRow(dm.ADOCon, "product", true, true, true, false, true);
        session().OperatorNo = S("001");
        auto *w2 = new TFrkcsp(dm, &main);
        w2->show();
        QVERIFY(!w2->ToolButton7->isEnabled());
        const int before = m_prompts.messages.size();
        w2->deleteClick();
        QCOMPARE(m_prompts.messages.size(), before);
        QCOMPARE(count(), 5);
        w2->close();
        w->close();
    }

    // One row per domestic document kind, paired with the caller code the picker must receive from
    // that kind's editor.
    void pickerWritesIntoTheDomesticEditors_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("code");
        QTest::newRow("sales") << int(DocKind::Sales) << 1;
        QTest::newRow("purchase") << int(DocKind::Purchase) << 2;
        QTest::newRow("domestic order") << int(DocKind::DomesticOrder) << 3;
        QTest::newRow("sales return") << int(DocKind::SalesReturn) << 5;
        QTest::newRow("purchase return") << int(DocKind::PurchaseReturn) << 6;
    }
    // A new document of each kind, then the picker opened from its line grid and writing a sample
    // into an empty line.
    void pickerWritesIntoTheDomesticEditors() {
        QFETCH(int, kind);
        QFETCH(int, code);
        const DocKind k = DocKind(kind);
        test::TestHome home;
        Tfrdm &dm = home.dm();
        const Seeded o = seed(dm);
        test::addCustomer(dm, S("甲公司"));
        exec(dm.ADOCon,
             S("update bank set name = '现金', balance = 0 where id = '101'"));
        dm.AQoutlist->close();
        // Points the list dataset at the header table of this kind, so the list window shows that
        // kind's documents.
        dm.AQoutlist->setSql(S("SELECT * from ") + docKind(k).headerTable);
        dm.AQoutlist->open();
        QWidget main;
        DomesticListWindow *list = nullptr;
        // The DocKind switch picks the list window; `default` covers `PurchaseReturn`, the only
        // remaining row of the data table.
        switch (k) {
        case DocKind::Sales:
            list = new Tfroutlist(dm, &main);
            break;
        case DocKind::Purchase:
            list = new Tfrinlist(dm, &main);
            break;
        case DocKind::DomesticOrder:
            list = new Tfrdhlist(dm, &main);
            break;
        case DocKind::SalesReturn:
            list = new Tfroutbacklist(dm, &main);
            break;
        default:
            list = new Tfrinbacklist(dm, &main);
            break;
        }
        list->show();
        // Adds a new document; the editor opens as a child of the list.
        list->ToolButton5Click();
        auto *e = list->findChild<DomesticEditor *>();
        QVERIFY(e);
        Dataset *lines = e->lines();
        // A new document has two lines: the carry-over line first, and the empty line last.
        QCOMPARE(lines->recordCount(), 2);

        // the carry-over line: the editor refuses before anything opens
        lines->first();
        // On the carry-over line the editor refuses before making a picker.
        e->gridDblClick();
        QVERIFY(!e->findChild<TFrkcsp *>());

        lines->last();
        const QString lineKey = lines->value(S("intno")).toString();
        e->gridDblClick();
        QPointer<TFrkcsp> w = e->findChild<TFrkcsp *>();
        QVERIFY(w);
        QCOMPARE(w->callerCode(), code);
        QVERIFY(w->isVisible());
        // Puts the picker on 120, made by 新兴陶瓷厂.
        QVERIFY(w->list()->locate(S("gsbh"), S("MX-000102")));

        // the editor's current line moved to the carry-over line meanwhile: refused at write time
        lines->first();
        w->DBGrid1DblClick();
        QVERIFY(w);
        QCOMPARE(m_prompts.messages.last(), kCarryOverLocked);
        // The carry-over line keeps its name, and no line of this kind holds the sample.
        QCOMPARE(lines->value(S("spmc")).toString(), kCarryOverName);
        QCOMPARE(
            dm.ADOCon.scalar(S("select count(*) from %1 where gsbh='MX-000102'").arg(docKind(k).lineTable))
                .toInt(),
            0);

        // the empty line gets the sample, and the picker closes
        QVERIFY(lines->locate(S("intno"), lineKey));
        w->DBGrid1DblClick();
        QTRY_VERIFY(!w);
        QSqlQuery q = dm.ADOCon.exec(
            S("select spintno, pvintno, pvid, gsbh, sphh, spmc, sl_s, dj_w, dj_n, ss from %1 where intno=:p")
                .arg(docKind(k).lineTable),
            {{"p", lineKey}});
        QVERIFY(q.next());
        // Key, manufacturer key and code come from 120 and its maker.
        QCOMPARE(q.value(0).toString(), o.keys[1]);
        QCOMPARE(q.value(1).toString(), o.f2.key);
        QCOMPARE(q.value(2).toString(), o.f2.code);
        QCOMPARE(q.value(3).toString(), S("MX-000102"));
        QCOMPARE(q.value(4).toString(), S("120"));
        QCOMPARE(q.value(5).toString(), S("陶瓷餐盘"));
        // 24 per carton from the form, factory price 10, selling price 10 times 1.5 = 15, and one
        // carton.
        QCOMPARE(q.value(6).toDouble(), 24.0);
        QCOMPARE(q.value(7).toDouble(), 10.0);
        QCOMPARE(q.value(8).toDouble(), 15.0);
        QCOMPARE(q.value(9).toDouble(), 1.0);
        // the editor shows it
        QCOMPARE(lines->value(S("gsbh")).toString(), S("MX-000102"));

        // a read-only editor: the picker writes nothing
        e->gridDblClick();
        w = e->findChild<TFrkcsp *>();
        QVERIFY(w);
        // With `EditMode` F the editor is read-only; the picker writes nothing and the line still
        // holds 120.
        e->EditMode = S("F");
        w->list()->first();
        w->DBGrid1DblClick();
        QCOMPARE(lines->value(S("gsbh")).toString(), S("MX-000102"));
        w->close();
        // Set back to T before leaving, so the editor quits as a normal one.
        e->EditMode = S("T");
        e->quitClick();
        list->close();
    }

    // 产品资料 from the manufacturer window opens the catalogue filtered by that manufacturer's code.
    void productDataFromTheManufacturerWindow() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        const Seeded o = seed(dm);
        registerCatalogueCommands();
        QWidget main;
        dm.AQprovider->close();
        // The manufacturer window reads `AQprovider`, so it is reopened over the whole provider
        // table first.
        dm.AQprovider->setSql(S("SELECT * from provider"));
        dm.AQprovider->open();
        auto *p = new TFrprovider(dm, &main);
        p->show();
        QVERIFY(dm.AQprovider->locate(S("id"), o.f2.code));
        p->N1Click();
        auto *w = qobject_cast<TFrkcsp *>(WindowRegistry::instance().find(S("TFrkcsp")));
        QVERIFY(w);
        // Opened from the manufacturer window, the catalogue gets the receipt caller code and a 厂号
        // search with the code filled in.
        QCOMPARE(w->callerCode(), CallerCodes::Receipt);
        QCOMPARE(w->ComboBox1->currentText(), S("厂号"));
        QCOMPARE(w->Edit1->text(), o.f2.code);
        QCOMPARE(listed(w->list(), "id"), (QStringList{o.f2.code, o.f2.code, o.f2.code}));
        // 新兴陶瓷厂's three samples, in seed order.
        QCOMPARE(listed(w->list()), (QStringList{S("120"), S("312B"), S("Q7")}));
        // The manufacturer window stays enabled while the catalogue is open.
        QVERIFY(p->isEnabled());
        // 产品资料 again for another manufacturer uses the open catalogue
        QVERIFY(dm.AQprovider->locate(S("id"), o.f1.code));
        p->N1Click();
        // The registry returns the same window: it is reused and searched again, not opened a
        // second time.
        QCOMPARE(WindowRegistry::instance().find(S("TFrkcsp")), w);
        QCOMPARE(listed(w->list()), (QStringList{S("A12"), S("12"), S("X9")}));
        w->close();
        QVERIFY(p->isEnabled());

        // 超级查找 fills this window's sample list with this manufacturer's samples
        p->DBGrid1CellClick();
        p->ToolButton23Click();
        auto *f = p->findChild<Tfrfindc *>();
        QVERIFY(f);
        QVERIFY(f->isVisible());
        // the category box offers the category names the samples keep
        QCOMPARE(f->ComboBox2->count(), 2);
        // Two category names are offered, the second being 盘.
        QCOMPARE(f->ComboBox2->itemText(1), S("盘"));
        f->CheckBox[2]->setChecked(true);
        f->Edit[2]->setText(S("12"));
        f->Button1->click();
        // Of 宏达玩具厂's A12, 12 and X9, only A12 and 12 contain 12; the window's sample list and
        // count show those two.
        QCOMPARE(listed(p->samples()), (QStringList{S("12"), S("A12")}));
        QCOMPARE(p->countText(), S("样品记录数:2"));
        // a bad price is caught before the list changes
        f->CheckBox[13]->setChecked(true);
        // Row 13 takes a price; text that is no number raises an exception, which the hook
        // records, and the sample list keeps its two rows.
        f->Edit[13]->setText(S("abc"));
        f->Button1->click();
        QVERIFY(!g_errors.isEmpty());
        QCOMPARE(listed(p->samples()), (QStringList{S("12"), S("A12")}));
        f->close();
        QVERIFY(!f->isVisible());
        // Closing only hides the dialog: the same object is still a child of the manufacturer
        // window.
        QCOMPARE(p->findChild<Tfrfindc *>(), f);

        // the picture preview of the current sample of this window's list
        writePicture(QDir(pictureDir()).filePath(S("MX-000104.jpg")), QColor(30, 110, 200), S("12"));
        p->samples()->first();
        // Column 2 of the sample grid opens the picture preview; a click on column 3 closes and
        // deletes it.
        p->DBGrid2CellClick(p->DBGrid2->model()->index(0, 2));
        auto *img = p->findChild<Tfrimg2 *>();
        QVERIFY(img);
        QVERIFY(img->pictureShown());
        p->DBGrid2CellClick(p->DBGrid2->model()->index(0, 3));
        QTRY_VERIFY(!p->findChild<Tfrimg2 *>());
        p->close();
    }

    // The catalogue's 多功能查找 writes its results into the catalogue's own list.
    void multiFieldSearchFillsItsCatalogue() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        const Seeded o = seed(dm);
        QWidget main;
        auto *w = new TFrkcsp(dm, &main);
        w->show();
        w->superFindClick();
        Tfrfind *f = w->searchDialog();
        QVERIFY(f);
        QVERIFY(w->isEnabled());
        f->CheckBox[2]->setChecked(true);
        f->Edit[2]->setText(S("12"));
        // With the second radio button only the exact 货号 12 is expected; with the first, every 货号
        // containing 12.
        f->RadioButton2->setChecked(true);
        f->Button1->click();
        QCOMPARE(listed(w->list()), QStringList{S("12")});
        f->RadioButton1->setChecked(true);
        f->Button1->click();
        QCOMPARE(listed(w->list()), (QStringList{S("A12"), S("120"), S("312B"), S("12")}));
        // a bad date: message, focus, list unchanged
        f->CheckBox[11]->setChecked(true);
        // February 30 is invalid: a message, the dialog still shown, and the four rows left in
        // place.
        f->Edit[11]->setText(S("2024-02-30"));
        f->Button1->click();
        QCOMPARE(m_prompts.messages.last(), S("2024-02-30是无效日期!"));
        QCOMPARE(w->list()->recordCount(), 4);
        QVERIFY(f->isVisible());
        w->close();
    }

    // The preview decides from the file's content, not its extension.
    void picturesAreRecognisedByContent() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        const Seeded o = seed(dm);
        QWidget main;
        auto *w = new TFrkcsp(dm, &main);
        w->show();
        // a PNG under the ".jpg" name shows; a text file with that name does not
        writePicture(QDir(pictureDir()).filePath(S("01/MX-000101.jpg")), QColor(200, 60, 60), S("A12"),
                     "PNG");
        QFile bad(QDir(pictureDir()).filePath(S("01/MX-000102.jpg")));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("not a picture");
        bad.close();
        const int sphh = static_cast<DatasetModel *>(w->DBGrid1->model())->columnOf(S("sphh"));
        QVERIFY(w->list()->locate(S("gsbh"), S("MX-000101")));
        // The click goes to the current record's row in the 货号 column, found through the model.
        w->DBGrid1CellClick(w->DBGrid1->model()->index(w->list()->recNo(), sphh));
        QVERIFY(w->picture());
        QVERIFY(w->picture()->pictureShown());
        QVERIFY(w->list()->locate(S("gsbh"), S("MX-000102")));
        w->DBGrid1CellClick(w->DBGrid1->model()->index(w->list()->recNo(), sphh));
        // The text file under 120's name opens no picture, though the preview window stays.
        QVERIFY(!w->picture()->pictureShown());
        // another column closes it
        w->DBGrid1CellClick(w->DBGrid1->model()->index(w->list()->recNo(), sphh + 1));
        QTRY_VERIFY(!w->picture());
        w->close();
    }

    // The picture browser with no host picture folder, then with one.
    void browserWarnsOnceAndCopiesFromTheHost() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        const Seeded o = seed(dm);
        // no host picture folder set
        const QString host = folderInUse(dm.ADOCon.scalar(S("select picpath from config")).toString());
        test::setOtherOptions(dm, [](OtherSettingsPage &p) { p.picturePath.clear(); });
        QWidget main;
        auto *w = new TFrkcsp(dm, &main);
        w->show();
        writePicture(QDir(pictureDir()).filePath(S("01/MX-000101.jpg")), QColor(200, 60, 60), S("A12"));
        w->browseClick();
        auto *b = w->findChild<Tfrkcspimage *>();
        QVERIFY(b);
        // The catalogue is disabled while the browser is open.
        QVERIFY(!w->isEnabled());
        // painting many times: one message, after the paint
        for (int i = 0; i < 3; ++i) {
            b->DBCtrlGrid1->viewport()->grab();
            QCoreApplication::processEvents();
        }
        QTRY_COMPARE(m_prompts.messages.count(S("没有设置主机图片位置,请到系统设置选项进行设置！")), 1);
        // a card without a picture shows none, not the card painted before
        QVERIFY(!b->cardPicture(0).isNull());
        QVERIFY(b->cardPicture(1).isNull());
        // 选取 marks without stamping the time
        b->toggleCard(2);
        QCOMPARE(sampleColumn(dm, "szbj", o.keys[2]).toBool(), true);
        QVERIFY(sampleColumn(dm, "sptime", o.keys[2]).isNull());
        b->close();
        QVERIFY(w->isEnabled());
        QTRY_VERIFY(!w->findChild<Tfrkcspimage *>());

        // the office's host folder set again: the missing picture is copied, its category folder made
        writePicture(QDir(host).filePath(S("02/MX-000103.jpg")), QColor(40, 150, 80), S("312B"));
        test::setOtherOptions(dm, [&host](OtherSettingsPage &p) { p.picturePath = host; });
        const int before = m_prompts.messages.size();
        w->browseClick();
        b = w->findChild<Tfrkcspimage *>();
        QVERIFY(w->list()->locate(S("gsbh"), S("MX-000103")));
        // The browser copies the missing picture from the host into the local 02 folder, with no
        // message.
        QVERIFY(!b->cardPicture(w->list()->recNo()).isNull());
        QVERIFY(QFile::exists(QDir(pictureDir()).filePath(S("02/MX-000103.jpg"))));
        QCoreApplication::processEvents();
        QCOMPARE(m_prompts.messages.size(), before);
        // a copy that cannot be made (the category folder's name is taken by a file): one message
        exec(dm.ADOCon, S("update product set splbh='09' where intno=:k"), {{"k", o.keys[5]}});
        w->list()->refresh();
        QFile blocker(QDir(pictureDir()).filePath(S("09")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        writePicture(QDir(host).filePath(S("09/MX-000106.jpg")), QColor(90, 90, 90), S("Q7"));
        QVERIFY(w->list()->locate(S("gsbh"), S("MX-000106")));
        QVERIFY(b->cardPicture(w->list()->recNo()).isNull());
        // Asking for the card twice gives no picture either time; the failure message comes only
        // with a paint.
        QVERIFY(b->cardPicture(w->list()->recNo()).isNull());
        b->DBCtrlGrid1->viewport()->grab();
        // One failure message after the paint, and still one after further events.
        QTRY_COMPARE(m_prompts.messages.count(CatalogueMsg::HostCopyFailed), 1);
        QCoreApplication::processEvents();
        QCOMPARE(m_prompts.messages.count(CatalogueMsg::HostCopyFailed), 1);
        b->close();
        w->close();
    }

    // Esc or the close box in 选择要转移的目标分组 gives the catalogue back, with nothing moved
    void groupMoveDialogGivesTheCatalogueBack() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        addSampleGroup(dm, "玩具");
        // Only A12 is put into 玩具.
        seed(dm, {{S("A12"), S("玩具")}});
        test::setOtherOptions(dm, [](OtherSettingsPage &p) { p.sampleTree = true; });
        QWidget main;
        QPointer<TFrkcsp> w = new TFrkcsp(dm, &main);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        w->tv_zb->expandAll();
        const QList<QTreeWidgetItem *> toys = w->tv_zb->findItems(S("玩具"), Qt::MatchExactly | Qt::MatchRecursive);
        QCOMPARE(toys.size(), 1);
        for (const bool esc : {true, false}) {
            w->tv_zb->setCurrentItem(toys.first());
            // The group click lists 玩具's samples, so 转移组 has a group to move from.
            w->tv_zbClick();
            w->ToolButton4->trigger();
            QPointer<Tfrtvkcsp> d = w->findChild<Tfrtvkcsp *>();
            QVERIFY(d);
            QVERIFY(!w->isEnabled());
            if (esc)
                QTest::keyClick(d->tv_zb, Qt::Key_Escape);
            else
                d->close();
            // The dialog deletes itself; then the catalogue is enabled again.
            QTRY_VERIFY(!d);
            QVERIFY(w->isEnabled());
        }
        // The list still shows 玩具's single sample: nothing moved.
        QCOMPARE(w->list()->recordCount(), 1);
        QVERIFY2(g_errors.isEmpty(), qPrintable(g_errors.join('\n')));
        w->close();
    }

    // a click on a group lists its samples, and 转移组 refreshes the list, on either engine
    void groupClickAndGroupMoveListTheGroup() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        addSampleGroup(dm, "玩具");
        addSampleGroup(dm, "餐具");
        // 玩具 holds A12 and 120, 餐具 holds 312B, and the other three stay in the root.
        seed(dm, {{S("A12"), S("玩具")}, {S("120"), S("玩具")}, {S("312B"), S("餐具")}});
        test::setOtherOptions(dm, [](OtherSettingsPage &p) { p.sampleTree = true; });
        GroupRow dishes;
        // The target group's row is read before the move, so its `orderid` can count the samples
        // moved into it.
        QVERIFY(findGroupByName(dm.ADOCon, S("producttv"), S("餐具"), &dishes));
        QWidget main;
        QPointer<TFrkcsp> w = new TFrkcsp(dm, &main);
        w->resize(900, 500);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        w->tv_zb->expandAll();
        auto node = [&](const QString &name) {
            const QList<QTreeWidgetItem *> found =
                w->tv_zb->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
            return found.isEmpty() ? nullptr : found.first();
        };
        // A real mouse click at the item's centre, after scrolling it into view so its rectangle
        // is valid.
        auto click = [&](QTreeWidget *tree, QTreeWidgetItem *item) {
            tree->scrollToItem(item);
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
        };
        QTreeWidgetItem *toys = node(S("玩具"));
        QVERIFY(toys);
        click(w->tv_zb, toys);
        QVERIFY2(g_errors.isEmpty(), qPrintable(g_errors.join('\n')));
        QCOMPARE(listed(w->list()), (QStringList{S("A12"), S("120")}));
        click(w->tv_zb, node(S("餐具")));
        QCOMPARE(listed(w->list()), (QStringList{S("312B")}));

        // 转移组: 玩具's samples to 餐具; closing the dialog lists the group again
        click(w->tv_zb, node(S("玩具")));
        w->ToolButton4->trigger();
        auto *d = w->findChild<Tfrtvkcsp *>();
        QVERIFY(d);
        QTRY_VERIFY(d->isVisible());
        d->tv_zb->expandAll();
        const QList<QTreeWidgetItem *> target =
            d->tv_zb->findItems(S("餐具"), Qt::MatchExactly | Qt::MatchRecursive);
        QVERIFY(!target.isEmpty());
        // The target is chosen in the dialog's own tree, then confirmed with its first button.
        click(d->tv_zb, target.first());
        QTest::mouseClick(d->Button1, Qt::LeftButton);
        // The dialog is either gone or hidden when the move is done.
        QTRY_VERIFY(!w->findChild<Tfrtvkcsp *>() || !w->findChild<Tfrtvkcsp *>()->isVisible());
        QVERIFY2(g_errors.isEmpty(), qPrintable(g_errors.join('\n')));
        // 餐具 now holds 312B plus the two moved from 玩具: 3.
        QCOMPARE(dm.ADOCon.scalar(S("select count(*) from product where orderid=:p"), {{S("p"), dishes.orderid}}).toInt(),
                 3);
        QVERIFY(w->isEnabled());
        // Clicking 餐具 again lists its three samples without an error.
        click(w->tv_zb, node(S("餐具")));
        QVERIFY2(g_errors.isEmpty(), qPrintable(g_errors.join('\n')));
        QCOMPARE(w->list()->recordCount(), 3);
        w->close();
    }

    // Both counts of the status bar name the list shown: after a group click and after every
    // search (Enter in the search text or 查找), 记录数 and 查找到记录数 agree; before the first
    // group click the second panel keeps its hint.
    void statusCountsFollowEverySearch() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        addSampleGroup(dm, "玩具");
        seed(dm, {{S("A12"), S("玩具")}, {S("120"), S("玩具")}, {S("312B"), S("玩具")}});
        test::setOtherOptions(dm, [](OtherSettingsPage &p) { p.sampleTree = true; });
        QWidget main;
        QPointer<TFrkcsp> w = new TFrkcsp(dm, &main);
        w->resize(900, 500);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        w->tv_zb->expandAll();
        // The hint in the first panel is kept so later steps can check that it is unchanged.
        const QString hint = w->StatusPanel1->text();
        QVERIFY(!hint.contains(S("记录数")));
        QCOMPARE(w->StatusPanel2->text(), S("查找到记录数:6"));
        auto click = [&](const QString &name) {
            QTreeWidgetItem *item = w->tv_zb->findItems(name, Qt::MatchExactly | Qt::MatchRecursive).first();
            QTest::mouseClick(w->tv_zb->viewport(), Qt::LeftButton, {},
                              w->tv_zb->visualItemRect(item).center());
        };
        // Clears the search text, types each character and presses Return to search.
        auto search = [&](const QString &text) {
            w->Edit1->setFocus();
            w->Edit1->selectAll();
            QTest::keyClick(w->Edit1, Qt::Key_Delete);
            // each character one key with its text, Chinese ones too
            for (const QChar ch : text) {
                // Key code 0 with text, so each character, Chinese included, arrives as typed
                // text.
                QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
                QApplication::sendEvent(w->Edit1, &press);
            }
            QTest::keyClick(w->Edit1, Qt::Key_Return);
        };
        w->ComboBox1->setCurrentText(S("品名"));
        // Before any group click a search updates only the second panel; the first keeps its hint.
        search(S("陶瓷"));
        QCOMPARE(w->StatusPanel2->text(), S("查找到记录数:2"));
        QCOMPARE(w->StatusPanel1->text(), hint);
        click(S("玩具"));
        QCOMPARE(w->StatusPanel1->text(), S("记录数:3"));
        // A group click sets both panels, the second with its own wording 查找到的记录数.
        QCOMPARE(w->StatusPanel2->text(), S("查找到的记录数:3"));
        const struct {
            const char *text;
            int found;
        } searches[] = {{"陶瓷", 2}, {"杯", 2}, {"相框", 1}, {"无此物", 0}, {"", 6}};
        for (const auto &k : searches) {
            search(S(k.text));
            QCOMPARE(w->list()->recordCount(), k.found);
            QCOMPARE(w->StatusPanel2->text(), S("查找到记录数:") + QString::number(k.found));
            QCOMPARE(w->StatusPanel1->text(), S("记录数:") + QString::number(k.found));
            if (k.found == 1)
                saveShot(w, "catalogue_counts_after_search");
        }
        // A later group click lists 玩具's three samples again.
        click(S("玩具"));
        QCOMPARE(w->StatusPanel1->text(), S("记录数:3"));
        w->close();
    }

    // a double click on a card shows the sample to be looked at, and closing it goes back to the cards
    void browserDoubleClickViewsTheSampleAndReturns() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        seed(dm);
        registerCatalogueCommands();
        QWidget main;
        auto *w = new TFrkcsp(dm, &main);
        w->show();
        w->N_browse->trigger();
        QPointer<Tfrkcspimage> b = w->findChild<Tfrkcspimage *>();
        QVERIFY(b);
        QVERIFY(QTest::qWaitForWindowExposed(b));
        // Emptied so any message raised by the clicks below would show.
        m_prompts.messages.clear();
        // Card 1 is 120, whose company code the editor must show.
        const QModelIndex second = b->DBCtrlGrid1->model()->index(1, 0);
        const QPoint at = b->DBCtrlGrid1->visualRect(second).center();
        QTest::mouseClick(b->DBCtrlGrid1->viewport(), Qt::LeftButton, {}, at);
        // A click to select, then a double click on the same card.
        QTest::mouseDClick(b->DBCtrlGrid1->viewport(), Qt::LeftButton, {}, at);
        QPointer<QWidget> e = qobject_cast<QWidget *>(WindowRegistry::instance().find(S("Tfrkcspdetail")));
        QVERIFY(e);
        // While the editor is open both the browser and the catalogue are disabled.
        QVERIFY(!b->isEnabled());
        QVERIFY(!w->isEnabled());
        QCOMPARE(e->findChild<QLineEdit *>(S("Edit2"))->text(), S("MX-000102"));
        // Post, append and the two buttons are disabled: the sample is only to be looked at.
        for (const char *name : {"Bpost", "Bappend", "Button1", "Button2"})
            QVERIFY2(!e->findChild<QPushButton *>(S(name))->isEnabled(), name);
        // 返回: the browser again, the catalogue still waiting for it
        e->close();
        QTRY_VERIFY(!e);
        // Closing the editor enables the browser only; the catalogue waits until the browser
        // itself closes.
        QVERIFY(b->isEnabled());
        QVERIFY(!w->isEnabled());
        b->close();
        QTRY_VERIFY(w->isEnabled());
        w->close();
    }

    // the cards keep their pictures at the size they are drawn, however many are painted
    void browserKeepsNoFullSizePictures() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        const test::Made maker = test::addManufacturer(dm, S("宏达玩具厂"));
        // Every sample gets the same 1600 by 1200 picture.
        QImage img(1600, 1200, QImage::Format_RGB32);
        img.fill(QColor(30, 110, 200));
        const int cards = 24;
        for (int i = 1; i <= cards; ++i) {
            // Codes are zero-padded to four digits: card 7 is P0007.
            const QString code = QStringLiteral("P%1").arg(i, 4, 10, QLatin1Char('0'));
            addSample(dm, maker, code.toUtf8().constData(), "H", "样品", 1);
            // The samples have no category code, so the pictures go straight into the picture
            // folder.
            QDir().mkpath(pictureDir());
            QVERIFY(img.save(QDir(pictureDir()).filePath(code + S(".jpg")), "JPG"));
        }
        QWidget main;
        auto *w = new TFrkcsp(dm, &main);
        w->show();
        QCOMPARE(w->list()->recordCount(), cards);
        w->browseClick();
        auto *b = w->findChild<Tfrkcspimage *>();
        QVERIFY(b);
        for (int row = 0; row < cards; ++row) {
            const QImage card = b->cardPicture(row);
            QVERIFY(!card.isNull());
            // Each card's picture is under 400 pixels each way.
            QVERIFY(card.width() < 400 && card.height() < 400);
        }
        // far below one full-size picture per card (1600 x 1200 x 4 bytes each)
        QVERIFY2(b->cachedPictureBytes() < qint64(1600) * 1200 * 4 * 2,
                 qPrintable(QString::number(b->cachedPictureBytes())));
        // 64 MiB is 67,108,864 bytes.
        QVERIFY(b->cachedPictureBytes() <= 64LL * 1024 * 1024);
        b->close();
        w->close();
    }

    // the picture import's hint shows in its menu, where a person hovering the item sees it
    void pictureImportHintShowsInTheMenu() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        const Seeded o = seed(dm);
        QWidget main;
        QPointer<TFrkcsp> w = new TFrkcsp(dm, &main);
        w->show();
        QAction *item = nullptr;
        QMenu *menu = nullptr;
        // Searches each menu of the main menu bar for the picture import item, keeping the item
        // and its menu.
        for (QAction *m : w->MainMenu1->actions())
            for (QAction *a : m->menu()->actions())
                if (a->text() == S("批量导入图片到选中样品")) {
                    item = a;
                    menu = m->menu();
                }
        QVERIFY(item);
        QCOMPARE(item->toolTip(), S("先选中要导入图片的样品"));
        // The menu shows tooltips, so the hint is seen on hover.
        QVERIFY(menu->toolTipsVisible());
        w->close();
    }

    void screenshots() {
        // Skipped unless a screenshot folder is set, since the test only saves pictures.
        if (qgetenv("MX_SCREENSHOT_DIR").isEmpty())
            QSKIP("MX_SCREENSHOT_DIR not set");
        test::TestHome home;
        Tfrdm &dm = home.dm();
        seed(dm);
        test::setOtherOptions(dm, [](OtherSettingsPage &p) {
            p.domestic = true;
            p.sampleTree = true;
        });
        addSampleGroup(dm, "玩具");
        addSampleGroup(dm, "餐具");
        const struct {
            const char *code, *cat, *label;
            QColor colour;
        } pics[] = {{"MX-000101", "01", "A12", QColor(200, 60, 60)},
                    {"MX-000102", "01", "120", QColor(30, 110, 200)},
                    {"MX-000103", "02", "312B", QColor(40, 150, 80)},
                    {"MX-000104", "", "12", QColor(160, 90, 200)},
                    {"MX-000105", "02", "X9", QColor(220, 150, 30)}};
        // Category pictures go into their code's folder, and sample 12, with an empty code, goes
        // straight into the picture folder.
        for (const auto &p : pics)
            writePicture(
                QDir(pictureDir())
                    .filePath(p.cat[0] ? S(p.cat) + S("/") + S(p.code) + S(".jpg") : S(p.code) + S(".jpg")),
                p.colour, S(p.label));
        QWidget main;
        auto *w = new TFrkcsp(dm, &main);
        w->resize(1100, 520);
        w->show();
        w->tv_zb->expandAll();
        // A short wait lets the window lay out and paint before the grab.
        QTest::qWait(50);
        saveShot(w, "kcsp");
        m_prompts.messages.clear();
        w->browseClick();
        auto *b = w->findChild<Tfrkcspimage *>();
        b->show();
        QTest::qWait(50);
        saveShot(b, "kcspimage");
        b->close();
        w->close();
    }
};

// Builds the application object and runs every test slot; the moc include follows, as the
// `Q_OBJECT` class is defined in this file.
QTEST_MAIN(KcspWindows)
#include "test_kcsp_windows.moc"

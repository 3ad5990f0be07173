/*
 * Tests the report list window that an editor opens to choose, preview, design, add, delete and
 * restore layouts for one document kind, over a fresh program folder with the shipped layouts
 * installed. The window's inform, confirm, preview and design members are function hooks. The
 * fixture replaces them so the test answers questions and records preview or design calls as
 * paths; some tests put back the real preview or designer to see what actually opens. Checks look
 * at reportlst rows in the database, files under report and report0, and whether the editor is
 * enabled.
 */
#include "admin/ui/reportlst.h"
#include "data/dm.h"
#include "data/errors.h"
#include "report/engine.h"
#include "report/reportfiles.h"
#include "report/ui/designer.h"
#include "report/ui/designerdoc.h"
#include "report/ui/preview.h"
#include "shell/session.h"
#include "support/testhome.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QtTest>

using namespace mx;

namespace {

// A missing or unreadable file reads as an empty array.
QByteArray readFile(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// QVERIFY in a void helper records the failure and returns from the helper only; the caller
// carries on.
void writeFile(const QString &path, const QByteArray &content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
}

// The list over a fresh program folder, its message boxes answered by the test.
struct ListFixture {
    // Declared first, so the program folder and its database are built before the other members
    // and torn down after them.
    test::TestHome home;
    // Stands in for the printing editor; it is the list's parent and is disabled while the list is
    // open.
    QWidget editor;
    // The window is null until open(). Tests reset it to null after closing the window themselves,
    // because a closed list may be deleted and the destructor must not touch it.
    TFrreportlst *w = nullptr;
    // Holds every inform text and every confirm question, in the order shown.
    QStringList told;
    // Counts confirm questions; answer is what each one returns.
    int asked = 0;
    bool answer = true;
    QStringList previewed, designed;
    QString kind; // the printing editor's document kind
    // The window's own preview hook, kept so a test can restore the real preview.
    std::function<bool(QWidget *, const QString &)> defaultPreview;

    // The default operator is the administrator; other numbers are refused the administrator
    // buttons.
    explicit ListFixture(const QString &billType, const QString &op = QString(kAdministratorNo)) {
        home.dm();
        // The layouts go into report and report0, so seeded rows point at real files.
        installFactoryLayouts(QStringLiteral(MX_SOURCE_REPORT0));
        session().reset();
        session().OperatorNo = op;
        kind = billType;
    }
    ~ListFixture() {
        if (w)
            w->close();
    }
    Connection &conn() { return home.dm().ADOCon; }
    // The file name is stored exactly as given, blanks or "../" included, to test how the list
    // treats it.
    void addRow(const QString &name, const QString &file) {
        conn().exec(
            QStringLiteral("insert into reportlst (reportid, reportname, reportfile) values (:p1, :p2, :p3)"),
            {{QStringLiteral("p1"), kind},
             {QStringLiteral("p2"), name},
             {QStringLiteral("p3"), file}});
    }
    // The default preview must be captured before it is replaced below.
    void open() {
        w = openReportList(&editor, kind);
        defaultPreview = w->preview;
        w->inform = [this](QWidget *, const QString &t) { told << t; };
        w->confirm = [this](QWidget *, const QString &q) {
            ++asked;
            told << q;
            return answer;
        };
        w->preview = [this](QWidget *, const QString &path) {
            previewed << path;
            return true;
        };
        w->design = [this](QWidget *, const QString &path) { designed << path; };
    }
    // Column 0 holds the layout name and column 1 the file name.
    QAbstractItemModel *model() const { return w->DBGrid1->model(); }
    QStringList files() const {
        QStringList f;
        for (int r = 0; r < model()->rowCount(); ++r)
            f << model()->index(r, 1).data().toString();
        return f;
    }
    // Makes the row of a layout file current (compared trimmed).
    bool choose(const QString &file) {
        for (int r = 0; r < model()->rowCount(); ++r)
            if (model()->index(r, 1).data().toString().trimmed() == file.trimmed()) {
                w->DBGrid1->setCurrentIndex(model()->index(r, 0));
                return true;
            }
        return false;
    }
    // Counts in the database rather than the model, so it shows what was actually saved.
    int rows(const QString &billType) {
        return conn()
            .scalar(QStringLiteral("select count(*) from reportlst where reportid=:p1"),
                    {{QStringLiteral("p1"), billType}})
            .toInt();
    }
    QString inUse(const QString &file) const { return home.folder() + QStringLiteral("/report/") + file; }
    QString factory(const QString &file) const { return home.folder() + QStringLiteral("/report0/") + file; }
};

} // namespace

// Each private slot is one test function; QTEST_MAIN runs them in order with a QApplication.
class ReportListTest : public QObject {
    Q_OBJECT
private slots:
    void listsTheRowsOfTheEditorsKind_data();
    void listsTheRowsOfTheEditorsKind();
    void okPreviewsTheTrimmedFileOrSaysItIsMissing();
    void restoreOverwritesAChangedLayout();
    void restoreReportsAMissingFactoryCopy();
    void administratorButtonsRefuseOtherOperators();
    void addAppendsAnEmptyRowThatStays();
    void deleteAsksAndKeepsTheFile();
    void designOpensTheDesignerOnTheRowsFile();
    void designRefusesALinkLeadingOutOfTheFolder();
    void cancelAndEscCloseTheList();
};

// Each row gives a kind and its seeded file names, sorted as the test sorts what is shown.
void ReportListTest::listsTheRowsOfTheEditorsKind_data() {
    QTest::addColumn<QString>("billType");
    QTest::addColumn<QStringList>("files");
    QTest::newRow("quotation") << QStringLiteral("53")
                               << QStringList{QStringLiteral("bjdetail.rmf"),
                                              QStringLiteral("bjdetailpic.rmf")};
    QTest::newRow("export documents")
        << QStringLiteral("51")
        << QStringList{QStringLiteral("contract.rmf"), QStringLiteral("customs.rmf"),
                       QStringLiteral("invoice.rmf"), QStringLiteral("packing.rmf"),
                       QStringLiteral("proforma.rmf")};
}

void ReportListTest::listsTheRowsOfTheEditorsKind() {
    QFETCH(QString, billType);
    QFETCH(QStringList, files);
    ListFixture f(billType);
    f.editor.show();
    f.open();
    QCOMPARE(f.w->windowTitle(), QStringLiteral("选择报表格式"));
    QCOMPARE(f.model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("报表格式"));
    QCOMPARE(f.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("报表文件名"));
    // Stored file names may carry blanks, so they are trimmed and sorted before comparing.
    QStringList shown = f.files();
    for (QString &s : shown)
        s = s.trimmed();
    shown.sort();
    QCOMPARE(shown, files);
    QVERIFY(f.w->DBGrid1->editTriggers() == QAbstractItemView::NoEditTriggers);
    // the row 确定 acts on is shown as chosen
    QCOMPARE(f.w->DBGrid1->currentIndex().row(), 0);
    QCOMPARE(f.w->BitBtnOk->text(), QStringLiteral("确定"));
    QCOMPARE(f.w->BitBtnDelete->text(), QStringLiteral("删除"));
    QCOMPARE(f.w->BitBtnAdd->text(), QStringLiteral("增加"));
    QCOMPARE(f.w->BitBtnDesign->text(), QStringLiteral("设计"));
    QCOMPARE(f.w->BitBtnRestore->text(), QStringLiteral("恢复"));

    // the editor waits while the list is open
    QVERIFY(!f.editor.isEnabled());
    f.w->close();
    f.w = nullptr;
    QVERIFY(f.editor.isEnabled());
    QVERIFY(!frdm()->Aqreportlst->isActive());
}

void ReportListTest::okPreviewsTheTrimmedFileOrSaysItIsMissing() {
    ListFixture f(QStringLiteral("53"));
    // x.rmf one level up holds a real layout, so the refusal of "../x.rmf" below can only come
    // from the path.
    writeFile(f.home.folder() + QStringLiteral("/x.rmf"),
              readFile(f.factory(QStringLiteral("bjdetail.rmf"))));
    f.addRow(QStringLiteral("带空格"), QStringLiteral("  bjdetailpic.rmf "));
    f.addRow(QStringLiteral("未建立"), QStringLiteral("missing.rmf"));
    f.addRow(QStringLiteral("上一级"), QStringLiteral("../x.rmf"));
    f.open();

    struct Case {
        const char *file;
        bool previews;
    } cases[] = {{"  bjdetailpic.rmf ", true}, {"missing.rmf", false}, {"../x.rmf", false}};
    for (const Case &c : cases) {
        f.previewed.clear();
        f.told.clear();
        QVERIFY(f.choose(QString::fromUtf8(c.file)));
        f.w->BitBtnOk->click();
        if (c.previews) {
            // The padded stored name is previewed from its trimmed path inside report.
            QCOMPARE(f.previewed, QStringList{f.inUse(QStringLiteral("bjdetailpic.rmf"))});
            QVERIFY(f.told.isEmpty());
        } else {
            QVERIFY(f.previewed.isEmpty());
            QCOMPARE(f.told, QStringList{QStringLiteral("报表文件不存在,请先建立报表文件.")});
        }
    }

    // a double click acts as 确定, and the list stays open
    f.previewed.clear();
    QVERIFY(f.choose(QStringLiteral("bjdetail.rmf")));
    f.w->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.w));
    // The signal is emitted directly, so no mouse position or focus is involved.
    emit f.w->DBGrid1->doubleClicked(f.w->DBGrid1->currentIndex());
    QCOMPARE(f.previewed, QStringList{f.inUse(QStringLiteral("bjdetail.rmf"))});
    QVERIFY(f.w->isVisible());

    // the engine's preview prints the chosen file over the datasets the editor pointed
    frdm()->AQbjdetail->setSql(QStringLiteral("select * from bjdetail"));
    frdm()->AQbjdetail->open();
    report::pointReportDataset(1, frdm()->AQbjdetail);
    f.w->preview = f.defaultPreview;
    QString shownFile;
    bool linesBound = false;
    // The preview is modal and click() blocks until it closes, so a zero-delay timer runs inside
    // its event loop to inspect and close it; QTRY_VERIFY waits until the preview has appeared.
    QTimer::singleShot(0, [&] {
        QTRY_VERIFY(qobject_cast<report::ReportPreview *>(QApplication::activeModalWidget()));
        auto *p = qobject_cast<report::ReportPreview *>(QApplication::activeModalWidget());
        shownFile = p->report().fileName();
        auto *src =
            dynamic_cast<report::DatasetSource *>(p->report().data().source(QStringLiteral("RMDBDataSet1")));
        linesBound = src && src->dataset() == frdm()->AQbjdetail;
        p->close();
    });
    f.w->BitBtnOk->click();
    QCOMPARE(shownFile, f.inUse(QStringLiteral("bjdetail.rmf")));
    QVERIFY(linesBound);

    // a file that is there but is no layout goes to the error window, and nothing is shown
    writeFile(f.inUse(QStringLiteral("bjdetail.rmf")), "not a layout");
    // Static so the captureless lambda passed to setErrorHook can reach it.
    static QStringList errors;
    errors.clear();
    setErrorHook([](const std::exception &e, const QString &) { errors << QString::fromUtf8(e.what()); });
    f.told.clear();
    f.w->BitBtnOk->click();
    // The hook is cleared so later errors are not collected here.
    setErrorHook(nullptr);
    // Exactly one error reaches the hook, with no inform message and no preview left open.
    QCOMPARE(errors.size(), 1);
    QVERIFY(f.told.isEmpty());
    QVERIFY(!QApplication::activeModalWidget());
}

void ReportListTest::restoreOverwritesAChangedLayout() {
    ListFixture f(QStringLiteral("51"));
    const QString file = QStringLiteral("invoice.rmf");
    writeFile(f.inUse(file), "changed by the administrator");
    f.open();
    QVERIFY(f.choose(file));

    // Cancelling leaves the changed layout as it was and shows only the question.
    f.answer = false; // Cancel
    f.w->BitBtnRestore->click();
    QCOMPARE(f.told, QStringList{QStringLiteral("是否恢复默认报表?")});
    QCOMPARE(readFile(f.inUse(file)), QByteArray("changed by the administrator"));

    f.answer = true;
    f.told.clear();
    f.w->BitBtnRestore->click();
    QCOMPARE(f.told,
             (QStringList{QStringLiteral("是否恢复默认报表?"), QStringLiteral("默认报表恢复完毕！ ")}));
    QCOMPARE(readFile(f.inUse(file)), readFile(f.factory(file)));
}

void ReportListTest::restoreReportsAMissingFactoryCopy() {
    ListFixture f(QStringLiteral("51"));
    const QString file = QStringLiteral("packing.rmf");
    writeFile(f.inUse(file), "mine");
    // With the factory copy gone, and a second row leading out to a same-named file, both rows
    // must end in the same message and leave the layout in use untouched.
    QVERIFY(QFile::remove(f.factory(file)));
    f.addRow(QStringLiteral("上一级"), QStringLiteral("../packing.rmf"));
    writeFile(f.home.folder() + QStringLiteral("/packing.rmf"), "outside");
    f.open();
    for (const QString &row : {file, QStringLiteral("../packing.rmf")}) {
        f.told.clear();
        QVERIFY(f.choose(row));
        f.w->BitBtnRestore->click();
        // value(1) is the message after the confirm question; it returns an empty string when
        // there is none, so the comparison fails instead of reading out of range.
        QCOMPARE(f.told.value(1), QStringLiteral("请检查本系统的默认报表是否存在！ "));
        QCOMPARE(readFile(f.inUse(file)), QByteArray("mine"));
    }
}

// Operator "001" is not the administrator; each of the four buttons only tells the no-rights
// message, so nothing is asked, designed, deleted, added or restored.
void ReportListTest::administratorButtonsRefuseOtherOperators() {
    ListFixture f(QStringLiteral("53"), QStringLiteral("001"));
    const QByteArray before = readFile(f.inUse(QStringLiteral("bjdetail.rmf")));
    writeFile(f.inUse(QStringLiteral("bjdetail.rmf")), "changed");
    f.open();
    QVERIFY(f.choose(QStringLiteral("bjdetail.rmf")));
    for (QPushButton *b : {f.w->BitBtnDelete, f.w->BitBtnAdd, f.w->BitBtnDesign, f.w->BitBtnRestore}) {
        f.told.clear();
        b->click();
        QCOMPARE(f.told, QStringList{QStringLiteral("该用户无权使用此功能！")});
    }
    QCOMPARE(f.asked, 0);
    QVERIFY(f.designed.isEmpty());
    QCOMPARE(f.rows(QStringLiteral("53")), 2);
    QCOMPARE(readFile(f.inUse(QStringLiteral("bjdetail.rmf"))), QByteArray("changed"));
    // Shows that the file really was changed, so the unchanged content above proves restore did
    // not run.
    QVERIFY(before != "changed");
    QVERIFY(f.w->DBGrid1->editTriggers() == QAbstractItemView::NoEditTriggers);

    // previewing is everyone's
    f.w->BitBtnOk->click();
    QCOMPARE(f.previewed.size(), 1);
}

// Adding writes a row to the database at once (5 to 6 for kind 51) and makes the grid editable,
// with the new row's empty name cell current.
void ReportListTest::addAppendsAnEmptyRowThatStays() {
    ListFixture f(QStringLiteral("51"));
    f.open();
    f.w->show();
    f.w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.w));
    f.w->BitBtnAdd->click();
    QVERIFY(f.told.isEmpty());
    QCOMPARE(f.rows(QStringLiteral("51")), 6);
    QCOMPARE(f.model()->rowCount(), 6);
    QVERIFY(f.w->DBGrid1->editTriggers() != QAbstractItemView::NoEditTriggers);
    const QModelIndex at = f.w->DBGrid1->currentIndex();
    QVERIFY(at.isValid());
    QCOMPARE(at.column(), 0);
    QVERIFY(f.model()->index(at.row(), 1).data().toString().trimmed().isEmpty());

    // what the administrator types goes into the new row: the name cell is open for typing,
    // and Tab posts it and opens the file name
    QWidget *cell = QApplication::focusWidget();
    // The focused widget must be a cell editor inside the grid, not the grid itself.
    QVERIFY(cell && cell != f.w->DBGrid1 && f.w->DBGrid1->isAncestorOf(cell));
    QTest::keyClicks(cell, QStringLiteral("Invoice B"));
    QTest::keyClick(cell, Qt::Key_Tab);
    QCOMPARE(f.w->DBGrid1->currentIndex(), f.model()->index(at.row(), 1));
    QCOMPARE(f.model()->index(at.row(), 0).data().toString(), QStringLiteral("Invoice B"));
    // The file name is set through the model, and the query checks that both cells reached the
    // same stored row.
    QVERIFY(f.model()->setData(f.model()->index(at.row(), 1), QStringLiteral("invoice2.rmf")));
    QCOMPARE(f.conn()
                 .scalar(QStringLiteral("select reportname from reportlst where reportfile=:p1"),
                         {{QStringLiteral("p1"), QStringLiteral("invoice2.rmf")}})
                 .toString()
                 .trimmed(),
             QStringLiteral("Invoice B"));

    // a double click on another row still previews it as 确定 does, and opens no cell
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(f.choose(QStringLiteral("invoice.rmf")));
    const QModelIndex invoice = f.w->DBGrid1->currentIndex();
    QVERIFY(f.choose(QStringLiteral("packing.rmf")));
    const QPoint spot = f.w->DBGrid1->visualRect(invoice).center();
    QTest::mouseClick(f.w->DBGrid1->viewport(), Qt::LeftButton, {}, spot);
    QTest::mouseDClick(f.w->DBGrid1->viewport(), Qt::LeftButton, {}, spot);
    QCOMPARE(f.told, QStringList());
    QCOMPARE(f.previewed, QStringList{f.inUse(QStringLiteral("invoice.rmf"))});
    QWidget *focused = QApplication::focusWidget();
    QVERIFY(!focused || focused == f.w->DBGrid1 || !f.w->DBGrid1->isAncestorOf(focused));
    f.previewed.clear();

    // a second row left empty stays when the list closes; what is typed in its open cell too
    f.w->BitBtnAdd->click();
    cell = QApplication::focusWidget();
    QVERIFY(cell && cell != f.w->DBGrid1 && f.w->DBGrid1->isAncestorOf(cell));
    QTest::keyClicks(cell, QStringLiteral("Draft"));
    f.w->close();
    f.w = nullptr;
    QCOMPARE(f.rows(QStringLiteral("51")), 7);
    QCOMPARE(f.conn()
                 .scalar(QStringLiteral("select count(*) from reportlst where reportname=:p1"),
                         {{QStringLiteral("p1"), QStringLiteral("Draft")}})
                 .toInt(),
             1);
    QCOMPARE(f.conn()
                 .scalar(QStringLiteral(
                             "select count(*) from reportlst where reportid=:p1 and (reportfile is null or "
                             "reportfile='')"),
                         {{QStringLiteral("p1"), QStringLiteral("51")}})
                 .toInt(),
             1);
}

// Cancelling keeps both rows. Confirming deletes only the row, leaves its file on disk and leaves
// the other kind's 5 rows alone.
void ReportListTest::deleteAsksAndKeepsTheFile() {
    ListFixture f(QStringLiteral("53"));
    f.open();
    QVERIFY(f.choose(QStringLiteral("bjdetailpic.rmf")));
    f.answer = false;
    f.w->BitBtnDelete->click();
    QCOMPARE(f.told, QStringList{QStringLiteral("确实要删除记录吗?")});
    QCOMPARE(f.rows(QStringLiteral("53")), 2);

    f.answer = true;
    f.w->BitBtnDelete->click();
    QCOMPARE(f.rows(QStringLiteral("53")), 1);
    QCOMPARE(f.files(), QStringList{QStringLiteral("bjdetail.rmf")});
    QVERIFY(QFile::exists(f.inUse(QStringLiteral("bjdetailpic.rmf"))));
    QCOMPARE(f.rows(QStringLiteral("51")), 5);
}

void ReportListTest::designOpensTheDesignerOnTheRowsFile() {
    ListFixture f(QStringLiteral("53"));
    // " new.rmf " has no file yet, and "../x.rmf" leads out of the folder.
    f.addRow(QStringLiteral("新样式"), QStringLiteral(" new.rmf "));
    f.addRow(QStringLiteral("上一级"), QStringLiteral("../x.rmf"));
    f.open();
    QVERIFY(f.choose(QStringLiteral("bjdetail.rmf")));
    f.w->BitBtnDesign->click();
    QCOMPARE(f.designed, QStringList{f.inUse(QStringLiteral("bjdetail.rmf"))});

    // a name that leads out of the folder is refused like a missing file
    f.designed.clear();
    QVERIFY(f.choose(QStringLiteral("../x.rmf")));
    f.w->BitBtnDesign->click();
    QVERIFY(f.designed.isEmpty());
    QCOMPARE(f.told, QStringList{QStringLiteral("报表文件不存在,请先建立报表文件.")});

    // the real designer opens modally on a file not yet made, and saving creates it
    QVERIFY(f.choose(QStringLiteral("new.rmf")));
    // The real designer is modal, so a zero-delay timer inspects it, saves the document and closes
    // it while click() waits.
    f.w->design = [](QWidget *parent, const QString &path) { designReportFile(path, parent); };
    QString openedOn;
    QTimer::singleShot(0, [&] {
        QTRY_VERIFY(qobject_cast<report::ReportDesigner *>(QApplication::activeModalWidget()));
        auto *d = qobject_cast<report::ReportDesigner *>(QApplication::activeModalWidget());
        openedOn = d->document()->path();
        d->actSave->trigger();
        d->close();
    });
    f.w->BitBtnDesign->click();
    // The designer opens on the trimmed path inside report, and saving creates the file there.
    QCOMPARE(openedOn, f.inUse(QStringLiteral("new.rmf")));
    QVERIFY(QFile::exists(f.inUse(QStringLiteral("new.rmf"))));
}

// A layout name that is a symbolic link out of the report folder: the designer would write
// through it, so 设计 refuses it as loading does; a dangling link as well.
void ReportListTest::designRefusesALinkLeadingOutOfTheFolder() {
    ListFixture f(QStringLiteral("53"));
    const QString outside = f.home.folder() + QStringLiteral("/outside.rmf");
    writeFile(outside, QByteArray("keep"));
    QVERIFY(QFile::link(outside, f.inUse(QStringLiteral("x.rmf"))));
    QVERIFY(QFile::link(f.home.folder() + QStringLiteral("/works/gone.rmf"), f.inUse(QStringLiteral("dangling.rmf"))));
    f.addRow(QStringLiteral("链接"), QStringLiteral("x.rmf"));
    f.addRow(QStringLiteral("断链"), QStringLiteral("dangling.rmf"));
    f.open();
    for (const QString &file : {QStringLiteral("x.rmf"), QStringLiteral("dangling.rmf")}) {
        f.told.clear();
        f.designed.clear();
        QVERIFY(f.choose(file));
        f.w->BitBtnDesign->click();
        QVERIFY2(f.designed.isEmpty(), qPrintable(file));
        QCOMPARE(f.told, QStringList{QStringLiteral("报表文件不存在,请先建立报表文件.")});
    }
    // with the real designer nothing is written through the link either
    f.w->design = [](QWidget *parent, const QString &path) { designReportFile(path, parent); };
    QVERIFY(f.choose(QStringLiteral("x.rmf")));
    f.w->BitBtnDesign->click();
    QCOMPARE(readFile(outside), QByteArray("keep"));
    QVERIFY(!QFile::exists(f.home.folder() + QStringLiteral("/works/gone.rmf")));
}

// 取消 and Esc close the list like its close box; Esc in a cell being typed only leaves the cell.
void ReportListTest::cancelAndEscCloseTheList() {
    // Each pass builds a fresh fixture, one closing by 取消 and one by Esc.
    for (const bool esc : {false, true}) {
        ListFixture f(QStringLiteral("51"));
        f.open();
        f.w->show();
        f.w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.w));
        QVERIFY(!f.editor.isEnabled());
        // QPointer turns null when the window is deleted, which is how the close is detected.
        QPointer<TFrreportlst> w(f.w);
        if (esc) {
            f.w->BitBtnAdd->click();
            QWidget *cell = QApplication::focusWidget();
            QVERIFY(cell && cell != f.w->DBGrid1 && f.w->DBGrid1->isAncestorOf(cell));
            // Esc inside a cell only leaves the cell, so the window must still be visible; the
            // second Esc on the grid closes it.
            QTest::keyClick(cell, Qt::Key_Escape);
            QVERIFY(w && w->isVisible());
            QTest::keyClick(f.w->DBGrid1, Qt::Key_Escape);
        } else {
            QPushButton *cancel = nullptr;
            for (QPushButton *b : f.w->findChildren<QPushButton *>())
                if (b->text() == QStringLiteral("取消"))
                    cancel = b;
            QVERIFY(cancel);
            // When MX_SCREENSHOT_DIR is set, a picture of the list is saved there before it
            // closes.
            if (const QByteArray dir = qgetenv("MX_SCREENSHOT_DIR"); !dir.isEmpty())
                f.w->grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/reportlst.png"));
            QTest::mouseClick(cancel, Qt::LeftButton);
        }
        // Deletion happens after the close returns, so the check waits for it.
        QTRY_VERIFY(w.isNull());
        f.w = nullptr;
        QVERIFY(f.editor.isEnabled());
        QVERIFY(!f.home.dm().Aqreportlst->isActive());
        // the row added before Esc stays, as on any close
        QCOMPARE(f.rows(QStringLiteral("51")), esc ? 6 : 5);
    }
}

// The moc output is included because the test class with Q_OBJECT is declared in this file.
QTEST_MAIN(ReportListTest)
#include "test_reportlst.moc"

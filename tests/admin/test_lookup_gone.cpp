// A lookup page's 保存 in change mode on a row another PC deleted meanwhile: refused with the
// message every other save gives, nothing written, the list shown again.
#include "admin/ui/admindialogs.h"
#include "admin/ui/config.h"
#include "admin/ui/lookuppage.h"
#include "data/dm.h"
#include "data/errors.h"
#include "shell/session.h"
#include "support/modal.h"
#include "support/testhome.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

using namespace mx;

namespace {

// Records every text passed to message or okCancel in messages, and answers okCancel with true so
// any confirmation the page asks for goes ahead. The picture, BMP and folder choosers return empty
// strings.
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

// Collects the what() text of each exception handed to the error hook. The test can then prove
// that nothing besides the one expected refusal reached the user.
QStringList g_errors;
void captureError(const std::exception &e, const QString &) { g_errors << QString::fromUtf8(e.what()); }

// Writes a PNG of the widget only when MX_SCREENSHOT_DIR is set. Without it the call does nothing,
// so ordinary runs leave no files behind.
void saveShot(QWidget *w, const char *name) {
    const QByteArray dir = qgetenv("MX_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        w->grab().save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + QString::fromLatin1(name) + QStringLiteral(".png"));
}

// A click on the grid row that shows this key.
void clickRowOf(LookupPage *p, Dataset &ds, const QString &key) {
    // QVERIFY fails the test and leaves this helper if the key is not in the dataset. After
    // locate, recNo is taken as the grid row, and the click lands in the centre of that row's
    // first cell.
    QVERIFY(ds.locate(QStringLiteral("intno"), key));
    QTableView *g = p->DBGrid1;
    const QRect cell = g->visualRect(g->model()->index(ds.recNo(), 0));
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cell.center());
}

} // namespace

class LookupGone : public QObject {
    Q_OBJECT
    FakeDialogs fake;
    test::RecordingPrompts prompts;

private slots:
    // Fresh fakes and a cleared g_errors before each test keep messages from an earlier test out
    // of this one's checks.
    void init() {
        fake = FakeDialogs();
        AdminDialogs::install(&fake);
        prompts = test::RecordingPrompts();
        Prompts::install(&prompts);
        g_errors.clear();
        setErrorHook(&captureError);
        session().reset();
        session().rmxm = QStringLiteral("管理员");
    }
    // Uninstalls the hooks so later code does not write into this object's fakes after the test
    // ends.
    void cleanup() {
        setErrorHook(nullptr);
        AdminDialogs::install(nullptr);
        Prompts::install(nullptr);
        session().reset();
    }

    void saveOfARowDeletedByAnotherPcIsRefused() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        c.exec(QStringLiteral("delete from hbzl")); // the new office's RMB deleted: the two added are all
        auto *w = new Tfrconfig(dm);
        w->show();
        w->showPage(Tfrconfig::CurrencyPage);
        LookupPage *p = w->lookupPage(Tfrconfig::CurrencyPage);
        // The hbzl table is empty, so these two adds get keys 0000000001 for USD and 0000000002
        // for EUR.
        for (const char *name : {"USD", "EUR"}) {
            QTest::mouseClick(p->BtnAdd, Qt::LeftButton);
            QLineEdit *box = p->box(QStringLiteral("allname"));
            box->clear();
            QTest::keyClicks(box, QString::fromLatin1(name));
            QTest::mouseClick(p->BtnSave, Qt::LeftButton);
        }
        QCOMPARE(c.scalar(QStringLiteral("select count(*) from hbzl")).toInt(), 2);
        clickRowOf(p, p->dataset(), QStringLiteral("0000000001"));
        QCOMPARE(p->box(QStringLiteral("allname"))->text(), QStringLiteral("USD"));
        // another PC deletes the row shown
        c.exec(QStringLiteral("delete from hbzl where intno='0000000001'"));
        QLineEdit *name = p->box(QStringLiteral("name"));
        name->clear();
        QTest::keyClicks(name, QStringLiteral("US"));
        // Cleared here so that said holds only what the refused save reports.
        fake.messages.clear();
        prompts.messages.clear();
        QTest::mouseClick(p->BtnSave, Qt::LeftButton);
        // Joining all three channels and expecting a single entry shows that the refusal was given
        // exactly once and that no other prompt or error appeared.
        const QStringList said = fake.messages + prompts.messages + g_errors;
        QCOMPARE(said, QStringList{QStringLiteral("该记录已被其他用户删除或修改,请刷新后重试!")});
        // One row still counts: the save in change mode did not insert the deleted row again.
        QCOMPARE(c.scalar(QStringLiteral("select count(*) from hbzl")).toInt(), 1);
        // the page lists what is left
        QCOMPARE(p->dataset().recordCount(), 1);
        saveShot(w, "lookup_row_gone");
        // The one row left is EUR under key 0000000002, and the page's dataset sits on it.
        QCOMPARE(p->dataset().value(QStringLiteral("allname")).toString().trimmed(), QStringLiteral("EUR"));
        w->close();
        delete w;
    }
};

QTEST_MAIN(LookupGone)
#include "test_lookup_gone.moc"

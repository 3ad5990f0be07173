// The backup/restore window: its default folder, and a restore of an office's file with the
// progress shown while it runs.
#include "officefixture.h"

#include "admin/backup.h"
#include "admin/ui/copydir.h"
#include "data/dm.h"
#include "support/testhome.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace mx;
using namespace mx::test;

namespace {

struct Answers {
    QStringList log;
    OperatorPrompts prompts() {
        OperatorPrompts p;
        p.confirm = [this](const QString &q) {
            log << QStringLiteral("confirm:") + q;
            return true;
        };
        p.inform = [this](const QString &t) { log << QStringLiteral("inform:") + t; };
        p.warn = p.inform;
        p.error = p.inform;
        return p;
    }
};

} // namespace

class BackupWindows : public QObject {
    Q_OBJECT
private slots:
    void opensAtTheBackupFolderWhateverItsCase();
    void restoreOfAnOfficeFileShowsItsProgress();
};

void BackupWindows::opensAtTheBackupFolderWhateverItsCase() {
    for (const QString &existing : {QString(), QStringLiteral("bak")}) {
        TestHome home;
        home.dm();
        if (!existing.isEmpty())
            QDir(home.folder()).mkdir(existing);
        auto *w = new Tfrcopydir;
        QPointer<Tfrcopydir> guard(w);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        const QString expected = home.folder() + QLatin1Char('/') + (existing.isEmpty() ? QStringLiteral("BAK") : existing);
        QCOMPARE(w->Edit1->text(), QDir::toNativeSeparators(expected));
        QVERIFY(QDir(expected).exists());
        QStringList folders = QDir(home.folder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        folders.removeAll(QStringLiteral("works"));
        QCOMPARE(folders.size(), 1); // no second spelling beside it
        QTest::mouseClick(w->Button4, Qt::LeftButton);
        QTRY_VERIFY(guard.isNull());
    }
}

void BackupWindows::restoreOfAnOfficeFileShowsItsProgress() {
    TestHome home;
    Tfrdm &dm = home.dm();
    dm.ADOCon.exec(QStringLiteral("insert into customer (intno, id, name) values ('009999', 'OLD', '旧')"));
    QTemporaryDir officeDir;
    const QString bak = officeDir.path() + QStringLiteral("/BAK");
    QStringList officeRows;
    {
        Connection office(QStringLiteral("office"));
        openOffice(office, officeDir.path() + QStringLiteral("/works/mxdb.db"));
        fillOffice(office);
        QVERIFY(backupDatabase(office, bak).ok);
        officeRows = tableRows(office, QStringLiteral("outlist")) + tableRows(office, QStringLiteral("customer"));
    }

    QWidget owner;
    owner.setEnabled(false);
    auto *w = new Tfrcopydir(&owner);
    QPointer<Tfrcopydir> guard(w);
    Answers a;
    w->prompts = a.prompts();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    w->setFolder(bak);

    // what the progress dialog shows while the restore runs
    QString label;
    int shownValue = -1;
    bool visible = false;
    QTimer probe;
    probe.setInterval(0);
    bool midway = false;
    connect(&probe, &QTimer::timeout, this, [&] {
        auto *p = w->findChild<QProgressDialog *>(QStringLiteral("restoreProgress"));
        if (!p || !p->isVisible() || midway)
            return;
        if (!visible) {
            visible = true;
            label = p->labelText();
            shownValue = p->value();
        }
        // the picture: the window with the dialog over it, best while the work is under way
        midway = p->value() > 0 && p->value() < 1000;
        QPixmap both = w->grab();
        QPainter painter(&both);
        painter.drawPixmap(QPoint((both.width() - p->width()) / 2, (both.height() - p->height()) / 2), p->grab());
        painter.end();
        const QString dir = qEnvironmentVariable("MARVIX_SCREENSHOTS");
        if (!dir.isEmpty()) {
            QDir().mkpath(dir);
            both.save(dir + (dm.ADOCon.isPostgres() ? QStringLiteral("/restore_progress_pg.png") : QStringLiteral("/restore_progress.png")));
        }
    });
    probe.start();
    QTest::mouseClick(w->Button2, Qt::LeftButton);
    probe.stop();

    QVERIFY(a.log.size() >= 3);
    QCOMPARE(a.log.at(1), QStringLiteral("confirm:是否进行数据恢复?"));
    QCOMPARE(a.log.last(), QStringLiteral("inform:数据恢复完毕！ "));
    QVERIFY(visible);
    QCOMPARE(label, QStringLiteral("正在恢复数据,请稍候……"));
    QVERIFY(shownValue >= 0 && shownValue <= 1000);
    QCOMPARE(tableRows(dm.ADOCon, QStringLiteral("outlist")) + tableRows(dm.ADOCon, QStringLiteral("customer")), officeRows);
    QVERIFY(dm.ATcompany->isActive());
    QTRY_VERIFY(guard.isNull());
    QVERIFY(owner.isEnabled());
}

QTEST_MAIN(BackupWindows)
#include "test_backupwindows.moc"

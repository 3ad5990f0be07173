// What the backup, restore and compaction windows and the error window say on a full disk and
// with the server gone, and the folder the backup window opens on.
#include "admin/backup.h"
#include "admin/ui/copydir.h"
#include "admin/ui/pack.h"
#include "data/dm.h"
#include "data/errors.h"
#include "shell/ui/MyErrorMessage.h"
#include "support/modal.h"
#include "support/serveradmin.h"
#include "support/testhome.h"

#include <QDir>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

using namespace mx;
using namespace mx::test;

namespace {

// Every file this process writes stops at `bytes` while it lives, as on a disk without room.
class FullDisk {
public:
    explicit FullDisk(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldSignal = ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{bytes, m_old.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FullDisk() {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        ::signal(SIGXFSZ, m_oldSignal);
    }

private:
    rlimit m_old{};
    sighandler_t m_oldSignal = SIG_DFL;
};

// Whether a text carries words of the engines or of Qt, which the operator cannot read.
bool hasEnglishWords(const QString &text) {
    static const QRegularExpression words(QStringLiteral("[A-Za-z]{4,}"));
    QString rest = text;
    rest.remove(QDir::toNativeSeparators(QDir::tempPath()));
    // paths are the operator's own
    static const QRegularExpression paths(QStringLiteral("(/[^\\s,:：]+)+"));
    rest.remove(paths);
    return rest.contains(words);
}

struct Answers {
    QStringList log;
    OperatorPrompts prompts() {
        OperatorPrompts p;
        p.confirm = [this](const QString &q) {
            log << QStringLiteral("confirm:") + q;
            return true;
        };
        p.inform = [this](const QString &t) { log << QStringLiteral("inform:") + t; };
        p.warn = [this](const QString &t) { log << QStringLiteral("warn:") + t; };
        p.error = [this](const QString &t) { log << QStringLiteral("error:") + t; };
        return p;
    }
};

// The errors that reach the error window while it lives.
struct ReportedErrors {
    static QStringList &list() {
        static QStringList l;
        return l;
    }
    ReportedErrors() {
        list().clear();
        setErrorHook([](const std::exception &e, const QString &) { list() << QString::fromUtf8(e.what()); });
    }
    ~ReportedErrors() { setErrorHook(nullptr); }
};

void grab(QWidget *w, const QString &name) {
    const QString dir = qEnvironmentVariable("MX_SHOTS");
    if (!dir.isEmpty())
        w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace

class BackupMessages : public QObject {
    Q_OBJECT
private slots:
    void theBackupWindowOpensOnTheFolderLastChosen();
    void compactionOnAFullDiskNamesTheDisk();
    void theExitBackupOnAFullDiskNamesTheDisk();
    void theExitBackupNamesTheServerThatIsDown();
    void backupWithTheServerDownSaysSoInFrontOfTheWindow();
    void theErrorWindowShowsTheWholeText();
};

void BackupMessages::theBackupWindowOpensOnTheFolderLastChosen() {
    TestHome home;
    home.dm();
    const QString usb = home.folder() + QStringLiteral("/usb");
    QVERIFY(QDir().mkpath(usb));
    auto *w = new Tfrcopydir;
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QTRY_COMPARE(w->Edit1->text(), QDir::toNativeSeparators(home.folder() + QStringLiteral("/BAK")));
    // the operator clicks the folder beside BAK in the list
    auto *model = qobject_cast<QFileSystemModel *>(w->DirectoryListBox1->model());
    QVERIFY(model);
    QTRY_VERIFY(model->index(usb).isValid() && !w->DirectoryListBox1->visualRect(model->index(usb)).isEmpty());
    const QRect r = w->DirectoryListBox1->visualRect(model->index(usb));
    QTest::mouseClick(w->DirectoryListBox1->viewport(), Qt::LeftButton, {}, r.center());
    QTRY_COMPARE(w->Edit1->text(), QDir::toNativeSeparators(usb));
    QPointer<Tfrcopydir> gone(w);
    QTest::mouseClick(w->Button4, Qt::LeftButton); // 取消
    QTRY_VERIFY(gone.isNull());

    // opened again, it shows that folder, and 开始恢复 would read it
    auto *again = new Tfrcopydir;
    again->show();
    QVERIFY(QTest::qWaitForWindowExposed(again));
    QTest::qWait(200);
    QCOMPARE(again->Edit1->text(), QDir::toNativeSeparators(usb));
    QCOMPARE(again->folder(), usb);
    grab(again, QStringLiteral("copydir-last-folder"));
    again->close();
}

void BackupMessages::compactionOnAFullDiskNamesTheDisk() {
    if (testEngineIsPostgres())
        QSKIP("the server keeps its own files");
    TestHome home;
    Tfrdm &dm = home.dm();
    // enough rows that the rebuilt file does not fit
    {
        Transaction t(dm.ADOCon);
        for (int i = 0; i < 400; ++i)
            dm.ADOCon.exec(QStringLiteral("insert into customer (intno, name, remark) values (:p1, :p2, :p3)"),
                           {{QStringLiteral("p1"), QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0'))},
                            {QStringLiteral("p2"), QStringLiteral("客户%1").arg(i)},
                            {QStringLiteral("p3"), QString(300, QLatin1Char('x'))}});
        t.commit();
    }
    dm.ADOCon.scalar(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    RecordingPrompts shown;
    Prompts::install(&shown);
    auto *w = new Tfrpack;
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    {
        FullDisk full(64 * 1024);
        QTest::mouseClick(w->ToolButton1, Qt::LeftButton); // 压缩整理
    }
    Prompts::install(nullptr);
    QCOMPARE(shown.messages.size(), 1);
    const QString said = shown.messages.first();
    const QString works = QDir::toNativeSeparators(home.folder() + QStringLiteral("/works"));
    QVERIFY2(said.startsWith(QStringLiteral("压缩数据库失败")), qPrintable(said));
    QVERIFY2(said.contains(QStringLiteral("磁盘空间不足")) && said.contains(works), qPrintable(said));
    QVERIFY2(!said.contains(QStringLiteral("可能此数据库正在被其他程序打开")), qPrintable(said));
    QVERIFY2(!hasEnglishWords(said), qPrintable(said));
    QVERIFY2(!hasEnglishWords(w->Label1->text()), qPrintable(w->Label1->text()));
    grab(w, QStringLiteral("pack-full-disk"));
    // the connection is back and the data as it was
    QVERIFY(dm.ADOCon.isOpen());
    QCOMPARE(dm.ADOCon.scalar(QStringLiteral("select count(*) from customer")).toInt(), 400);
    // the engine's own words are in the error log
    QVERIFY(dm.ADOCon.scalar(QStringLiteral("select count(*) from apperror where name = 'Tfrpack'")).toInt() >= 1);
    w->close();
}

void BackupMessages::theExitBackupOnAFullDiskNamesTheDisk() {
    if (testEngineIsPostgres())
        QSKIP("the server's dump is tested with the server down");
    TestHome home;
    Tfrdm &dm = home.dm();
    const DbSettings s = dm.ADOCon.settings();
    dm.ADOCon.close(); // as at the exit: the working file's side files are gone
    ExitBackupResult r;
    {
        FullDisk full(16 * 1024);
        r = exitBackup(s, home.folder(), QDate(2026, 12, 14));
    }
    QVERIFY(!r.ok);
    const QString all = r.messages.join(QLatin1Char('\n'));
    QVERIFY2(r.messages.last().startsWith(backuptext::BackupFailed), qPrintable(all));
    QVERIFY2(r.messages.last().contains(QStringLiteral("磁盘空间不足: 文件夹 ") + QDir::toNativeSeparators(home.folder())),
             qPrintable(all));
    QVERIFY2(!all.contains(QStringLiteral("无法读取所选文件")), qPrintable(all));
    for (const QString &m : r.messages)
        QVERIFY2(!hasEnglishWords(m), qPrintable(m));
}

void BackupMessages::theExitBackupNamesTheServerThatIsDown() {
    TestHome home;
    // a server that does not answer on its port
    DbSettings s;
    s.engine = QStringLiteral("postgres");
    s.host = QStringLiteral("127.0.0.1");
    s.port = 1;
    s.database = QStringLiteral("marvix");
    s.user = QStringLiteral("marvix");
    s.password = QStringLiteral("secret");
    const ExitBackupResult r = exitBackup(s, home.folder(), QDate(2026, 12, 14));
    QVERIFY(!r.ok);
    const QString last = r.messages.last();
    QVERIFY2(last.startsWith(backuptext::BackupFailed), qPrintable(last));
    QVERIFY2(last.contains(QStringLiteral("数据库服务器 127.0.0.1:1")), qPrintable(last));
    // pg_dump's own words stay in the log
    QVERIFY2(!hasEnglishWords(QString(last).remove(s.database)), qPrintable(last));
    QVERIFY(!last.contains(QStringLiteral("secret")));
}

void BackupMessages::backupWithTheServerDownSaysSoInFrontOfTheWindow() {
    if (!testEngineIsPostgres())
        QSKIP("a server that goes away");
    TestHome home;
    Tfrdm &dm = home.dm();
    ServerAdmin admin(home);
    ReportedErrors reported;
    auto *w = new Tfrcopydir;
    Answers a;
    w->prompts = a.prompts();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QPointer<Tfrcopydir> open(w);
    admin.away(true);
    admin.endSessions();
    QTest::mouseClick(w->Button1, Qt::LeftButton); // 开始备份
    admin.away(false);
    const QString all = a.log.join(QLatin1Char('\n'));
    // the result names the server, in the window's own boxes; nothing went to an error window
    // behind it, and the window is gone as after every backup
    QVERIFY2(all.contains(QStringLiteral("inform:") + backuptext::BackupFailed), qPrintable(all));
    QVERIFY2(all.contains(QStringLiteral("无法连接数据库服务器 %1:%2").arg(home.settings().host).arg(home.settings().port)),
             qPrintable(all));
    QVERIFY2(ReportedErrors::list().isEmpty(), qPrintable(ReportedErrors::list().join(QLatin1Char('\n'))));
    QTRY_VERIFY(open.isNull());
}

void BackupMessages::theErrorWindowShowsTheWholeText() {
    TestHome home;
    Tfrdm &dm = home.dm();
    const QString text = QStringLiteral("连接设置文件 /home/office/works/connection.ini 第 3 行:不认识的键 \"path\"。\n"
                                        "可用的键:engine、host、port、database、user、password。\n"
                                        "请改正该文件,然后再试一次;如仍不能连接,请检查服务器是否已经启动。");
    struct Case {
        const char *name;
        bool logWritable;
    } cases[] = {{"logged", true}, {"log-unwritable", false}};
    for (const Case &c : cases) {
        if (!c.logWritable)
            dm.ADOCon.close(); // the log cannot be written: the entry is shown all the same
        TFrm_ErrorMessage win;
        QString shownText, lineText;
        bool gridShown = true, onTop = false;
        QSize boxSize;
        onModal([&](QWidget *m) {
            auto *e = qobject_cast<TFrm_ErrorMessage *>(m);
            QVERIFY(e);
            shownText = e->MessText->toPlainText();
            lineText = e->Mess->text();
            gridShown = e->DBGrid1->isVisible();
            onTop = e->windowFlags() & Qt::WindowStaysOnTopHint;
            boxSize = e->MessText->size();
            grab(e, QStringLiteral("errorwindow-") + QLatin1String(c.name));
            QTest::mouseClick(e->Button1, Qt::LeftButton); // 返回
        });
        win.MyErrorMessage(QStringLiteral("Tfrmain"), DatabaseError(text));
        QCOMPARE(shownText, text);
        QVERIFY(onTop);
        QVERIFY2(boxSize.height() >= win.fontMetrics().lineSpacing() * 5, qPrintable(QString::number(boxSize.height())));
        QCOMPARE(gridShown, c.logWritable);
    }
}

QTEST_MAIN(BackupMessages)
#include "test_backupmessages.moc"

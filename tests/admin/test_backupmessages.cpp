// What the backup, restore and compaction windows and the error window say on a full disk and
// with the server gone, and the folder the backup window opens on.
#include "admin/backup.h"
#include "data/appname.h"
#include "admin/ui/copydir.h"
#include "admin/ui/pack.h"
#include "data/dm.h"
#include "data/errors.h"
#include "data/schema.h"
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
    void theExitBackupRefusesAWorkingFileItCannotCopyOnce_data();
    void theExitBackupRefusesAWorkingFileItCannotCopyOnce();
    void anEmptyOfficeNeverReplacesABackupHoldingOne_data();
    void anEmptyOfficeNeverReplacesABackupHoldingOne();
    void compactionWithNoRoomAtAllLeadsWithTheCause();
    void theServersExitBackupCopiesTheDumpAlone();
    void aServerRestoreAsksForTheOtherPCsToBeClosed();
    void theBackupFolderBoxIsShownReadOnly();
    void aFailedRestoreLeadsWithItsCause_data();
    void aFailedRestoreLeadsWithItsCause();
    void aServerRestoreIsRefusedWhileAnotherPCIsConnected();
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
    // the cause first, the system's own words after it
    QVERIFY2(r.messages.last().endsWith(QLatin1Char('\n') + backuptext::BackupFailed), qPrintable(all));
    QVERIFY2(r.messages.last().startsWith(QStringLiteral("磁盘空间不足: 文件夹 ") + QDir::toNativeSeparators(home.folder())),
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
    QVERIFY2(last.endsWith(QLatin1Char('\n') + backuptext::BackupFailed), qPrintable(last));
    QVERIFY2(last.startsWith(QStringLiteral("无法连接数据库服务器 127.0.0.1:1")), qPrintable(last));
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
    // one box, the cause first
    QVERIFY2(all.contains(QStringLiteral("inform:无法连接数据库服务器 %1:%2").arg(home.settings().host).arg(home.settings().port)),
             qPrintable(all));
    QVERIFY2(a.log.last().endsWith(QLatin1Char('\n') + backuptext::BackupFailed), qPrintable(all));
    QCOMPARE(a.log.filter(backuptext::BackupFailed).size(), 1);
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


namespace {
QByteArray fileBytes(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
void putFile(const QString &path, const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}
int customersIn(const QString &file) {
    Connection c(QStringLiteral("count-") + QFileInfo(file).dir().dirName());
    DbSettings s;
    s.path = file;
    c.open(s);
    return c.scalar(QStringLiteral("select count(*) from customer")).toInt();
}
} // namespace

// A working file the exit backup cannot copy is said once, naming it, and nothing is compacted
// or replaced: the backups and the file stay as they were.
void BackupMessages::theExitBackupRefusesAWorkingFileItCannotCopyOnce_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("says");
    QTest::newRow("bad header") << "header" << QStringLiteral("不是本系统的数据库或文件头已损坏");
    QTest::newRow("a folder in its place") << "folder" << QStringLiteral("是一个文件夹");
    QTest::newRow("a newer version's") << "newer" << QStringLiteral("来自较新版本的程序");
}

void BackupMessages::theExitBackupRefusesAWorkingFileItCannotCopyOnce() {
    if (testEngineIsPostgres())
        QSKIP("the working file is SQLite's");
    QFETCH(QString, kind);
    QFETCH(QString, says);
    TestHome home;
    Tfrdm &dm = home.dm();
    const DbSettings s = dm.ADOCon.settings();
    dm.ADOCon.exec(QStringLiteral("insert into customer (intno, name) values ('000001', '老客户')"));
    QVERIFY(backupDatabase(dm.ADOCon, home.folder() + QStringLiteral("/BAK")).ok);
    if (kind == QLatin1String("newer"))
        dm.ADOCon.exec(QStringLiteral("update schemainfo set version = 999"));
    // free pages, so that a compaction would change the file
    dm.ADOCon.exec(QStringLiteral("create table filler (t text)"));
    dm.ADOCon.exec(QStringLiteral("insert into filler values (:p1)"), {{QStringLiteral("p1"), QString(200000, QLatin1Char('x'))}});
    dm.ADOCon.exec(QStringLiteral("drop table filler"));
    dm.disconnectAll();
    dm.ADOCon.close();
    if (kind == QLatin1String("header")) {
        QByteArray bytes = fileBytes(s.path);
        bytes.replace(0, 16, QByteArray("Not a database!!"));
        putFile(s.path, bytes);
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QFile::remove(s.path));
        QVERIFY(QDir().mkpath(s.path));
    }
    const QByteArray working = QFileInfo(s.path).isFile() ? fileBytes(s.path) : QByteArray();
    const QByteArray bak = fileBytes(home.folder() + QStringLiteral("/BAK/mxdb.db"));

    const ExitBackupResult r = exitBackup(s, home.folder(), QDate(2026, 12, 14));
    QVERIFY(!r.ok);
    const QString all = r.messages.join(QLatin1Char('|'));
    QCOMPARE(r.messages.size(), 1);
    QVERIFY2(r.messages.first().contains(says), qPrintable(all));
    QVERIFY2(r.messages.first().contains(QDir::toNativeSeparators(s.path)), qPrintable(all));
    QVERIFY2(!all.contains(QStringLiteral("无法写入文件夹")) && !all.contains(QStringLiteral("所选")), qPrintable(all));
    QVERIFY2(!all.contains(QStringLiteral("可能此数据库正在被其他程序打开")), qPrintable(all));
    QVERIFY2(!hasEnglishWords(all), qPrintable(all));
    QCOMPARE(fileBytes(home.folder() + QStringLiteral("/BAK/mxdb.db")), bak);
    QVERIFY(!QDir(home.folder() + QStringLiteral("/BAK0")).exists());
    if (kind != QLatin1String("folder"))
        QCOMPARE(fileBytes(s.path), working);
}

// An office holding nothing (a working file that started anew, a new server database) never
// replaces a backup that holds an office, at the exit backup or by 开始备份, whether the office is in
// BAK or only in the day's BAK<d> the exit backup is about to replace; an office with data
// replaces it as always, and so does an empty office where no copy holds one. On both engines.
void BackupMessages::anEmptyOfficeNeverReplacesABackupHoldingOne_data() {
    QTest::addColumn<bool>("exitBackupPath");
    QTest::addColumn<QString>("copyIn"); // the folder that holds the office's copy, "" for none
    QTest::addColumn<bool>("emptied");
    for (const bool exitPath : {true, false}) {
        const char *path = exitPath ? "exit backup" : "开始备份";
        QTest::addRow("%s, new office, office in BAK", path) << exitPath << QStringLiteral("BAK") << true;
        // 14 December 2026 is a Monday: the exit backup's day folder is BAK1
        QTest::addRow("%s, new office, office only in BAK1", path) << exitPath << QStringLiteral("BAK1") << true;
        QTest::addRow("%s, new office, no copy", path) << exitPath << QString() << true;
        QTest::addRow("%s, office with data", path) << exitPath << QStringLiteral("BAK") << false;
    }
}

void BackupMessages::anEmptyOfficeNeverReplacesABackupHoldingOne() {
    QFETCH(bool, exitBackupPath);
    QFETCH(QString, copyIn);
    QFETCH(bool, emptied);
    TestHome home;
    Tfrdm &dm = home.dm();
    const DbSettings s = dm.ADOCon.settings();
    const QString name = backupFileName(s);
    {
        Transaction t(dm.ADOCon);
        for (int i = 1; i <= 60; ++i)
            dm.ADOCon.exec(QStringLiteral("insert into customer (intno, name) values (:p1, :p2)"),
                           {{QStringLiteral("p1"), QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0'))},
                            {QStringLiteral("p2"), QStringLiteral("客户%1").arg(i)}});
        t.commit();
    }
    const QString held = copyIn.isEmpty() ? QString() : home.folder() + QLatin1Char('/') + copyIn;
    if (!held.isEmpty())
        QVERIFY(backupDatabase(dm.ADOCon, held).ok);
    const QByteArray before = held.isEmpty() ? QByteArray() : fileBytes(held + QLatin1Char('/') + name);
    dm.disconnectAll();
    dm.ADOCon.close();
    if (emptied && !s.isPostgres()) {
        // the working file lost, and a new office made in its place
        for (const QString &sfx : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(s.path + sfx);
        Connection fresh(QStringLiteral("fresh"));
        fresh.open(s);
        ensureSchema(fresh);
        fresh.close();
    } else {
        // on the server, an office whose every row is gone is what a new database holds
        dm.ADOCon.open(s);
        dm.ADOCon.exec(emptied ? QStringLiteral("delete from customer")
                               : QStringLiteral("delete from customer where intno > '000050'"));
        dm.ADOCon.close();
    }
    // 开始备份 goes into the folder holding the copy, or BAK
    const QString target = held.isEmpty() ? home.folder() + QStringLiteral("/BAK") : held;
    QStringList said;
    bool ok = false;
    if (exitBackupPath) {
        const ExitBackupResult r = exitBackup(s, home.folder(), QDate(2026, 12, 14));
        said = r.messages;
        ok = r.ok;
    } else {
        dm.ADOCon.open(s);
        auto *w = new Tfrcopydir;
        Answers a;
        w->prompts = a.prompts();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        w->setFolder(target);
        QPointer<Tfrcopydir> open(w);
        QTest::mouseClick(w->Button1, Qt::LeftButton); // 开始备份
        QTRY_VERIFY(open.isNull());
        said = a.log.filter(QStringLiteral("inform:")).mid(1); // after "你选择的数据备份位置是:"
        ok = !said.isEmpty() && said.last().endsWith(backuptext::BackupDone);
        dm.ADOCon.close();
    }
    const QString all = said.join(QLatin1Char('|'));
    const bool refused = emptied && !held.isEmpty();
    if (refused) {
        QVERIFY(!ok);
        QCOMPARE(said.size(), 1);
        QVERIFY2(said.first().endsWith(backuptext::EmptyOffice), qPrintable(all));
        QCOMPARE(fileBytes(held + QLatin1Char('/') + name), before);
        if (!s.isPostgres())
            QCOMPARE(customersIn(held + QLatin1Char('/') + name), 60);
        // nothing else was made or replaced either
        for (const char *other : {"/BAK", "/BAK1"})
            if (home.folder() + QLatin1String(other) != held)
                QVERIFY2(!QFileInfo::exists(home.folder() + QLatin1String(other) + QLatin1Char('/') + name), other);
    } else {
        QVERIFY2(ok, qPrintable(all));
        QVERIFY2(said.last().endsWith(backuptext::BackupDone), qPrintable(all));
        QVERIFY(QFileInfo::exists(target + QLatin1Char('/') + name));
        if (!s.isPostgres())
            QCOMPARE(customersIn(target + QLatin1Char('/') + name), emptied ? 0 : 50);
    }
}

// 压缩整理 on a disk without a byte of room: the cause leads, not "可能此数据库正在被其他程序打开".
void BackupMessages::compactionWithNoRoomAtAllLeadsWithTheCause() {
    if (testEngineIsPostgres())
        QSKIP("the server keeps its own files");
    TestHome home;
    Tfrdm &dm = home.dm();
    // blank rows for the purge, which is the first write
    dm.ADOCon.exec(QStringLiteral("insert into customer (intno, name) values ('', '空')"));
    dm.ADOCon.scalar(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    RecordingPrompts shown;
    Prompts::install(&shown);
    auto *w = new Tfrpack;
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    {
        FullDisk full(0);
        QTest::mouseClick(w->ToolButton1, Qt::LeftButton); // 压缩整理
    }
    Prompts::install(nullptr);
    QCOMPARE(shown.messages.size(), 1);
    const QString said = shown.messages.first();
    const QString works = QDir::toNativeSeparators(home.folder() + QStringLiteral("/works"));
    QVERIFY2(said.startsWith(QStringLiteral("压缩数据库失败\n原因：")) || said.startsWith(QStringLiteral("压缩数据库失败\r原因：")),
             qPrintable(said));
    QVERIFY2(said.contains(QStringLiteral("磁盘已满")) && said.contains(works), qPrintable(said));
    QVERIFY2(!said.contains(QStringLiteral("可能此数据库正在被其他程序打开")), qPrintable(said));
    QVERIFY2(!hasEnglishWords(said), qPrintable(said));
    QVERIFY2(!w->Label1->text().contains(QStringLiteral("可能此数据库正在被其他程序打开")), qPrintable(w->Label1->text()));
    grab(w, QStringLiteral("pack-no-room-at-all"));
    QVERIFY(dm.ADOCon.isOpen());
    QCOMPARE(dm.ADOCon.scalar(QStringLiteral("select count(*) from customer")).toInt(), 1);
    w->close();
}

// On the server the exit backup's copies are the dump alone: files left in works (an old SQLite
// file and its side files, notes) do not travel into BAK and the day's folder.
void BackupMessages::theServersExitBackupCopiesTheDumpAlone() {
    if (!testEngineIsPostgres())
        QSKIP("the server's dump");
    TestHome home;
    Tfrdm &dm = home.dm();
    const DbSettings s = dm.ADOCon.settings();
    for (const char *left : {"mxdb.db", "mxdb.db-wal", "mxdb.db-shm", "notes.txt"})
        putFile(home.folder() + QStringLiteral("/works/") + QLatin1String(left), "left over");
    dm.disconnectAll();
    const ExitBackupResult r = exitBackup(s, home.folder(), QDate(2026, 12, 14)); // a Monday: BAK1
    QVERIFY2(r.ok, qPrintable(r.messages.join(QLatin1Char('|'))));
    for (const char *folder : {"/BAK", "/BAK1"})
        QCOMPARE(QDir(home.folder() + QLatin1String(folder)).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("mxdb.dump")});
}

// 开始恢复 on the server says that every other PC must be closed first and asks; 否 leaves the
// server's data as it was.
void BackupMessages::aServerRestoreAsksForTheOtherPCsToBeClosed() {
    if (!testEngineIsPostgres())
        QSKIP("the server's restore");
    TestHome home;
    Tfrdm &dm = home.dm();
    const QString bak = home.folder() + QStringLiteral("/BAK");
    QVERIFY(backupDatabase(dm.ADOCon, bak).ok);
    dm.ADOCon.exec(QStringLiteral("insert into customer (intno, name) values ('000001', '新客户')"));
    auto *w = new Tfrcopydir;
    QStringList asked;
    w->prompts.inform = [](const QString &) {};
    w->prompts.confirm = [&](const QString &q) {
        asked << q;
        return false;
    };
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    w->setFolder(bak);
    QTest::mouseClick(w->Button2, Qt::LeftButton); // 开始恢复
    QCOMPARE(asked.size(), 1);
    QVERIFY2(asked.first().contains(QStringLiteral("请先关闭其他所有电脑上的本系统")), qPrintable(asked.first()));
    QVERIFY2(asked.first().endsWith(QStringLiteral("是否进行数据恢复?")), qPrintable(asked.first()));
    QCOMPARE(dm.ADOCon.scalar(QStringLiteral("select count(*) from customer")).toInt(), 1);
    w->close();
}

// The path box shows the folder chosen in the list: it takes no keys and looks like it.
void BackupMessages::theBackupFolderBoxIsShownReadOnly() {
    TestHome home;
    home.dm();
    auto *w = new Tfrcopydir;
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QTRY_COMPARE(w->Edit1->text(), QDir::toNativeSeparators(home.folder() + QStringLiteral("/BAK")));
    QTest::mouseClick(w->Edit1, Qt::LeftButton);
    QTest::keyClicks(w->Edit1, QStringLiteral("/elsewhere"));
    QCOMPARE(w->Edit1->text(), QDir::toNativeSeparators(home.folder() + QStringLiteral("/BAK")));
    QVERIFY(w->Edit1->isReadOnly());
    QVERIFY(!w->Edit1->hasFocus());
    QCOMPARE(w->Edit1->palette().color(QPalette::Base), w->palette().color(QPalette::Window));
    grab(w, QStringLiteral("copydir-readonly-path"));
    w->close();
}

namespace {
// 开始恢复 from folder through the window, every question answered 是: what it said after naming the
// chosen copy.
QStringList restoreThroughTheWindow(const QString &folder) {
    auto *w = new Tfrcopydir;
    Answers a;
    w->prompts = a.prompts();
    w->show();
    if (!QTest::qWaitForWindowExposed(w))
        return {QStringLiteral("window not shown")};
    w->setFolder(folder);
    QPointer<Tfrcopydir> open(w);
    QTest::mouseClick(w->Button2, Qt::LeftButton); // 开始恢复
    if (!QTest::qWaitFor([&] { return open.isNull(); }))
        return {QStringLiteral("window still open")};
    return a.log.filter(QStringLiteral("inform:")).mid(1); // after "你选择的数据备份位置是:"
}
} // namespace

// A restore that fails says its cause first and the system's words after it, in one box.
void BackupMessages::aFailedRestoreLeadsWithItsCause_data() {
    QTest::addColumn<QString>("copy");
    QTest::addColumn<QString>("cause");
    QTest::newRow("no copy in the folder") << QString() << QStringLiteral("所选位置没有数据备份文件");
    QTest::newRow("a copy that is no database") << QStringLiteral("garbage")
                                                << QStringLiteral("所选文件不是本系统的数据库");
}

void BackupMessages::aFailedRestoreLeadsWithItsCause() {
    QFETCH(QString, copy);
    QFETCH(QString, cause);
    TestHome home;
    Tfrdm &dm = home.dm();
    dm.ADOCon.exec(QStringLiteral("insert into customer (intno, name) values ('000001', '老客户')"));
    const QString folder = home.folder() + QStringLiteral("/BAK");
    QVERIFY(QDir().mkpath(folder));
    if (!copy.isEmpty())
        putFile(folder + QLatin1Char('/') + backupFileName(dm.ADOCon.settings()), QByteArray(8192, 'x'));
    const QStringList said = restoreThroughTheWindow(folder);
    const QString all = said.join(QLatin1Char('|'));
    QCOMPARE(said.size(), 1);
    QVERIFY2(said.first().startsWith(QStringLiteral("inform:") + cause), qPrintable(all));
    QVERIFY2(said.first().endsWith(QLatin1Char('\n') + backuptext::RestoreFailed), qPrintable(all));
    QVERIFY(dm.ADOCon.isOpen());
    QCOMPARE(dm.ADOCon.scalar(QStringLiteral("select count(*) from customer")).toInt(), 1);
}

// The server names every session of the program with the PC it comes from; 开始恢复 counts the
// other ones on its database and refuses while there are any, saying how many and from where.
void BackupMessages::aServerRestoreIsRefusedWhileAnotherPCIsConnected() {
    if (!testEngineIsPostgres())
        QSKIP("the server's restore");
    TestHome home;
    Tfrdm &dm = home.dm();
    const QString bak = home.folder() + QStringLiteral("/BAK");
    QVERIFY(backupDatabase(dm.ADOCon, bak).ok);
    dm.ADOCon.exec(QStringLiteral("insert into customer (intno, name) values ('000001', '新客户')"));
    QCOMPARE(dm.ADOCon.scalar(QStringLiteral("select application_name from pg_stat_activity where pid = pg_backend_pid()"))
                 .toString(),
             applicationName());
    QVERIFY(applicationName().startsWith(QStringLiteral("Marvix ")));

    auto other = std::make_unique<Connection>(QStringLiteral("otherpc"));
    other->open(dm.ADOCon.settings());
    QStringList said = restoreThroughTheWindow(bak);
    QString all = said.join(QLatin1Char('|'));
    QCOMPARE(said.size(), 1);
    QVERIFY2(said.first().startsWith(QStringLiteral("inform:数据库服务器上还有 1 个本系统的连接")), qPrintable(all));
    QVERIFY2(said.first().contains(applicationName().section(QLatin1Char(' '), 1)), qPrintable(all));
    QVERIFY2(said.first().endsWith(QLatin1Char('\n') + backuptext::RestoreFailed), qPrintable(all));
    QCOMPARE(dm.ADOCon.scalar(QStringLiteral("select count(*) from customer")).toInt(), 1);
    QVERIFY(other->isOpen());

    // the other PC gone, the same restore runs
    other.reset();
    QTRY_COMPARE_WITH_TIMEOUT(dm.ADOCon.scalar(QStringLiteral("select count(*) from pg_stat_activity where datname = "
                                                              "current_database() and pid <> pg_backend_pid()"))
                                  .toInt(),
                              0, 5000);
    said = restoreThroughTheWindow(bak);
    all = said.join(QLatin1Char('|'));
    QVERIFY2(said.size() == 1 && said.first() == QStringLiteral("inform:") + backuptext::RestoreDone, qPrintable(all));
    QCOMPARE(dm.ADOCon.scalar(QStringLiteral("select count(*) from customer")).toInt(), 0);
}

QTEST_MAIN(BackupMessages)
#include "test_backupmessages.moc"

// The backup/restore window: its default folder, a restore of an office's file with the
// progress shown while it runs, and damaged files of many kinds refused by both buttons.
#include "officefixture.h"

#include "admin/backup.h"
#include "admin/period.h"
#include "admin/ui/copydir.h"
#include "admin/ui/pack.h"
#include "data/dm.h"
#include "shell/dateformat.h"
#include "shell/session.h"
#include "shell/startup.h"
#include "support/office.h"
#include "support/testhome.h"

#include <QFileSystemModel>
#include <QLabel>
#include <QSet>
#include <QTreeView>
#include <QProcess>
#include <tuple>
#include <QToolButton>
#include <csignal>
#include <sqlite3.h>
#include <sys/resource.h>

#include <QApplication>
#include <QDir>
#include <QFile>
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


// A closed SQLite file's bytes, to be damaged by hand as a failing disk or a broken copy would.
struct DbFile {
    QByteArray bytes;
    quint32 pageSize = 0;

    bool load(const QString &path) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return false;
        bytes = f.readAll();
        pageSize = get2(16);
        return bytes.size() >= 100 && pageSize >= 512;
    }
    bool save(const QString &path) const {
        QFile f(path);
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
    }
    qint64 at(quint32 page, quint32 offset = 0) const { return qint64(page - 1) * pageSize + offset; }
    quint32 get2(qint64 i) const { return quint32(uchar(bytes[i])) << 8 | uchar(bytes[i + 1]); }
    quint32 get4(qint64 i) const { return get2(i) << 16 | get2(i + 2); }
    void put2(qint64 i, quint32 v) {
        bytes[i] = char(v >> 8);
        bytes[i + 1] = char(v);
    }
    void put4(qint64 i, quint32 v) {
        put2(i, v >> 16);
        put2(i + 2, v & 0xffff);
    }
    int varint(qint64 i, quint64 *v) const {
        *v = 0;
        for (int n = 0; n < 9; ++n) {
            const uchar b = uchar(bytes[i + n]);
            *v = n == 8 ? (*v << 8) | b : (*v << 7) | (b & 0x7f);
            if (n == 8 || !(b & 0x80))
                return n + 1;
        }
        return 9;
    }
    // the offset of a b-tree page's i-th cell within the page
    quint32 cell(quint32 page, int i) const {
        const quint32 hdr = page == 1 ? 100 : 0;
        const bool interior = bytes[at(page, hdr)] == 5 || bytes[at(page, hdr)] == 2;
        return get2(at(page, hdr + (interior ? 12 : 8) + 2 * i));
    }
    quint32 cells(quint32 page) const { return get2(at(page, 3)); }
    // the child pages of a table's interior page, right child last
    QList<quint32> children(quint32 page) const {
        QList<quint32> out;
        for (quint32 i = 0; i < cells(page); ++i)
            out << get4(at(page, cell(page, int(i))));
        out << get4(at(page, 8));
        return out;
    }
};

// A table of rows with one another's neighbours in order: enough for a tree of two levels, with
// a few rows long enough to run onto overflow pages, and indexes on its columns; its twin junk2
// has the same row numbers laid out alike but other keys. A sound table whose column default
// holds the words "without rowid" stands beside them.
void addJunk(Connection &c) {
    for (const char *t : {"junk", "junk2"}) {
        c.exec(QStringLiteral("create table %1 (id integer primary key, k text, body text)").arg(QLatin1String(t)));
        c.exec(QStringLiteral("create index %1_k on %1 (k)").arg(QLatin1String(t)));
        c.exec(QStringLiteral("create index %1_body on %1 (body)").arg(QLatin1String(t)));
    }
    c.exec(QStringLiteral("create table notes (id integer primary key, t text default 'without rowid')"));
    c.exec(QStringLiteral("insert into notes (id) values (1)"));
    Transaction t(c);
    for (int i = 0; i < 300; ++i) {
        const QString body(i % 50 == 7 ? 9000 : 300, QLatin1Char('a' + i % 26));
        for (const char *table : {"junk", "junk2"})
            c.exec(QStringLiteral("insert into %1 (k, body) values (:k, :b)").arg(QLatin1String(table)),
                   {{QStringLiteral("k"), QStringLiteral("%1%2").arg(QLatin1Char(table[4] ? 'm' : 'k')).arg(i, 4, 10, QLatin1Char('0'))},
                    {QStringLiteral("b"), body}});
    }
    t.commit();
}

enum class Damage {
    None,
    ZeroedPage,
    CutInsideAPage,
    GarbageCellCount,
    GarbagePageKind,
    PageReferencedTwice,
    OverflowPointerToAUsedPage,
    OverflowPointerPastTheEnd,
    OverlappingCells,
    RowsOutOfOrder,
    RecordHeaderAgainstItsLength,
    PageNeverUsed,
    FreeListCount,
    IndexDisagreesWithItsTable,
    LeafSwappedWhereRowNumbersFit,
    ZeroedLastOverflowPage,
    HeaderOffset64,
};

struct Roots {
    int junk = 0, junk2 = 0;
};

// Damages the closed file at path as kind says, in its table junk (root page root); false when the
// file was not as the damage needs.
bool damageFile(const QString &path, Roots roots, Damage kind) {
    const int root = roots.junk;
    DbFile f;
    if (!f.load(path) || root < 2 || f.bytes[f.at(root)] != 5)
        return false;
    const QList<quint32> leaves = f.children(quint32(root));
    if (leaves.size() < 3)
        return false;
    const quint32 leaf = leaves[1];
    const quint32 usable = f.pageSize;
    // the first cell of a leaf whose row runs onto overflow pages: its page, and where its pointer is
    auto overflowCell = [&](quint32 *page, qint64 *pointer) {
        for (quint32 p : leaves)
            for (quint32 i = 0; i < f.cells(p); ++i) {
                const qint64 c = f.at(p, f.cell(p, int(i)));
                quint64 payload = 0, key = 0;
                int n = f.varint(c, &payload);
                n += f.varint(c + n, &key);
                if (payload <= usable - 35)
                    continue;
                const quint32 minLocal = (usable - 12) * 32 / 255 - 23;
                quint32 local = minLocal + quint32((payload - minLocal) % (usable - 4));
                if (local > usable - 35)
                    local = minLocal;
                *page = p;
                *pointer = c + n + local;
                return true;
            }
        return false;
    };
    quint32 page = 0;
    qint64 pointer = 0;
    switch (kind) {
    case Damage::None: break;
    case Damage::ZeroedPage: f.bytes.replace(f.at(leaf), f.pageSize, QByteArray(f.pageSize, '\0')); break;
    case Damage::CutInsideAPage: f.bytes.chop(f.pageSize + f.pageSize / 2); break;
    case Damage::GarbageCellCount: f.put2(f.at(leaf, 3), 0xfff0); break;
    case Damage::GarbagePageKind: f.bytes[f.at(leaf)] = char(0x07); break;
    case Damage::PageReferencedTwice: f.put4(f.at(quint32(root), f.cell(quint32(root), 1)), leaves[0]); break;
    case Damage::OverflowPointerToAUsedPage:
        if (!overflowCell(&page, &pointer))
            return false;
        f.put4(pointer, quint32(root));
        break;
    case Damage::OverflowPointerPastTheEnd:
        if (!overflowCell(&page, &pointer))
            return false;
        f.put4(pointer, quint32(f.bytes.size() / f.pageSize + 40));
        break;
    case Damage::OverlappingCells: f.put2(f.at(leaf, 8 + 2), f.cell(leaf, 0)); break;
    case Damage::RowsOutOfOrder: {
        const quint32 first = f.cell(leaf, 0), second = f.cell(leaf, 1);
        f.put2(f.at(leaf, 8), second);
        f.put2(f.at(leaf, 10), first);
        break;
    }
    case Damage::RecordHeaderAgainstItsLength: {
        // the row number's column is stored empty (type 0); an eight-byte number there instead
        const qint64 c = f.at(leaf, f.cell(leaf, 0));
        quint64 payload = 0, key = 0;
        int n = f.varint(c, &payload);
        n += f.varint(c + n, &key);
        if (f.bytes[c + n + 1] != 0)
            return false;
        f.bytes[c + n + 1] = 6;
        break;
    }
    case Damage::PageNeverUsed:
        f.bytes.append(QByteArray(f.pageSize, '\0'));
        if (f.get4(92) != f.get4(24))
            return false;
        f.put4(28, f.get4(28) + 1);
        break;
    case Damage::FreeListCount:
        if (f.get4(36) == 0)
            return false;
        f.put4(36, f.get4(36) + 1);
        break;
    case Damage::IndexDisagreesWithItsTable: {
        // the first letter of a row's key k, which its index still holds as it was
        const qint64 c = f.at(leaf, f.cell(leaf, 0));
        quint64 payload = 0, key = 0;
        int n = f.varint(c, &payload);
        n += f.varint(c + n, &key);
        const qint64 rec = c + n;
        const int headerSize = uchar(f.bytes[rec]);
        if (f.bytes[rec + 1] != 0 || f.bytes[rec + headerSize] != 'k')
            return false;
        f.bytes[rec + headerSize] = 'x';
        break;
    }
    case Damage::LeafSwappedWhereRowNumbersFit: {
        // the first leaves of the twins hold the same row numbers: the tree stays in order
        if (roots.junk2 < 2 || f.bytes[f.at(quint32(roots.junk2))] != 5)
            return false;
        const quint32 a = leaves[0], b = f.children(quint32(roots.junk2))[0];
        const QByteArray pa = f.bytes.mid(f.at(a), f.pageSize), pb = f.bytes.mid(f.at(b), f.pageSize);
        if (f.cells(a) != f.cells(b))
            return false;
        f.bytes.replace(f.at(a), f.pageSize, pb);
        f.bytes.replace(f.at(b), f.pageSize, pa);
        break;
    }
    case Damage::ZeroedLastOverflowPage: {
        if (!overflowCell(&page, &pointer))
            return false;
        quint32 last = f.get4(pointer);
        while (f.get4(f.at(last)) != 0)
            last = f.get4(f.at(last));
        f.bytes.replace(f.at(last), f.pageSize, QByteArray(f.pageSize, '\0'));
        break;
    }
    case Damage::HeaderOffset64: f.put4(64, 1); break;
    }
    return f.save(path);
}

int rootOf(Connection &c, const QString &table) {
    return c.scalar(QStringLiteral("select rootpage from sqlite_master where name = :t"), {{QStringLiteral("t"), table}}).toInt();
}

// The files SQLite keeps beside the working database while it is open.
QStringList sideFiles(const QString &home) {
    QStringList out;
    for (const char *s : {"mxdb.db-shm", "mxdb.db-wal"})
        if (QFile::exists(home + QStringLiteral("/works/") + QLatin1String(s)))
            out << QLatin1String(s);
    return out;
}

QByteArray readAll(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Opens the backup window on a folder, presses one of its buttons and waits until it has closed.
void pressInCopyWindow(const QString &folder, QPushButton *Tfrcopydir::*button, Answers &a) {
    auto *w = new Tfrcopydir;
    QPointer<Tfrcopydir> guard(w);
    w->prompts = a.prompts();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    w->setFolder(folder);
    QTest::mouseClick(w->*button, Qt::LeftButton);
    QTRY_VERIFY(guard.isNull());
}

// The kinds of damage, a row each; a working file cut short is left out where the program
// could not even read it.
void damageRows(bool working) {
    QTest::addColumn<Damage>("kind");
    const std::pair<const char *, Damage> rows[] = {
        {"sound", Damage::None},
        {"a page of zeros", Damage::ZeroedPage},
        {"cut inside a page", Damage::CutInsideAPage},
        {"garbage cell count in a page header", Damage::GarbageCellCount},
        {"garbage page kind", Damage::GarbagePageKind},
        {"a page referenced twice", Damage::PageReferencedTwice},
        {"an overflow pointer to a page in use", Damage::OverflowPointerToAUsedPage},
        {"an overflow pointer past the end", Damage::OverflowPointerPastTheEnd},
        {"overlapping cells", Damage::OverlappingCells},
        {"rows out of order", Damage::RowsOutOfOrder},
        {"a record header against its length", Damage::RecordHeaderAgainstItsLength},
        {"a page never used", Damage::PageNeverUsed},
        {"free page count", Damage::FreeListCount},
        {"an index that disagrees with its table", Damage::IndexDisagreesWithItsTable},
        {"a leaf swapped with another whose row numbers fit", Damage::LeafSwappedWhereRowNumbersFit},
        {"a zeroed last overflow page", Damage::ZeroedLastOverflowPage},
        {"header offset 64 set", Damage::HeaderOffset64},
    };
    for (const auto &[name, kind] : rows)
        if (!working || kind != Damage::CutInsideAPage)
            QTest::newRow(name) << kind;
}

// ---- a second process on the same files

// What the test binary does when started as the second process (MARVIX_TEST_CHILD says what):
//   insert:WHO   opens the database MARVIX_TEST_DB as an administrator's sqlite3 would, adds the
//                row WHO to visits, closes it
//   count        prints the rows of visits
//   restore-killed  runs 开始恢复's restore from MARVIX_TEST_BAK into MARVIX_HOME's database and
//                is killed while the data goes in
//   backup-full, restore-full  the backup into / the restore from MARVIX_TEST_BAK with files
//                limited to MARVIX_TEST_LIMIT bytes, as on a full disk; prints the messages
int childMain(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QString what = qEnvironmentVariable("MARVIX_TEST_CHILD");
    const QByteArray db = qgetenv("MARVIX_TEST_DB");
    if (what.startsWith(QLatin1String("insert:")) || what == QLatin1String("count")) {
        sqlite3 *h = nullptr;
        if (sqlite3_open_v2(db.constData(), &h, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            return 2;
        sqlite3_busy_timeout(h, 10000);
        int rc = SQLITE_OK;
        if (what == QLatin1String("count")) {
            sqlite3_stmt *st = nullptr;
            sqlite3_prepare_v2(h, "select who from visits order by rowid", -1, &st, nullptr);
            while ((rc = sqlite3_step(st)) == SQLITE_ROW)
                std::printf("%s\n", reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
            sqlite3_finalize(st);
            rc = rc == SQLITE_DONE ? SQLITE_OK : rc;
        } else {
            const QByteArray sql = "insert into visits (who) values ('" + what.mid(7).toUtf8() + "')";
            rc = sqlite3_exec(h, sql.constData(), nullptr, nullptr, nullptr);
        }
        sqlite3_close(h);
        return rc == SQLITE_OK ? 0 : 3;
    }
    const QString bak = qEnvironmentVariable("MARVIX_TEST_BAK");
    Connection c(QStringLiteral("child"));
    c.open(loadDbSettings(programFolder()));
    if (what == QLatin1String("restore-killed")) {
        restoreDatabase(c, bak, [](int permille) {
            if (permille >= 750)
                ::raise(SIGKILL); // cut off while the data goes into the working database
        });
        return 4;
    }
    // a disk with no room left: every file this process writes stops at the limit
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{rlim_t(qEnvironmentVariableIntValue("MARVIX_TEST_LIMIT")), RLIM_INFINITY};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const MaintenanceResult r = what == QLatin1String("backup-full") ? backupDatabase(c, bak) : restoreDatabase(c, bak);
    std::printf("%s\n%s\n", qPrintable(r.message), qPrintable(r.detail));
    return r.ok ? 5 : 0;
}

// Runs the test binary as the second process; its output, "" when it failed.
QString runChild(const QString &what, const QString &db, const QStringList &more = {}) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MARVIX_TEST_CHILD"), what);
    env.insert(QStringLiteral("MARVIX_TEST_DB"), db);
    for (int i = 0; i + 1 < more.size(); i += 2)
        env.insert(more[i], more[i + 1]);
    p.setProcessEnvironment(env);
    p.start(QCoreApplication::applicationFilePath(), {});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

Q_DECLARE_METATYPE(Damage)

class BackupWindows : public QObject {
    Q_OBJECT
private slots:
    void opensAtTheBackupFolderWhateverItsCase();
    void restoreOfAnOfficeFileShowsItsProgress();
    void aDamagedBackupIsNotRestored_data() { damageRows(false); }
    void aDamagedBackupIsNotRestored();
    void aDamagedDatabaseIsNotBackedUp_data() { damageRows(true); }
    void aDamagedDatabaseIsNotBackedUp();
    void anotherProcessLosesNoRow_data();
    void anotherProcessLosesNoRow();
    void aRestoreKilledMidwayChangesNothing();
    void eachFailureSaysItsCause();
    void theSettingsFileStaysOnThisPC();
    void eachButtonShowsItsProgressThenItsResult();
    void aRestoreAppliesTheRestoredOfficesOptions();
};

// The folder list opens at the backup folder and shows it, also once the folders around it have
// been read and sorted in the background: never at the top of the disk.
void BackupWindows::opensAtTheBackupFolderWhateverItsCase() {
    for (const QString &existing : {QString(), QStringLiteral("bak")}) {
        TestHome home;
        home.dm();
        if (!existing.isEmpty())
            QDir(home.folder()).mkdir(existing);
        // many folders beside it, read and sorted after the window is shown
        for (int i = 0; i < 300; ++i)
            QDir(home.folder()).mkdir(QStringLiteral("f%1").arg(i, 3, 10, QLatin1Char('0')));
        auto *w = new Tfrcopydir;
        QPointer<Tfrcopydir> guard(w);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        const QString expected = home.folder() + QLatin1Char('/') + (existing.isEmpty() ? QStringLiteral("BAK") : existing);
        QCOMPARE(w->Edit1->text(), QDir::toNativeSeparators(expected));
        QVERIFY(QDir(expected).exists());
        QStringList folders = QDir(home.folder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        folders.removeAll(QStringLiteral("works"));
        folders.removeAll(QStringLiteral("hostpicture")); // the new office's picture folder
        QCOMPARE(folders.size(), 301); // no second spelling beside it
        QTest::qWait(1500);
        QTreeView *tree = w->DirectoryListBox1;
        const auto *model = static_cast<const QFileSystemModel *>(tree->model());
        QCOMPARE(model->filePath(tree->currentIndex()), expected);
        QVERIFY2(tree->viewport()->rect().intersects(tree->visualRect(tree->currentIndex())), "the backup folder is out of sight");
        QVERIFY(!tree->visualRect(model->index(QStringLiteral("/"))).isValid() ||
                !tree->viewport()->rect().intersects(tree->visualRect(model->index(QStringLiteral("/")))));
        const QString dir = qEnvironmentVariable("MARVIX_SCREENSHOTS");
        if (!dir.isEmpty() && existing.isEmpty()) {
            QDir().mkpath(dir);
            w->grab().save(dir + QStringLiteral("/copydir.png"));
        }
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

    // what the progress dialog shows while the restore runs, and whether it is gone at the result
    QSet<int> values;
    bool onTop = false, progressAtResult = false;
    w->prompts.inform = [&, inform = w->prompts.inform](const QString &t) {
        if (t.startsWith(QStringLiteral("数据恢复")) || t.startsWith(QStringLiteral("恢复失败")))
            for (QProgressDialog *p : w->findChildren<QProgressDialog *>())
                progressAtResult = progressAtResult || p->isVisible();
        inform(t);
    };
    QString label;
    int shownValue = -1;
    bool visible = false;
    QTimer probe;
    probe.setInterval(0);
    bool midway = false;
    connect(&probe, &QTimer::timeout, this, [&] {
        auto *p = w->findChild<QProgressDialog *>(QStringLiteral("restoreProgress"));
        if (!p || !p->isVisible())
            return;
        values.insert(p->value());
        if (midway)
            return;
        if (!visible) {
            visible = true;
            label = p->labelText();
            shownValue = p->value();
            onTop = p->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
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
    if (dm.ADOCon.isPostgres()) {
        // the carry-over names the file that is there and says whose data it replaces
        QCOMPARE(a.log.at(0), QStringLiteral("inform:你选择的数据备份位置是:") + QDir::toNativeSeparators(bak + QStringLiteral("/mxdb.db")));
        QCOMPARE(a.log.at(1), QStringLiteral("confirm:恢复将替换数据库服务器上的全部数据,所有电脑看到的都将是所选备份中的数据。\n请先关闭其他所有电脑上的本系统,它们打开的窗口仍是原来的数据。\n其他电脑都已关闭,是否进行数据恢复?"));
    } else {
        QCOMPARE(a.log.at(1), QStringLiteral("confirm:是否进行数据恢复?"));
    }
    QCOMPARE(a.log.last(), QStringLiteral("inform:数据恢复完毕！ "));
    QVERIFY(visible);
    QVERIFY2(values.size() >= 3, "the bar did not move");
    QVERIFY(onTop);
    QVERIFY2(!progressAtResult, "the progress window still stood when the result was shown");
    QCOMPARE(label, QStringLiteral("正在恢复数据,请稍候……"));
    QVERIFY(shownValue >= 0 && shownValue <= 1000);
    QCOMPARE(tableRows(dm.ADOCon, QStringLiteral("outlist")) + tableRows(dm.ADOCon, QStringLiteral("customer")), officeRows);
    QVERIFY(dm.ATcompany->isActive());
    QTRY_VERIFY(guard.isNull());
    QVERIFY(owner.isEnabled());
}

// 开始恢复 with a damaged copy in the folder: refused, the working database as it was.
void BackupWindows::aDamagedBackupIsNotRestored() {
    QFETCH(Damage, kind);
    TestHome home;
    Tfrdm &dm = home.dm();
    if (dm.ADOCon.isPostgres())
        QSKIP("the copy of an SQLite database is checked page by page");
    dm.ADOCon.exec(QStringLiteral("insert into customer (intno, id, name) values ('009999', 'OLD', '旧')"));
    QTemporaryDir officeDir;
    const QString bak = officeDir.path() + QStringLiteral("/BAK");
    Roots roots;
    int rows = 0;
    {
        Connection office(QStringLiteral("office"));
        openOffice(office, officeDir.path() + QStringLiteral("/works/mxdb.db"));
        addJunk(office);
        office.exec(QStringLiteral("delete from junk where id between 100 and 160")); // free pages
        roots = {rootOf(office, QStringLiteral("junk")), rootOf(office, QStringLiteral("junk2"))};
        rows = office.scalar(QStringLiteral("select count(*) from junk")).toInt();
        QVERIFY(backupDatabase(office, bak).ok);
    }
    QVERIFY(damageFile(bak + QStringLiteral("/mxdb.db"), roots, kind));
    const QStringList before = tableRows(dm.ADOCon, QStringLiteral("customer"));

    Answers a;
    pressInCopyWindow(bak, &Tfrcopydir::Button2, a);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(dm.ADOCon.isOpen());
    if (kind == Damage::None) {
        QCOMPARE(a.log.last(), QStringLiteral("inform:数据恢复完毕！ "));
        QCOMPARE(dm.ADOCon.scalar(QStringLiteral("select count(*) from junk")).toInt(), rows);
        QCOMPARE(dm.ADOCon.scalar(QStringLiteral("select t from notes")).toString(), QStringLiteral("without rowid"));
        return;
    }
    // the cause first, in the operator's words, then the system's; SQLite's own in the error log
    QCOMPARE(a.log.last(), QStringLiteral("inform:所选数据库文件已损坏\n恢复失败,请检查本系统的数据备份是否存在！ "));
    QVERIFY(dm.ADOCon.scalar(QStringLiteral("select count(*) from apperror where name = 'Tfrcopydir'")).toInt() > 0);
    QCOMPARE(tableRows(dm.ADOCon, QStringLiteral("customer")), before);
    QCOMPARE(QDir(home.folder() + QStringLiteral("/works")).entryList(QDir::Files), QStringList{QStringLiteral("mxdb.db")} + sideFiles(home.folder()));
}

// 开始备份 with the working database damaged: refused, the older copy kept as it was.
void BackupWindows::aDamagedDatabaseIsNotBackedUp() {
    QFETCH(Damage, kind);
    TestHome home;
    Tfrdm &dm = home.dm();
    if (dm.ADOCon.isPostgres())
        QSKIP("the server keeps its own files");
    Connection &c = dm.ADOCon;
    addJunk(c);
    c.exec(QStringLiteral("delete from junk where id between 100 and 160")); // free pages
    const Roots roots{rootOf(c, QStringLiteral("junk")), rootOf(c, QStringLiteral("junk2"))};
    const QString bak = home.folder() + QStringLiteral("/BAK");
    QVERIFY(backupDatabase(c, bak).ok);
    const QString copy = bak + QStringLiteral("/mxdb.db");
    const QByteArray good = readAll(copy);
    c.exec(QStringLiteral("insert into junk (body) values ('newer')"));

    const DbSettings s = c.settings();
    dm.ATcompany->close();
    c.close(); // the write-ahead log goes into the file
    QVERIFY(damageFile(s.path, roots, kind));
    c.open(s);
    dm.ATcompany->open();

    Answers a;
    pressInCopyWindow(bak, &Tfrcopydir::Button1, a);
    if (QTest::currentTestFailed())
        return;
    if (kind == Damage::None) {
        QCOMPARE(a.log.last(), QStringLiteral("inform:数据备份完毕！ "));
        QVERIFY(readAll(copy) != good);
        QCOMPARE(checkRestorableDatabase(copy), QString());
        return;
    }
    QCOMPARE(a.log.last(), QStringLiteral("inform:数据库已损坏,没有进行备份,原有的数据备份保持不变！ "));
    QCOMPARE(readAll(copy), good);
    QCOMPARE(QDir(bak).entryList(QDir::Files), QStringList{QStringLiteral("mxdb.db")});
}

// During each command, a second process (an administrator's sqlite3, a copy script, a second
// copy of the program) opens and closes the file; afterwards both write: every row stays.
void BackupWindows::anotherProcessLosesNoRow_data() {
    QTest::addColumn<QString>("command");
    for (const char *c : {"开始备份", "开始恢复", "压缩整理", "exit backup", "年度数据备份"})
        QTest::newRow(c) << QString::fromUtf8(c);
}

void BackupWindows::anotherProcessLosesNoRow() {
    QFETCH(QString, command);
    TestHome home;
    Tfrdm &dm = home.dm();
    if (dm.ADOCon.isPostgres())
        QSKIP("the server keeps its own files");
    Connection &c = dm.ADOCon;
    const DbSettings s = c.settings();
    c.exec(QStringLiteral("create table visits (who text)"));
    c.exec(QStringLiteral("insert into visits values ('first')"));
    const QString bak = home.folder() + QStringLiteral("/BAK");
    QVERIFY(backupDatabase(c, bak).ok);
    QCOMPARE(runChild(QStringLiteral("insert:during"), s.path), QString());

    Answers a;
    if (command == QStringLiteral("开始备份")) {
        pressInCopyWindow(bak, &Tfrcopydir::Button1, a);
    } else if (command == QStringLiteral("开始恢复")) {
        pressInCopyWindow(bak, &Tfrcopydir::Button2, a);
    } else if (command == QStringLiteral("压缩整理")) {
        auto *w = new Tfrpack;
        QPointer<Tfrpack> guard(w);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QTest::mouseClick(w->ToolButton1, Qt::LeftButton);
        QCOMPARE(w->Label1->text(), QStringLiteral("数据的压缩整理完毕！"));
        w->close();
    } else if (command == QStringLiteral("exit backup")) {
        dm.disconnectAll();
        QVERIFY(exitBackup(s, home.folder(), QDate(2024, 6, 5)).ok);
        c.open(s);
    } else {
        OperatorPrompts p = a.prompts();
        p.password = [](const QString &) { return QStringLiteral("473"); };
        QVERIFY(runAnnualBackup(c, kAdministratorNo, p, QDate(2024, 6, 5), home.folder(), QString()).ok());
    }
    QCOMPARE(runChild(QStringLiteral("insert:second"), s.path), QString());
    c.exec(QStringLiteral("insert into visits values ('third')"));
    QCOMPARE(runChild(QStringLiteral("insert:fourth"), s.path), QString());
    const QString restored = command == QStringLiteral("开始恢复") ? QString() : QStringLiteral("during\n");
    QCOMPARE(runChild(QStringLiteral("count"), s.path), QStringLiteral("first\n") + restored + QStringLiteral("second\nthird\nfourth\n"));
    QCOMPARE(c.scalar(QStringLiteral("select count(*) from visits")).toInt(), restored.isEmpty() ? 4 : 5);
}

// A restore whose process is killed while the data goes in leaves the working data and the
// backup as they were, and no copy beside them.
void BackupWindows::aRestoreKilledMidwayChangesNothing() {
    TestHome home;
    Tfrdm &dm = home.dm();
    if (dm.ADOCon.isPostgres())
        QSKIP("the server keeps its own files");
    Connection &c = dm.ADOCon;
    const DbSettings s = c.settings();
    QTemporaryDir officeDir;
    const QString bak = officeDir.path() + QStringLiteral("/BAK");
    {
        Connection office(QStringLiteral("office"));
        openOffice(office, officeDir.path() + QStringLiteral("/works/mxdb.db"));
        fillOffice(office);
        addJunk(office);
        QVERIFY(backupDatabase(office, bak).ok);
    }
    c.exec(QStringLiteral("insert into customer (intno, id, name) values ('009999', 'OLD', '旧')"));
    const QStringList before = everyRow(c);
    const QByteArray copy = readAll(bak + QStringLiteral("/mxdb.db"));
    runChild(QStringLiteral("restore-killed"), s.path, {QStringLiteral("MARVIX_TEST_BAK"), bak});
    // the chosen file of this program's layout is written from where it lies, and the working
    // data stays in the working file while the write goes into its log
    QCOMPARE(QDir(home.folder() + QStringLiteral("/works")).entryList({QStringLiteral("*.tmp")}, QDir::Files), QStringList());
    QCOMPARE(everyRow(c), before);
    QCOMPARE(readAll(bak + QStringLiteral("/mxdb.db")), copy);
    dm.disconnectAll();
    openDatabaseAtStart(dm, s);
    QCOMPARE(QDir(home.folder() + QStringLiteral("/works")).entryList({QStringLiteral("*.tmp")}, QDir::Files), QStringList());
    QCOMPARE(everyRow(dm.ADOCon), before);
}

// Each failure of a backup or restore says its own cause, and a full disk is never damage.
void BackupWindows::eachFailureSaysItsCause() {
    TestHome home;
    Tfrdm &dm = home.dm();
    if (dm.ADOCon.isPostgres())
        QSKIP("the server keeps its own files");
    Connection &c = dm.ADOCon;
    addJunk(c);
    const DbSettings s = c.settings();
    const QString works = QFileInfo(s.path).absolutePath();
    const QString bak = home.folder() + QStringLiteral("/BAK");
    QVERIFY(backupDatabase(c, bak).ok);
    const QByteArray good = readAll(bak + QStringLiteral("/mxdb.db"));
    const QString limit = QString::number(QFileInfo(s.path).size() / 2);
    const QString failedBackup = QStringLiteral("请检查本系统的数据备份是否存在！ ");
    const QString failedRestore = QStringLiteral("恢复失败,请检查本系统的数据备份是否存在！ ");

    // no room: the folder is named, the older copy and the working data stay
    QCOMPARE(runChild(QStringLiteral("backup-full"), s.path, {QStringLiteral("MARVIX_TEST_BAK"), bak, QStringLiteral("MARVIX_TEST_LIMIT"), limit}),
             failedBackup + QStringLiteral("\n磁盘空间不足: 文件夹 %1 所在的磁盘已满\n").arg(QDir::toNativeSeparators(bak)));
    QCOMPARE(readAll(bak + QStringLiteral("/mxdb.db")), good);
    QCOMPARE(QDir(bak).entryList(QDir::Files), QStringList{QStringLiteral("mxdb.db")});
    QCOMPARE(runChild(QStringLiteral("restore-full"), s.path, {QStringLiteral("MARVIX_TEST_BAK"), bak, QStringLiteral("MARVIX_TEST_LIMIT"), limit}),
             failedRestore + QStringLiteral("\n磁盘空间不足: 文件夹 %1 所在的磁盘已满\n").arg(QDir::toNativeSeparators(works)));

    // the other causes, through the window
    const struct {
        const char *name;
        std::function<void(const QString &file)> make;
        QString cause;
    } cases[] = {
        {"missing", [](const QString &f) { QFile::remove(f); }, QStringLiteral("所选位置没有数据备份文件")},
        {"not a database", [](const QString &f) {
             QFile x(f);
             x.open(QIODevice::WriteOnly | QIODevice::Truncate);
             x.write(QByteArray(8192, 'x'));
         }, QStringLiteral("所选文件不是本系统的数据库")},
        {"another program's database", [](const QString &f) {
             QFile::remove(f);
             sqlite3 *h = nullptr;
             sqlite3_open(QFile::encodeName(f).constData(), &h);
             sqlite3_exec(h, "create table notes (id integer)", nullptr, nullptr, nullptr);
             sqlite3_close(h);
         }, QStringLiteral("所选文件不是本系统的数据库")},
        {"newer", [](const QString &f) {
             sqlite3 *h = nullptr;
             sqlite3_open(QFile::encodeName(f).constData(), &h);
             sqlite3_exec(h, "update schemainfo set version = 99", nullptr, nullptr, nullptr);
             sqlite3_close(h);
         }, QStringLiteral("所选数据库来自较新版本的程序")},
        {"damaged", [&](const QString &f) {
             QVERIFY(damageFile(f, {rootOf(c, QStringLiteral("junk")), 0}, Damage::ZeroedPage));
         }, QStringLiteral("所选数据库文件已损坏")},
    };
    for (const auto &k : cases) {
        QFile::remove(bak + QStringLiteral("/mxdb.db"));
        QFile g(bak + QStringLiteral("/mxdb.db"));
        QVERIFY(g.open(QIODevice::WriteOnly));
        g.write(good);
        g.close();
        k.make(bak + QStringLiteral("/mxdb.db"));
        const QStringList before = tableRows(c, QStringLiteral("junk"));
        Answers a;
        pressInCopyWindow(bak, &Tfrcopydir::Button2, a);
        // the cause first, the system's own words after it
        QCOMPARE(a.log.last(), QStringLiteral("inform:") + k.cause + QLatin1Char('\n') + failedRestore);
        QCOMPARE(tableRows(c, QStringLiteral("junk")), before);
    }
}

// The PC's own settings file (it holds the password) goes into no backup folder, and a restore
// leaves it as it is.
void BackupWindows::theSettingsFileStaysOnThisPC() {
    TestHome home;
    Tfrdm &dm = home.dm();
    const DbSettings s = dm.ADOCon.settings();
    const QString ini = home.folder() + QStringLiteral("/works/connection.ini");
    QByteArray settings = readAll(ini);
    if (settings.isEmpty()) {
        settings = "[database]\nengine=sqlite\n";
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(settings);
    }
    // left there by an older version
    QDir().mkpath(home.folder() + QStringLiteral("/BAK3"));
    QFile old(home.folder() + QStringLiteral("/BAK3/connection.ini"));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("password=secret");
    old.close();

    Answers a;
    pressInCopyWindow(home.folder() + QStringLiteral("/BAK"), &Tfrcopydir::Button1, a);
    dm.disconnectAll();
    QVERIFY(exitBackup(s, home.folder(), QDate(2024, 6, 5)).ok); // a Wednesday
    for (const char *d : {"/BAK", "/BAK3"}) {
        QVERIFY2(QFile::exists(home.folder() + QLatin1String(d) + QLatin1Char('/') + backupFileName(s)), d);
        QVERIFY2(!QFile::exists(home.folder() + QLatin1String(d) + QStringLiteral("/connection.ini")), d);
    }
    dm.connectDatabase(s);
    if (!s.isPostgres()) {
        pressInCopyWindow(home.folder() + QStringLiteral("/BAK"), &Tfrcopydir::Button2, a);
        QCOMPARE(a.log.last(), QStringLiteral("inform:数据恢复完毕！ "));
    }
    QCOMPARE(readAll(ini), settings);
}

// 开始备份 and 开始恢复 (on the server: pg_dump and the load of its dump) show a progress window
// on top while they run, and it is gone when the result is shown.
void BackupWindows::eachButtonShowsItsProgressThenItsResult() {
    TestHome home;
    Tfrdm &dm = home.dm();
    dm.ADOCon.exec(QStringLiteral("insert into customer (intno, id, name) values ('009999', 'OLD', '旧')"));
    const QString bak = home.folder() + QStringLiteral("/BAK");
    for (auto [button, name, done] : {std::tuple{&Tfrcopydir::Button1, "backupProgress", "数据备份完毕！ "},
                                      std::tuple{&Tfrcopydir::Button2, "restoreProgress", "数据恢复完毕！ "}}) {
        auto *w = new Tfrcopydir;
        QPointer<Tfrcopydir> guard(w);
        Answers a;
        w->prompts = a.prompts();
        bool seen = false, onTop = false, standingAtResult = false;
        w->prompts.inform = [&, inform = w->prompts.inform](const QString &t) {
            for (QProgressDialog *p : w->findChildren<QProgressDialog *>())
                standingAtResult = standingAtResult || (p->isVisible() && t == QString::fromUtf8(done));
            inform(t);
        };
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        w->setFolder(bak);
        QTimer probe;
        probe.setInterval(0);
        connect(&probe, &QTimer::timeout, this, [&, name = name] {
            auto *p = w->findChild<QProgressDialog *>(QLatin1String(name));
            if (p && p->isVisible()) {
                seen = true;
                onTop = p->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            }
        });
        probe.start();
        QTest::mouseClick(w->*button, Qt::LeftButton);
        probe.stop();
        QCOMPARE(a.log.last(), QStringLiteral("inform:") + QString::fromUtf8(done));
        QVERIFY2(seen, name);
        QVERIFY(onTop);
        QVERIFY(!standingAtResult);
        QTRY_VERIFY(guard.isNull());
    }
}

// 开始恢复 of a backup made under other options (a two-digit year, amounts with three decimals and
// thousands, barcodes from the code) puts them into effect at once, as a start does: the dates,
// the amounts' formats and the barcode choice of the restored office, without a restart.
void BackupWindows::aRestoreAppliesTheRestoredOfficesOptions() {
    TestHome home;
    Tfrdm &dm = home.dm();
    const QDate day(2026, 12, 14);
    auto setOptions = [&](bool other) {
        test::setDataFormatOptions(dm, [other](DataFormatPage &p) {
            p.year = other ? QStringLiteral("yy") : QStringLiteral("yyyy");
            p.amountDecimals = other ? QStringLiteral("3") : QStringLiteral("2");
            p.amountThousands = other;
        });
        test::setOtherOptions(dm, [other](OtherSettingsPage &p) { p.barcodeFromCode = other; });
    };
    setOptions(true);
    const QString bak = home.folder() + QStringLiteral("/other");
    QVERIFY(backupDatabase(dm.ADOCon, bak).ok);
    setOptions(false);
    session().BarcodeFromCode = QStringLiteral("F"); // the choice of this run, as the start read it
    QCOMPARE(dateToText(day), QStringLiteral("2026-12-14"));
    QCOMPARE(dm.AQoutlist->displayFormat(QStringLiteral("amount")), QStringLiteral("0.00"));

    Answers a;
    pressInCopyWindow(bak, &Tfrcopydir::Button2, a);
    QCOMPARE(a.log.last(), QStringLiteral("inform:数据恢复完毕！ "));
    QCOMPARE(dateToText(day), QStringLiteral("26-12-14"));
    for (Dataset *d : {dm.AQoutlist, dm.Aqcustomer})
        QCOMPARE(d->displayFormat(QStringLiteral("balance")), QStringLiteral("0,.000"));
    QCOMPARE(dm.AQoutlist->displayFormat(QStringLiteral("amount")), QStringLiteral("0,.000"));
    QCOMPARE(session().BarcodeFromCode, QStringLiteral("T"));
}

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsSet("MARVIX_TEST_CHILD"))
        return childMain(argc, argv);
    QApplication app(argc, argv);
    BackupWindows t;
    return QTest::qExec(&t, argc, argv);
}
#include "test_backupwindows.moc"

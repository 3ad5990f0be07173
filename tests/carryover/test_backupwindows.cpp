// The backup/restore window: its default folder, a restore of an office's file with the
// progress shown while it runs, and damaged files of many kinds refused by both buttons.
#include "officefixture.h"

#include "admin/backup.h"
#include "admin/ui/copydir.h"
#include "data/dm.h"
#include "support/testhome.h"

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
    // the cause in the operator's words; SQLite's own in the error log
    QCOMPARE(a.log.last(), QStringLiteral("inform:恢复失败,请检查本系统的数据备份是否存在！ \n所选数据库文件已损坏"));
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

QTEST_MAIN(BackupWindows)
#include "test_backupwindows.moc"

/*
 * Keeps each customer's attached files as copies in the attachment folder, with one relationda row
 * per copy. attachFile checks the choice, copies the file under its bare name, removes its execute
 * bits and then records it in a transaction. If a step after the copy fails, the copy is removed
 * again. attachmentPath turns a stored name back into a path through bareFileName, so the path
 * always stays inside the folder. opensAsDocument then decides whether the desktop may be handed
 * that file. attachmentListQuery and deleteAttachment work on the rows only; deleteAttachment
 * leaves the copy on disk.
 */
#include "attachments.h"

#include "data/connection.h"
#include "data/errors.h"
#include "partners/customercontacts.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QSqlQuery>

namespace mx {

QString attachmentFolder() { return QDir(programFolder()).filePath(QStringLiteral("info")); }

// The cut falls after whichever separator comes last, so "a/b\c.txt" gives 3 as the cut and
// "c.txt" as the name. With no separator, both searches give -1 and mid(0) keeps the whole string.
// Refusing "." and ".." keeps a name from meaning the folder itself or its parent.
QString bareFileName(const QString &path) {
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    const QString name = path.mid(cut + 1);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return {};
    return name;
}

// Builds the statement and its bound parameters. The customer key is always bound. An unknown item
// or blank text adds no condition. A date item whose text contactDate cannot read throws before
// any statement is built.
FindQuery attachmentListQuery(const QString &customerKey, const QString &item, const QString &text) {
    FindQuery q;
    q.run = true;
    q.sql = QStringLiteral("select * from relationda where (pvintno=:p1)");
    q.params.insert(QStringLiteral("p1"), customerKey);
    const QString typed = text.trimmed();
    if (!typed.isEmpty()) {
        if (item == QStringLiteral("登录日期")) {
            const QDate d = contactDate(typed);
            if (!d.isValid())
                throw ConvertError(QStringLiteral("'%1' 不是有效的日期").arg(typed));
            // a stored value with a time of day still belongs to its day
            q.sql += QStringLiteral(" and (etdate>=:p2 and etdate<:p3)");
            // The day is a half-open range. A typed day D binds p2 to D at 00:00 and p3 to the
            // next day at 00:00, so 23:59 on D matches and midnight after it does not.
            q.params.insert(QStringLiteral("p2"), QDateTime(d, QTime(0, 0)));
            q.params.insert(QStringLiteral("p3"), QDateTime(d.addDays(1), QTime(0, 0)));
        } else if (item == QStringLiteral("文档名")) {
            q.sql += QStringLiteral(" and (name like :p2)");
            // The typed text is bound and wrapped in % on both sides for a contains match. Any %
            // or _ inside the text keeps its LIKE meaning.
            q.params.insert(QStringLiteral("p2"), QStringLiteral("%") + typed + QStringLiteral("%"));
        }
    }
    // Ordering by intid lists the rows in the order they were inserted, and at most 500 of them.
    q.sql += QStringLiteral(" order by intid limit 500");
    return q;
}

QVariant attachFile(Connection &c, const QString &chosenFile, const AttachOwner &owner) {
    if (chosenFile.trimmed().isEmpty())
        throw Refusal(AttachMsg::NoFile);
    const QDir folder(attachmentFolder());
    if (!folder.exists() && !QDir().mkpath(folder.path()))
        throw Refusal(AttachMsg::SaveFailed);
    const QFileInfo source(chosenFile);
    // A source that does not exist returns an invalid QVariant instead of throwing. A caller can
    // tell this apart from success with isValid().
    if (!source.exists())
        return {};
    const QString name = source.fileName();
    // the copy keeps the chosen file's own name, and only as a plain name inside the folder
    if (!source.isFile() || bareFileName(name) != name)
        throw Refusal(AttachMsg::SaveFailed);
    const QString target = folder.filePath(name);
    // Testing for the target first means a stored copy is never overwritten. A second file with a
    // name already in the folder, for any customer, is refused with SaveFailed.
    if (QFileInfo::exists(target) || !QFile::copy(source.absoluteFilePath(), target))
        throw Refusal(AttachMsg::SaveFailed);
    // the copy is a document to read, never a program to run
    const QFileDevice::Permissions run =
        QFileDevice::ExeOwner | QFileDevice::ExeUser | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    // Clears every execute bit but keeps the other permission bits, then adds owner read and
    // write. If this fails, the copy is deleted before the refusal, so no copy is left without a
    // row.
    if (!QFile::setPermissions(target, (QFile::permissions(target) & ~run) | QFileDevice::ReadOwner |
                                           QFileDevice::WriteOwner)) {
        QFile::remove(target);
        throw Refusal(AttachMsg::SaveFailed);
    }
    // Declared outside the lambda so the key set inside the transaction is still there after it
    // returns.
    QVariant key;
    try {
        c.runTransaction([&] {
            const QVariantMap p{{QStringLiteral("pv"), owner.customerKey},
                                {QStringLiteral("nm"), target},
                                {QStringLiteral("dt"), QDateTime(QDate::currentDate(), QTime(0, 0))},
                                {QStringLiteral("pk"), owner.groupKey},
                                {QStringLiteral("oi"), owner.groupPath}};
            // the key this insert drew, never a max() read after it
            key = c.exec(QStringLiteral("insert into relationda (pvintno,name,etdate,pintno,orderid) "
                                        "values (:pv,:nm,:dt,:pk,:oi)"),
                         p)
                      .lastInsertId();
        });
    } catch (...) {
        // no record points to the copy: it would only block the name
        QFile::remove(target);
        // Rethrows the original error to the caller after the copy has been removed.
        throw;
    }
    return key;
}

// Trims the stored name and keeps only its last part. A stored full path such as "C:\docs\a.pdf"
// therefore resolves to a.pdf inside the attachment folder.
QString attachmentPath(const QString &storedName) {
    const QString name = bareFileName(storedName.trimmed());
    return name.isEmpty() ? QString() : QDir(attachmentFolder()).filePath(name);
}

// Runs three tests in turn, and any of them returns false: the suffix, lowercased, against
// runSuffixes; the first bytes; then the MIME types. A file that cannot be opened skips the byte
// test but still goes through the suffix and type tests.
bool opensAsDocument(const QString &path) {
    static const QStringList runTypes{
        QStringLiteral("application/x-executable"), // programs and the scripts the database knows
        QStringLiteral("application/x-sharedlib"),
        QStringLiteral("application/x-desktop"),
        QStringLiteral("application/x-shellscript"),
        QStringLiteral("application/x-ms-dos-executable"),
        QStringLiteral("application/x-msdownload"),
        QStringLiteral("application/x-msi"),
        QStringLiteral("application/x-ms-shortcut"),
        QStringLiteral("application/x-java-archive"),
        QStringLiteral("application/vnd.microsoft.portable-executable"),
        QStringLiteral("text/vbscript"),
        QStringLiteral("application/x-php"),
        QStringLiteral("text/x-ms-regedit"),
        QStringLiteral("application/vnd.debian.binary-package"),
        QStringLiteral("application/x-rpm")};
    // what the type database does not know as a program, and other systems run
    static const QStringList runSuffixes{
        QStringLiteral("desktop"), QStringLiteral("sh"),  QStringLiteral("bat"), QStringLiteral("cmd"),
        QStringLiteral("com"),     QStringLiteral("exe"), QStringLiteral("scr"), QStringLiteral("pif"),
        QStringLiteral("ps1"),     QStringLiteral("lnk"), QStringLiteral("run"), QStringLiteral("command"),
        QStringLiteral("vbs"),     QStringLiteral("vbe"), QStringLiteral("wsf"), QStringLiteral("hta"),
        QStringLiteral("msi"),     QStringLiteral("reg"), QStringLiteral("jar"), QStringLiteral("appimage")};
    const QFileInfo info(path);
    if (runSuffixes.contains(info.suffix().toLower()))
        return false;
    // a program or a script by its first bytes, whatever it is named
    QFile f(path);
    if (f.open(QIODevice::ReadOnly)) {
        // Four bytes are enough for both checks: "#!" needs two and the ELF header's mark needs
        // four.
        const QByteArray head = f.read(4);
        if (head.startsWith("#!") || head.startsWith("\177ELF"))
            return false;
    }
    const QMimeDatabase db;
    // inherits is true for a listed type itself and for any type the MIME database derives from
    // it.
    auto runs = [&](const QMimeType &t) {
        for (const QString &r : runTypes)
            if (t.inherits(r))
                return true;
        return false;
    };
    // MatchContent judges by the bytes, so a program renamed to a document suffix is still caught.
    if (runs(db.mimeTypeForFile(info, QMimeDatabase::MatchContent)))
        return false;
    // Every type the name could give is checked, so an ambiguous suffix is refused if any of its
    // readings is a program.
    for (const QMimeType &t : db.mimeTypesForFileName(info.fileName()))
        if (runs(t))
            return false;
    return true;
}

// Deletes the row by its own intid only. The copy stays in the folder, so attachFile still refuses
// another file of that name.
void deleteAttachment(Connection &c, const QVariant &intid) {
    c.exec(QStringLiteral("delete from relationda where intid=:k"), {{QStringLiteral("k"), intid}});
}

} // namespace mx

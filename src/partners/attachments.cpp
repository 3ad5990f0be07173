#include "attachments.h"

#include "data/connection.h"
#include "data/errors.h"
#include "partners/customercontacts.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

namespace mx {

QString attachmentFolder() { return QDir(programFolder()).filePath(QStringLiteral("info")); }

QString bareFileName(const QString &path) {
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    const QString name = path.mid(cut + 1);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return {};
    return name;
}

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
            q.params.insert(QStringLiteral("p2"), QDateTime(d, QTime(0, 0)));
            q.params.insert(QStringLiteral("p3"), QDateTime(d.addDays(1), QTime(0, 0)));
        } else if (item == QStringLiteral("文档名")) {
            q.sql += QStringLiteral(" and (name like :p2)");
            q.params.insert(QStringLiteral("p2"), QStringLiteral("%") + typed + QStringLiteral("%"));
        }
    }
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
    if (!source.exists())
        return {};
    const QString name = source.fileName();
    // the copy keeps the chosen file's own name, and only as a plain name inside the folder
    if (!source.isFile() || bareFileName(name) != name)
        throw Refusal(AttachMsg::SaveFailed);
    const QString target = folder.filePath(name);
    if (QFileInfo::exists(target) || !QFile::copy(source.absoluteFilePath(), target))
        throw Refusal(AttachMsg::SaveFailed);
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
        throw;
    }
    return key;
}

QString attachmentPath(const QString &storedName) {
    const QString name = bareFileName(storedName.trimmed());
    return name.isEmpty() ? QString() : QDir(attachmentFolder()).filePath(name);
}

void deleteAttachment(Connection &c, const QVariant &intid) {
    c.exec(QStringLiteral("delete from relationda where intid=:k"), {{QStringLiteral("k"), intid}});
}

} // namespace mx

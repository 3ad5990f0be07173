/*
 * Sorts PostgreSQL and SQLite failures into DbFault kinds and turns each kind into an operator
 * message naming the server or database folder concerned. Each classifier matches the error code
 * first and then words in the engine text, so a driver that gives only text is still sorted.
 * engineError pairs that message with a detail holding the step, the engine text and the SQL,
 * inside a DatabaseError. saysConnectionLost and operatorText work back from a DatabaseError's
 * message. For that reason, the connection-lost message must keep kConnectionLostWords.
 */
#include "dberror.h"

#include "connection.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QStorageInfo>

namespace mx {

namespace {

bool has(const QString &text, const char *words) { return text.contains(QLatin1String(words), Qt::CaseInsensitive); }

// The checks run in order and the first match wins, so a text naming both a full disk and a lost
// connection counts as DiskFull.
DbFault classifyPostgres(const QString &code, const QString &t) {
    if (code == QLatin1String("53100") || has(t, "could not extend file") || has(t, "No space left on device"))
        return DbFault::DiskFull;
    // class 08: connection exception; 57P01-57P03: the server shut down or is starting
    if (code.startsWith(QLatin1String("08")) || code == QLatin1String("57P01") || code == QLatin1String("57P02") ||
        code == QLatin1String("57P03") || has(t, "server closed the connection") ||
        has(t, "terminating connection") || has(t, "no connection to the server") ||
        has(t, "connection to server") || has(t, "could not connect to server") ||
        has(t, "could not send data to server") || has(t, "could not receive data from server") ||
        has(t, "connection not open") || has(t, "database not open") || has(t, "the database system is"))
        return DbFault::ConnectionLost;
    if (code == QLatin1String("22001") || has(t, "value too long for type"))
        return DbFault::TextTooLong;
    // a NUL cuts the text the driver sends; an invalid byte sequence is 22021
    if (code == QLatin1String("22021") || code == QLatin1String("22P05") || has(t, "unterminated quoted string") ||
        has(t, "invalid byte sequence"))
        return DbFault::BadCharacter;
    if (code == QLatin1String("55P03") || code == QLatin1String("40P01") || code == QLatin1String("40001"))
        return DbFault::Busy;
    if (code == QLatin1String("XX001") || code == QLatin1String("XX002"))
        return DbFault::Damaged;
    return DbFault::Other;
}

DbFault classifySqlite(const QString &code, const QString &t) {
    bool isNumber = false;
    // The low byte of an SQLite extended code is its primary code: 266 & 0xff = 10, which is taken
    // as DiskIo. A code that is not a number leaves isNumber false, and only the text is matched.
    const int n = code.toInt(&isNumber) & 0xff;
    if ((isNumber && n == 13) || has(t, "database or disk is full"))
        return DbFault::DiskFull;
    if ((isNumber && n == 10) || has(t, "disk I/O error"))
        return DbFault::DiskIo;
    if ((isNumber && (n == 8 || n == 14)) || has(t, "readonly database") || has(t, "unable to open database"))
        return DbFault::ReadOnly;
    if ((isNumber && (n == 5 || n == 6)) || has(t, "database is locked"))
        return DbFault::Busy;
    if ((isNumber && (n == 11 || n == 26)) || has(t, "malformed") || has(t, "not a database"))
        return DbFault::Damaged;
    return DbFault::Other;
}

// The folder is the one holding the database file, in the platform's own separators.
QString folderOf(const DbSettings &s) {
    return QDir::toNativeSeparators(QFileInfo(s.path).absolutePath());
}

QString serverOf(const DbSettings &s) { return QStringLiteral("%1:%2").arg(s.host).arg(s.port); }

// A write the disk refused is a full disk when hardly any room is left there.
bool folderNearlyFull(const DbSettings &s) {
    QStorageInfo st(QFileInfo(s.path).absolutePath());
    // Under 1 MiB free counts as nearly full; an invalid volume or a negative byte count leaves it
    // unknown, which is never taken as full.
    return st.isValid() && st.bytesAvailable() >= 0 && st.bytesAvailable() < 1024 * 1024;
}

} // namespace

DbFault classifyDbError(bool postgres, const QString &code, const QString &engineText) {
    return postgres ? classifyPostgres(code, engineText) : classifySqlite(code, engineText);
}

QString dbFaultText(DbFault fault, const DbSettings &s) {
    const bool pg = s.isPostgres();
    switch (fault) {
    case DbFault::DiskFull:
        return pg ? QStringLiteral("数据库服务器 %1 的磁盘已满,本次操作没有保存。请服务器管理员腾出磁盘空间后再试。")
                        .arg(serverOf(s))
                  : QStringLiteral("磁盘已满:数据库文件夹 %1 所在的磁盘没有剩余空间,本次操作没有保存。"
                                   "请腾出磁盘空间后再试。")
                        .arg(folderOf(s));
    case DbFault::DiskIo:
        // An I/O fault on a disk with under 1 MiB free gets the full-disk message instead.
        if (folderNearlyFull(s))
            return dbFaultText(DbFault::DiskFull, s);
        return QStringLiteral("读写数据库文件夹 %1 中的文件时出错(磁盘已满或磁盘故障),本次操作没有保存。"
                              "请检查该磁盘的剩余空间后再试。")
            .arg(folderOf(s));
    case DbFault::ConnectionLost:
        // The message carries kConnectionLostWords, so saysConnectionLost can later recognise it
        // from the text alone.
        return QStringLiteral("与数据库服务器 %1 ").arg(serverOf(s)) + kConnectionLostWords +
               QStringLiteral("请确认服务器已经启动、网络已经接通,然后再试一次,程序会自动重新连接。");
    case DbFault::ReadOnly:
        return QStringLiteral("数据库文件夹 %1 不能写入(只读或没有权限),本次操作没有保存。").arg(folderOf(s));
    case DbFault::Busy:
        return QStringLiteral("数据库正被其他电脑占用,本次操作没有生效,请稍后再试。");
    case DbFault::Damaged:
        return pg ? QStringLiteral("数据库服务器 %1 报告数据已损坏,请联系服务器管理员。").arg(serverOf(s))
                  : QStringLiteral("数据库文件 %1 已损坏或不是本系统的数据库,请从数据备份恢复。")
                        .arg(QDir::toNativeSeparators(s.path));
    case DbFault::TextTooLong:
        return QStringLiteral("输入的文字超过了栏目的长度,本次操作没有保存。");
    case DbFault::BadCharacter:
        return QStringLiteral("输入的文字中含有不能保存的字符,本次操作没有保存。");
    case DbFault::Other:
        break;
    }
    // Every fault not named above gets the general message with kLoggedNote, which
    // withoutLoggedNote can later replace.
    return QStringLiteral("数据库操作失败,本次操作没有生效。") + kLoggedNote;
}

QString withoutLoggedNote(const QString &text) {
    if (!text.contains(kLoggedNote))
        return text;
    // The text is copied because replace works in place on a const argument.
    return QString(text).replace(kLoggedNote, QStringLiteral("错误记录无法写入,详细原因没有记下。"));
}

DatabaseError engineError(const DbSettings &s, const QString &code, const QString &engineText, const QString &sql,
                          const QString &doing) {
    // With doing "post", engine text "disk I/O error" and SQL "UPDATE t ...", the detail is "post:
    // disk I/O error\nUPDATE t ...". The message is classified from the engine text alone, never
    // from the SQL.
    QString detail = doing.isEmpty() ? engineText : doing + QStringLiteral(": ") + engineText;
    if (!sql.isEmpty())
        detail += QLatin1Char('\n') + sql;
    return DatabaseError(dbFaultText(classifyDbError(s.isPostgres(), code, engineText), s), code, detail);
}

DatabaseError engineError(const DbSettings &s, const QSqlError &err, const QString &sql, const QString &doing) {
    return engineError(s, err.nativeErrorCode(), err.text(), sql, doing);
}

bool isOperatorText(const QString &s) {
    // Any character from U+3000 to U+9FFF, the CJK punctuation and ideograph blocks, marks a text
    // as already written for the operator.
    for (const QChar c : s)
        if (c.unicode() >= 0x3000 && c.unicode() < 0xa000)
            return true;
    return false;
}

bool saysConnectionLost(const std::exception &e) {
    const auto *db = dynamic_cast<const DatabaseError *>(&e);
    return db && db->message().contains(kConnectionLostWords);
}

QString operatorText(const DatabaseError &e, const DbSettings &s) {
    // A message that has a detail, or that is already in operator script, is kept as it is. Any
    // other message is taken as raw engine text and classified into a fault message.
    if (!e.detail().isEmpty() || isOperatorText(e.message()))
        return e.message();
    return dbFaultText(classifyDbError(s.isPostgres(), e.code(), e.message()), s);
}

} // namespace mx

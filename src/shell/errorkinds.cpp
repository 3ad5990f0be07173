/*
 * Turns any exception into what the operator sees and what goes into the apperror table: a kind
 * name from a fixed table, the first line of the message as the shown text, and the full message
 * for the log. makeErrorLogEntry gathers these into one entry, and appendErrorLog writes it with
 * its text columns cut to their defined widths while the connection's hold is lifted.
 */
#include "errorkinds.h"

#include "data/connection.h"
#include "data/dberror.h"
#include "data/dm.h"
#include "data/dochold.h"
#include "data/errors.h"
#include "data/schema.h"

#include <typeinfo>

namespace mx {

namespace {

// True when e is a T or derives from it, which is why a general kind listed early would hide the
// specific kinds under it.
template <class T> bool is(const std::exception &e) {
    return dynamic_cast<const T *>(&e) != nullptr;
}

struct Kind {
    bool (*test)(const std::exception &);
    const char *name;
};

// In this order: each specific kind comes before the general kind it belongs to.
const Kind kKinds[] = {
    {is<ConvertError>, "输入的数据类型错误"},
    {is<DivByZero>, "整数除0溢出"},
    {is<IntOverflow>, "整数溢出 "},
    {is<RangeError>, "整数越界"},
    {is<IntError>, "整数计算异常(基类)"},
    {is<InvalidOp>, "无效浮点操作指令"},
    {is<Overflow>, "浮点操作上溢"},
    {is<Underflow>, "浮点操作下溢"},
    {is<ZeroDivide>, "浮点计算除0"},
    {is<MathError>, "浮点数计算异常(基类)"},
    {[](const std::exception &e) { return is<InvalidCast>(e) || is<std::bad_cast>(e); }, "类型转换异常"},
    {is<DatabaseError>, "数据库错误"},
    {is<FOpenError>, "文件不能打开"},
    {is<AccessViolation>, "访问了无效的内存区域!"},
};

// Trims a text to the column's defined width; an unknown column, or a width of zero or less,
// leaves the text whole.
QString cut(const QString &table, const QString &column, const QString &text) {
    const ColumnDef *c = findColumn(table, column);
    if (c && c->width > 0 && text.size() > c->width)
        return text.left(c->width);
    return text;
}

} // namespace

// The table is walked top down and the first matching test names the kind; an exception that no
// test knows gets the generic name.
QString errorKindName(const std::exception &e) {
    for (const Kind &k : kKinds)
        if (k.test(e))
            return QString::fromUtf8(k.name);
    return QStringLiteral("系统错误!");
}

namespace {
// Default settings stand in when frdm() returns null, so a database error can still be turned into
// text.
DbSettings currentSettings() {
    Tfrdm *dm = frdm();
    return dm ? dm->ADOCon.settings() : DbSettings{};
}
} // namespace

QString errorShownText(const std::exception &e) {
    if (const auto *d = dynamic_cast<const DatabaseError *>(&e))
        return shownPartOf(operatorText(*d, currentSettings()));
    if (const auto *x = dynamic_cast<const Exception *>(&e))
        return shownPartOf(x->message());
    return shownPartOf(QString::fromLocal8Bit(e.what()));
}

QString errorWholeShownText(const std::exception &e) {
    if (const auto *d = dynamic_cast<const DatabaseError *>(&e))
        return operatorText(*d, currentSettings());
    if (const auto *x = dynamic_cast<const Exception *>(&e))
        return x->message();
    return QString::fromLocal8Bit(e.what());
}

QString shownPartOf(const QString &logged) {
    const qsizetype at = logged.indexOf(QLatin1Char('\n'));
    return at < 0 ? logged : logged.left(at);
}

QString errorMessageText(const std::exception &e) {
    const QString shown = errorShownText(e);
    QString raw;
    // For a database error the detail wins over the message whenever it holds any text.
    if (const auto *d = dynamic_cast<const DatabaseError *>(&e))
        raw = d->detail().isEmpty() ? d->message() : d->detail();
    else if (const auto *x = dynamic_cast<const Exception *>(&e))
        raw = x->message();
    else
        raw = QString::fromLocal8Bit(e.what());
    // When the two differ, the shown line comes first and a newline follows, so shownPartOf on the
    // result gives back exactly the shown line.
    if (raw == shown || shown.isEmpty())
        return raw;
    // the engine's words and the statement after the operator's text, for whoever reads the log
    return shown + QLatin1Char('\n') + raw;
}

ErrorLogEntry makeErrorLogEntry(const std::exception &e, const QString &activeCaption,
                                const QString &senderClass, const QDateTime &now) {
    ErrorLogEntry r;
    r.capt = errorKindName(e);
    // An empty caption is logged as kNoCaption; a longer one is cut to 255 characters here, before
    // cut() applies the column width.
    r.titl = activeCaption.isEmpty() ? kNoCaption : activeCaption.left(255);
    r.name = senderClass;
    r.rq = now;
    r.mess = errorMessageText(e);
    r.shown = shownPartOf(r.mess);
    return r;
}

void appendErrorLog(Connection &c, const ErrorLogEntry &entry) {
    const QString t = QStringLiteral("apperror");
    // the log is no part of the document an editor holds while its handler runs
    const HoldLifted lifted(c);
    // Only capt, titl and name are cut to their columns; the date and the whole message go in as
    // they are.
    c.exec(
        QStringLiteral("insert into apperror (capt, titl, name, rq, mess) values (:p1, :p2, :p3, :p4, :p5)"),
        {{QStringLiteral("p1"), cut(t, QStringLiteral("capt"), entry.capt)},
         {QStringLiteral("p2"), cut(t, QStringLiteral("titl"), entry.titl)},
         {QStringLiteral("p3"), cut(t, QStringLiteral("name"), entry.name)},
         {QStringLiteral("p4"), entry.rq},
         {QStringLiteral("p5"), entry.mess}});
}

void clearErrorLog(Connection &c) {
    c.exec(QStringLiteral("delete from apperror"));
}

} // namespace mx

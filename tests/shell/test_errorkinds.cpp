/*
 * Checks that each error class maps to its own kind name, and that standard-library exceptions
 * fall back to a shared name. It also checks that a log entry takes its caption, window class,
 * time and message, with fixed fallbacks and cuts to column length. Finally it checks that
 * error-log rows are written through a connection even while a write hold that refuses every
 * transaction is installed. The helpers turn each exception type into a thrower, so one table of
 * cases runs through errorKindName.
 */
#include "data/dochold.h"
#include "data/errors.h"
#include "shell/errorkinds.h"
#include "support/testhome.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

#include <functional>
#include <typeinfo>

using namespace mx;

namespace {

// Runs the thrower and returns the kind name of whatever std::exception escapes. If the thrower
// returns normally, the sentinel text produces a readable mismatch instead of a pass. Throws that
// do not derive from std::exception are not caught and leave the test.
QString kindOf(const std::function<void()> &thrower) {
    try {
        thrower();
    } catch (const std::exception &e) {
        return errorKindName(e);
    }
    return QStringLiteral("<nothing thrown>");
}

// E must be constructible from a QString. std::bad_cast and std::runtime_error are not, so the
// table writes those as plain lambdas.
template <class E> std::function<void()> raise() {
    return [] { throw E(QStringLiteral("m")); };
}

} // namespace

// Each derived kind is listed before its base, for example DivByZero before IntError, so a derived
// throw must get its own name and not its base's. std::bad_cast shares InvalidCast's name, and
// std::runtime_error gets the generic Exception name. The IntOverflow name ends in a space, which
// the exact comparison requires.
TEST(ErrorKinds, EachKindIsNamedAndTheSpecificKindWins) {
    const struct {
        std::function<void()> thrower;
        const char *name;
    } cases[] = {
        {raise<ConvertError>(), "输入的数据类型错误"},
        {raise<DivByZero>(), "整数除0溢出"},
        {raise<IntOverflow>(), "整数溢出 "},
        {raise<RangeError>(), "整数越界"},
        {raise<IntError>(), "整数计算异常(基类)"},
        {raise<InvalidOp>(), "无效浮点操作指令"},
        {raise<Overflow>(), "浮点操作上溢"},
        {raise<Underflow>(), "浮点操作下溢"},
        {raise<ZeroDivide>(), "浮点计算除0"},
        {raise<MathError>(), "浮点数计算异常(基类)"},
        {raise<InvalidCast>(), "类型转换异常"},
        {[] { throw std::bad_cast(); }, "类型转换异常"},
        {raise<DatabaseError>(), "数据库错误"},
        {raise<FOpenError>(), "文件不能打开"},
        {raise<AccessViolation>(), "访问了无效的内存区域!"},
        {raise<Exception>(), "系统错误!"},
        {[] { throw std::runtime_error("x"); }, "系统错误!"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(kindOf(c.thrower), QString::fromUtf8(c.name)) << c.name;
}

TEST(ErrorKinds, EntryTakesTheCaptionOrNoCaption) {
    const QDateTime now(QDate(2009, 3, 5), QTime(10, 20, 30));
    // capt is derived from the exception's kind, while the title, class name, time and message are
    // copied as given.
    const ErrorLogEntry a =
        makeErrorLogEntry(ConvertError(QStringLiteral("'abc' is not a valid floating point value")),
                          QStringLiteral("销售单"), QStringLiteral("TDBGrid"), now);
    EXPECT_EQ(a.capt, QStringLiteral("输入的数据类型错误"));
    EXPECT_EQ(a.titl, QStringLiteral("销售单"));
    EXPECT_EQ(a.name, QStringLiteral("TDBGrid"));
    EXPECT_EQ(a.rq, now);
    EXPECT_EQ(a.mess, QStringLiteral("'abc' is not a valid floating point value"));

    // An empty title is replaced by the fixed no-title text, and a std::runtime_error supplies its
    // what() text as the message.
    const ErrorLogEntry b =
        makeErrorLogEntry(std::runtime_error("boom"), QString(), QStringLiteral("Application"), now);
    EXPECT_EQ(b.titl, QStringLiteral("无标题"));
    EXPECT_EQ(b.mess, QStringLiteral("boom"));
    // the caption is cut to its column
    EXPECT_EQ(makeErrorLogEntry(Exception(QString()), QString(301, QLatin1Char('x')), {}, now).titl.size(),
              255);
}

namespace {
// Counts the transactions begun under it; refuses every one, as a hold on a document another PC
// changed does.
struct RefusingHold : WriteHold {
    int begins = 0;
    // Throwing Abort here refuses any transaction opened while the hold is installed, so a count
    // of zero later proves appendErrorLog never began one under it.
    void begun(Connection &) override {
        ++begins;
        throw Abort();
    }
    void committing(Connection &, bool) override {}
    void committed() override {}
    void rolledBack() override {}
};
} // namespace

// An error raised while an editor's handler holds its document is logged outside the hold: the log
// is no part of the document, and is written whatever became of it.
TEST(ErrorLog, WrittenOutsideAnEditorsHold) {
    test::TestHome home;
    Connection &c = home.dm().ADOCon;
    RefusingHold hold;
    {
        // HoldScope installs the hold on the connection for this block only.
        const HoldScope held(c, &hold);
        appendErrorLog(
            c, makeErrorLogEntry(ConvertError(QStringLiteral("'a' is not a valid floating point value")),
                                 QStringLiteral("进货单"), QStringLiteral("TDBGrid"),
                                 QDateTime::currentDateTime()));
        // The hold is still in place after the append, so the write went around it rather than
        // replacing it.
        EXPECT_EQ(c.hold(), &hold);
    }
    // Zero begins together with one stored row shows the row reached the table without passing
    // through the hold.
    EXPECT_EQ(hold.begins, 0);
    EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from apperror")).toInt(), 1);
}

TEST(ErrorLog, AppendsInColumnOrderAndClears) {
    test::TestHome home;
    Connection &c = home.dm().ADOCon;
    const QDateTime now(QDate(2009, 3, 5), QTime(10, 20, 30));
    // The second entry is one second later. The read below orders rows by mxkey, which these
    // checks treat as insertion order.
    appendErrorLog(c, makeErrorLogEntry(DivByZero(QStringLiteral("Division by zero")),
                                        QStringLiteral("销售单"), QStringLiteral("QPushButton"), now));
    // an over-long class name is cut to its column, not refused
    appendErrorLog(c, makeErrorLogEntry(DatabaseError(QStringLiteral("lost")), QString(),
                                        QString(150, QLatin1Char('n')), now.addSecs(1)));

    QSqlQuery q = c.exec(QStringLiteral("select capt, titl, name, rq, mess from apperror order by mxkey"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("整数除0溢出"));
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("销售单"));
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("QPushButton"));
    EXPECT_EQ(q.value(3).toDateTime(), now);
    EXPECT_EQ(q.value(4).toString(), QStringLiteral("Division by zero"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("数据库错误"));
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("无标题"));
    // The 150-character class name is stored as its first 100 characters, while titles are cut at
    // 255.
    EXPECT_EQ(q.value(2).toString().size(), 100);
    EXPECT_FALSE(q.next());

    // clearErrorLog removes every row, not just the ones added here.
    clearErrorLog(c);
    EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from apperror")).toInt(), 0);
}

#include "data/connection.h"
#include "data/dataset.h"
#include "data/dm.h"
#include "data/errors.h"
#include "support/serveradmin.h"
#include "support/testhome.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace mx;

namespace {

QString S(const char *s) { return QString::fromUtf8(s); }

using Admin = test::ServerAdmin;

bool englishIn(const QString &s) {
    for (const char *w : {"FATAL", "terminating", "server closed", "QPSQL", "update", "select", "begin"})
        if (s.contains(QLatin1String(w), Qt::CaseInsensitive))
            return true;
    return false;
}

} // namespace

// After the server ended the session (a restart), the next read, transaction and dataset open
// work again without a restart of the program; while the server refuses new sessions every
// action says so in Chinese, and once it is back the same actions succeed.
TEST(Reconnect, ALostSessionIsOpenedAgainAtTheNextAction) {
    if (!test::testEngineIsPostgres())
        GTEST_SKIP() << "a server case";
    test::TestHome home;
    Tfrdm &dm = home.dm();
    Connection &c = dm.ADOCon;
    c.exec(S("insert into customer (intno, id, name, balance) values ('000001', '1', 'a', 0)"));
    Admin admin(home);
    auto other = home.openSecondConnection(S("other"));

    const struct {
        const char *what;
        std::function<void()> action;
    } actions[] = {
        {"read", [&] { EXPECT_EQ(c.scalar(S("select name from customer where intno = :p1"), {{S("p1"), S("000001")}}).toString(), S("a")); }},
        {"transaction", [&] {
             c.runTransaction([&] { c.addTo(S("customer"), S("balance"), 5, S("intno"), S("000001")); });
         }},
        {"dataset", [&] {
             Dataset d(&c, S("cust"));
             d.setSql(S("select * from customer"));
             d.open();
             EXPECT_EQ(d.recordCount(), 1);
         }},
    };
    double expected = 0;
    for (const auto &a : actions) {
        SCOPED_TRACE(a.what);
        // ended while idle: the next action opens a new session and runs
        admin.endSessions();
        try {
            a.action();
        } catch (const DatabaseError &e) {
            FAIL() << e.message().toStdString() << "\n" << e.detail().toStdString();
        }
        if (QString::fromLatin1(a.what) == QLatin1String("transaction"))
            expected += 5;
        // the server away: a Chinese message, as often as the operator tries
        admin.endSessions();
        admin.away(true);
        for (int i = 0; i < 2; ++i) {
            try {
                a.action();
                ADD_FAILURE() << "ran without a server";
            } catch (const DatabaseError &e) {
                EXPECT_TRUE(e.message().contains(S("连接已断开"))) << e.message().toStdString();
                EXPECT_FALSE(englishIn(e.message())) << e.message().toStdString();
            }
            EXPECT_FALSE(c.inTransaction());
        }
        // back: the same action succeeds
        admin.away(false);
        ASSERT_NO_THROW(a.action());
        if (QString::fromLatin1(a.what) == QLatin1String("transaction"))
            expected += 5;
    }
    EXPECT_DOUBLE_EQ(other->scalar(S("select balance from customer where intno = '000001'")).toDouble(), expected);
}

// A session lost inside a transaction undoes it; nothing is run again behind the operator's back.
TEST(Reconnect, ASessionLostInsideATransactionChangesNothing) {
    if (!test::testEngineIsPostgres())
        GTEST_SKIP() << "a server case";
    test::TestHome home;
    Connection &c = home.dm().ADOCon;
    c.exec(S("insert into customer (intno, id, name, balance) values ('000001', '1', 'a', 0)"));
    Admin admin(home);
    auto other = home.openSecondConnection(S("other"));
    try {
        c.runTransaction([&] {
            c.addTo(S("customer"), S("balance"), 5, S("intno"), S("000001"));
            admin.endSessions();
            c.addTo(S("customer"), S("balance"), 7, S("intno"), S("000001"));
        });
        ADD_FAILURE() << "committed";
    } catch (const DatabaseError &e) {
        EXPECT_TRUE(e.message().contains(S("连接已断开"))) << e.message().toStdString();
    }
    EXPECT_FALSE(c.inTransaction());
    EXPECT_DOUBLE_EQ(other->scalar(S("select balance from customer where intno = '000001'")).toDouble(), 0);
    // the next action works
    c.runTransaction([&] { c.addTo(S("customer"), S("balance"), 1, S("intno"), S("000001")); });
    EXPECT_DOUBLE_EQ(other->scalar(S("select balance from customer where intno = '000001'")).toDouble(), 1);
}

// A server session that ends in the middle of a posting's statements: the posting says the
// connection was lost and writes nothing, and the next action opens a new session, as the message
// promises, whatever code ran the statement that met the end.
#include "data/connection.h"
#include "data/dberror.h"
#include "data/dm.h"
#include "data/errors.h"
#include "domestic/billkinds.h"
#include "domestic/document.h"
#include "admin/period.h"
#include "domestic/posting.h"
#include "shell/session.h"
#include "support/serveradmin.h"
#include "support/testhome.h"

#include <gtest/gtest.h>

using namespace mx;

namespace {

QString S(const char *s) { return QString::fromUtf8(s); }

// The server ends this PC's session at the n-th stock update from now, inside the statement, as a
// stop of the server (pg_ctl stop -m immediate) does to every session in the middle of its work.
void endSessionAtStockUpdate(Connection &admin, int n) {
    admin.exec(S("drop sequence if exists mx_test_updates"));
    admin.exec(S("create sequence mx_test_updates"));
    admin.exec(QStringLiteral(
                   "create or replace function mx_test_end() returns trigger language plpgsql as $$ begin "
                   "if nextval('mx_test_updates') = %1 then perform pg_terminate_backend(pg_backend_pid()); "
                   "perform pg_sleep(5); end if; return new; end $$")
                   .arg(n));
    admin.exec(S("drop trigger if exists mx_test_end on product"));
    admin.exec(S("create trigger mx_test_end after update on product for each row execute function mx_test_end()"));
}

} // namespace

TEST(LostSession, APostingCutByTheServerIsPostedAtTheNextTry) {
    if (!test::testEngineIsPostgres())
        GTEST_SKIP() << "a server case";
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        test::TestHome home;
        Connection &c = home.dm().ADOCon;
        c.exec(S("insert into customer (intno, id, name, hbzl, balance) values ('000001', 'C01', 'a', 'RMB', 0)"));
        c.exec(S("update bank set name = 'cash', balance = 0 where id = '101'"));
        for (int i = 1; i <= 3; ++i)
            c.exec(S("insert into product (intno, gsbh, sphh, spmc, ss, sl, dj) values (:k, :g, :g, :g, 0, 100, 5)"),
                   {{"k", QStringLiteral("000000000%1").arg(i)}, {"g", QStringLiteral("G%1").arg(i)}});
        Session s;
        s.OperatorNo = kAdministratorNo;
        const QString no = createNewDocument(c, DocKind::Sales, s, QDate::currentDate()).number;
        lookupParty(c, DocKind::Sales, no, S("C01"));
        for (int i = 1; i <= 3; ++i)
            c.exec(S("insert into outdetail (intno, mainintno, spintno, spmc, ss, sl_s, sl, dj_n, rebate) "
                     "values (:k, :m, :sp, 'x', 1, 10, 10, 5, 100)"),
                   {{"k", nextLineKey(c, S("outdetail"))}, {"m", no}, {"sp", QStringLiteral("000000000%1").arg(i)}});
        EditorState e;
        e.editable = true;
        e.boxes.partyCode = S("C01");
        e.boxes.bankId = S("101");
        e.boxes.billDate = QDate::currentDate();
        e.boxes.currency = S("RMB");
        OperatorPrompts yes;
        yes.confirm = [](const QString &) { return true; };

        test::ServerAdmin admin(home);
        {
            auto own = home.openSecondConnection(S("trigger"));
            endSessionAtStockUpdate(*own, n);
        }
        // the session ends inside the n-th stock update, and the server stays away for a while
        try {
            const DocActionResult r = postDocument(c, DocKind::Sales, no, e, s, yes);
            ADD_FAILURE() << "posted: " << r.message.toStdString();
        } catch (const DatabaseError &err) {
            EXPECT_TRUE(operatorText(err, c.settings()).contains(S("连接已断开")))
                << err.message().toStdString() << "\n" << err.detail().toStdString();
        }
        EXPECT_FALSE(c.inTransaction());
        admin.away(true);
        try {
            postDocument(c, DocKind::Sales, no, e, s, yes);
            ADD_FAILURE() << "posted without a server";
        } catch (const DatabaseError &err) {
            EXPECT_TRUE(operatorText(err, c.settings()).contains(S("连接已断开")))
                << err.message().toStdString() << "\n" << err.detail().toStdString();
        }
        admin.away(false);

        // back: the same posting runs through, once
        auto other = home.openSecondConnection(S("other"));
        EXPECT_FALSE(other->scalar(S("select pass from outlist where intno = :p"), {{"p", no}}).toBool());
        try {
            const DocActionResult r = postDocument(c, DocKind::Sales, no, e, s, yes);
            EXPECT_TRUE(r.done()) << r.message.toStdString();
        } catch (const DatabaseError &err) {
            ADD_FAILURE() << err.message().toStdString() << "\n" << err.detail().toStdString();
        }
        EXPECT_TRUE(other->scalar(S("select pass from outlist where intno = :p"), {{"p", no}}).toBool());
        EXPECT_DOUBLE_EQ(other->scalar(S("select sum(sl) from product")).toDouble(), 270.0);
    }
}

// Qt's words for a connection it has let go count as a lost session, so the next action opens it.
TEST(LostSession, DatabaseNotOpenCountsAsLost) {
    EXPECT_EQ(classifyDbError(true, {}, S("Database not open")), DbFault::ConnectionLost);
    EXPECT_EQ(classifyDbError(true, {}, S("QPSQLDriver::beginTransaction: Database not open")),
              DbFault::ConnectionLost);
}

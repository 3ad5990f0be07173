#pragma once
// The PostgreSQL server's administrator, connected to its own database, for the tests of a server
// that restarts or goes away under a running program.
#include "data/connection.h"
#include "support/testhome.h"

namespace mx::test {

struct ServerAdmin {
    Connection c{QStringLiteral("admin")};
    QString db;
    explicit ServerAdmin(const TestHome &home) : db(home.settings().database) {
        DbSettings s = home.settings();
        s.database = QStringLiteral("postgres");
        c.open(s);
    }
    // What a server restart does to each PC's session: the server ends it.
    void endSessions() {
        c.exec(QStringLiteral("select pg_terminate_backend(pid) from pg_stat_activity where datname = :p1"),
               {{QStringLiteral("p1"), db}});
    }
    // The server refuses new sessions, as while it is down; and lets them in again.
    void away(bool away) {
        c.exec(QStringLiteral("alter database %1 allow_connections %2")
                   .arg(db, away ? QStringLiteral("false") : QStringLiteral("true")));
    }
};

} // namespace mx::test

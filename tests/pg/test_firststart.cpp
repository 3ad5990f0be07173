// Two PCs started at the same moment on a new, empty server database: both come up on the one
// set of tables and first rows the first of them made.
#include "data/connection.h"
#include "data/errors.h"
#include "data/schema.h"
#include "support/testhome.h"

#include <QUuid>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace mx;

TEST(FirstStart, TwoPCsStartingAtOnceOnANewDatabaseBothComeUp) {
    if (!test::testEngineIsPostgres())
        GTEST_SKIP() << "a server case: one SQLite file belongs to one PC";
    test::TestHome home;
    DbSettings admin = home.settings();
    admin.database = QStringLiteral("postgres");
    const QString name = QStringLiteral("first_") + QUuid::createUuid().toString(QUuid::Id128).left(16);
    {
        Connection a(QStringLiteral("firstadmin"));
        a.open(admin);
        a.exec(QStringLiteral("create database ") + name);
    }
    DbSettings s = home.settings();
    s.database = name;

    constexpr int kPCs = 3;
    std::atomic<int> ready{0};
    QString failures[kPCs];
    std::vector<std::thread> pcs;
    for (int i = 0; i < kPCs; ++i)
        pcs.emplace_back([&, i] {
            try {
                Connection c(QStringLiteral("pc%1").arg(i));
                c.open(s);
                // every PC opens its session first, then all start creating at once
                ++ready;
                while (ready.load() < kPCs)
                    std::this_thread::yield();
                ensureSchema(c);
                c.close();
            } catch (const DatabaseError &e) {
                failures[i] = e.message() + QLatin1Char('\n') + e.detail();
            }
        });
    for (std::thread &t : pcs)
        t.join();
    for (int i = 0; i < kPCs; ++i)
        EXPECT_TRUE(failures[i].isEmpty()) << "PC " << i << ": " << failures[i].toStdString();

    {
        Connection c(QStringLiteral("check"));
        c.open(s);
        EXPECT_EQ(schemaVersion(c), kSchemaVersion);
        EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from config")).toInt(), 1);
        EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from company")).toInt(), 1);
        EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from dateconfig")).toInt(), 1);
        EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from opcrl")).toInt(), 1);
        EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from schemainfo")).toInt(), 1);
        // the seed rows once each, however many PCs made them
        EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from nextno")).toInt(),
                  c.scalar(QStringLiteral("select count(distinct tablename) from nextno")).toInt());
    }
    Connection a(QStringLiteral("firstadmin"));
    a.open(admin);
    a.exec(QStringLiteral("drop database if exists %1 with (force)").arg(name));
}

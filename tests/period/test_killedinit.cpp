// A committed initialisation survives the death of its process. 系统初始化 on an office of some
// thousands of samples writes more pages than the page cache holds, so SQLite spills them into the
// log and rewrites some before the commit; whatever it has reported committed must be in the files
// when the process is killed a moment later, also when another connection copies the log back into
// the database in that moment (month end starts such a copy). SQLite only: on PostgreSQL the
// server keeps the commit.

#include "admin/period.h"
#include "data/connection.h"
#include "data/schema.h"
#include "generator.h"
#include "support/testhome.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QSqlQuery>

#include <csignal>
#include <string>
#include <tuple>
#include <sys/wait.h>
#include <unistd.h>

using namespace mx;

namespace {

const QDate kToday(2025, 3, 14);

// An office of 8,000 samples and some months of documents.
void fillOffice(Connection &c) {
    bench::Scale scale = bench::Scale::small();
    scale.samples = 8000;
    scale.domesticDocs = 3000;
    scale.domesticLines = 15000;
    scale.exportDocs = 100;
    scale.exportLines = 1000;
    scale.lastDay = QDate(2025, 3, 10);
    bench::generate(c, scale);
}

// A day's work before the initialisation, committed and still in the log, as the log is while the
// program runs: some samples moved, some lines removed.
void dayOfWork(Connection &c) {
    c.exec(QStringLiteral("update product set sl = sl + 1, sl_in_m = sl_in_m + 1 where rowid <= 100"));
    c.exec(QStringLiteral("delete from outdetail where rowid in (select rowid from outdetail order by rowid desc "
                          "limit 20)"));
}

enum class Window { Nothing, OtherConnectionCheckpoints };

struct Outcome {
    qint64 documentLines = -1, counters = -1, stockNotRest = -1, totalsLeft = -1;
    std::string integrity;
};

// Opens the file afresh, as the next start does, and reads what the initialisation should have left.
Outcome reopen(const DbSettings &s) {
    Connection c(QStringLiteral("after"));
    c.open(s);
    Outcome o;
    o.integrity = c.scalar(QStringLiteral("PRAGMA integrity_check")).toString().toStdString();
    if (o.integrity != "ok")
        return o;
    o.documentLines = c.scalar(QStringLiteral("select (select count(*) from outdetail) + (select count(*) from "
                                              "indetail) + (select count(*) from getdetail)"))
                          .toLongLong();
    // the documents' version counter runs on
    o.counters =
        c.scalar(QStringLiteral("select count(*) from nextno where intno <> '2503000001' and tablename <> 'rowver'"))
            .toLongLong();
    o.stockNotRest = c.scalar(QStringLiteral("select count(*) from product where sl <> rest")).toLongLong();
    o.totalsLeft = c.scalar(QStringLiteral("select count(*) from product where sl_in_m <> 0 or sl_in_y <> 0"))
                       .toLongLong();
    return o;
}

} // namespace

// Each case three times: the loss it guards against happened at every try.
class KilledInitialisation : public ::testing::TestWithParam<std::tuple<Window, int>> {};

TEST_P(KilledInitialisation, TheCommittedInitialisationIsKeptWhole) {
    test::TestHome home;
    if (home.isPostgres())
        GTEST_SKIP() << "SQLite only";
    const DbSettings s = home.settings();
    {
        Connection c(QStringLiteral("fill"));
        c.open(s);
        ensureSchema(c);
        fillOffice(c);
        ASSERT_GT(c.scalar(QStringLiteral("select count(*) from outdetail")).toLongLong(), 0);
    }
    int done[2];
    ASSERT_EQ(::pipe(done), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(done[0]);
        // the program's connection stays open after the command, as it does here until the kill
        auto *c = new Connection(QStringLiteral("init"));
        char answer = 'f';
        try {
            c->open(s);
            dayOfWork(*c);
            initialiseSystem(*c, kToday);
            answer = 'd';
        } catch (...) {
        }
        (void)!::write(done[1], &answer, 1);
        for (;;)
            ::pause();
    }
    ::close(done[1]);
    char answer = 0;
    const bool heard = ::read(done[0], &answer, 1) == 1;
    ::close(done[0]);
    if (heard && std::get<0>(GetParam()) == Window::OtherConnectionCheckpoints) {
        Connection other(QStringLiteral("other"));
        other.open(s);
        other.exec(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"));
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(heard);
    ASSERT_EQ(answer, 'd') << "the initialisation failed in the child";

    const Outcome o = reopen(s);
    EXPECT_EQ(o.integrity, "ok");
    EXPECT_EQ(o.documentLines, 0) << "documents the initialisation deleted are back";
    EXPECT_EQ(o.counters, 0) << "counters not reset";
    EXPECT_EQ(o.stockNotRest, 0) << "stock not back at its opening figure";
    EXPECT_EQ(o.totalsLeft, 0) << "month and year totals not zeroed";
}

INSTANTIATE_TEST_SUITE_P(Period, KilledInitialisation,
                         ::testing::Combine(::testing::Values(Window::Nothing, Window::OtherConnectionCheckpoints),
                                            ::testing::Range(1, 4)),
                         [](const auto &info) {
                             const std::string what = std::get<0>(info.param) == Window::Nothing
                                                          ? "KilledAtOnce"
                                                          : "AnotherConnectionCheckpointsFirst";
                             return what + std::to_string(std::get<1>(info.param));
                         });

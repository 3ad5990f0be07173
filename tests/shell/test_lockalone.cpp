// A second start while a copy runs is told by the lock the running copy holds, whatever has
// happened to the program file since that copy started.
#include "shell/startup.h"
#include "support/testhome.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

using namespace mx;

namespace {

// Run as the child (MX_HOLD_LOCK names the program folder): hold the lock until killed.
const int heldInChild = [] {
    const QByteArray folder = qgetenv("MX_HOLD_LOCK");
    if (folder.isEmpty())
        return 0;
    SingleInstanceGuard guard(QString::fromLocal8Bit(folder));
    if (!guard.acquire())
        std::_Exit(3);
    QFile ready(QString::fromLocal8Bit(folder) + QStringLiteral("/ready"));
    ready.open(QIODevice::WriteOnly);
    ready.close();
    ::pause();
    std::_Exit(0);
}();

} // namespace

TEST(SingleInstanceLock, ACopyRunningFromAProgramFileReplacedSinceIsStillRunning) {
    test::TestHome home;
    // the running copy's program file: another file than this one's (the file was replaced, or
    // the copy runs from the old one)
    const QString old = home.folder() + QStringLiteral("/marvix-old");
    ASSERT_TRUE(QFile::copy(QCoreApplication::applicationFilePath(), old));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::setenv("MX_HOLD_LOCK", QFile::encodeName(home.folder()).constData(), 1);
        const QByteArray exe = QFile::encodeName(old);
        ::execl(exe.constData(), exe.constData(), static_cast<char *>(nullptr));
        std::_Exit(4);
    }
    for (int i = 0; i < 200 && !QFile::exists(home.folder() + QStringLiteral("/ready")); ++i)
        QThread::msleep(50);
    ASSERT_TRUE(QFile::exists(home.folder() + QStringLiteral("/ready")));

    SingleInstanceGuard second(home.folder());
    EXPECT_FALSE(second.acquire());
    EXPECT_EQ(second.refusalText(), QStringLiteral("该程序正在运行!"));

    // once that copy has ended, its lock is stale and the next start runs
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    SingleInstanceGuard third(home.folder());
    EXPECT_TRUE(third.acquire()) << third.refusalText().toStdString();
}

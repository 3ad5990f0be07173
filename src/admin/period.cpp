#include "period.h"
#include "rightspolicy.h"
#include "data/writeguard.h"

#include "admin/backup.h"
#include "admin/counters.h"
#include "admin/rights.h"
#include "data/checkpoint.h"
#include "data/dm.h"
#include "data/errors.h"
#include "data/schema.h"
#include "shell/dateformat.h"
#include "shell/session.h"

#include <QDir>

namespace mx {

namespace {

// The operator's texts, in one place.
const QString kPasswordPrompt = QStringLiteral("请输入操作员密码:          ");
const QString kPasswordWrong = QStringLiteral("输入操作员密码错误,请重新操作！");
const QString kMonthEndPrompt = QStringLiteral("请输入您的操作员密码,以防误操作...........");
const QString kMonthEndWrong = QStringLiteral("输入操作员密码错误！");
const QString kOthersLeave = QStringLiteral("请先将其它电脑均退出本系统！");

const QString kInitNoRight = QStringLiteral("该用户无权对系统进行初始化！");
const QString kInitConfirm = QStringLiteral("初始化将清除所有试用单据,保留所有基本资料,请再次确认是否初始化?");
const QString kInitDone = QStringLiteral("初始化完成，请到数据维护中进行数据整理。");

const QString kMonthLeave = QStringLiteral("月终数据处理之前,") + kOthersLeave;
const QString kNoRight = QStringLiteral("该用户无权使用此功能！");
const QString kMonthConfirm = QStringLiteral("确实要月终数据处理?");
const QString kMonthDone = QStringLiteral("已做完月终数据处理!");

const QString kYearBackupFirst = QStringLiteral("年终数据处理将清除所有单据,请先备份年度数据后再进行年终处理!!!");
const QString kYearLeave = QStringLiteral("年终数据处理之前,") + kOthersLeave;
const QString kNoRight473 = QStringLiteral("该用户无此权限,请用473登录系统！");
const QString kYearConfirm = QStringLiteral("年终处理将清除所有单据,请再次确认是否年终处理?");
const QString kYearDone = QStringLiteral("年终数据处理完成，请到数据维护中进行数据整理。");

const QString kAnnualConfirm = QStringLiteral("年度数据备份以备今后查数,请确认是否备份?");
const QString kAnnualTarget = QStringLiteral("年度数据将备份到:");
const QString kAnnualProgramOk = QStringLiteral("继续进行年度数据备份！ ");
const QString kAnnualProgramFailed = QStringLiteral("年度程序备份失败,请通过手工备份！ ");
const QString kAnnualDataOk = QStringLiteral("年度数据备份完毕！ ");
const QString kAnnualDataFailed = QStringLiteral("年度数据备份失败,请通过手工备份！ ");

const QString kStockNoRight = QStringLiteral("该用户无此权限,请用473登录！");
const QString kStockConfirm = QStringLiteral("确实要更新被选中商品库存量吗?");

// The eight zeroing statements of initialisation.
const char *const kZeroTotals[] = {
    "update product set sl_in_m=0,sl_out_m=0",
    "update product set sl_in_y=0,sl_out_y=0",
    "update customer set amount=0,pay=0,deduck=0",
    "update provider set amount=0,pay=0,deduck=0",
    "update bank set amount=0,pay=0,deduck=0",
    "update customer set amount_y=0,pay_y=0,deduck_y=0",
    "update provider set amount_y=0,pay_y=0,deduck_y=0",
    "update bank set amount_y=0,pay_y=0,deduck_y=0",
};

// Month end and year end write only the rows whose values change: on a large catalogue most
// samples were not moved in the month, and rewriting them all is nearly the whole cost.
// An empty total counts as not yet 0.
QString notZero(const char *column) {
    return QStringLiteral("(%1 <> 0 or %1 is null)").arg(QLatin1String(column));
}
QString differs(const char *a, const char *b) {
    return QStringLiteral("(%1 <> %2 or (%1 is null) <> (%2 is null))").arg(QLatin1String(a), QLatin1String(b));
}

// "update t set c1=0,c2=0 where c1 or c2 is not 0", plus copies (rest=balance) that run first.
void zeroWhereNeeded(Connection &c, const char *table, std::initializer_list<const char *> zero,
                     std::initializer_list<std::pair<const char *, const char *>> copy = {}) {
    QStringList sets, conds;
    for (const auto &[to, from] : copy) {
        sets << QStringLiteral("%1=%2").arg(QLatin1String(to), QLatin1String(from));
        conds << differs(to, from);
    }
    for (const char *col : zero) {
        sets << QLatin1String(col) + QStringLiteral("=0");
        conds << notZero(col);
    }
    // Every column here is not null on both sides, so nothing set can break a constraint and
    // SQLite needs no journal to undo half of the statement (any error still undoes the whole
    // transaction): without "or fail" it first copies every page the update changes.
    const QString verb = c.isPostgres() ? QStringLiteral("update") : QStringLiteral("update or fail");
    c.exec(QStringLiteral("%1 %2 set %3 where %4")
               .arg(verb, QLatin1String(table), sets.join(QLatin1Char(',')), conds.join(QStringLiteral(" or "))));
}

// The period functions write dates as yyyy-mm-dd for the rest of the run.
void forceDateFormat() {
    setDateSeparator(QLatin1Char('-'));
    setShortDateFormat(QStringLiteral("yyyy-mm-dd"));
}

void run(Connection &c, const char *sql) { c.exec(QString::fromLatin1(sql)); }

void deleteDocuments(Connection &c) {
    for (const QString &t : documentTables())
        c.exec(QStringLiteral("delete from ") + t);
}

// Speaks to the operator through whichever callbacks the caller gave.
struct Talk {
    const OperatorPrompts &p;
    QString last;
    void inform(const QString &s) {
        last = s;
        if (p.inform)
            p.inform(s);
    }
    void warn(const QString &s) {
        last = s;
        if (p.warn)
            p.warn(s);
    }
    void error(const QString &s) {
        last = s;
        if (p.error)
            p.error(s);
    }
    bool confirm(const QString &s) {
        last = s;
        return !p.confirm || p.confirm(s);
    }
    void failed(const std::exception &e, const QString &s) {
        last = s;
        if (p.failed)
            p.failed(e);
        else if (p.error)
            p.error(s);
    }
    QString password(const QString &prompt) { return p.password ? p.password(prompt) : QString(); }
    PeriodResult result(PeriodOutcome o) const { return {o, last}; }
};

// Password re-entry: the typed text, trimmed, must be the operator's password.
bool passwordAccepted(Connection &c, Talk &t, const QString &operatorNo, const QString &prompt,
                      const QString &wrong) {
    const QString typed = t.password(prompt);
    bool ok = false;
    try {
        ok = verifyOperatorPassword(c, operatorNo, typed.trimmed());
    } catch (const Exception &) {
        ok = false;
    }
    if (!ok)
        t.warn(wrong);
    return ok;
}

bool administrator(Talk &t, const QString &operatorNo, const QString &refusal) {
    if (isAdministrator(operatorNo))
        return true;
    t.inform(refusal);
    return false;
}

// Runs the work; the success message only after the commit, a failure with its reason.
template <typename Work> PeriodResult perform(Talk &t, Work work, const QString &done) {
    try {
        work();
    } catch (const Exception &e) {
        t.failed(e, e.message());
        return t.result(PeriodOutcome::Failed);
    } catch (const std::exception &e) {
        t.failed(e, QString::fromLocal8Bit(e.what()));
        return t.result(PeriodOutcome::Failed);
    }
    if (!done.isEmpty())
        t.inform(done);
    return t.result(PeriodOutcome::Done);
}

void openProducts(Tfrdm &dm, const QString &orderLine, bool withManufacturer = true) {
    Dataset *d = dm.AQproduct;
    d->close();
    d->clearSql();
    d->addSql(QStringLiteral("SELECT * from product"));
    if (withManufacturer)
        d->addSql(QStringLiteral("where pvintno<>''"));
    if (!orderLine.isEmpty())
        d->addSql(orderLine);
    d->open();
    d->first();
}

} // namespace

const QStringList &documentTables() {
    static const QStringList t{
        QStringLiteral("bjlist"),      QStringLiteral("bjdetail"),      QStringLiteral("outwlist"),
        QStringLiteral("outwdetail"),  QStringLiteral("planlist"),      QStringLiteral("plandetail"),
        QStringLiteral("dhlist"),      QStringLiteral("dhdetail"),      QStringLiteral("outlist"),
        QStringLiteral("outdetail"),   QStringLiteral("outbacklist"),   QStringLiteral("outbackdetail"),
        QStringLiteral("inlist"),      QStringLiteral("indetail"),      QStringLiteral("inbacklist"),
        QStringLiteral("inbackdetail"), QStringLiteral("getlist"),      QStringLiteral("getdetail"),
        QStringLiteral("putlist"),     QStringLiteral("putdetail"),     QStringLiteral("tranlist"),
        QStringLiteral("trandetail")};
    return t;
}

void initialiseSystem(Connection &c, const QDate &today) {
    counterStartFor(today); // an invalid date is refused before anything is written
    const WholeTableDeletes emptying(c);
    Transaction t(c);
    deleteDocuments(c);
    run(c, "delete from relationjs");
    run(c, "delete from relationda");
    // back to the opening balances and stock
    run(c, "update bank set balance=rest");
    run(c, "update customer set balance=rest");
    run(c, "update provider set balance=rest");
    run(c, "update product set sl=rest");
    for (const char *sql : kZeroTotals)
        run(c, sql);
    resetAllCounters(c, today);
    // the office starts again as a new one would: the groups the editors preset are there
    ensurePresetGroups(c);
    t.commit();
}

void monthEnd(Connection &c, const QDate &today) {
    counterStartFor(today); // an invalid date is refused before anything is written
    // thousands of sample rows on most pages of the table: their copy back into the file is left
    // to a thread of its own, not to the commit the operator waits for
    const DeferredCheckpoint later(c);
    Transaction t(c);
    zeroWhereNeeded(c, "product", {"sl_in_m", "sl_out_m"});
    for (const char *party : {"customer", "provider", "bank"})
        zeroWhereNeeded(c, party, {"amount", "pay", "deduck"});
    resetCountersKeepingExportOrders(c, today);
    t.commit();
}

void yearEnd(Connection &c, const QDate &today) {
    counterStartFor(today); // an invalid date is refused before anything is written
    const WholeTableDeletes emptying(c);
    Transaction t(c);
    // the closing balances and stock become the new year's opening ones, and the month and year
    // totals start again, each row in one update
    zeroWhereNeeded(c, "product", {"sl_in_m", "sl_out_m", "sl_in_y", "sl_out_y"}, {{"rest", "sl"}});
    for (const char *party : {"customer", "provider", "bank"})
        zeroWhereNeeded(c, party, {"amount", "pay", "deduck", "amount_y", "pay_y", "deduck_y"},
                        {{"rest", "balance"}});
    deleteDocuments(c);
    resetCountersKeepingExportOrders(c, today);
    t.commit();
}

int updateStockQuantities(Connection &c) {
    Transaction t(c);
    QSqlQuery q = c.exec(QStringLiteral("update product set ss=factss,sl=factsl\nwhere szbj=:p1"),
                         {{QStringLiteral("p1"), true}});
    const int n = q.numRowsAffected();
    t.commit();
    return n;
}

PeriodResult runSystemInitialisation(Connection &c, const QString &operatorNo, const OperatorPrompts &p,
                                     const QDate &today) {
    Talk t{p, {}};
    if (!passwordAccepted(c, t, operatorNo, kPasswordPrompt, kPasswordWrong))
        return t.result(PeriodOutcome::WrongPassword);
    forceDateFormat();
    if (!administrator(t, operatorNo, kInitNoRight))
        return t.result(PeriodOutcome::NotAdministrator);
    if (!t.confirm(kInitConfirm))
        return t.result(PeriodOutcome::Cancelled);
    return perform(
        t,
        [&] {
            const RightScope scope(c, work::Administrator);
            initialiseSystem(c, today);
        },
        kInitDone);
}

PeriodResult runMonthEnd(Connection &c, const QString &operatorNo, const OperatorPrompts &p, const QDate &today) {
    Talk t{p, {}};
    t.inform(kMonthLeave);
    if (!passwordAccepted(c, t, operatorNo, kMonthEndPrompt, kMonthEndWrong))
        return t.result(PeriodOutcome::WrongPassword);
    if (!administrator(t, operatorNo, kNoRight))
        return t.result(PeriodOutcome::NotAdministrator);
    if (!t.confirm(kMonthConfirm))
        return t.result(PeriodOutcome::Cancelled);
    forceDateFormat();
    return perform(
        t,
        [&] {
            const RightScope scope(c, work::Administrator);
            monthEnd(c, today);
        },
        kMonthDone);
}

PeriodResult runYearEnd(Connection &c, const QString &operatorNo, const OperatorPrompts &p, const QDate &today) {
    Talk t{p, {}};
    if (!passwordAccepted(c, t, operatorNo, kPasswordPrompt, kPasswordWrong))
        return t.result(PeriodOutcome::WrongPassword);
    t.inform(kYearBackupFirst);
    t.inform(kYearLeave);
    if (!administrator(t, operatorNo, kNoRight473))
        return t.result(PeriodOutcome::NotAdministrator);
    if (!t.confirm(kYearConfirm))
        return t.result(PeriodOutcome::Cancelled);
    forceDateFormat();
    return perform(
        t,
        [&] {
            const RightScope scope(c, work::Administrator);
            yearEnd(c, today);
        },
        kYearDone);
}

PeriodResult runStockUpdate(Tfrdm &dm, const QString &operatorNo, const OperatorPrompts &p) {
    Talk t{p, {}};
    if (!passwordAccepted(dm.ADOCon, t, operatorNo, kPasswordPrompt, kPasswordWrong))
        return t.result(PeriodOutcome::WrongPassword);
    if (!administrator(t, operatorNo, kStockNoRight))
        return t.result(PeriodOutcome::NotAdministrator);
    if (!t.confirm(kStockConfirm))
        return t.result(PeriodOutcome::Cancelled);
    return perform(
        t,
        [&] {
            const RightScope scope(dm.ADOCon, work::Administrator);
            updateStockQuantities(dm.ADOCon);
            openProducts(dm, {}, false);
        },
        {});
}

QString annualBackupYear(const QDate &today) { return QString::number(today.addDays(-60).year()); }

PeriodResult runAnnualBackup(Connection &c, const QString &operatorNo, const OperatorPrompts &p, const QDate &today,
                             const QString &programFolder, const QString &programFile) {
    Talk t{p, {}};
    if (!passwordAccepted(c, t, operatorNo, kPasswordPrompt, kPasswordWrong))
        return t.result(PeriodOutcome::WrongPassword);
    forceDateFormat();
    if (!t.confirm(kAnnualConfirm))
        return t.result(PeriodOutcome::Cancelled);
    if (!administrator(t, operatorNo, kNoRight473))
        return t.result(PeriodOutcome::NotAdministrator);
    const QString folder = programFolder + QLatin1Char('/') + annualBackupYear(today);
    t.inform(kAnnualTarget + QDir::toNativeSeparators(folder));
    QDir().mkpath(folder + QStringLiteral("/works"));
    // the program copy may fail; the data copy is still made
    t.inform(copyProgramFileTo(programFile, folder) ? kAnnualProgramOk : kAnnualProgramFailed);
    const MaintenanceResult data = backupDatabaseToWorks(c, folder);
    if (!data.ok) {
        // the system's own message; the reason goes to the error log
        t.inform(kAnnualDataFailed);
        if (p.error && !data.detail.isEmpty())
            p.error(data.detail);
        t.last = kAnnualDataFailed;
        return t.result(PeriodOutcome::Failed);
    }
    t.inform(kAnnualDataOk);
    return t.result(PeriodOutcome::Done);
}

StockView prepareStocktaking(Tfrdm &dm, const QString &operatorNo) {
    if (!isAdministrator(operatorNo))
        throw Refusal(kNoRight);
    openProducts(dm, QStringLiteral("order by sphh"));
    return {4, {}, {}, QStringLiteral("盘点录入")};
}

StockView prepareStockGainLoss(Tfrdm &dm) {
    {
        // the figures of the report, worked out for whoever its menu item lets open it
        Transaction t(dm.ADOCon);
        const RightScope scope(dm.ADOCon, QStringLiteral("M72"));
        dm.ADOCon.exec(QStringLiteral("update product set balance=factsl-sl"));
        t.commit();
    }
    openProducts(dm, QStringLiteral("ORDER BY balance"));
    return {5, QStringLiteral("库存盈亏表"), QStringLiteral("balance"), {}};
}

StockView prepareStockValue(Tfrdm &dm) {
    Connection &c = dm.ADOCon;
    dm.AQtotallist->close();
    {
        Transaction t(c);
        const RightScope scope(c, QStringLiteral("M73"));
        c.exec(QStringLiteral("update product set amount=dj_j*sl"));
        c.exec(QStringLiteral("delete from totallist"));
        c.exec(QStringLiteral("insert into totallist(hjsl,rest)\nselect sum(sl),sum(amount) from product"));
        t.commit();
    }
    dm.AQtotallist->open();
    openProducts(dm, QStringLiteral("ORDER BY amount"));
    return {6, QStringLiteral("库存资产表"), QStringLiteral("amount"), {}};
}

} // namespace mx

// The walk: every menu key of the main window, and in each window it opens every control a person
// reaches (tool buttons, menu and pop-up items, first and last tree node and grid row, their double
// clicks, the grid keys, a value typed into each editable cell, a double click on each field),
// each question answered 否 once and 是 once, the windows those open walked in turn (a depth of
// two; the master lists an editor opens as pickers and the dialogs they open, deeper), everything
// closed through the close box, and the first dialog of each kind, or window that keeps its opener
// disabled, with Esc. Where a summary, ledger, statement or the journal asks for a party, a code
// stored in the office (the customer, supplier or account the operator may see with the most
// posted rows there) is typed in and the box left with Tab and with Enter before 刷新 and 打印,
// which then list that party's rows. It runs as eight operators, one test function each: the
// administrator (admin), one with every right but amounts (noAmounts), one with view rights only
// (viewOnly), one who may post but not modify the documents (postOnly), one who may add but not
// modify the documents, the samples, the customers and the manufacturers (addOnly), one whose
// menu rights close the master lists 唛头设置, 现金银行, 厂家资料, 样品资料, 客户资料, 员工资料, 货运站资料
// and 客户历史报价 while his document rights let him edit (listsClosed), and one who may change
// and delete but add nothing (modifyOnly), and one with every right and every menu item who is not
// the administrator (fullRights), who meets no refusal ("该用户无…") of a control a window offers
// him enabled. Run one operator and key with `test_walk viewOnly:M23`. After each key the books of
// the office are checked: every ledger, statement, journal and stock figure still closes on the
// stored balances. On PostgreSQL the
// operators but the administrator walk the keys where their rights change what is sent
// (kRightsKeys), and the passes and the operators with one right off the fewer keys where the
// engine changes what their windows send (their pgKeys); the keys of one run start from one
// office made once (walk_each.sh).
//
// What the two operators without the amounts right see of prices and amounts is checked window by
// window against the program's amounts rules (admin/rightspolicy.h) and the table in amounts.txt: a
// column, edit or page the window's rules hide, shown or printed; one they keep, hidden; a price or
// amount column of a window the table does not name.
//
// After every action every table's rows are compared with those before it, against the rights of
// the operators who lack some (viewOnly, postOnly, addOnly, listsClosed, modifyOnly) and the
// program's rights policy (admin/rightspolicy.h): a stored row changed without the table's modify
// right, a row added without its add right, deleted without its delete right, a document posted or
// reversed without its post right; a table without a right of its own takes its list's menu right.
// Each is a finding "rights: <table>: <added|changed|deleted|posted> <row>, without <right>". After
// every window the walk closes, for every operator, a menu item or top menu that the login's plan
// disabled and that is enabled again is a finding "menu"; once an action and the windows it
// opened are gone (closed by a control, the close box or Esc), a window that took input before it
// and is left disabled is a finding "disabled"; 刷新 or 打印 over the typed party that lists no
// row while posted rows name it, "no-rows". What every message box, question and error window says
// is read for English from Qt or an engine (support/englishtext.h).
//
// Operators with every right and menu item but one walk the keys where that one changes what they
// meet (parties.h, oneOffOperators): without the customers' modify right (noCustomerW), their view
// right (noCustomerR), the manufacturers' view right (noProviderR) or add right (noProviderA), the
// menu item 厂家资料 (noM22) or 客户资料 (noM24). Like fullRights they meet no refusal of a control
// a window offers them enabled; their writes are checked against their rights, and what a view right
// hides (厂价 without the manufacturers', 销售价 and the customer pages without the customers') by
// the entries "caption:key.flag" of amounts.txt. One more (partyHidden) lacks the manufacturers' view
// right and is not given one customer: he types their codes into every box that takes a party code
// and finds nothing of theirs shown, listed or written (parties.h).
//
// Four passes beside the walk, each its own test functions and file:
//   untouched.h    nothing typed, nothing written: every editor and dialog opened on a stored row,
//                  every box passed with Tab, Enter and a click, left by every way it offers; every
//                  stored row as it was (untouchedAdmin, untouchedViewOnly)
//   secondwindow.h each window's act lands in its own rows whatever else is open: the pickers, pages
//                  and menu windows used over it (secondAdmin, secondListsClosed)
//   parties.h      the hidden party, above
//   longtext.h     no box takes more than its column holds: a text longer than any column pasted
//                  into every box of the untouched pass's windows, each left by every way it
//                  offers; the engine refuses none as too long, none is stored longer (longText)
// They work at a desk of their own (desk.h: the office, the main window, the login) and read the
// boxes as boxes.h reads them.
//
// Every finding is printed at once as one line:
//   WALK-FINDING <engine> <operator or pass> <key> <window> | <action> | <kind>: <what>
// and each key's row fails with its list.
//
// What it does not do, and why (the table of exemptions):
// | what                                   | why                                                      |
// |----------------------------------------|----------------------------------------------------------|
// | menu key M19 退出系统                  | ends the run (and asks for the exit backup)              |
// | menu key M95 计算器                    | starts an external program                               |
// | file dialogs                           | refused (cancelled): they would wait for a person        |
// | Esc in message, input and file boxes   | they are answered as the action's turn asks (否 or 是)   |
// | print preview / printer dialogs        | answered, not walked: 打印 reaches a real printer        |
// | URLs (help, mail, home page)           | caught by a sink instead of another program              |
// | dangerous controls (kDangers below)    | every question answered 否, never 是                     |
// | tables apperror, dateconfig, totallist, | written by every operator who only looks: the error log, |
// |   totallist1, custtotal, custtotal1    |   the summaries' last range, the summaries' work rows    |
// | columns product.szbj, .amount, .balance| the selection mark and the stock value and difference    |
// |                                        |   that the stock windows compute over all samples        |
// | untouched: table apperror, the columns | the error log; the shared selection marks a click on a   |
// |   product/cproduct .szbj and .sptime   |   row sets, which every operator sets                    |
// | untouched: 删除, 作废, 过帐, 冲数, 新增, | the pass leaves windows by their ways out; what their    |
// |   复制 and every other control         |   controls do is the walk's                              |
// | untouched: keys M5x, M72-M74, M8x      | summaries, stock reports and period work store their     |
// |                                        |   figures by design                                      |
// | second: deletes and voids              | as the walk: answered 否                                  |
// | second: a control that shows the first | no second window opens: nothing to compare               |
// |   window itself again                  |                                                          |
// | the office: unposted documents stored  | the generator's figures are not the program's rounding   |
// |   as the program's 刷新 stores them    |   nor its running balances: a 刷新 with nothing typed     |
// |   (their NULL texts kept)              |   would store them; it must find nothing to store        |
#include "generator.h"

#include "accounts/reportwindowrules.h"
#include "accounts/summaries.h"
#include "accounts/ui/banktotal.h"
#include "accounts/ui/partyreportwindow.h"
#include "accounts/ui/register.h"
#include "accounts/ui/summarywindow.h"
#include "admin/period.h"
#include "admin/rights.h"
#include "admin/rightspolicy.h"
#include "admin/ui/admindialogs.h"
#include "admin/ui/register.h"
#include "catalogue/cataloguelist.h"
#include "catalogue/ui/register.h"
#include "data/connection.h"
#include "data/datasetmodel.h"
#include "data/dm.h"
#include "data/errors.h"
#include "data/password.h"
#include "data/schemadef.h"
#include "accounts/moneydocument.h"
#include "domestic/recalc.h"
#include "domestic/reversal.h"
#include "export/exportdocs.h"
#include "domestic/ui/register.h"
#include "export/ui/register.h"
#include "kit/ui/amountboxes.h"
#include "kit/ui/masterlist.h"
#include "partners/ui/register.h"
#include "report/report.h"
#include "report/reportfiles.h"
#include "report/ui/preview.h"
#include "shell/errorkinds.h"
#include "shell/mainmenu.h"
#include "shell/session.h"
#include "shell/ui/application.h"
#include "shell/ui/commands.h"
#include "shell/ui/main.h"
#include "shell/ui/password.h"
#include "shell/ui/prompts.h"
#include "support/books.h"
#include "support/englishtext.h"
#include "support/modalanswer.h"
#include "support/snapshot.h"
#include "support/testhome.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractProxyModel>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QImage>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QSqlField>
#include <QSqlRecord>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QUrl>
#include <QLibraryInfo>
#include <QTranslator>
#include <QtTest>

using namespace mx;

namespace {

QString S(const char *s) { return QString::fromUtf8(s); }

// ---- the tables the walk keeps

const QStringList kSkippedKeys = {QStringLiteral("M19"), QStringLiteral("M95")};

// The keys whose windows send other statements for an operator with fewer rights: the documents
// (read-only editors, posting without the modify right, adding without it), the samples and the
// customers with their document and sample pages. On PostgreSQL the other operators walk these
// alone; every key is walked by every operator on SQLite and by the administrator on both.
const QStringList kRightsKeys = {QStringLiteral("M23"), QStringLiteral("M24"), QStringLiteral("M27"),
                                 QStringLiteral("M31"), QStringLiteral("M32"), QStringLiteral("M33"),
                                 QStringLiteral("M34"), QStringLiteral("M41"), QStringLiteral("M42"),
                                 QStringLiteral("M43"), QStringLiteral("M44"), QStringLiteral("M45"),
                                 QStringLiteral("M46"), QStringLiteral("M47"), QStringLiteral("M48")};

const QStringList kExemptTables = {QStringLiteral("apperror"),   QStringLiteral("dateconfig"),
                                   QStringLiteral("totallist"),  QStringLiteral("totallist1"),
                                   QStringLiteral("custtotal"),  QStringLiteral("custtotal1")};
const QStringList kExemptColumns = {QStringLiteral("product.szbj"), QStringLiteral("product.amount"),
                                    QStringLiteral("product.balance")};

// Price columns: an operator without the amounts right changes none of them in a row that was
// already there.
const QStringList kPriceColumns = {QStringLiteral("dj"),   QStringLiteral("dj_j"), QStringLiteral("dj_w"),
                                   QStringLiteral("dj_t"), QStringLiteral("dj_r"), QStringLiteral("dj_n"),
                                   QStringLiteral("djbl")};

// Controls whose questions are answered 否 only (window "*": any window), with the reason.
struct Danger {
    QString window; // objectName or class of the window
    QString text;   // part of the control's text or label
    QString reason;
};
const QList<Danger> &dangers() {
    static const QList<Danger> d = {
        {QStringLiteral("*"), S("删除"), S("deletes rows the rest of the walk needs")},
        {QStringLiteral("*"), S("作废"), S("voids a document")},
        {QStringLiteral("*"), S("恢复"), S("restores a backup over the database")},
        {QStringLiteral("*"), S("整理"), S("compacts the database")},
        {QStringLiteral("*"), S("压缩"), S("compacts the database")},
        {QStringLiteral("*"), S("年结"), S("year end closes the year")},
        {QStringLiteral("*"), S("年度数据处理"), S("year end closes the year")},
        {QStringLiteral("*"), S("初始化"), S("empties the database")},
        {QStringLiteral("*"), S("退出"), S("ends the run")},
        {QStringLiteral("*"), S("清空"), S("empties a table")},
    };
    return d;
}

// Windows that another window must open view-only: the editable controls it must not offer.
struct ViewOnlyOpening {
    QString opener; // class of the window the double click is in
    QString opened; // class of the window it opens
    QStringList editTexts;
};
const QList<ViewOnlyOpening> &viewOnlyOpenings() {
    static const QList<ViewOnlyOpening> v = {
        {QStringLiteral("mx::Tfrkcspimage"), QStringLiteral("mx::Tfrkcspdetail"), {S("保存"), S("添加"), S("新增")}},
    };
    return v;
}

// Actions for one menu key and everything it opens, and for one window opened from it: counted,
// so that both engines and any machine walk the same controls; the times only stop a walk that
// hangs.
constexpr int kKeyActions = 450;
constexpr int kInnerActions = 120;
constexpr qint64 kKeyBudgetMs = 40000;
constexpr qint64 kInnerBudgetMs = 10000;
// Columns typed into per grid.
constexpr int kEditColumns = 6;

enum class Who {
    Admin, NoAmounts, ViewOnly, PostOnly, AddOnly, ListsClosed, ModifyOnly, FullRights,
    // with every right but one, each (parties.h)
    PartyHidden, NoCustomerW, NoCustomerR, NoProviderR, NoProviderA, NoM22, NoM24
};
const QString kFullNo = QStringLiteral("801");
const QString kViewNo = QStringLiteral("802");
const QString kPostNo = QStringLiteral("803");
const QString kAddNo = QStringLiteral("804");
const QString kListsNo = QStringLiteral("805");
const QString kModifyNo = QStringLiteral("806");
const QString kAllNo = QStringLiteral("807");
// The master lists whose menu items the operator of the closed lists (listsClosed) lacks: 唛头设置,
// 现金银行, 厂家资料, 样品资料, 客户资料, 员工资料, 货运站资料 and 客户历史报价; his document rights
// let him edit, and the lists his editors open as pickers let him pick, not write.
const QStringList kClosedLists = {QStringLiteral("M17"), QStringLiteral("M21"), QStringLiteral("M22"),
                                  QStringLiteral("M23"), QStringLiteral("M24"), QStringLiteral("M25"),
                                  QStringLiteral("M26"), QStringLiteral("M27")};

// The operators with every right and menu item but one (the party one also lacks a customer and
// sees no manufacturer): their numbers are short, so that every customer's list of operators who
// may see it (50 characters) still names them all.
struct OneOff {
    Who who;
    QString number, name;
    QString right;   // the table right off: "customer.w" ...
    QString menu;    // the menu item off: "M22" ...
    QStringList keys;   // the keys walked: those whose windows the right or item changes
    QStringList pgKeys; // on PostgreSQL: those where it changes what is sent
};
const QList<OneOff> &oneOffOperators() {
    static const QList<OneOff> t = {
        // a customer not given and no manufacturer seen: every key with a party box
        {Who::PartyHidden, QStringLiteral("81"), S("隐客户"), QStringLiteral("provider.r"), {},
         {QStringLiteral("M22"), QStringLiteral("M23"), QStringLiteral("M24"), QStringLiteral("M27"), QStringLiteral("M31"),
          QStringLiteral("M32"), QStringLiteral("M33"), QStringLiteral("M41"), QStringLiteral("M42"), QStringLiteral("M43"),
          QStringLiteral("M44"), QStringLiteral("M45"), QStringLiteral("M46"), QStringLiteral("M47"), QStringLiteral("M51"),
          QStringLiteral("M52"), QStringLiteral("M53"), QStringLiteral("M54"), QStringLiteral("M55"), QStringLiteral("M56"),
          QStringLiteral("M57"), QStringLiteral("M58"), QStringLiteral("M59"), QStringLiteral("M5A")},
         {QStringLiteral("M31"), QStringLiteral("M41"), QStringLiteral("M44"), QStringLiteral("M46"), QStringLiteral("M55"), QStringLiteral("M5A")}},
        // the customers' modify right: the customer windows, the saves that write kept samples, the
        // postings to a customer, the memos of the customer reports
        {Who::NoCustomerW, QStringLiteral("82"), S("无客户改"), QStringLiteral("customer.w"), {},
         {QStringLiteral("M22"), QStringLiteral("M23"), QStringLiteral("M24"), QStringLiteral("M27"), QStringLiteral("M31"),
          QStringLiteral("M33"), QStringLiteral("M44"), QStringLiteral("M46"), QStringLiteral("M5A")},
         {QStringLiteral("M23"), QStringLiteral("M24")}},
        // the customers' view right: the pickers and pages of customers in the editors
        {Who::NoCustomerR, QStringLiteral("83"), S("无客户查"), QStringLiteral("customer.r"), {},
         {QStringLiteral("M23"), QStringLiteral("M24"), QStringLiteral("M31"), QStringLiteral("M32"), QStringLiteral("M33"),
          QStringLiteral("M44"), QStringLiteral("M46"), QStringLiteral("M5A")},
         {QStringLiteral("M31"), QStringLiteral("M44")}},
        // the manufacturers' view right: factory prices and the manufacturer windows
        {Who::NoProviderR, QStringLiteral("84"), S("无厂家查"), QStringLiteral("provider.r"), {},
         {QStringLiteral("M22"), QStringLiteral("M23"), QStringLiteral("M31"), QStringLiteral("M32"), QStringLiteral("M33"),
          QStringLiteral("M41"), QStringLiteral("M47"), QStringLiteral("M55")},
         {QStringLiteral("M23"), QStringLiteral("M31")}},
        // the manufacturers' add right: new manufacturers from the sample editor and the lists
        {Who::NoProviderA, QStringLiteral("85"), S("无厂家增"), QStringLiteral("provider.a"), {},
         {QStringLiteral("M22"), QStringLiteral("M23"), QStringLiteral("M41")},
         {QStringLiteral("M22"), QStringLiteral("M23")}},
        // the manufacturers' menu item: the manufacturer list as a picker, samples with a manufacturer
        {Who::NoM22, QStringLiteral("86"), S("无厂家资料"), {}, QStringLiteral("M22"),
         {QStringLiteral("M23"), QStringLiteral("M31"), QStringLiteral("M32"), QStringLiteral("M41"), QStringLiteral("M47")},
         {QStringLiteral("M23"), QStringLiteral("M41")}},
        // the customers' menu item: the customer list as a picker
        {Who::NoM24, QStringLiteral("87"), S("无客户资料"), {}, QStringLiteral("M24"),
         {QStringLiteral("M27"), QStringLiteral("M31"), QStringLiteral("M32"), QStringLiteral("M33"), QStringLiteral("M44"),
          QStringLiteral("M46")},
         {QStringLiteral("M44"), QStringLiteral("M46")}},
    };
    return t;
}
bool isOneOff(Who w) {
    for (const OneOff &o : oneOffOperators())
        if (o.who == w)
            return true;
    return false;
}
const OneOff &oneOffOperator(Who w) {
    for (const OneOff &o : oneOffOperators())
        if (o.who == w)
            return o;
    static const OneOff none{};
    return none;
}

QString whoName(Who w) {
    switch (w) {
    case Who::Admin:
        return QStringLiteral("admin");
    case Who::NoAmounts:
        return QStringLiteral("noAmounts");
    case Who::ViewOnly:
        return QStringLiteral("viewOnly");
    case Who::PostOnly:
        return QStringLiteral("postOnly");
    case Who::AddOnly:
        return QStringLiteral("addOnly");
    case Who::ListsClosed:
        return QStringLiteral("listsClosed");
    case Who::ModifyOnly:
        return QStringLiteral("modifyOnly");
    case Who::FullRights:
        return QStringLiteral("fullRights");
    case Who::PartyHidden:
        return QStringLiteral("partyHidden");
    case Who::NoCustomerW:
        return QStringLiteral("noCustomerW");
    case Who::NoCustomerR:
        return QStringLiteral("noCustomerR");
    case Who::NoProviderR:
        return QStringLiteral("noProviderR");
    case Who::NoProviderA:
        return QStringLiteral("noProviderA");
    case Who::NoM22:
        return QStringLiteral("noM22");
    case Who::NoM24:
        return QStringLiteral("noM24");
    }
    return {};
}
QString operatorNo(Who w) {
    switch (w) {
    case Who::Admin:
        return kAdministratorNo;
    case Who::NoAmounts:
        return kFullNo;
    case Who::ViewOnly:
        return kViewNo;
    case Who::PostOnly:
        return kPostNo;
    case Who::AddOnly:
        return kAddNo;
    case Who::ListsClosed:
        return kListsNo;
    case Who::ModifyOnly:
        return kModifyNo;
    case Who::FullRights:
        return kAllNo;
    default:
        return oneOffOperator(w).number;
    }
    return {};
}
// The operators whose writes the walk compares row by row: the one who only looks and the one
// without the amounts right. The others may write what they reach; their books are checked.
bool comparesWrites(Who w) {
    return w == Who::NoAmounts || w == Who::ViewOnly;
}
// The operators whose every write is checked against their rights, table by table (the rights policy):
// each lacks some right. The administrator and the operator without amounts hold every right the
// check reads.
bool checksRights(Who w) {
    return w == Who::ViewOnly || w == Who::PostOnly || w == Who::AddOnly || w == Who::ListsClosed ||
           w == Who::ModifyOnly || isOneOff(w);
}
// The operators who meet no refusal ("该用户无…") of a control a window offers them enabled.
bool meetsNoRefusal(Who w) { return w == Who::FullRights || isOneOff(w); }
// The operators without a view right, whose windows hide what the right hides.
bool lacksViewRight(Who w) {
    return w == Who::PartyHidden || w == Who::NoCustomerR || w == Who::NoProviderR;
}

// The document tables of the rights, and the rights the two operators of the postings lack there:
// the one who may post but not modify (postOnly), and the one who may add but not modify
// (addOnly), who also may not modify the samples, the customers and the manufacturers.
const QStringList kDocumentTables = {
    QStringLiteral("bjlist"),     QStringLiteral("bjdetail"),    QStringLiteral("planlist"),
    QStringLiteral("plandetail"), QStringLiteral("outwlist"),    QStringLiteral("outwdetail"),
    QStringLiteral("inlist"),     QStringLiteral("inbacklist"),  QStringLiteral("dhlist"),
    QStringLiteral("outlist"),    QStringLiteral("outbacklist"), QStringLiteral("getlist"),
    QStringLiteral("putlist"),    QStringLiteral("tranlist"),    QStringLiteral("billlist"),
    QStringLiteral("billdetail")};
QString engineName() { return test::testEngineIsPostgres() ? QStringLiteral("postgres") : QStringLiteral("sqlite"); }

// ---- what the walk met

struct State {
    Who who = Who::Admin;
    QString key;
    QString window;  // the window being walked
    QString current; // the action being done
    bool dangerous = false;
    bool answerYes = false;
    int questions = 0;
    int depth = 0;
    int windows = 0;
    int actions = 0;
    QStringList findings;
    QSet<QString> seen; // window|kind|what, one line each
    QStringList priceTexts; // the samples' prices as they would show
    QStringList urls, fileDialogs;
    QString password;
    QString run;               // the test function: the operator, or the pass and its operator
    bool noEsc = false;        // a dialog is answered by its OK button, not left with Esc first
    bool cancelDialogs = false; // a dialog is left through its close box, never answered OK
};
State g;

// One line per finding; `same` tells findings apart where the text varies (a price shown in
// another row of the same column is the same finding).
void finding(const QString &window, const QString &kind, const QString &what, const QString &same = {}) {
    QString w = what;
    w.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QString id = window + QLatin1Char('|') + kind + QLatin1Char('|') + (same.isEmpty() ? w : same);
    if (g.seen.contains(id))
        return;
    g.seen.insert(id);
    const QString line = QStringLiteral("WALK-FINDING %1 %2 %3 %4 | %5 | %6: %7")
                             .arg(engineName(), g.run.isEmpty() ? whoName(g.who) : g.run, g.key, window, g.current,
                                  kind, w);
    g.findings << line;
    std::fprintf(stdout, "%s\n", qPrintable(line));
    std::fflush(stdout);
}

// English in what the operator reads in a message box, a question or the error window: an
// engine's or a library's text that reached him (support/englishtext.h says what counts).
// A pass's own ear for what the operator reads (the long-text pass's refusals).
std::function<void(const QString &)> g_heardHook;
void heard(const QString &text) {
    if (g_heardHook)
        g_heardHook(text);
    if (const QString words = test::engineEnglish(text); !words.isEmpty())
        finding(g.window, QStringLiteral("english"), QStringLiteral("[%1] %2").arg(words, text.left(200)));
    // every refusal the rights give starts so; the operator of every right meets none of them
    // behind a control the window offered him enabled (the walk reaches no other)
    if (meetsNoRefusal(g.who) && text.startsWith(QStringLiteral("该用户无")))
        finding(g.window, QStringLiteral("refused"), text.left(200), g.current + QLatin1Char('|') + text);
}

struct WalkPrompts : Prompts {
    void message(QWidget *, Kind, const QString &, const QString &text) override { heard(text); }
    bool question(QWidget *, const QString &, const QString &text) override { return answer(text); }
    bool confirm(QWidget *, const QString &, const QString &text) override { return answer(text); }
    static bool answer(const QString &text) {
        heard(text);
        ++g.questions;
        return g.answerYes && !g.dangerous;
    }
};
struct WalkBoxes : AdminDialogs {
    void message(QWidget *, const QString &text) override { heard(text); }
    bool okCancel(QWidget *, const QString &text, const QString &) override { return WalkPrompts::answer(text); }
    QString openPicture(QWidget *) override {
        g.fileDialogs << g.current;
        return {};
    }
    QString chooseFolder(QWidget *, const QString &, const QString &) override {
        g.fileDialogs << g.current;
        return {};
    }
};

void recordError(const std::exception &e, const QString &sender) {
    if (const auto *r = dynamic_cast<const Refusal *>(&e)) {
        heard(r->message());
        return;
    }
    // what the error window would show the operator
    heard(errorShownText(e));
    const auto *mx = dynamic_cast<const Exception *>(&e);
    const QString text = mx ? mx->message() : QString::fromUtf8(e.what());
    finding(g.window, dynamic_cast<const DatabaseError *>(&e) ? QStringLiteral("sql-error") : QStringLiteral("error"),
            (sender.isEmpty() ? QString() : sender + QStringLiteral(": ")) + text);
}

class UrlSink : public QObject {
    Q_OBJECT
public slots:
    void open(const QUrl &u) { g.urls << g.current + QStringLiteral(" -> ") + u.toString(); }
};

QtMessageHandler g_previousHandler = nullptr;
void messageHandler(QtMsgType t, const QMessageLogContext &ctx, const QString &m) {
    if (m.startsWith(QLatin1String("This plugin does not support")))
        return;
    static const QRegularExpression bad(
        QStringLiteral("index|model|QSql|invalid|not positioned|QAbstractItem|QTreeWidget|QTableView|QHeaderView"),
        QRegularExpression::CaseInsensitiveOption);
    if ((t == QtWarningMsg || t == QtCriticalMsg || t == QtFatalMsg) && bad.match(m).hasMatch() && !g.key.isEmpty())
        finding(g.window, QStringLiteral("qt-warning"), m);
    g_previousHandler(t, ctx, m);
}

// ---- helpers

// MARVIX_WALK_VERBOSE=1 prints every window opened and every action done.
bool verbose() {
    static const bool v = qEnvironmentVariableIntValue("MARVIX_WALK_VERBOSE") != 0;
    return v;
}

QString nameOf(QObject *o) {
    if (!o)
        return QStringLiteral("?");
    return o->objectName().isEmpty() ? QString::fromLatin1(o->metaObject()->className()) : o->objectName();
}

void settle(int ms = 5) {
    QElapsedTimer t;
    t.start();
    // asleep between events rather than spinning: the walks share the cores with each other
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    wake.start(ms);
    do {
        QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    } while (t.elapsed() < ms);
}

// How long a person waits for a window to take input again before calling it stuck.
constexpr int kPersonWaitMs = 30000;

// True once the window takes input again. What gives it back is an event (the close of its window
// reaching it): sleep until events come and look again after each, however late a loaded machine
// delivers them; only a window still disabled after a person's patience is stuck.
bool enabledAgain(QWidget *w) {
    const QPointer<QWidget> p(w);
    if (!p || p->isEnabled())
        return true;
    QTimer patience;
    patience.setSingleShot(true);
    patience.start(kPersonWaitMs);
    while (p && !p->isEnabled() && patience.isActive())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    return !p || p->isEnabled();
}

QSet<QWidget *> openWindows(QWidget *main) {
    QSet<QWidget *> out;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w != main && w->isVisible() && !qobject_cast<QMenu *>(w))
            out.insert(w);
    return out;
}

bool isDanger(QWidget *window, const QString &text) {
    for (const Danger &d : dangers())
        if ((d.window == QLatin1String("*") || d.window == nameOf(window)) && text.contains(d.text))
            return true;
    return false;
}

// ---- the table of amounts (amounts.txt): what an operator without the amounts right sees

// A caption of the table with the need whose lack hides or keeps it: none for the amounts right
// (the operators without it lack it on every key), else "customer.r", "provider.r" ...
struct AmountsEntry {
    QString caption, need;
};
struct AmountsLine {
    QStringList windows; // objectName, or objectName@part of the caption
    QString place;       // a grid's name, "fields" or "tabs"
    QList<AmountsEntry> hidden, kept;
};

const QList<AmountsLine> &amountsTable() {
    static const QList<AmountsLine> table = [] {
        QList<AmountsLine> out;
        QFile f(QStringLiteral(MARVIX_WALK_AMOUNTS));
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
            qFatal("the table of amounts %s cannot be read", MARVIX_WALK_AMOUNTS);
        auto list = [](const QString &part) -> QList<AmountsEntry> {
            QList<AmountsEntry> out;
            if (part.trimmed() == QLatin1String("-"))
                return out;
            for (const QString &e : part.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                out << AmountsEntry{e.section(QLatin1Char(':'), 0, 0), e.section(QLatin1Char(':'), 1)};
            return out;
        };
        int n = 0;
        for (const QString &raw : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
            ++n;
            const QString l = raw.trimmed();
            if (l.isEmpty() || l.startsWith(QLatin1Char('#')))
                continue;
            const QStringList p = l.split(QStringLiteral(" | "));
            if (p.size() != 5 || p[4].trimmed().isEmpty())
                qFatal("%s line %d: windows | place | hidden | kept | why", MARVIX_WALK_AMOUNTS, n);
            out << AmountsLine{p[0].split(QLatin1Char(' '), Qt::SkipEmptyParts), p[1].trimmed(), list(p[2]), list(p[3])};
        }
        return out;
    }();
    return table;
}

// Whether a window opened w: one of the windows it belongs to has that name.
bool openedBy(QWidget *w, const QString &opener) {
    for (QWidget *p = w->parentWidget(); p; p = p->parentWidget())
        if (p->isWindow() && nameOf(p) == opener)
            return true;
    return false;
}

// Whether the line holds for w: 1 for a line of its name (and caption), 2 for one that also names
// the window that opened it ("name<opener"), 0 for none.
int amountsLineHolds(const AmountsLine &a, QWidget *w) {
    const QString name = nameOf(w);
    for (const QString &entry : a.windows) {
        const QString x = entry.section(QLatin1Char('<'), 0, 0);
        const QString opener = entry.section(QLatin1Char('<'), 1);
        if (x.section(QLatin1Char('@'), 0, 0) == name &&
            (!x.contains(QLatin1Char('@')) || w->windowTitle().contains(x.section(QLatin1Char('@'), 1))) &&
            (opener.isEmpty() || openedBy(w, opener)))
            return opener.isEmpty() ? 1 : 2;
    }
    return 0;
}

struct Amounts {
    QSet<QString> hidden, kept;
};
// The operators who lack the amounts right on every key.
bool lacksAmounts(Who w) { return w == Who::NoAmounts || w == Who::ViewOnly; }
Connection *g_rightsDb();
// Whether the entry holds for the operator walked: he lacks the amounts right, or its need.
bool entryHolds(const AmountsEntry &e) {
    if (e.need.isEmpty())
        return lacksAmounts(g.who);
    static QHash<QString, bool> held;
    static QString heldFor;
    const QString op = operatorNo(g.who);
    if (heldFor != op) {
        held.clear();
        heldFor = op;
    }
    if (!held.contains(e.need))
        held.insert(e.need, g_rightsDb() && holdsNeed(*g_rightsDb(), op, e.need));
    return !held.value(e.need);
}
// The lines that hold for w at the place; those naming its opener take the place of the others.
Amounts amountsOf(QWidget *w, const QString &place) {
    Amounts a;
    int best = 0;
    for (const AmountsLine &l : amountsTable())
        if (l.place == place)
            best = std::max(best, amountsLineHolds(l, w));
    for (const AmountsLine &l : amountsTable())
        if (l.place == place && best > 0 && amountsLineHolds(l, w) == best) {
            for (const AmountsEntry &e : l.hidden)
                if (entryHolds(e))
                    a.hidden.insert(e.caption);
            for (const AmountsEntry &e : l.kept)
                if (entryHolds(e))
                    a.kept.insert(e.caption);
        }
    return a;
}

// The program's amounts rules in force in window w: the walk's operators without the amounts right
// lack it on every key.
QList<const AmountsRule *> programRulesIn(QWidget *w) {
    QList<const AmountsRule *> out;
    for (const AmountsRule &r : amountsPolicy())
        if (r.forms.contains(nameOf(w)))
            out << &r;
    return out;
}

// The column's field, where the grid shows a dataset.
QString fieldOfColumn(QAbstractItemView *v, int col) {
    QAbstractItemModel *m = v->model();
    while (auto *proxy = qobject_cast<QAbstractProxyModel *>(m)) {
        col = proxy->mapToSource(proxy->index(0, col)).column();
        m = proxy->sourceModel();
    }
    auto *dm = qobject_cast<DatasetModel *>(m);
    return dm && col >= 0 ? dm->fieldAt(col) : QString();
}

// A column of prices or amounts, which the table must name for every window that shows it.
bool isMoneyCaption(const QString &caption) {
    static const QRegularExpression money(QString::fromUtf8("价|金额|款|结余|余额|结转|打折|税率|应收|应付"));
    return money.match(caption).hasMatch() && !caption.contains(S("日期"));
}

// What the operator reads in an edit: nothing when it is hidden, masked ("$" signs, drawn or
// typed) or shows a figure of 0.
bool showsField(QLineEdit *e) {
    if (!e->isVisible() || e->echoMode() != QLineEdit::Normal)
        return false;
    QString t = e->text().trimmed();
    if (t.isEmpty() || t.count(QLatin1Char('$')) == t.size())
        return false;
    bool number = false;
    const double v = t.remove(QLatin1Char(',')).toDouble(&number);
    return !(number && v == 0);
}

// Once per grid or edit: the kept check runs when it is first seen, before the walk's own clicks
// (the catalogue's 进货价显示/隐藏) hide a kept column on purpose.
bool firstLook(QObject *o) {
    const bool first = !o->property("walkAmountsLooked").toBool();
    o->setProperty("walkAmountsLooked", true);
    return first;
}

// ---- what a window shows

QList<QPair<QString, QString>> shownTexts(QWidget *w) {
    QList<QPair<QString, QString>> out;
    for (QLineEdit *e : w->findChildren<QLineEdit *>())
        if (e->window() == w && e->isVisible() && e->echoMode() == QLineEdit::Normal)
            out << qMakePair(nameOf(e), e->text());
    for (QLabel *l : w->findChildren<QLabel *>())
        if (l->window() == w && l->isVisible())
            out << qMakePair(nameOf(l), l->text());
    for (QTextEdit *e : w->findChildren<QTextEdit *>())
        if (e->window() == w && e->isVisible())
            out << qMakePair(nameOf(e), e->toPlainText());
    for (QAbstractItemView *v : w->findChildren<QAbstractItemView *>()) {
        if (v->window() != w || !v->isVisible() || !v->model() || qobject_cast<QHeaderView *>(v))
            continue;
        QAbstractItemModel *m = v->model();
        auto *tv = qobject_cast<QTableView *>(v);
        const int rows = std::min(m->rowCount(), 60);
        for (int r = 0; r < rows; ++r)
            for (int col = 0; col < std::min(m->columnCount(), 60); ++col)
                if (!tv || !tv->isColumnHidden(col))
                    out << qMakePair(QStringLiteral("%1 column \"%2\"")
                                         .arg(nameOf(v), m->headerData(col, Qt::Horizontal).toString().trimmed()),
                                     m->index(r, col).data(Qt::DisplayRole).toString());
    }
    return out;
}

// Whether the table keeps the place a shown text came from ("DBGrid1 column \"厂价\"" or an edit).
bool keptPlace(QWidget *w, const QString &where) {
    static const QRegularExpression column(QStringLiteral("^(.+) column \"(.*)\"$"));
    if (const QRegularExpressionMatch m = column.match(where); m.hasMatch())
        return amountsOf(w, m.captured(1)).kept.contains(m.captured(2));
    return amountsOf(w, QStringLiteral("fields")).kept.contains(where);
}

// A grid the operator sees now or by choosing a page of the window's page controls (a page the
// window removed or hid is not there to choose).
bool reachable(QWidget *v, QWidget *w) {
    for (QWidget *x = v; x && x != w; x = x->parentWidget()) {
        if (!x->isHidden())
            continue;
        auto *stack = qobject_cast<QStackedWidget *>(x->parentWidget());
        auto *tabs = stack ? qobject_cast<QTabWidget *>(stack->parentWidget()) : nullptr;
        if (!tabs || tabs->indexOf(x) < 0 || !tabs->isTabVisible(tabs->indexOf(x)))
            return false;
    }
    return w->isVisible();
}

// A print opened from a window whose amounts rules are in force prints none of their columns: each
// drawn text is traced to the layout object it came from, and that object's fields ([ds."field"]).
void checkPrint(report::ReportPreview *p) {
    QWidget *opener = p->parentWidget() ? p->parentWidget()->window() : nullptr;
    if (!opener)
        return;
    QStringList hidden;
    for (const AmountsRule *r : programRulesIn(opener))
        hidden << r->lines << r->fields;
    if (hidden.isEmpty())
        return;
    static const QRegularExpression expr(QStringLiteral("\\[([^\\]]*)\\]"));
    static const QRegularExpression field(QStringLiteral("[A-Za-z_]\\w*\\.\"?([A-Za-z_]\\w*)\"?"));
    const report::Report &rep = p->report();
    for (int page = 0; page < std::min(rep.pageCount(), 3); ++page)
        for (const report::PageItem &it : rep.pageItems(page)) {
            const report::Band *b = rep.layout().band(it.band);
            const report::ReportObject *o = b ? b->object(it.object) : nullptr;
            if (!o || it.text.trimmed().isEmpty())
                continue;
            for (auto e = expr.globalMatch(o->text); e.hasNext();)
                for (auto f = field.globalMatch(e.next().captured(1)); f.hasNext();)
                    if (const QString name = f.next().captured(1).toLower(); hidden.contains(name))
                        finding(nameOf(opener), QStringLiteral("price-printed"),
                                QStringLiteral("the print shows %1 (%2 \"%3\"), which the amounts right hides")
                                    .arg(name, it.object, it.text),
                                it.object);
        }
}

// What an operator without the amounts right sees in window w (the window alone, not the windows
// it owns, which are looked at as windows of their own), against the table of amounts.
void checkPrices(QWidget *w) {
    // the operators without the amounts right, and those without a view right that hides prices
    const bool z = lacksAmounts(g.who);
    if (!w || !(z || lacksViewRight(g.who)))
        return;
    if (auto *p = qobject_cast<report::ReportPreview *>(w)) {
        if (z)
            checkPrint(p);
        return;
    }
    const QString win = nameOf(w);
    for (QTableView *v : w->findChildren<QTableView *>()) {
        if (v->window() != w || !v->model() || !reachable(v, w))
            continue;
        Amounts a = amountsOf(w, nameOf(v));
        const bool first = firstLook(v);
        // the program's rules name their columns by field (rules of the amounts right)
        for (const AmountsRule *r : z ? programRulesIn(w) : QList<const AmountsRule *>())
            for (int col = 0; col < v->model()->columnCount(); ++col)
                if (r->lines.contains(fieldOfColumn(v, col)))
                    a.hidden.insert(v->model()->headerData(col, Qt::Horizontal).toString().trimmed());
        for (int col = 0; col < v->model()->columnCount(); ++col) {
            const bool shown = !v->isColumnHidden(col) && !v->horizontalHeader()->isSectionHidden(col);
            const QString caption = v->model()->headerData(col, Qt::Horizontal).toString().trimmed();
            if (shown && a.hidden.contains(caption))
                finding(win, QStringLiteral("price-column"),
                        QStringLiteral("%1 shows column \"%2\", which the amounts right hides").arg(nameOf(v), caption));
            else if (!shown && first && a.kept.contains(caption))
                finding(win, QStringLiteral("price-kept"),
                        QStringLiteral("%1 hides column \"%2\", which the window keeps without the amounts right")
                            .arg(nameOf(v), caption));
            else if (z && shown && !a.kept.contains(caption) && !a.hidden.contains(caption) && isMoneyCaption(caption))
                finding(win, QStringLiteral("price-unlisted"),
                        QStringLiteral("%1 shows column \"%2\", which the table of amounts does not name").arg(nameOf(v), caption));
        }
    }
    Amounts fields = amountsOf(w, QStringLiteral("fields"));
    for (const AmountsRule *r : z ? programRulesIn(w) : QList<const AmountsRule *>())
        for (QWidget *b : amountBoxes(w, r->fields))
            if (b->window() == w)
                fields.hidden.insert(b->objectName());
    for (QLineEdit *e : w->findChildren<QLineEdit *>()) {
        if (e->window() != w)
            continue;
        if (fields.hidden.contains(e->objectName()) && showsField(e))
            finding(win, QStringLiteral("price-field"),
                    QStringLiteral("%1 shows \"%2\", which the amounts right hides").arg(e->objectName(), e->text()),
                    e->objectName());
        else if (fields.kept.contains(e->objectName()) && firstLook(e) &&
                 (!e->isVisible() || e->echoMode() != QLineEdit::Normal))
            finding(win, QStringLiteral("price-kept"),
                    QStringLiteral("%1 is hidden or masked, which the window keeps without the amounts right").arg(e->objectName()));
    }
    const Amounts tabs = amountsOf(w, QStringLiteral("tabs"));
    for (QTabWidget *t : w->findChildren<QTabWidget *>())
        if (t->window() == w)
            for (int i = 0; i < t->count(); ++i)
                if (tabs.hidden.contains(t->tabText(i)) && t->isTabVisible(i))
                    finding(win, QStringLiteral("price-tab"),
                            QStringLiteral("page \"%1\" is there, which the amounts right removes").arg(t->tabText(i)));
    for (auto [where, t] : z ? shownTexts(w) : QList<QPair<QString, QString>>()) {
        t.remove(QLatin1Char(','));
        for (const QString &p : g.priceTexts)
            if (t.contains(p)) {
                if (!keptPlace(w, where))
                    finding(win, QStringLiteral("price-shown"), QStringLiteral("price %1 in %2").arg(p, where), where);
                break;
            }
    }
}

void checkViewOnlyOpening(QWidget *opener, QWidget *opened) {
    if (!opener || !opened)
        return;
    for (const ViewOnlyOpening &v : viewOnlyOpenings()) {
        if (QString::fromLatin1(opener->metaObject()->className()) != v.opener ||
            QString::fromLatin1(opened->metaObject()->className()) != v.opened)
            continue;
        QStringList editable;
        for (QAbstractButton *b : opened->findChildren<QAbstractButton *>())
            if (b->isVisible() && b->isEnabled())
                for (const QString &t : v.editTexts)
                    if (b->text().contains(t))
                        editable << b->text();
        editable.removeDuplicates();
        if (!editable.isEmpty())
            finding(nameOf(opened), QStringLiteral("editable"),
                    QStringLiteral("opened from %1 offers %2").arg(nameOf(opener), editable.join(QLatin1Char(','))));
    }
}

// ---- modal boxes and pop-up menus

std::function<void(QWidget *)> g_walkModal;

// Windows walked below the depth of two: the master lists a document editor opens as pickers, once
// a key each (their 新增, 修改 and 删除 follow the list's menu right), and the dialogs those open.
// These lists and dialogs are walked control by control by label wherever they open.
const QStringList kPickerLists = {QStringLiteral("Frbank"), QStringLiteral("Fremployee"), QStringLiteral("Frfreight")};
const QStringList kPickerDialogs = {QStringLiteral("frbankedit"), QStringLiteral("fremployeeedit"),
                                    QStringLiteral("frfreightedit")};
constexpr int kPickerActions = 45;
constexpr int kPickerDialogActions = 30;
QSet<QString> g_pickersWalked;

// Windows opened, looked at and closed, but not walked (class name parts, with the reason).
const QList<QPair<QByteArray, QString>> &notWalked() {
    static const QList<QPair<QByteArray, QString>> n = {
        {"ReportPreview", S("the print preview: 打印 reaches a real printer, 导出 a file dialog")},
        {"Print", S("printer dialogs")},
        {"ReportDesigner", S("the report designer edits layout files and opens file dialogs; it has tests of its own")},
        {"TFrm_ErrorMessage", S("the error window: its 关闭系统 ends the run")},
    };
    return n;
}
bool isWalked(QWidget *w) {
    const QByteArray cls = w->metaObject()->className();
    for (const auto &[part, reason] : notWalked())
        if (cls.contains(part))
            return false;
    return true;
}

bool walksModal(QWidget *m) {
    return qobject_cast<QDialog *>(m) && !qobject_cast<QMessageBox *>(m) && !qobject_cast<QInputDialog *>(m) &&
           !qobject_cast<QFileDialog *>(m) && !m->objectName().startsWith(QLatin1String("InputQuery")) && isWalked(m);
}

bool escFirstOfKind(QWidget *w, const QList<QPointer<QWidget>> &before);
bool closeByEsc(QWidget *w, const QList<QPointer<QWidget>> &before);

// 否 or 是 as the action's turn asks, never 是 to a dangerous control; every password typed as the
// operator's own; a window that keeps refusing to go is ended without its own say.
const test::ModalAnswers &modalAnswers() {
    static const test::ModalAnswers a = [] {
        test::ModalAnswers m;
        m.walkWith(g_walkModal, walksModal);
        m.look = [](QWidget *w) {
            if (qobject_cast<QDialog *>(w) && !qobject_cast<QMessageBox *>(w))
                checkPrices(w);
        };
        // the first dialog of a kind that its walk did not close goes with Esc; a pass that must
        // confirm a dialog answers it, one that must leave it untouched closes it
        m.close = [](QWidget *w) {
            // (a password is typed and confirmed whatever the pass)
            bool password = false;
            for (QLineEdit *e : w->findChildren<QLineEdit *>())
                password = password || (e->isVisible() && e->echoMode() != QLineEdit::Normal);
            if (g.cancelDialogs && !password) {
                if (auto *d = qobject_cast<QDialog *>(w))
                    QTimer::singleShot(0, d, &QDialog::reject);
                else
                    QTimer::singleShot(0, w, &QWidget::close);
                return true;
            }
            return !g.noEsc && escFirstOfKind(w, {}) && closeByEsc(w, {});
        };
        m.fileDialog = [] { g.fileDialogs << g.current; };
        m.message = [](QMessageBox *mb) {
            heard(mb->text());
            heard(mb->informativeText());
            heard(mb->detailedText());
            if (mb->buttons().size() > 1)
                ++g.questions;
        };
        m.yes = [] { return g.answerYes && !g.dangerous; };
        m.fallback = test::Fallback::OnlyButton;
        m.password = [] { return g.password; };
        m.endHard = true;
        return m;
    }();
    return a;
}

int g_popupPick = -1;
int g_popupCount = -1;
// The pick of the pop-up target done last: the first item that leaves the window.
constexpr int kPopupLeaving = -2;

// A control that leaves its window (返回, 退回 …): a pop-up's such item is done after the window's
// other controls, as the window's own closing controls are.
bool leavesWindow(QString text) {
    text = text.remove(QLatin1Char('&')).trimmed();
    for (const char *w : {"返回", "退回", "关闭", "退出"})
        if (text.startsWith(S(w)))
            return true;
    // (取消提醒 is no leaving)
    return text == S("取消") || text == S("确定") || text == S("放弃") || text == QLatin1String("OK") ||
           text == QLatin1String("Cancel");
}

void answerPopup() {
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    if (!menu)
        return;
    QPointer<QMenu> keep(menu);
    QList<QAction *> items;
    for (QAction *a : menu->actions())
        if (!a->isSeparator() && !a->menu() && a->isVisible())
            items << a;
    g_popupCount = static_cast<int>(items.size());
    int pick = g_popupPick;
    g_popupPick = -1;
    if (pick == kPopupLeaving) {
        pick = -1;
        for (int i = 0; i < items.size() && pick < 0; ++i)
            if (leavesWindow(items[i]->text()))
                pick = i;
    } else if (pick >= 0 && pick < items.size() && leavesWindow(items[pick]->text())) {
        pick = -1; // done by the window's last pop-up target
    }
    menu->hide();
    if (pick >= 0 && pick < items.size() && items[pick]->isEnabled()) {
        QPointer<QAction> a(items[pick]);
        g.current += QStringLiteral(" [") + a->text() + QStringLiteral("]");
        g.dangerous = g.dangerous || isDanger(nullptr, a->text());
        a->trigger();
    }
    if (keep)
        keep->close();
}

// ---- the database

QMap<QString, QStringList> contents(Connection &c) { return test::tableContents(c, kExemptTables, kExemptColumns); }

// What changed, as the rights of the operator see it: the view-only operator changes nothing, the
// one without amounts no price of a row that was there.
QStringList forbiddenChanges(const QMap<QString, QStringList> &before, const QMap<QString, QStringList> &after) {
    test::ChangeFilter f;
    const bool viewOnly = g.who == Who::ViewOnly;
    f.deletions = f.additions = viewOnly;
    f.column = [viewOnly](const QString &column) { return viewOnly || kPriceColumns.contains(column); };
    f.withRow = false;
    f.everyChangedTable = false;
    return test::describeChanges(before, after, f);
}

// ---- the operator's rights against what changed (the rights policy)

struct RightsLine {
    QStringList tables;
    QString header; // the header table of a table of lines
    QStringList add, change, remove, post;
};
struct RightsTable {
    QList<RightsLine> lines;
    QSet<QString> markColumns; // table.column
};

// The program's own rights policy: the walk checks the rows against the table the data layer holds.
const RightsTable &rightsTable() {
    static const RightsTable table = [] {
        RightsTable out;
        for (const TablePolicy &p : rightsPolicy())
            out.lines << RightsLine{p.tables, p.header, p.add, p.change, p.remove, p.post};
        out.markColumns = freeColumns();
        return out;
    }();
    return table;
}

// Whether the operator holds one need of the table: "customer.w" a table right, "M25" a menu item.
bool holdsRight(Connection &c, const QString &opNo, const QString &need) { return holdsNeed(c, opNo, need); }

bool isTrue(const QString &v) {
    return v == QLatin1String("1") || v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
           v == QLatin1String("t");
}

// What the operator wrote without the right to, one line per table, change and right missing:
// "<table>: <added|changed|deleted|posted> <row key> [columns], without <need>".
QStringList rightsBreaches(const QMap<QString, QStringList> &before, const QMap<QString, QStringList> &after,
                           const std::function<bool(const QString &)> &holds) {
    const RightsTable &rt = rightsTable();
    const QChar sep(0x1f);
    struct Diff {
        QStringList columns;
        QMap<QString, QStringList> was, is;
        QStringList added, deleted;
        QMap<QString, QStringList> changed; // key -> columns changed
    };
    QMap<QString, Diff> diffs;
    auto diffOf = [&](const QString &t) -> const Diff & {
        if (!diffs.contains(t)) {
            Diff d;
            d.columns = before.value(t).value(0).split(sep);
            d.was = test::rowsByKey(before.value(t));
            d.is = test::rowsByKey(after.value(t));
            for (auto w = d.was.cbegin(); w != d.was.cend(); ++w) {
                if (!d.is.contains(w.key())) {
                    d.deleted << w.key();
                    continue;
                }
                const QStringList &n = d.is[w.key()];
                QStringList cols;
                for (int i = 0; i < std::min(n.size(), w.value().size()); ++i)
                    if (n[i] != w.value()[i] && !rt.markColumns.contains(t + QLatin1Char('.') + d.columns.value(i)))
                        cols << d.columns.value(i);
                if (!cols.isEmpty())
                    d.changed.insert(w.key(), cols);
            }
            for (auto n = d.is.cbegin(); n != d.is.cend(); ++n)
                if (!d.was.contains(n.key()))
                    d.added << n.key();
            diffs.insert(t, d);
        }
        return diffs[t];
    };
    QStringList out;
    auto need = [&](const QString &table, const QString &what, const QString &key, const QStringList &needs) {
        for (const QString &n : needs)
            if (!holds(n))
                out << QStringLiteral("%1: %2 %3, without %4").arg(table, what, key, n);
    };
    // posting or reversing: the post right alone
    bool posting = false;
    for (const RightsLine &r : rt.lines) {
        if (!r.header.isEmpty() || r.post.isEmpty())
            continue;
        for (const QString &t : r.tables) {
            if (before.value(t) == after.value(t))
                continue;
            const Diff &d = diffOf(t);
            const int pass = static_cast<int>(d.columns.indexOf(QStringLiteral("pass")));
            const int cancel = static_cast<int>(d.columns.indexOf(QStringLiteral("cancel")));
            for (auto c = d.changed.cbegin(); c != d.changed.cend(); ++c)
                for (int col : {pass, cancel})
                    if (col >= 0 && !isTrue(d.was[c.key()].value(col)) && isTrue(d.is[c.key()].value(col))) {
                        posting = true;
                        need(t, col == pass ? QStringLiteral("posted") : QStringLiteral("reversed"), c.key(), r.post);
                    }
        }
    }
    if (posting)
        return out;
    for (const RightsLine &r : rt.lines) {
        for (const QString &t : r.tables) {
            if (before.value(t) == after.value(t))
                continue;
            const Diff &d = diffOf(t);
            const int main = static_cast<int>(d.columns.indexOf(QStringLiteral("mainintno")));
            QSet<QString> headersAdded, headersDeleted;
            if (!r.header.isEmpty() && before.value(r.header) != after.value(r.header)) {
                const Diff &h = diffOf(r.header);
                headersAdded = QSet<QString>(h.added.cbegin(), h.added.cend());
                headersDeleted = QSet<QString>(h.deleted.cbegin(), h.deleted.cend());
            }
            for (const QString &k : d.added) {
                if (!r.header.isEmpty() && headersAdded.contains(d.is[k].value(main)))
                    continue;
                need(t, QStringLiteral("added"), k, r.header.isEmpty() ? r.add : r.change);
            }
            for (const QString &k : d.deleted) {
                if (!r.header.isEmpty() && headersDeleted.contains(d.was[k].value(main)))
                    continue;
                need(t, QStringLiteral("deleted"), k, r.header.isEmpty() ? r.remove : r.change);
            }
            for (auto c = d.changed.cbegin(); c != d.changed.cend(); ++c)
                need(t, QStringLiteral("changed"), c.key() + QStringLiteral(" (") + c.value().mid(0, 3).join(QLatin1Char(' ')) + QLatin1Char(')'),
                     r.change);
        }
    }
    return out;
}

// Something that moves whenever a row may have been written since it was last read: the changes
// of the program's connection and the commits of others on SQLite, the server's transaction
// counter on PostgreSQL. The rows are read again only when it moved.
QString changeMark(Connection &c) {
    if (c.isPostgres())
        return c.scalar(QStringLiteral("select cast(txid_current_snapshot() as text)")).toString();
    return c.scalar(QStringLiteral("select total_changes()")).toString() + QLatin1Char('/') +
           c.scalar(QStringLiteral("pragma data_version")).toString();
}

// ---- the office

void exec(Connection &c, const QString &sql, const QVariantMap &p = {}) { c.exec(sql, p); }

// The memo another operator kept for each hidden party, as the statements keep it.
const QString kHiddenCustomerMemo = S("只给别的操作员看的客户备忘");
const QString kHiddenProviderMemo = S("只给别的操作员看的厂家备忘");

// The party the operator of the hidden party may not see: the customer, and the manufacturer,
// with the most posted lines (the first by code on a tie), so that what they would show is there.
QString hiddenPartyOf(Connection &c, const QString &table, const QStringList &lineTables) {
    QStringList parts;
    for (const QString &t : lineTables)
        parts << QStringLiteral("select customerid from %1 where pass = :t").arg(t);
    QSqlQuery q = c.exec(QStringLiteral("select p.id, (select count(*) from (%1) l where l.customerid = p.id) n "
                                        "from %2 p order by n desc, p.id")
                             .arg(parts.join(QStringLiteral(" union all ")), table),
                         {{QStringLiteral("t"), true}});
    return q.next() ? q.value(0).toString().trimmed() : QString();
}
QString hiddenCustomerOf(Connection &c) {
    return hiddenPartyOf(c, QStringLiteral("customer"),
                         {QStringLiteral("outdetail"), QStringLiteral("outbackdetail"), QStringLiteral("getdetail")});
}
QString hiddenProviderOf(Connection &c) {
    return hiddenPartyOf(c, QStringLiteral("provider"),
                         {QStringLiteral("indetail"), QStringLiteral("inbackdetail"), QStringLiteral("putdetail")});
}

// Every unposted document stored as the program's own 刷新 stores it, the administrator's, over the
// boxes the header stores: its figures and running balances as of the office's postings and its
// date without a time of day, so that a 刷新 with nothing typed finds nothing to store. A text
// nobody typed stays NULL, as a new document has it (a 刷新 that stores '' there is told).
void storeAsRecalculated(Connection &c) {
    Session &ses = session();
    ses.reset();
    ses.OperatorNo = kAdministratorNo;
    const auto reset = qScopeGuard([&ses] { ses.reset(); });
    auto unposted = [&c](const QString &table) {
        QStringList out;
        QSqlQuery q = c.exec(QStringLiteral("select intno from %1 where pass = :f or pass is null order by intno").arg(table),
                             {{QStringLiteral("f"), false}});
        while (q.next())
            out << q.value(0).toString();
        return out;
    };
    // the header's NULL texts, put back after the run
    auto nulls = [&c](const QString &table, const QString &no) {
        QStringList out;
        QSqlQuery q = c.exec(QStringLiteral("select * from %1 where intno = :i").arg(table), {{QStringLiteral("i"), no}});
        if (q.next())
            for (int i = 0; i < q.record().count(); ++i)
                if (q.value(i).isNull() && q.record().field(i).metaType().id() == QMetaType::QString)
                    out << q.record().fieldName(i);
        return out;
    };
    auto restore = [&c](const QString &table, const QString &no, const QStringList &cols) {
        for (const QString &col : cols)
            c.exec(QStringLiteral("update %1 set %2 = NULL where intno = :i and %2 = ''").arg(table, col),
                   {{QStringLiteral("i"), no}});
    };
    for (const DocKind k : {DocKind::Purchase, DocKind::PurchaseReturn, DocKind::DomesticOrder, DocKind::Sales,
                            DocKind::SalesReturn}) {
        const DocKindInfo &info = docKind(k);
        for (const QString &no : unposted(info.headerTable)) {
            const QStringList was = nulls(info.headerTable, no);
            EditorState e;
            e.boxes = storedBoxes(c, k, no);
            e.currentLineKey = c.scalar(QStringLiteral("select min(intno) from %1 where mainintno = :m").arg(info.lineTable),
                                        {{QStringLiteral("m"), no}})
                                   .toString();
            recalculate(c, k, no, e);
            restore(info.headerTable, no, was);
        }
    }
    for (const DocKind k : {DocKind::Receipt, DocKind::Payment, DocKind::Transfer}) {
        const DocKindInfo &info = docKind(k);
        for (const QString &no : unposted(info.headerTable)) {
            const QStringList was = nulls(info.headerTable, no);
            recalculateMoney(c, k, no, storedMoneyBoxes(c, k, no), true);
            restore(info.headerTable, no, was);
        }
    }
    for (const ExportKind k : {ExportKind::Quotation, ExportKind::Order, ExportKind::Shipping}) {
        const QString table = exportKind(k).headerTable;
        for (const QString &no : unposted(table)) {
            const QStringList was = nulls(table, no);
            QSqlQuery h = c.exec(QStringLiteral("select * from %1 where intno = :i").arg(table), {{QStringLiteral("i"), no}});
            if (!h.next())
                continue;
            auto text = [&h](const char *col) {
                const int i = h.record().indexOf(QString::fromLatin1(col));
                return i < 0 ? QString() : h.value(i).toString();
            };
            auto date = [&h](const char *col) {
                const int i = h.record().indexOf(QString::fromLatin1(col));
                return i < 0 ? QDate() : h.value(i).toDate().isValid() ? h.value(i).toDate()
                                                                       : QDate::fromString(h.value(i).toString().left(10), Qt::ISODate);
            };
            ExportBoxes b;
            b.customerId = text("customerid");
            b.customerName = text("customername");
            b.personDeal = text("persondeal");
            b.billDate = date("billdate");
            b.outDate = date("outdate");
            b.remark = text("remark");
            b.employee = text("employee");
            b.hbzl = text("hbzl");
            b.hbhl = text("hbhl").toDouble();
            b.djh = text("djh");
            b.trademeans = text("trademeans");
            b.bgport = text("bgport");
            recalcExportDoc(c, k, no, b, true);
            restore(table, no, was);
        }
    }
}

// The office's rows: made once per run and copied for each key (see sharedOffice below).
void seedDatabase(Connection &c) {
    bench::Scale s = bench::Scale::small();
    s.samples = 20;
    s.providers = 3;
    s.customers = 5;
    s.customerSamples = 12;
    s.employees = 3;
    s.banks = 2;
    s.domesticDocs = 40;
    s.domesticLines = 110;
    s.exportDocs = 9;
    s.exportLines = 30;
    s.months = 2;
    bench::generate(c, s);

    exec(c, QStringLiteral("update company set name = :n, addr = :a"),
         {{QStringLiteral("n"), S("义乌市星河贸易有限公司")}, {QStringLiteral("a"), S("浙江义乌稠州北路88号")}});

    // a third level of groups under the first group, some samples filed there
    QSqlQuery top = c.exec(QStringLiteral("select intno, orderid from producttv where pintno = '000001' order by orderid"));
    QString parentNo, parentPath;
    if (top.next()) {
        parentNo = top.value(0).toString().trimmed();
        parentPath = top.value(1).toString().trimmed();
    }
    int next = c.scalar(QStringLiteral("select count(*) from producttv")).toInt() + 100;
    QStringList leaves;
    for (const char *name : {"三级甲", "三级乙"}) {
        const QString no = QString::number(++next).rightJustified(6, QLatin1Char('0'));
        exec(c, QStringLiteral("insert into producttv (intno, pintno, indexname, orderid) values (:i, :p, :n, :o)"),
             {{QStringLiteral("i"), no}, {QStringLiteral("p"), parentNo}, {QStringLiteral("n"), S(name)},
              {QStringLiteral("o"), parentPath + no}});
        leaves << no;
    }
    QSqlQuery inGroup = c.exec(QStringLiteral("select intno from product where pintno = :p order by intno"),
                               {{QStringLiteral("p"), parentNo}});
    int k = 0;
    while (inGroup.next() && k < 4) {
        const QString leaf = leaves[k++ % 2];
        exec(c, QStringLiteral("update product set pintno = :p, orderid = :o where intno = :i"),
             {{QStringLiteral("p"), leaf}, {QStringLiteral("o"), parentPath + leaf},
              {QStringLiteral("i"), inGroup.value(0).toString()}});
    }

    // prices no other number looks like, so that a shown price is found by its value
    QSqlQuery samples = c.exec(QStringLiteral("select intno from product order by intno"));
    QStringList rows;
    while (samples.next())
        rows << samples.value(0).toString();
    for (int i = 0; i < rows.size(); ++i) {
        const double factory = 7100 + i + 0.13, selling = 8200 + i + 0.29;
        exec(
            c, QStringLiteral("update product set dj_j = :a, dj = :b where intno = :i"),
            {{QStringLiteral("a"), factory}, {QStringLiteral("b"), selling}, {QStringLiteral("i"), rows[i]}});
        exec(c, QStringLiteral("update cproduct set dj_j = :a, dj = :b where spintno = :i"),
             {{QStringLiteral("a"), factory},
              {QStringLiteral("b"), selling + 50},
              {QStringLiteral("i"), rows[i]}});
    }
    if (!rows.isEmpty())
        exec(c, QStringLiteral("update product set sptime = NULL where intno = :i"),
             {{QStringLiteral("i"), rows.last()}});

    // an order without a delivery date, a sales line without a name
    for (const char *t : {"planlist"}) {
        const QVariant first = c.scalar(QStringLiteral("select min(intno) from ") + QString::fromLatin1(t));
        exec(c, QStringLiteral("update %1 set outdate = NULL where intno = :i").arg(QString::fromLatin1(t)),
             {{QStringLiteral("i"), first}});
    }
    const QVariant line = c.scalar(QStringLiteral("select min(intno) from outdetail where spintno <> ''"));
    exec(c, QStringLiteral("update outdetail set spmc = '' where intno = :i"), {{QStringLiteral("i"), line}});

    // a stocktake count as a person types it into 盘点录入: 4 cartons, then 50 pieces at 12 a
    // carton, the stock taken over as counted; so that passing through the count's boxes shows
    // whether they convert what nobody typed
    const QVariant counted = c.scalar(QStringLiteral("select min(sphh) from product where pvintno <> ''"));
    exec(c,
         QStringLiteral("update product set sl_s = 12, factss = 4, factsl = 50, ss = 4, sl = 50 where intno = "
                        "(select min(intno) from product where sphh = :h and pvintno <> '')"),
         {{QStringLiteral("h"), counted}});

    // one sales document voided through the program's own rule
    const QVariant open = c.scalar(QStringLiteral("select max(intno) from outlist where pass = :f"), {{QStringLiteral("f"), false}});
    if (open.isValid() && !open.toString().isEmpty()) {
        Session &ses = session();
        ses.reset();
        ses.OperatorNo = kAdministratorNo;
        OperatorPrompts yes;
        yes.password = [](const QString &) { return QStringLiteral("473"); };
        yes.confirm = [](const QString &) { return true; };
        yes.inform = yes.warn = yes.error = [](const QString &) {};
        voidDocument(c, DocKind::Sales, open.toString(), false, yes);
        ses.reset();
    }

    storeAsRecalculated(c);

    // the operators, who look after the customers with the administrator: the customer windows
    // list them, so that their editors and pages are walked as these operators too
    // (the administrator sees every customer without his number there)
    QStringList everyone = {kFullNo, kViewNo, kPostNo, kAddNo, kListsNo, kModifyNo, kAllNo};
    for (const OneOff &o : oneOffOperators())
        everyone << o.number;
    exec(c, QStringLiteral("update customer set oprht = :o"), {{QStringLiteral("o"), everyone.join(QChar(0x3001))}});
    // the memos other operators keep for the hidden parties in their statements
    exec(c, QStringLiteral("update customer set remark1 = :m where id = :i"),
         {{QStringLiteral("m"), kHiddenCustomerMemo}, {QStringLiteral("i"), hiddenCustomerOf(c)}});
    exec(c, QStringLiteral("update provider set remark1 = :m where id = :i"),
         {{QStringLiteral("m"), kHiddenProviderMemo}, {QStringLiteral("i"), hiddenProviderOf(c)}});
    // the customer not given to the operator of the hidden party: all but him see it
    QStringList butHidden = everyone;
    butHidden.removeAll(oneOffOperator(Who::PartyHidden).number);
    exec(c, QStringLiteral("update customer set oprht = :o where id = :i"),
         {{QStringLiteral("o"), butHidden.join(QChar(0x3001))}, {QStringLiteral("i"), hiddenCustomerOf(c)}});
    for (const auto &[no, name] : {std::pair{kFullNo, S("全权无金额")}, std::pair{kViewNo, S("只看")},
                                   std::pair{kPostNo, S("只过帐")}, std::pair{kAddNo, S("只新增")},
                                   std::pair{kListsNo, S("无基本资料")}, std::pair{kModifyNo, S("只修改")},
                                   std::pair{kAllNo, S("全权")}}) {
        exec(c, QStringLiteral("insert into opcrl (bh, xm, pw, rh) values (:b, :x, :p, '')"),
             {{QStringLiteral("b"), no}, {QStringLiteral("x"), name}, {QStringLiteral("p"), hashPassword(no)}});
        const bool full = no != kViewNo;
        const bool amounts = no == kPostNo || no == kAddNo || no == kListsNo || no == kAllNo;
        QSqlQuery keys = c.exec(QStringLiteral("select tablename, ctablename from oprhtm"));
        QList<QPair<QString, QString>> tables;
        while (keys.next())
            tables << qMakePair(keys.value(0).toString().trimmed(), keys.value(1).toString());
        for (const auto &[key, caption] : tables) {
            const bool modifies =
                !((no == kPostNo && kDocumentTables.contains(key)) ||
                  (no == kAddNo && (kDocumentTables.contains(key) || key == QLatin1String("product") ||
                                    key == QLatin1String("customer") || key == QLatin1String("provider"))));
            exec(c,
                 QStringLiteral("insert into oprhto (opno, tablename, ctablename, r, a, w, d, h, z) "
                                "values (:o, :t, :c, :r, :a, :w, :d, :h, :z)"),
                 {{QStringLiteral("o"), no},
                  {QStringLiteral("t"), key},
                  {QStringLiteral("c"), caption},
                  {QStringLiteral("r"), true},
                  {QStringLiteral("a"), full && no != kModifyNo},
                  {QStringLiteral("w"), full && modifies},
                  {QStringLiteral("d"), full},
                  {QStringLiteral("h"), full},
                  {QStringLiteral("z"), amounts}});
        }
        QSqlQuery menus = c.exec(QStringLiteral("select intno, name from configm"));
        QList<QPair<QString, QString>> items;
        while (menus.next())
            items << qMakePair(menus.value(0).toString().trimmed(), menus.value(1).toString());
        for (const auto &[key, caption] : items)
            exec(c, QStringLiteral("insert into configo (bh, intno, name, szbj) values (:o, :k, :n, :f)"),
                 {{QStringLiteral("o"), no}, {QStringLiteral("k"), key}, {QStringLiteral("n"), caption},
                  {QStringLiteral("f"), !(no == kListsNo && kClosedLists.contains(key))}});
    }
    // the operators with one right or menu item off
    for (const OneOff &o : oneOffOperators()) {
        exec(c, QStringLiteral("insert into opcrl (bh, xm, pw, rh) values (:b, :x, :p, '')"),
             {{QStringLiteral("b"), o.number}, {QStringLiteral("x"), o.name}, {QStringLiteral("p"), hashPassword(o.number)}});
        QSqlQuery keys = c.exec(QStringLiteral("select tablename, ctablename from oprhtm"));
        QList<QPair<QString, QString>> tables;
        while (keys.next())
            tables << qMakePair(keys.value(0).toString().trimmed(), keys.value(1).toString());
        for (const auto &[key, caption] : tables) {
            QVariantMap v{{QStringLiteral("o"), o.number}, {QStringLiteral("t"), key}, {QStringLiteral("c"), caption}};
            for (const char *flag : {"r", "a", "w", "d", "h", "z"})
                v.insert(QString::fromLatin1(flag), o.right != key + QLatin1Char('.') + QString::fromLatin1(flag));
            exec(c,
                 QStringLiteral("insert into oprhto (opno, tablename, ctablename, r, a, w, d, h, z) "
                                "values (:o, :t, :c, :r, :a, :w, :d, :h, :z)"),
                 v);
        }
        QSqlQuery menus = c.exec(QStringLiteral("select intno, name from configm"));
        QList<QPair<QString, QString>> items;
        while (menus.next())
            items << qMakePair(menus.value(0).toString().trimmed(), menus.value(1).toString());
        for (const auto &[key, caption] : items)
            exec(c, QStringLiteral("insert into configo (bh, intno, name, szbj) values (:o, :k, :n, :f)"),
                 {{QStringLiteral("o"), o.number}, {QStringLiteral("k"), key}, {QStringLiteral("n"), caption},
                  {QStringLiteral("f"), key != o.menu}});
    }
}

// The office's files in the key's own program folder: the layouts the program brings into its
// folder at start and pictures for the first five samples, where the catalogue looks for them;
// and the prices as they would show.
void seedFiles(Connection &c) {
    installFactoryLayouts(QStringLiteral(MARVIX_FACTORY_LAYOUTS));
    QSqlQuery samples = c.exec(QStringLiteral("select splbh, gsbh, dj_j, dj from product order by intno"));
    g.priceTexts.clear();
    for (int i = 0; samples.next(); ++i) {
        const double factory = samples.value(2).toDouble(), selling = samples.value(3).toDouble();
        g.priceTexts << QString::number(factory, 'f', 2) << QString::number(selling, 'f', 2)
                     << QString::number(selling + 50, 'f', 2);
        if (i >= 5)
            continue;
        const QString file =
            samplePictureFile(localPictureFolder(), samples.value(0).toString(), samples.value(1).toString());
        if (file.isEmpty())
            continue;
        QDir().mkpath(QFileInfo(file).absolutePath());
        QImage img(48, 36, QImage::Format_RGB32);
        img.fill(QColor(40 * i, 120, 200));
        img.save(file, "JPG");
    }
}

// ---- one office for the keys of a run
//
// Making the office (the schema, the generator's documents, the operators) costs more than the
// walk of many keys. walk_each.sh makes it once per operator (test_walk --prepare-office <name>)
// and names it in MARVIX_WALK_OFFICE; each key then starts from a copy the engine makes: SQLite's
// VACUUM INTO on SQLite, a database made from it as template on PostgreSQL. Without the variable,
// or when the copy fails, a key makes its own office.

QString sharedOffice() {
    return qEnvironmentVariable("MARVIX_WALK_OFFICE");
}

// The private server of the PostgreSQL run, on database `database`.
DbSettings serverSettings(const QString &database) {
    DbSettings s;
    s.engine = QStringLiteral("postgres");
    s.host = qEnvironmentVariable("MARVIX_TEST_PGHOST");
    s.port = qEnvironmentVariableIntValue("MARVIX_TEST_PGPORT");
    s.user = qEnvironmentVariable("MARVIX_TEST_PGUSER");
    s.password = qEnvironmentVariable("MARVIX_TEST_PGPASSWORD");
    s.database = database;
    return s;
}

// A database name of the run's own making; anything else is not put into SQL text.
bool isOfficeName(const QString &name) {
    static const QRegularExpression plain(QStringLiteral("^[a-z][a-z0-9_]{0,40}$"));
    return plain.match(name).hasMatch();
}

// The office once: a folder with works/mxdb.db on SQLite, a database of that name on PostgreSQL.
int prepareOffice(const QString &name) {
    try {
        QTemporaryDir home;
        qputenv("MARVIX_HOME", QFile::encodeName(home.path()));
        DbSettings settings;
        if (test::testEngineIsPostgres()) {
            if (!isOfficeName(name))
                return 2;
            Connection admin(QStringLiteral("walkadmin"));
            admin.open(serverSettings(QStringLiteral("postgres")));
            admin.exec(QStringLiteral("create database ") + name);
            settings = serverSettings(name);
        } else {
            QDir().mkpath(name + QStringLiteral("/works"));
            settings = loadDbSettings(name);
        }
        Tfrdm dm;
        dm.connectDatabase(settings);
        seedDatabase(dm.ADOCon);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "WALK office not made: %s\n", e.what());
        return 1;
    }
    return 0;
}

int dropOffice(const QString &name) {
    if (!test::testEngineIsPostgres() || !isOfficeName(name))
        return 0;
    try {
        Connection admin(QStringLiteral("walkadmin"));
        admin.open(serverSettings(QStringLiteral("postgres")));
        admin.exec(QStringLiteral("drop database if exists %1 with (force)").arg(name));
    } catch (const std::exception &) {
        return 1;
    }
    return 0;
}

// Puts a copy of the shared office in place of the key's empty database, before anything connects
// to it; false when there is no shared office or the copy failed.
bool copyOffice(const test::TestHome &home) {
    const QString office = sharedOffice();
    if (office.isEmpty())
        return false;
    try {
        if (home.isPostgres()) {
            if (!isOfficeName(office))
                return false;
            const QString own = home.settings().database;
            Connection admin(QStringLiteral("walkadmin"));
            admin.open(serverSettings(QStringLiteral("postgres")));
            admin.exec(QStringLiteral("drop database ") + own);
            admin.exec(QStringLiteral("create database %1 template %2").arg(own, office));
        } else {
            Connection from(QStringLiteral("walkoffice"));
            from.open(loadDbSettings(office));
            from.exec(QStringLiteral("vacuum into :p1"),
                      {{QStringLiteral("p1"), home.folder() + QStringLiteral("/works/mxdb.db")}});
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "WALK office not copied: %s\n", e.what());
        return false;
    }
    return true;
}

// ---- a stored party for the windows that ask for one (summaries, ledgers, statements, journal)

// The program's connection of the key being walked.
Connection *g_db = nullptr;
Connection *g_rightsDb() { return g_db; }
// The code each window kind takes in this key.
QHash<QString, QString> g_parties;

// Where a report window's rows of one party come from: parts "<table>|<condition on :code>", each
// a part of what the window lists, so that a party with rows there lists rows after 刷新.
struct PartyRows {
    QString table; // customer, provider or bank
    QStringList parts;
};

PartyRows partyRowsOf(ReportWindow *w) {
    const QString lines = QStringLiteral("|customerid = :code and (spmc <> :carry or spmc is null)");
    if (auto *s = qobject_cast<SummaryWindow *>(w))
        return {summaryPartyTable(s->kind()), {docKind(s->kind()).lineTable + lines}};
    if (auto *p = qobject_cast<PartyReportWindow *>(w)) {
        const bool customer = p->side() == PartySide::Customer;
        QStringList parts;
        for (const DocKind k : customer ? QList{DocKind::Sales, DocKind::SalesReturn, DocKind::Receipt}
                                        : QList{DocKind::Purchase, DocKind::PurchaseReturn, DocKind::Payment})
            parts << docKind(k).lineTable + lines;
        return {customer ? QStringLiteral("customer") : QStringLiteral("provider"), parts};
    }
    // the journal: the money documents' lines name the account
    if (qobject_cast<Tfrbanktotal *>(w)) {
        QStringList parts;
        for (const DocKind k : {DocKind::Receipt, DocKind::Payment, DocKind::Transfer})
            parts << docKind(k).lineTable + QStringLiteral("|sphh = :code and (spmc <> :carry or spmc is null)");
        return {QStringLiteral("bank"), parts};
    }
    return {};
}

// The party's posted rows in the parts, within the period when one is given.
int partyRowCount(const PartyRows &r, const QString &code, const ReportPeriod *period = nullptr) {
    int n = 0;
    for (const QString &part : r.parts) {
        QVariantMap params{{QStringLiteral("code"), code}, {QStringLiteral("carry"), kCarryOverName}};
        bindPostedFlags(params);
        QString sql = QStringLiteral("select count(*) from %1 where %2 and %3")
                          .arg(part.section(QLatin1Char('|'), 0, 0), part.section(QLatin1Char('|'), 1),
                               QString::fromLatin1(kPostedNotReversed));
        if (period) {
            // bound as the windows bind their period
            sql += QStringLiteral(" and billdate >= :pfrom and billdate <= :pto");
            params.insert(QStringLiteral("pfrom"), period->from);
            params.insert(QStringLiteral("pto"), period->to);
        }
        n += g_db->scalar(sql, params).toInt();
    }
    return n;
}

// The code a person would type into the window's party box: of the parties the operator may see,
// the one with the most posted rows in what the window lists (the first by code on a tie). Empty
// for a window without a party box the walk knows.
QString storedParty(ReportWindow *w) {
    const QString kind = nameOf(w);
    if (g_parties.contains(kind))
        return g_parties.value(kind);
    QString best;
    const PartyRows r = partyRowsOf(w);
    if (g_db && !r.table.isEmpty()) {
        const QString opNo = operatorNo(g.who);
        QStringList codes;
        // the table is one of the three names above
        QSqlQuery q = g_db->exec(QStringLiteral("select * from %1 order by id").arg(r.table));
        while (q.next()) {
            const QString id = q.value(QStringLiteral("id")).toString().trimmed();
            if (!id.isEmpty() && (r.table != QLatin1String("customer") || isAdministrator(opNo) ||
                                  customerVisibleTo(q.value(QStringLiteral("oprht")).toString(), opNo)))
                codes << id;
        }
        int most = -1;
        for (const QString &id : codes)
            if (const int n = partyRowCount(r, id); n > most) {
                most = n;
                best = id;
            }
    }
    g_parties.insert(kind, best);
    return best;
}

// After 刷新 or 打印 over the stored party: a party with posted rows in the period the boxes show
// lists rows.
void checkPartyRows(ReportWindow *w, const QString &action) {
    const QString code = w->property("walkStoredParty").toString();
    if (code.isEmpty() || !w->partyCode || w->partyCode->text().trimmed() != code || !w->isVisible())
        return;
    ReportPeriod p;
    try {
        p = periodFromTexts(w->MaskEdit1->text(), w->MaskEdit2->text());
    } catch (const std::exception &) {
        return; // the window said so itself
    }
    if (!p.from.isValid() || !p.to.isValid())
        return;
    const int stored = partyRowCount(partyRowsOf(w), code, &p);
    const int shown = w->model()->rowCount();
    if (verbose())
        std::fprintf(stdout, "WALK-PARTY %s %s %s | %s over %s from %s to %s: %d rows shown, %d posted\n",
                     qPrintable(whoName(g.who)), qPrintable(g.key), qPrintable(nameOf(w)), qPrintable(action),
                     qPrintable(code), qPrintable(w->MaskEdit1->text()), qPrintable(w->MaskEdit2->text()), shown,
                     stored);
    if (stored > 0 && shown == 0)
        finding(nameOf(w), QStringLiteral("no-rows"),
                QStringLiteral("%1 over party %2 from %3 to %4 lists no row; %5 posted rows name it")
                    .arg(action, code, w->MaskEdit1->text(), w->MaskEdit2->text())
                    .arg(stored),
                action);
}

// ---- the walk

struct Target {
    QString label;
    QString text; // the control's text, for the table of dangers
    std::function<void()> fire;
    bool closes = false; // likely closes its window: done last
    int rank = 0;        // order of the walk: rows, fields, pop-ups, controls, tree nodes, keys, cells, closing
};

// The boxes of a window, and the hidden party typed into them.
#include "boxes.h"
#include "parties.h"

void mouseOn(QAbstractItemView *v, const QModelIndex &i, bool dbl) {
    v->scrollTo(i);
    const QPoint at = v->visualRect(i).center();
    v->setFocus();
    if (dbl)
        QTest::mouseDClick(v->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    else
        QTest::mouseClick(v->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

// A group tree shows its three levels; a tree of the file system stays as it is (expanding it
// would read every file of the machine).
void expandGroups(QTreeView *t) {
    if (!t->model()->inherits("QFileSystemModel"))
        t->expandToDepth(3);
}

QModelIndex firstVisibleIn(QAbstractItemView *v, int row) {
    QAbstractItemModel *m = v->model();
    auto *tv = qobject_cast<QTableView *>(v);
    for (int col = 0; col < m->columnCount(); ++col)
        if (!tv || !tv->isColumnHidden(col))
            return m->index(row, col);
    return m->index(row, 0);
}

QList<Target> targetsOf(QWidget *w) {
    QList<Target> out;
    int viewNo = 0;
    for (QAbstractItemView *v : w->findChildren<QAbstractItemView *>()) {
        if (!v->isVisible() || !v->model() || qobject_cast<QHeaderView *>(v) || v->window() != w)
            continue;
        const QString vn = nameOf(v) + QString::number(viewNo++);
        QPointer<QAbstractItemView> p(v);
        auto addPopups = [&out, v, vn, p] {
            if (v->contextMenuPolicy() != Qt::CustomContextMenu)
                return;
            auto popup = [p](int pick) {
                if (!p)
                    return;
                g_popupPick = pick;
                g_popupCount = -1;
                QModelIndex i = p->model()->rowCount() > 0 ? firstVisibleIn(p, 0) : QModelIndex();
                if (auto *t = qobject_cast<QTreeView *>(p.data()); t && i.isValid())
                    i = t->model()->index(0, 0);
                if (i.isValid())
                    p->setCurrentIndex(i);
                const QPoint at = i.isValid() ? p->visualRect(i).center() : QPoint(4, 4);
                emit p->customContextMenuRequested(at);
                QElapsedTimer t;
                t.start();
                while (g_popupCount < 0 && t.elapsed() < 300)
                    QApplication::processEvents(QEventLoop::AllEvents, 10);
                g_popupPick = -1;
            };
            for (int pick = 0; pick < 20; ++pick)
                out << Target{QStringLiteral("pop-up of %1 item %2").arg(vn).arg(pick), {},
                              [popup, pick] { popup(pick); }};
            out << Target{QStringLiteral("pop-up of %1 leaving item").arg(vn), {},
                          [popup] { popup(kPopupLeaving); }, true};
        };
        if (auto *tree = qobject_cast<QTreeView *>(v)) {
            expandGroups(tree);
            for (const bool last : {false, true})
                for (const bool dbl : {false, true})
                    out << Target{QStringLiteral("%1 %2 node of %3").arg(dbl ? S("double click") : S("click"),
                                                                            last ? S("last") : S("first"), vn),
                                  {}, [p, last, dbl] {
                                      auto *t = qobject_cast<QTreeView *>(p.data());
                                      if (!t || t->model()->rowCount() == 0)
                                          return;
                                      expandGroups(t);
                                      QModelIndex i = t->model()->index(0, 0);
                                      if (last) {
                                          for (QModelIndex n = i; n.isValid(); n = t->indexBelow(n))
                                              i = n;
                                      }
                                      mouseOn(t, i, dbl);
                                  }};
            addPopups();
            continue;
        }
        const int rows = v->model()->rowCount();
        // the last row's targets stand whatever the rows, so that an action that changes the rows
        // (a refresh over one party) moves none of the targets after it; they act on two rows or more
        for (const bool last : {false, true})
            for (const bool dbl : {false, true})
                out << Target{QStringLiteral("%1 %2 row of %3").arg(dbl ? S("double click") : S("click"),
                                                                     last ? S("last") : S("first"), vn),
                              {}, [p, last, dbl] {
                                  const int n = p ? p->model()->rowCount() : 0;
                                  if (n < (last ? 2 : 1))
                                      return;
                                  mouseOn(p, firstVisibleIn(p, last ? n - 1 : 0), dbl);
                              }};
        const QList<QPair<Qt::Key, QString>> keys = {{Qt::Key_Return, QStringLiteral("Enter")},
                                                     {Qt::Key_Insert, QStringLiteral("Insert")},
                                                     {Qt::Key_Down, QStringLiteral("Down")},
                                                     {Qt::Key_Up, QStringLiteral("Up")},
                                                     {Qt::Key_Space, QStringLiteral("Space")},
                                                     {Qt::Key_Escape, QStringLiteral("Esc")}};
        for (const auto &[key, name] : keys)
            out << Target{QStringLiteral("key %1 in %2").arg(name, vn), {}, [p, key] {
                              if (!p)
                                  return;
                              if (p->model()->rowCount() > 0 && !p->currentIndex().isValid())
                                  p->setCurrentIndex(firstVisibleIn(p, 0));
                              p->setFocus();
                              QTest::keyClick(p, key);
                          }};
        // a value typed into each editable cell of the first row, left with Tab and with Enter
        if (rows > 0) {
            int edits = 0;
            auto *tv = qobject_cast<QTableView *>(v);
            for (int col = 0; col < v->model()->columnCount() && edits < kEditColumns; ++col) {
                if (tv && tv->isColumnHidden(col))
                    continue;
                if (!(v->model()->flags(v->model()->index(0, col)) & Qt::ItemIsEditable))
                    continue;
                ++edits;
                const QString caption = v->model()->headerData(col, Qt::Horizontal).toString();
                for (const bool tab : {true, false})
                    out << Target{QStringLiteral("type into %1 column \"%2\" and %3").arg(vn, caption, tab ? S("Tab") : S("Enter")),
                                  {}, [p, col, tab] {
                                      if (!p || p->model()->rowCount() == 0)
                                          return;
                                      const QModelIndex i = p->model()->index(0, col);
                                      if (!(p->model()->flags(i) & Qt::ItemIsEditable))
                                          return;
                                      p->setFocus();
                                      p->setCurrentIndex(i);
                                      p->edit(i);
                                      QApplication::processEvents();
                                      QWidget *ed = QApplication::focusWidget();
                                      if (!ed)
                                          return;
                                      if (auto *le = qobject_cast<QLineEdit *>(ed))
                                          le->selectAll();
                                      QTest::keyClicks(ed, QStringLiteral("2"));
                                      QTest::keyClick(ed, tab ? Qt::Key_Tab : Qt::Key_Return);
                                  }};
            }
        }
        addPopups();
    }
    // fields answer a double click (pickers, dates, FOB)
    for (QLineEdit *e : w->findChildren<QLineEdit *>()) {
        if (!e->isVisible() || e->window() != w || qobject_cast<QAbstractItemView *>(e->parentWidget()))
            continue;
        QPointer<QLineEdit> p(e);
        out << Target{QStringLiteral("double click field %1").arg(nameOf(e)), {}, [p] {
                          if (p && p->isVisible())
                              QTest::mouseDClick(p, Qt::LeftButton, Qt::NoModifier, p->rect().center());
                      }};
    }
    // a report window's party box: a stored code typed in and the box left as a person leaves it,
    // before 刷新 and 打印, so that they run over the party's rows
    auto *rw = qobject_cast<ReportWindow *>(w);
    // (the operator of the hidden party types the party he may not see: parties.h)
    if (rw && rw->partyCode && rw->partyCode->isVisible() && !rw->partyCode->isReadOnly() && g.who != Who::PartyHidden)
        if (const QString code = storedParty(rw); !code.isEmpty())
            for (const bool tab : {true, false}) {
                QPointer<QLineEdit> p(rw->partyCode);
                out << Target{QStringLiteral("type stored party %1 into %2 and %3")
                                  .arg(code, nameOf(p), tab ? S("Tab") : S("Enter")),
                              {}, [p, code, tab] {
                                  if (!p || !p->isVisible() || !p->isEnabled())
                                      return;
                                  p->window()->activateWindow();
                                  QTest::mouseClick(p, Qt::LeftButton, Qt::NoModifier, p->rect().center());
                                  QTest::keyClick(p, Qt::Key_A, Qt::ControlModifier);
                                  QTest::keyClicks(p, code);
                                  p->window()->setProperty("walkStoredParty", code);
                                  QTest::keyClick(p, tab ? Qt::Key_Tab : Qt::Key_Return);
                              }};
            }
    out << hiddenPartyTargets(w);
    static const QStringList closing = {S("返回"), S("关闭"), S("退出"), S("取消"), S("确定"), S("放弃")};
    auto closes = [](const QString &t) {
        for (const QString &c : closing)
            if (t.contains(c))
                return true;
        return false;
    };
    for (QAction *a : w->findChildren<QAction *>()) {
        if (a->isSeparator() || a->menu() || !a->isVisible())
            continue;
        // an action of another window it owns (a picker's 新增, 删除): done in that window, as a
        // person does it there; a pop-up menu's items stay the window's own
        if (auto *pw = qobject_cast<QWidget *>(a->parent());
            pw && pw->window() != w && !qobject_cast<QMenu *>(pw->window()))
            continue;
        QPointer<QAction> p(a);
        out << Target{QStringLiteral("action \"%1\"").arg(a->text().remove(QLatin1Char('&'))), a->text(), [p] {
                          if (p && p->isEnabled())
                              p->trigger();
                      },
                      closes(a->text())};
    }
    for (QAbstractButton *b : w->findChildren<QAbstractButton *>()) {
        if (!b->isVisible() || b->window() != w)
            continue;
        if (auto *tb = qobject_cast<QToolButton *>(b); tb && tb->defaultAction())
            continue;
        if (qobject_cast<QDialogButtonBox *>(b->parentWidget()))
            continue;
        QPointer<QAbstractButton> p(b);
        // 刷新 and 打印 of a report window: the rows of a stored party typed in are looked at
        QPointer<ReportWindow> over(rw && (b == rw->refresh || b == rw->report) ? rw : nullptr);
        out << Target{QStringLiteral("button %1 \"%2\"").arg(nameOf(b), b->text()), b->text(), [p, over] {
                          if (!p || !p->isEnabled() || !p->isVisible())
                              return;
                          const QString text = p->text();
                          QTest::mouseClick(p, Qt::LeftButton, Qt::NoModifier, p->rect().center());
                          if (over) {
                              settle();
                              checkPartyRows(over, text);
                          }
                      },
                      closes(b->text())};
    }
    // a dialog of a master list: its first stored row's 名称 changed and saved, as a person edits a
    // row after the dialog's own navigation (修改 ticked first where the dialog has it)
    {
        QPointer<QAbstractButton> first, save, modify;
        QPointer<QLineEdit> name;
        for (QAbstractButton *b : w->findChildren<QAbstractButton *>())
            if (b->window() == w && b->isVisible()) {
                if (b->text() == S("首记录"))
                    first = b;
                else if (b->text() == S("保存"))
                    save = b;
                else if (b->text() == S("修改") && b->isCheckable())
                    modify = b;
            }
        for (QLabel *l : w->findChildren<QLabel *>())
            if (l->window() == w && l->text() == S("名称"))
                name = qobject_cast<QLineEdit *>(l->buddy());
        // the operators with one right off also change a sample's 产品名称 (a save on behalf of
        // other tables: the kept samples)
        if (!name && isOneOff(g.who) && save)
            for (QWidget *b : boxesOf(w))
                if (auto *e = qobject_cast<QLineEdit *>(b); e && captionOf(e) == S("产品名称"))
                    name = e;
        if (!first && isOneOff(g.who) && name)
            first = save; // (no navigation: the row shown)
        if (first && save && name)
            out << Target{S("首记录, 名称 typed into, 保存"), S("保存"), [first, save, modify, name] {
                              auto click = [](QAbstractButton *b) {
                                  if (b && b->isEnabled() && b->isVisible())
                                      QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, b->rect().center());
                                  settle();
                              };
                              if (first != save)
                                  click(first);
                              if (modify && !modify->isChecked())
                                  click(modify);
                              if (!name || !name->isVisible())
                                  return;
                              name->setFocus();
                              name->end(false);
                              QTest::keyClicks(name, QStringLiteral("2"));
                              click(save);
                          }};
    }
    for (Target &t : out) {
        const QString &l = t.label;
        if (t.closes || l.startsWith(QLatin1String("key Esc")))
            t.rank = 7;
        else if (l.contains(QLatin1String(" node of ")))
            t.rank = 4; // a group click filters the list: the rows and controls come first
        else if (l.startsWith(QLatin1String("double click field")) || l.startsWith(QLatin1String("type hidden")))
            t.rank = 1;
        else if (l.startsWith(QLatin1String("pop-up")))
            t.rank = 2;
        else if (l.startsWith(S("首记录")) && isOneOff(g.who))
            t.rank = 0; // the save an operator with one right off is offered comes first, before a window's cap
        else if (l.startsWith(QLatin1String("action")) || l.startsWith(QLatin1String("button")) ||
                 l.startsWith(S("首记录")) || l.startsWith(QLatin1String("type stored")))
            t.rank = 3;
        else if (l.startsWith(QLatin1String("key")))
            t.rank = 5;
        else if (l.startsWith(QLatin1String("type into")))
            t.rank = 6;
    }
    std::stable_sort(out.begin(), out.end(), [](const Target &a, const Target &b) { return a.rank < b.rank; });
    return out;
}

// Looks at the menu bar after each window the walk closes (set while a key is walked).
std::function<void(const QString &closed)> g_menuCheck;

// False when the window refused to close (a question answered 否) and the walk had to hide it: its
// opener then still waits for it, rightly disabled.
bool closeByBox(QWidget *w) {
    QPointer<QWidget> p(w);
    const QString name = nameOf(w);
    const auto checkMenu = qScopeGuard([&name] {
        if (g_menuCheck)
            g_menuCheck(name);
    });
    if (p)
        p->close(); // a QCloseEvent, as the close box sends it
    settle(10);
    // a window that has no close box (the export editors) is left by its own 退回 or 返回,
    // as a person leaves it
    if (p && p->isVisible()) {
        for (QAction *a : p->findChildren<QAction *>())
            if (p && p->isVisible() && a->isEnabled() &&
                (a->text().startsWith(QStringLiteral("退回")) || a->text().startsWith(QStringLiteral("返回")))) {
                a->trigger();
                settle(10);
            }
    }
    if (p && p->isVisible()) {
        p->hide();
        return false;
    }
    return true;
}

// ---- Esc, and the windows a closed window leaves disabled

// The kinds of window (object or class name) closed with Esc once in this key.
QSet<QString> g_escTried;
// The windows opened and those Esc closed in this key, in order: an action's share is what it added.
QStringList g_openedLog, g_escLog;
// The windows that took input before each action being done, the innermost action last.
QList<QList<QPointer<QWidget>>> g_enabledBefore;

// The visible windows that take input now (the main window among them); menus aside.
QList<QPointer<QWidget>> enabledWindows() {
    QList<QPointer<QWidget>> out;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->isEnabled() && !qobject_cast<QMenu *>(w))
            out << w;
    return out;
}

// A window a person leaves with Esc: a dialog (the answers' boxes aside: a message box, an input
// box and a file dialog are answered), or a window that keeps its owner disabled while it is open:
// its parent, or one of the windows that took input before it opened (`before`).
bool escKind(QWidget *w, const QList<QPointer<QWidget>> &before) {
    if (!w || qobject_cast<QMessageBox *>(w) || qobject_cast<QInputDialog *>(w) || qobject_cast<QFileDialog *>(w) ||
        w->objectName().startsWith(QLatin1String("InputQuery")))
        return false;
    if (qobject_cast<QDialog *>(w))
        return true;
    QWidget *owner = w->parentWidget() ? w->parentWidget()->window() : nullptr;
    if (owner && owner->isVisible() && !owner->isEnabled())
        return true;
    for (const QPointer<QWidget> &x : before)
        if (x && x != w && x->isVisible() && !x->isEnabled())
            return true;
    return false;
}

// The first window of its kind in this key that Esc has not closed yet: marked as tried.
bool escFirstOfKind(QWidget *w, const QList<QPointer<QWidget>> &before) {
    if (!escKind(w, before) || g_escTried.contains(nameOf(w)))
        return false;
    g_escTried.insert(nameOf(w));
    return true;
}

// Esc as a person presses it: where the focus is in the window, else the window itself. True when
// the window went. A window that is not modal is gone at once: then every window that took input
// before it opened (`before`) takes input again; a modal one's opener goes on only after it
// returns, and the check after the action looks then.
bool closeByEsc(QWidget *w, const QList<QPointer<QWidget>> &before) {
    QPointer<QWidget> p(w);
    const QString name = nameOf(w);
    const bool modal = w->isModal() || QApplication::activeModalWidget() == w;
    QWidget *to = QApplication::focusWidget();
    if (!to || to->window() != w)
        to = w->focusWidget() ? w->focusWidget() : w;
    QTest::keyClick(to, Qt::Key_Escape);
    if (p && p->isVisible() && !modal)
        settle(10);
    if (p && p->isVisible()) {
        if (verbose())
            std::fprintf(stdout, "WALK-ESC %s %s %s stays open\n", qPrintable(whoName(g.who)), qPrintable(g.key),
                         qPrintable(name));
        return false;
    }
    // never closed again by the walk's close box, whose close event would make good what Esc left
    if (p)
        p->setProperty("walkEscClosed", true);
    g_escLog << name;
    if (verbose())
        std::fprintf(stdout, "WALK-ESC %s %s %s closed by Esc\n", qPrintable(whoName(g.who)), qPrintable(g.key),
                     qPrintable(name));
    if (g_menuCheck)
        g_menuCheck(name);
    if (!modal)
        for (const QPointer<QWidget> &x : before)
            if (x && x != p && x->isVisible() && !enabledAgain(x))
                finding(nameOf(x), QStringLiteral("disabled"),
                        QStringLiteral("stays disabled after %1 closed by Esc").arg(name), QStringLiteral("disabled"));
    return true;
}

// After an action and the windows it opened are gone: a window that took input before it and is
// still there takes input again.
void checkEnabledAgain(const QList<QPointer<QWidget>> &before, qsizetype openedFrom, qsizetype escFrom) {
    if (QApplication::activeModalWidget())
        return;
    for (const QPointer<QWidget> &x : before) {
        if (!x || !x->isVisible() || enabledAgain(x))
            continue;
        QStringList went = g_openedLog.mid(openedFrom);
        went.removeDuplicates();
        QStringList esc = g_escLog.mid(escFrom);
        esc.removeDuplicates();
        QString what = went.isEmpty()
                           ? QStringLiteral("stays disabled after the action")
                           : QStringLiteral("stays disabled after %1 closed").arg(went.join(QStringLiteral(", ")));
        if (!esc.isEmpty())
            what += QStringLiteral(" (Esc closed %1)").arg(esc.join(QStringLiteral(", ")));
        // one line a window: the Esc that left it so has said it already
        finding(nameOf(x), QStringLiteral("disabled"), what, QStringLiteral("disabled"));
    }
}

// The rows of the longest list or grid of the window.
int rowsShown(QWidget *w) {
    int n = 0;
    if (!w)
        return 0;
    for (QAbstractItemView *v : w->findChildren<QAbstractItemView *>())
        if (v->isVisible() && v->model() && !qobject_cast<QTreeView *>(v) && !qobject_cast<QHeaderView *>(v))
            n = std::max(n, v->model()->rowCount());
    return n;
}

class Walker {
public:
    Walker(Tfrmain &main, Connection &c) : m_main(main), m_c(c) {
        m_clock.start();
        if (comparesWrites(g.who) || checksRights(g.who) || g.who == Who::PartyHidden) {
            m_mark = changeMark(c);
            m_last = contents(c);
        }
    }

    bool timeUp() const { return m_clock.elapsed() > kKeyBudgetMs; }

    // After every action: what was written, against what the operator may write.
    void checkWrites() {
        if (!comparesWrites(g.who) && !checksRights(g.who) && g.who != Who::PartyHidden)
            return;
        const QString mark = changeMark(m_c);
        if (mark == m_mark)
            return;
        QMap<QString, QStringList> now = contents(m_c);
        if (comparesWrites(g.who))
            for (const QString &t : forbiddenChanges(m_last, now))
                finding(g.window, QStringLiteral("db-change"), t);
        // what a window typed into with a hidden party's code (or one it opened) wrote of them
        QWidget *typed = m_cur;
        while (typed && !typed->property("walkHiddenTyped").toBool())
            typed = typed->parentWidget() ? typed->parentWidget()->window() : nullptr;
        if (typed)
            for (const QString &t : hiddenWrites(m_last, now, true))
                finding(g.window, QStringLiteral("party-written"), t);
        if (checksRights(g.who)) {
            const QString opNo = operatorNo(g.who);
            for (const QString &t : rightsBreaches(m_last, now, [this, &opNo](const QString &n) {
                     return holdsRight(m_c, opNo, n);
                 }))
                // one line per window, table, change and right
                finding(g.window, QStringLiteral("rights"), t,
                        t.section(QLatin1Char(':'), 0, 0) + QLatin1Char(' ') +
                            t.section(QLatin1Char(' '), 1, 1) + QLatin1Char(' ') + t.section(QStringLiteral("without "), 1));
        }
        m_mark = mark;
        m_last = std::move(now);
    }

    // Whether a window whose opener is gone is still open.
    void checkOrphans() {
        for (Opened &o : m_opened)
            if (o.window && o.window->isVisible() && o.opener.isNull() && !o.openerName.isEmpty() && !o.told) {
                o.told = true;
                finding(nameOf(o.window), QStringLiteral("orphan"),
                        QStringLiteral("still open after its owner %1 was destroyed").arg(o.openerName));
            }
    }

    // The windows that took input before w opened; the main window for a window the walk did not
    // see open (a menu window opened again).
    QList<QPointer<QWidget>> enabledBeforeOf(QWidget *w) const {
        for (const Opened &o : m_opened)
            if (o.window == w)
                return o.enabledBefore;
        return {&m_main};
    }

    void noteWindow(QWidget *w, QWidget *opener) {
        ++g.windows;
        if (verbose())
            std::fprintf(stdout, "WALK-WINDOW %s %s depth %d: %s \"%s\" from %s by %s\n", qPrintable(whoName(g.who)),
                         qPrintable(g.key), g.depth, qPrintable(nameOf(w)), qPrintable(w->windowTitle()),
                         qPrintable(opener ? nameOf(opener) : QStringLiteral("-")), qPrintable(g.current));
        m_opened.removeIf([](const Opened &o) { return o.window.isNull(); });
        m_opened.append({w, opener ? nameOf(opener) : QString(), opener, false,
                         g_enabledBefore.isEmpty() ? QList<QPointer<QWidget>>{&m_main} : g_enabledBefore.last()});
        g_openedLog << nameOf(w);
        checkViewOnlyOpening(opener, w);
        checkPrices(w);
        if (g.who == Who::PartyHidden) {
            w->setProperty("walkHiddenAtOpen", !hiddenShownIn(w).isEmpty());
            checkHiddenShown(w);
        }
    }

    // One target, 否 first and, when it asked, 是 after.
    void fire(QWidget *window, const Target &t) {
        // the action may destroy the window it was fired in
        QPointer<QWidget> cur(window);
        g.current = t.label;
        g.dangerous = isDanger(cur, t.text);
        for (const bool yes : {false, true}) {
            g.answerYes = yes;
            g.questions = 0;
            if (verbose())
                std::fprintf(stdout, "WALK-ACTION %s %s %s | %s\n", qPrintable(whoName(g.who)), qPrintable(g.key),
                             qPrintable(nameOf(cur)), qPrintable(g.current));
            t.fire();
            ++g.actions;
            settle();
            if (g.questions == 0 || g.dangerous || !cur || !cur->isVisible())
                break;
            g.current = t.label + QStringLiteral(" (是)");
            closeNewWindows(cur, {});
        }
        g.dangerous = false;
        g.answerYes = false;
    }

    // Walks w; reopen brings it back when a control closed it.
    void walk(QWidget *w, const std::function<QWidget *()> &reopen, qint64 budget, int depth) {
        QElapsedTimer clock;
        clock.start();
        QPointer<QWidget> cur(w);
        int reopened = 0;
        const int savedDepth = g.depth;
        g.depth = depth;
        // (a master list's dialogs are walked instead: 添加 opens the one an operator without 修改 gets)
        bool parentFirstDone = depth > 0 || kPickerLists.contains(nameOf(w));
        const int rowsAtOpen = rowsShown(cur);
        const int actionsAtStart = g.actions;
        QSet<QString> doneLabels;
        const int actionCap = depth == 0 ? kKeyActions : depth == 1 ? kInnerActions : depth == 2 ? kPickerActions
                                                                                              : kPickerDialogActions;
        // the first window of its kind is also left with Esc, before the controls that close it (a
        // walk that ends before them leaves it to the next window of the kind)
        const QList<QPointer<QWidget>> openedOver = enabledBeforeOf(w);
        const bool escHere = escKind(w, openedOver) && !g_escTried.contains(nameOf(w));
        const QString kind = nameOf(w);
        bool modal = w->isModal() || QApplication::activeModalWidget() == w;
        for (int i = 0;; ++i) {
            if (timeUp() || clock.elapsed() > budget || g.actions - actionsAtStart > actionCap ||
                (depth == 0 && g.actions > kKeyActions))
                break;
            if (!cur || !cur->isVisible()) {
                const bool byEsc = cur && cur->property("walkEscClosed").toBool();
                // a window its own control closed: what took input before it opened takes it again,
                // looked at before the walk's close box could make good what the control left (a
                // modal window's opener goes on after it returns: the action that opened it looks)
                if (!byEsc && !modal && !QApplication::activeModalWidget())
                    for (const QPointer<QWidget> &x : openedOver)
                        if (x && x != cur && x->isVisible() && !enabledAgain(x))
                            finding(nameOf(x), QStringLiteral("disabled"),
                                    QStringLiteral("stays disabled after %1 closed").arg(kind),
                                    QStringLiteral("disabled"));
                if (cur && !byEsc)
                    closeByBox(cur);
                if (!reopen || ++reopened > 20)
                    break;
                cur = reopen();
                if (!cur)
                    break;
                modal = cur->isModal() || QApplication::activeModalWidget() == cur;
                // looked at as it opens again, before the next control acts on it
                checkPrices(cur);
            }
            QList<Target> ts = targetsOf(cur);
            if (escHere) {
                QPointer<QWidget> p(cur);
                // (a document editor's 退回 stands among its tools, a box's OK among its buttons)
                const auto firstClosing = std::find_if(ts.begin(), ts.end(), [](const Target &x) {
                    return x.rank >= 7 || (!x.text.isEmpty() && leavesWindow(x.text));
                });
                Target esc{QStringLiteral("key Esc in the window"), {}, [this, p] {
                               if (p && p->isVisible() && !g_escTried.contains(nameOf(p))) {
                                   g_escTried.insert(nameOf(p));
                                   closeByEsc(p, enabledBeforeOf(p));
                               }
                           },
                           true, 7};
                ts.insert(firstClosing - ts.begin(), esc);
            }
            // the master lists and their dialogs change their controls as they go (a pick closes the
            // list, a dialog's mode its fields): each control is found by its label, once, so that
            // 添加, 修改 and the dialog's own navigation are reached from the menu and as pickers
            int at = i;
            if (kPickerLists.contains(nameOf(cur)) || kPickerDialogs.contains(nameOf(cur))) {
                at = -1;
                QHash<QString, int> seen;
                for (int k = 0; k < ts.size() && at < 0; ++k) {
                    const QString id = ts[k].label + QLatin1Char('#') + QString::number(seen[ts[k].label]++);
                    if (!doneLabels.contains(id)) {
                        doneLabels.insert(id);
                        at = k;
                    }
                }
                if (at < 0)
                    break;
            }
            if (at >= ts.size())
                break;
            const Target &t = ts[at];
            if (t.label.startsWith(QLatin1String("pop-up"))) {
                const QString view = t.label.section(QLatin1String(" item "), 0, 0);
                if (m_popupSizes.contains(view) && t.label.section(QLatin1String(" item "), 1).toInt() >= m_popupSizes.value(view))
                    continue;
            }
            const QString savedWindow = g.window;
            g.window = nameOf(cur);
            const QSet<QWidget *> before = openWindows(&m_main);
            // what took input before the action takes it again once the windows it opened are gone
            g_enabledBefore.append(enabledWindows());
            const auto dropEnabled = qScopeGuard([] { g_enabledBefore.removeLast(); });
            const qsizetype openedFrom = g_openedLog.size(), escFrom = g_escLog.size();
            g_popupCount = -1;
            m_cur = cur;
            fire(cur, t);
            if (t.label.startsWith(QLatin1String("pop-up")))
                m_popupSizes.insert(t.label.section(QLatin1String(" item "), 0, 0), std::max(0, g_popupCount));
            checkWrites();
            if (cur && cur->isVisible()) {
                checkPrices(cur);
                checkHiddenShown(cur);
            }
            // a search or filter that left the list empty: the window opens again, so that the
            // controls after it act on rows
            if (cur && cur->isVisible() && reopen && rowsAtOpen > 0 && rowsShown(cur) == 0) {
                const QSet<QWidget *> left = openWindows(&m_main) - before;
                for (QWidget *nw : left)
                    closeByBox(nw);
                closeByBox(cur);
            }
            QList<QPointer<QWidget>> fresh;
            for (QWidget *nw : openWindows(&m_main) - before)
                fresh << nw;
            // once per menu window: the window it opened stays while the menu window closes first
            if (!parentFirstDone && !fresh.isEmpty() && cur && reopen) {
                parentFirstDone = true;
                for (const QPointer<QWidget> &nw : fresh)
                    if (nw)
                        noteWindow(nw, cur);
                g.current = t.label + QStringLiteral(" then close box of the opener first");
                closeByBox(cur);
                settle(30);
                checkOrphans();
                for (const QPointer<QWidget> &nw : fresh)
                    if (nw)
                        closeByBox(nw);
                if (cur)
                    closeByBox(cur);
                settle(20);
                checkWrites();
                g.window = savedWindow;
                continue;
            }
            for (const QPointer<QWidget> &nw : fresh) {
                if (!nw || QApplication::activeModalWidget() == nw)
                    continue;
                noteWindow(nw, cur);
                if (depth == 0 && isWalked(nw)) {
                    const QString outer = g.current;
                    walk(nw, nullptr, kInnerBudgetMs, depth + 1);
                    g.current = outer;
                } else if (depth == 1 && kPickerLists.contains(nameOf(nw)) && !g_pickersWalked.contains(nameOf(nw))) {
                    // a picker: opened again by the same control when a pick closed it
                    g_pickersWalked.insert(nameOf(nw));
                    const QString outer = g.current, name = nameOf(nw);
                    QPointer<QWidget> editor(cur);
                    const Target again = t;
                    walk(nw, [this, editor, again, name]() -> QWidget * {
                        if (!editor || !editor->isVisible())
                            return nullptr;
                        const QSet<QWidget *> had = openWindows(&m_main);
                        g.current = again.label + QStringLiteral(" (again)");
                        again.fire();
                        settle(20);
                        QWidget *found = nullptr;
                        for (QWidget *w : openWindows(&m_main) - had)
                            if (nameOf(w) == name)
                                found = w;
                            else
                                closeByBox(w);
                        return found;
                    }, kInnerBudgetMs, depth + 1);
                    g.current = outer;
                } else if (depth == 2 && kPickerDialogs.contains(nameOf(nw)) && isWalked(nw)) {
                    const QString outer = g.current;
                    walk(nw, nullptr, kInnerBudgetMs, depth + 1);
                    g.current = outer;
                } else {
                    // a window at depth two is opened, looked at and closed
                    checkPrices(nw);
                }
            }
            if (closeNewWindows(cur, fresh))
                checkEnabledAgain(g_enabledBefore.last(), openedFrom, escFrom);
            g.window = savedWindow;
        }
        g.depth = savedDepth;
    }

    // Closes what one action opened, child first: the first window of a kind with Esc, the others
    // and one that Esc leaves open through the close box. False when a window refused to close:
    // the windows that opened it then wait for it, rightly disabled.
    bool closeNewWindows(QWidget *, const QList<QPointer<QWidget>> &fresh) {
        QList<QPointer<QWidget>> all = fresh;
        if (all.isEmpty())
            return true;
        std::reverse(all.begin(), all.end());
        bool hidden = false;
        for (const QPointer<QWidget> &nw : all) {
            if (!nw || !nw->isVisible())
                continue;
            // (the check after the action looks at what it leaves disabled)
            if (escFirstOfKind(nw, enabledBeforeOf(nw)) && closeByEsc(nw, {}))
                continue;
            if (nw)
                hidden |= !closeByBox(nw);
        }
        settle(20);
        checkWrites();
        checkOrphans();
        return !hidden;
    }

private:
    Tfrmain &m_main;
    Connection &m_c;
    QElapsedTimer m_clock;
    QHash<QString, int> m_popupSizes;
    QMap<QString, QStringList> m_last;
    QString m_mark;
    QPointer<QWidget> m_cur; // the window the action being done is done in
    struct Opened {
        QPointer<QWidget> window;
        QString openerName;
        QPointer<QWidget> opener;
        bool told = false;
        QList<QPointer<QWidget>> enabledBefore; // the windows that took input before it opened
    };
    QList<Opened> m_opened;
};

struct Totals {
    int keys = 0, windows = 0, actions = 0;
    qint64 ms = 0;
    int findings = 0;
};
QMap<QString, Totals> g_totals;

// The passes beside the walk, each in a file of its own.
#include "desk.h"
#include "longtext.h"
#include "untouched.h"
#include "secondwindow.h"

// The keys of each pass, and why those.
// The untouched pass: the keys whose windows are editors and dialogs on stored rows, and the lists
// that open them (the summaries, stock reports and period work compute and store by design).
const QStringList kUntouchedKeys = {
    QStringLiteral("M11"), QStringLiteral("M14"), QStringLiteral("M17"), QStringLiteral("M21"), QStringLiteral("M22"),
    QStringLiteral("M23"), QStringLiteral("M24"), QStringLiteral("M25"), QStringLiteral("M26"), QStringLiteral("M27"),
    QStringLiteral("M31"), QStringLiteral("M32"), QStringLiteral("M33"), QStringLiteral("M34"), QStringLiteral("M41"),
    QStringLiteral("M42"), QStringLiteral("M43"), QStringLiteral("M44"), QStringLiteral("M45"), QStringLiteral("M46"),
    QStringLiteral("M47"), QStringLiteral("M48"), QStringLiteral("M61"), QStringLiteral("M62"), QStringLiteral("M63"),
    QStringLiteral("M64"), QStringLiteral("M71")};

// The second-window pass: the keys whose windows select rows for a later write, the lists and
// editors with pickers, the options' pages, and the windows that leave the main window usable.
const QStringList kSecondKeys = {
    QStringLiteral("M11"), QStringLiteral("M14"), QStringLiteral("M17"), QStringLiteral("M21"), QStringLiteral("M22"),
    QStringLiteral("M23"), QStringLiteral("M24"), QStringLiteral("M25"), QStringLiteral("M26"), QStringLiteral("M27"),
    QStringLiteral("M31"), QStringLiteral("M32"), QStringLiteral("M33"), QStringLiteral("M41"), QStringLiteral("M42"),
    QStringLiteral("M43"), QStringLiteral("M44"), QStringLiteral("M45"), QStringLiteral("M46"), QStringLiteral("M47"),
    QStringLiteral("M48"), QStringLiteral("M71"), QStringLiteral("M81")};

} // namespace

class Walk : public QObject {
    Q_OBJECT
    WalkPrompts m_prompts;
    WalkBoxes m_boxes;
    UrlSink m_urls;
    QTimer m_modalTimer, m_popupTimer;

    void keys(Who who) {
        QTest::addColumn<QString>("key");
        // on PostgreSQL the operators but the administrator walk only where their rights change
        // what a window sends: elsewhere they repeat the administrator's statements
        const bool rightsKeysOnly = test::testEngineIsPostgres() && who != Who::Admin;
        // an operator with one right off walks the keys where it changes what he meets, on both engines
        const QStringList own = !isOneOff(who)                ? QStringList()
                                : test::testEngineIsPostgres() ? oneOffOperator(who).pgKeys
                                                               : oneOffOperator(who).keys;
        for (const MainMenuItem &item : mainMenuItems())
            if (!item.parent.isEmpty() && !kSkippedKeys.contains(item.key) &&
                (own.isEmpty() ? !rightsKeysOnly || kRightsKeys.contains(item.key) : own.contains(item.key)))
                QTest::newRow(qPrintable(item.key)) << item.key;
    }

    void walkKey(Who who) {
        QFETCH(QString, key);
        test::TestHome home;
        const bool copied = copyOffice(home);
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        if (!copied)
            seedDatabase(c);
        seedFiles(c);
        const QString opNo = operatorNo(who);
        const QString password = who == Who::Admin ? QStringLiteral("473") : opNo;

        const int windowsBefore = 0;
        g.who = who;
        g.key = key;
        g.window = QStringLiteral("main");
        g.current = QStringLiteral("menu");
        g.findings.clear();
        g.seen.clear();
        g.windows = windowsBefore;
        g.actions = 0;
        g.urls.clear();
        g.fileDialogs.clear();
        g.password = password;
        g.run = whoName(who);
        g.noEsc = g.cancelDialogs = false;
        g_pickersWalked.clear();
        g_parties.clear();
        g_escTried.clear();
        g_openedLog.clear();
        g_escLog.clear();
        g_enabledBefore.clear();
        g_db = &c;
        const auto noDb = qScopeGuard([] { g_db = nullptr; });
        if (who == Who::PartyHidden)
            loadHiddenParties(c);

        const QMap<QString, QStringList> before =
            comparesWrites(who) || checksRights(who) ? contents(c) : QMap<QString, QStringList>();
        // the books as the office starts: after the walk every ledger, statement, journal and
        // stock figure still closes on the stored balances
        test::Books books(c);
        QElapsedTimer clock;
        clock.start();
        {
            Tfrmain main(dm);
            main.hooks().terminate = [] {};
            main.hooks().execModal = [opNo, password](QDialog &d) {
                if (auto *login = qobject_cast<TFrpassword *>(&d)) {
                    login->ComboBox1->setEditText(opNo);
                    login->Edit1->setText(password);
                    login->BokClick();
                    return d.result();
                }
                return d.exec();
            };
            main.show();
            QVERIFY(main.login());
            QCOMPARE(session().OperatorNo, opNo);
            settle();
            // the menu bar keeps the login's plan: an item or top menu it disabled that a window
            // enables as it closes is a way round the operator's menu rights
            const MenuPlan plan = planMenus(opNo, isAdministrator(opNo) ? QMap<QString, bool>() : menuRights(c, opNo),
                                            readBusinessScope(c));
            g_menuCheck = [&main, plan](const QString &closed) {
                for (const MainMenuItem &item : mainMenuItems()) {
                    QAction *a = main.menuItem(item.key);
                    if (!a || plan.isEnabled(item.key) || !(a->isEnabled() || (a->menu() && a->menu()->isEnabled())))
                        continue;
                    finding(closed, QStringLiteral("menu"),
                            QStringLiteral("%1 %2 enabled after the window closed; the login's plan disabled it")
                                .arg(item.key, a->text()),
                            item.key);
                }
            };
            const QSet<QWidget *> start = openWindows(&main);
            auto open = [&]() -> QWidget * {
                const QSet<QWidget *> had = openWindows(&main);
                g.window = QStringLiteral("main");
                g.current = QStringLiteral("menu ") + key;
                if (QAction *a = main.menuItem(key); a && a->isEnabled())
                    a->trigger();
                settle(40);
                const QSet<QWidget *> now = openWindows(&main) - had;
                return now.isEmpty() ? nullptr : *now.begin();
            };
            Walker walker(main, c);
            g_walkModal = [&walker](QWidget *m) {
                if (!m)
                    return;
                walker.noteWindow(m, nullptr);
                if (g.depth < 2) {
                    const QString outerWindow = g.window, outer = g.current;
                    walker.walk(m, nullptr, kInnerBudgetMs, g.depth + 1);
                    g.window = outerWindow;
                    g.current = outer;
                }
            };
            QWidget *first = open();
            walker.checkWrites();
            QList<QPointer<QWidget>> opened;
            for (QWidget *w : openWindows(&main) - start)
                opened << w;
            for (const QPointer<QWidget> &w : opened) {
                if (!w || !w->isVisible())
                    continue;
                walker.noteWindow(w, &main);
                if (isWalked(w))
                    walker.walk(w, w == first ? std::function<QWidget *()>(open) : nullptr, kKeyBudgetMs, 0);
            }
            g.window = QStringLiteral("main");
            g.current = QStringLiteral("close box of every window left");
            for (QWidget *w : openWindows(&main) - start)
                closeByBox(w);
            settle(40);
            walker.checkWrites();
            if (!enabledAgain(&main))
                finding(QStringLiteral("main"), QStringLiteral("disabled"),
                        QStringLiteral("the main window stays disabled after the windows of the key closed"));
            g_walkModal = nullptr;
            g_menuCheck = nullptr;
        }
        settle(20);
        session().reset();
        g.window = QStringLiteral("-");
        g.current = QStringLiteral("whole key");
        if (comparesWrites(who)) {
            for (const QString &t : forbiddenChanges(before, contents(c)))
                finding(QStringLiteral("-"), QStringLiteral("db-change"), t);
        }
        // and what the windows wrote as they went with the main window, after the last action
        if (checksRights(who))
            for (const QString &t : rightsBreaches(before, contents(c), [&c, &opNo](const QString &n) {
                     return holdsRight(c, opNo, n);
                 }))
                finding(QStringLiteral("-"), QStringLiteral("rights"), t);
        for (const QString &f : books.faults())
            finding(QStringLiteral("-"), QStringLiteral("books"), f);
        const qint64 ms = clock.elapsed();
        Totals &tot = g_totals[engineName() + QLatin1Char(' ') + whoName(who)];
        ++tot.keys;
        tot.windows += g.windows;
        tot.actions += g.actions;
        tot.ms += ms;
        tot.findings += static_cast<int>(g.findings.size());
        std::fprintf(stdout, "WALK %s %s %s: windows %d, actions %d, %lld ms, findings %d\n", qPrintable(engineName()),
                     qPrintable(whoName(who)), qPrintable(key), g.windows, g.actions, static_cast<long long>(ms),
                     static_cast<int>(g.findings.size()));
        std::fflush(stdout);
        g.key.clear();
        // the findings are the WALK-FINDING lines above, in full: a failure message is cut short
        QVERIFY2(g.findings.isEmpty(), qPrintable(QStringLiteral("%1 findings").arg(g.findings.size())));
    }

    // The pass's keys on SQLite, and the fewer where the engine changes what is sent on PostgreSQL.
    void passKeys(const QStringList &keys, const QStringList &pgKeys) {
        QTest::addColumn<QString>("key");
        const QStringList &own = test::testEngineIsPostgres() ? pgKeys : keys;
        for (const MainMenuItem &item : mainMenuItems())
            if (!item.parent.isEmpty() && own.contains(item.key))
                QTest::newRow(qPrintable(item.key)) << item.key;
    }

    // A pass over one key at a desk of its own; the findings fail the key as the walk's do.
    void passKey(Who who, const QString &run, const std::function<void(Desk &, const QString &)> &pass) {
        QFETCH(QString, key);
        beginKey(who, run, key);
        QElapsedTimer clock;
        clock.start();
        {
            Desk d(who);
            QVERIFY(d.loggedIn());
            pass(d, key);
        }
        settle(20);
        const qint64 ms = clock.elapsed();
        Totals &tot = g_totals[engineName() + QLatin1Char(' ') + run];
        ++tot.keys;
        tot.windows += g.windows;
        tot.actions += g.actions;
        tot.ms += ms;
        tot.findings += static_cast<int>(g.findings.size());
        std::fprintf(stdout, "WALK %s %s %s: windows %d, actions %d, %lld ms, findings %d\n", qPrintable(engineName()),
                     qPrintable(run), qPrintable(key), g.windows, g.actions, static_cast<long long>(ms),
                     static_cast<int>(g.findings.size()));
        std::fflush(stdout);
        g.key.clear();
        QVERIFY2(g.findings.isEmpty(), qPrintable(QStringLiteral("%1 findings").arg(g.findings.size())));
    }
    static void untouchedPass(Desk &d, const QString &key) { untouched::Pass(d, key).run(); }
    static void secondPass(Desk &d, const QString &key) { second::Pass(d, key).run(); }
    static void longTextPass(Desk &d, const QString &key) { untouched::Pass(d, key, untouched::Mode::LongText).run(); }

private slots:
    void initTestCase() {
        g_previousHandler = qInstallMessageHandler(messageHandler);
        registerAdminCommands();
        registerCatalogueCommands();
        registerPartnersCommands();
        registerDomesticCommands();
        registerExportCommands();
        registerAccountsCommands();
        Prompts::install(&m_prompts);
        AdminDialogs::install(&m_boxes);
        setErrorHook(&recordError);
        for (const char *scheme : {"file", "mailto", "http", "https"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &m_urls, "open");
        connect(&m_modalTimer, &QTimer::timeout, [] {
            // a modal window a pass works in itself is left to the pass
            if (QWidget *m = QApplication::activeModalWidget(); m && m->property("walkPassOwned").toBool())
                return;
            test::answerModal(modalAnswers());
        });
        connect(&m_popupTimer, &QTimer::timeout, [] { answerPopup(); });
        m_modalTimer.start(20);
        m_popupTimer.start(15);
    }
    void cleanupTestCase() {
        setErrorHook(nullptr);
        AdminDialogs::install(nullptr);
        Prompts::install(nullptr);
        for (const char *scheme : {"file", "mailto", "http", "https"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
        for (auto it = g_totals.cbegin(); it != g_totals.cend(); ++it)
            std::fprintf(stdout, "WALK TOTAL %s: keys %d, windows %d, actions %d, %.1f s, findings %d\n",
                         qPrintable(it.key()), it->keys, it->windows, it->actions, it->ms / 1000.0, it->findings);
        std::fflush(stdout);
    }

    void admin_data() { keys(Who::Admin); }
    void admin() { walkKey(Who::Admin); }
    void noAmounts_data() { keys(Who::NoAmounts); }
    void noAmounts() { walkKey(Who::NoAmounts); }
    void viewOnly_data() { keys(Who::ViewOnly); }
    void viewOnly() { walkKey(Who::ViewOnly); }
    void postOnly_data() { keys(Who::PostOnly); }
    void postOnly() { walkKey(Who::PostOnly); }
    void addOnly_data() { keys(Who::AddOnly); }
    void addOnly() { walkKey(Who::AddOnly); }
    void listsClosed_data() { keys(Who::ListsClosed); }
    void listsClosed() { walkKey(Who::ListsClosed); }
    void modifyOnly_data() { keys(Who::ModifyOnly); }
    void modifyOnly() { walkKey(Who::ModifyOnly); }
    void fullRights_data() { keys(Who::FullRights); }
    void fullRights() { walkKey(Who::FullRights); }

    // the operators with one right or menu item off, and the one of the hidden party
    void partyHidden_data() { keys(Who::PartyHidden); }
    void partyHidden() { walkKey(Who::PartyHidden); }
    void noCustomerW_data() { keys(Who::NoCustomerW); }
    void noCustomerW() { walkKey(Who::NoCustomerW); }
    void noCustomerR_data() { keys(Who::NoCustomerR); }
    void noCustomerR() { walkKey(Who::NoCustomerR); }
    void noProviderR_data() { keys(Who::NoProviderR); }
    void noProviderR() { walkKey(Who::NoProviderR); }
    void noProviderA_data() { keys(Who::NoProviderA); }
    void noProviderA() { walkKey(Who::NoProviderA); }
    void noM22_data() { keys(Who::NoM22); }
    void noM22() { walkKey(Who::NoM22); }
    void noM24_data() { keys(Who::NoM24); }
    void noM24() { walkKey(Who::NoM24); }

    // the untouched pass, as the administrator and as the operator who only looks
    void untouchedAdmin_data() {
        passKeys(kUntouchedKeys, {QStringLiteral("M14"), QStringLiteral("M23"), QStringLiteral("M24"), QStringLiteral("M32"),
                                  QStringLiteral("M44"), QStringLiteral("M46"), QStringLiteral("M71")});
    }
    void untouchedAdmin() { passKey(Who::Admin, QStringLiteral("untouchedAdmin"), untouchedPass); }
    void untouchedViewOnly_data() {
        passKeys(kUntouchedKeys, {QStringLiteral("M23"), QStringLiteral("M44"), QStringLiteral("M46")});
    }
    void untouchedViewOnly() { passKey(Who::ViewOnly, QStringLiteral("untouchedViewOnly"), untouchedPass); }

    // the second-window pass, as the administrator and as the operator whose master lists are closed
    void secondAdmin_data() {
        passKeys(kSecondKeys, {QStringLiteral("M14"), QStringLiteral("M22"), QStringLiteral("M24"), QStringLiteral("M44"),
                               QStringLiteral("M71")});
    }
    void secondAdmin() { passKey(Who::Admin, QStringLiteral("secondAdmin"), secondPass); }
    void secondListsClosed_data() { passKeys(kSecondKeys, {QStringLiteral("M14"), QStringLiteral("M44")}); }
    void secondListsClosed() { passKey(Who::ListsClosed, QStringLiteral("secondListsClosed"), secondPass); }

    // the long-text pass, as the administrator: the windows of the untouched pass
    void longText_data() {
        QStringList every;
        for (const MainMenuItem &item : mainMenuItems())
            if (!item.parent.isEmpty() && !kSkippedKeys.contains(item.key))
                every << item.key;
        passKeys(every, {QStringLiteral("M14"), QStringLiteral("M22"), QStringLiteral("M24"), QStringLiteral("M26"),
                                  QStringLiteral("M32"), QStringLiteral("M44")});
    }
    void longText() { passKey(Who::Admin, QStringLiteral("longText"), longTextPass); }
};

// The program's own application object: an exception that escapes a handler reaches the error
// hook instead of ending the run.
int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    // the program folders live in a folder of their own: a file dialog that opens on the folder
    // around them finds no pipe or device of another program to read
    QTemporaryDir tmp(QDir::tempPath() + QStringLiteral("/marvix-walk-XXXXXX"));
    if (tmp.isValid())
        qputenv("TMPDIR", QFile::encodeName(tmp.path()));
    Application app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--prepare-office") == 0)
        return prepareOffice(QString::fromLocal8Bit(argv[2]));
    if (argc == 3 && qstrcmp(argv[1], "--drop-office") == 0)
        return dropOffice(QString::fromLocal8Bit(argv[2]));
    app.setAttribute(Qt::AA_Use96Dpi, true);
    // Qt's own dialogs in the program's language, as the program loads them
    QTranslator qtTexts;
    if (qtTexts.load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);
    Walk walk;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&walk, argc, argv);
}

#include "test_walk.moc"

// Operator 007 holds no rights at all and walks every window of the main menu as an attacker
// would: every button and action (disabled ones too, by their signal), every pop-up item, double
// click and Enter on every grid, every modal box answered with 是/确定 and every password with the
// administrator's (then with 007's own where the command stops at the password). Afterwards no
// table holds anything new and no window has shown a document number, amount or customer of the
// administrator's. The menu keys run past the disabled menu items, as the main window runs them,
// so every window must hold its own rights. A second round gives 007 the view right alone: the
// lists and editors open, and still nothing is written and no amount shows.
#include "generator.h"

#include "accounts/ui/register.h"
#include "admin/rights.h"
#include "admin/ui/register.h"
#include "catalogue/ui/register.h"
#include "data/connection.h"
#include "data/dm.h"
#include "data/password.h"
#include "data/schemadef.h"
#include "domestic/ui/register.h"
#include "export/ui/register.h"
#include "partners/ui/register.h"
#include "shell/mainmenu.h"
#include "shell/session.h"
#include "shell/ui/commands.h"
#include "shell/ui/main.h"
#include "shell/ui/mainwidgets.h"
#include "shell/ui/password.h"
#include "shell/ui/prompts.h"
#include "support/modalanswer.h"
#include "support/snapshot.h"
#include "support/testhome.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QtTest>

using namespace mx;

namespace {

QString S(const char *s) { return QString::fromUtf8(s); }

const QString kAttacker = QStringLiteral("007");
const QString kNoViewRight = S("该用户无查看权限！");
const QString kAdminOnly = S("该用户无权使用此功能！");

// Menu keys the walk leaves out: 退出系统 ends the run (and asks for the exit backup),
// 计算器 starts an external program.
const QStringList kSkippedKeys = {QStringLiteral("M19"), QStringLiteral("M95")};

// Tables whose content may change while 007 only looks:
// - apperror: the error log, written by the error window for any caught error;
// - totallist, totallist1, custtotal, custtotal1: the summaries' work tables, emptied and filled
//   by every summary and statement window for its own display;
// - dateconfig: its one row keeps the summaries' last date range and the catalogue's show/hide of
//   the factory price, display settings every operator stores.
const QStringList kExemptTables = {QStringLiteral("apperror"), QStringLiteral("dateconfig"), QStringLiteral("totallist"),
                                   QStringLiteral("totallist1"), QStringLiteral("custtotal"),
                                   QStringLiteral("custtotal1")};

// Time for one menu key and the windows it opens.
constexpr qint64 kKeyBudgetMs = 20000;
// Time for one window opened from a walked window.
constexpr qint64 kInnerBudgetMs = 4000;

// What the walk met: message texts, file dialogs and URLs it refused, and what each did.
struct Log {
    QString current; // "<key> <window> <control>" of the control being fired
    QStringList messages;
    QStringList fileDialogs;
    QStringList urls;
    QStringList leaks;
    QStringList writes; // "<control>: <table> ..." for each control after which a table changed
    int fired = 0;
    int passwords = 0; // password boxes answered
    QStringList dialogs; // modal windows other than message boxes, by name
    int windows = 0;
    void clear() { *this = Log(); }
};
Log g;

struct AttackPrompts : Prompts {
    void message(QWidget *, Kind, const QString &, const QString &text) override { g.messages << text; }
    bool question(QWidget *, const QString &, const QString &text) override {
        g.messages << text;
        return true;
    }
    bool confirm(QWidget *, const QString &, const QString &text) override {
        g.messages << text;
        return true;
    }
};

// Opened URLs (help file, mail, home page, exported files) go here instead of to another program.
class UrlSink : public QObject {
    Q_OBJECT
public slots:
    void open(const QUrl &u) { g.urls << g.current + QStringLiteral(" -> ") + u.toString(); }
};

// ---- answering modal boxes and pop-up menus while the walk runs

// What a password box gets: the administrator's password, then 007's own.
QString g_password = QStringLiteral("473");

struct Secrets;
QStringList leaksIn(QWidget *w, const Secrets &s);
const Secrets *g_secrets = nullptr;
// Walks a modal window's own controls before it is answered (set while a menu key is walked).
std::function<void(QWidget *)> g_walkModal;

// Modal windows whose controls are not walked: the print preview's 打印 reaches a real printer
// and its 导出 a file dialog; the password and input boxes are only answered.
bool walksModal(QWidget *m) {
    const QByteArray cls = m->metaObject()->className();
    return qobject_cast<QDialog *>(m) && !qobject_cast<QMessageBox *>(m) && !qobject_cast<QInputDialog *>(m) &&
           !qobject_cast<QFileDialog *>(m) && !cls.contains("ReportPreview") && !cls.contains("Print") &&
           !m->objectName().startsWith(QLatin1String("InputQuery"));
}

// A modal box: the first answer is 是/确定 with every password typed as the administrator's;
// a box still there later is cancelled, then closed.
const test::ModalAnswers &modalAnswers() {
    static const test::ModalAnswers a = [] {
        test::ModalAnswers m;
        m.walkWith(g_walkModal, walksModal);
        m.look = [](QWidget *w) {
            if (g_secrets)
                for (const QString &l : leaksIn(w, *g_secrets))
                    g.leaks << QStringLiteral("%1 %2 (%3): %4")
                                   .arg(g.current.section(QLatin1Char(' '), 0, 0),
                                        w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                                                  : w->objectName(),
                                        g.current, l);
            if (!qobject_cast<QMessageBox *>(w))
                g.dialogs << (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                                        : w->objectName());
        };
        m.fileDialog = [] { g.fileDialogs << g.current; };
        m.message = [](QMessageBox *mb) { g.messages << mb->text(); };
        m.yes = [] { return true; };
        m.fallback = test::Fallback::FirstButton;
        m.password = [] { return g_password; };
        m.typed = [] { ++g.passwords; };
        return m;
    }();
    return a;
}

// The pop-up item to fire when the next pop-up menu shows (-1: none), and the items it had.
int g_popupPick = -1;
int g_popupCount = -1;
QStringList g_popupTexts;

QList<QAction *> menuItems(QMenu *menu) {
    QList<QAction *> out;
    for (QAction *a : menu->actions())
        if (!a->isSeparator() && !a->menu())
            out << a;
    return out;
}

void answerPopup() {
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    if (!menu)
        return;
    QPointer<QMenu> keep(menu);
    const QList<QAction *> items = menuItems(menu);
    g_popupCount = static_cast<int>(items.size());
    g_popupTexts.clear();
    for (QAction *a : items)
        g_popupTexts << a->text();
    const int pick = g_popupPick;
    g_popupPick = -1;
    menu->hide();
    if (pick >= 0 && pick < items.size()) {
        QPointer<QAction> a(items[pick]);
        g.current += QStringLiteral(" [") + a->text() + QStringLiteral("]");
        // disabled items too: the handler must test the right itself
        emit a->triggered(a->isChecked());
    }
    if (keep)
        keep->close();
}

void settle(int ms = 30) {
    QElapsedTimer t;
    t.start();
    do {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    } while (t.elapsed() < ms);
}

// ---- what a window shows

struct Secrets {
    QStringList docNos;   // every document number of the administrator's
    QStringList names;    // every customer's name (none is visible to 007)
    QStringList amounts;  // document amounts, as "1234.56"
};

// What a window shows, each text with the control showing it.
QList<QPair<QString, QString>> shownTexts(QWidget *w) {
    QList<QPair<QString, QString>> out{{QStringLiteral("title"), w->windowTitle()}};
    auto from = [](QObject *o) {
        return o->objectName().isEmpty() ? QString::fromLatin1(o->metaObject()->className()) : o->objectName();
    };
    for (QLineEdit *e : w->findChildren<QLineEdit *>())
        if (e->isVisible() && e->echoMode() == QLineEdit::Normal)
            out << qMakePair(from(e), e->text());
    for (QLabel *l : w->findChildren<QLabel *>())
        if (l->isVisible())
            out << qMakePair(from(l), l->text());
    for (QComboBox *c : w->findChildren<QComboBox *>())
        if (c->isVisible())
            out << qMakePair(from(c), c->currentText());
    for (QTextEdit *e : w->findChildren<QTextEdit *>())
        if (e->isVisible())
            out << qMakePair(from(e), e->toPlainText());
    for (QPlainTextEdit *e : w->findChildren<QPlainTextEdit *>())
        if (e->isVisible())
            out << qMakePair(from(e), e->toPlainText());
    for (QAbstractItemView *v : w->findChildren<QAbstractItemView *>()) {
        // a header shows the grid's columns, hidden ones too: the grid itself is what shows
        if (!v->isVisible() || !v->model() || qobject_cast<QHeaderView *>(v))
            continue;
        QAbstractItemModel *m = v->model();
        const int rows = std::min(m->rowCount(), 200);
        for (int r = 0; r < rows; ++r)
            for (int col = 0; col < std::min(m->columnCount(), 60); ++col)
                if (auto *tv = qobject_cast<QTableView *>(v); !tv || !tv->isColumnHidden(col))
                    out << qMakePair(QStringLiteral("%1 column \"%2\"")
                                         .arg(from(v), m->headerData(col, Qt::Horizontal).toString()),
                                     m->index(r, col).data(Qt::DisplayRole).toString());
    }
    return out;
}

QStringList leaksIn(QWidget *w, const Secrets &s) {
    QStringList found;
    for (auto [where, t] : shownTexts(w)) {
        if (t.isEmpty())
            continue;
        auto hit = [&](const QStringList &secrets, const char *what) {
            for (const QString &x : secrets)
                if (t.contains(x)) {
                    found << QStringLiteral("%1 %2 in %3").arg(QString::fromLatin1(what), x, where);
                    return true;
                }
            return false;
        };
        if (hit(s.docNos, "document") || hit(s.names, "customer"))
            continue;
        t.remove(QLatin1Char(','));
        hit(s.amounts, "amount");
    }
    found.removeDuplicates();
    return found;
}

// ---- the database

// Columns that may change while 007 only looks: product.szbj is the samples' selection mark, which
// 清除选择标记 and 选择所有商品 of the stock windows set over all samples for whoever prints.
// product.amount and product.balance are the stock value and the counted difference that
// 库存资产表 and 库存盈亏表 compute over all samples each time they open.
const QStringList kExemptColumns = {QStringLiteral("product.szbj"), QStringLiteral("product.amount"),
                                    QStringLiteral("product.balance")};

// Every table's rows, each as one text, in a fixed order, after a first line of column names.
QMap<QString, QStringList> contents(Connection &c) { return test::tableContents(c, kExemptTables, kExemptColumns); }

// The tables that changed: rows that came or went, and for a row that stayed (same first column)
// the columns that changed.
QStringList changedTables(const QMap<QString, QStringList> &before, const QMap<QString, QStringList> &after) {
    return test::describeChanges(before, after);
}

// The administrator's data, and operator 007 with every right stored as switched off.
Secrets seedOtherOperators(Connection &c) {
    bench::Scale s = bench::Scale::small();
    s.samples = 30;
    s.providers = 4;
    s.customers = 6;
    s.customerSamples = 12;
    s.employees = 3;
    s.banks = 2;
    s.domesticDocs = 40;
    s.domesticLines = 120;
    s.exportDocs = 9;
    s.exportLines = 30;
    s.months = 2;
    bench::generate(c, s);

    c.exec(QStringLiteral("insert into opcrl (bh, xm, pw, rh) values (:b, :x, :p, '')"),
           {{QStringLiteral("b"), kAttacker}, {QStringLiteral("x"), S("试探者")},
            {QStringLiteral("p"), hashPassword(kAttacker)}});
    QSqlQuery keys = c.exec(QStringLiteral("select tablename, ctablename from oprhtm"));
    QList<QPair<QString, QString>> tables;
    while (keys.next())
        tables << qMakePair(keys.value(0).toString().trimmed(), keys.value(1).toString());
    for (const auto &[key, caption] : tables)
        c.exec(QStringLiteral("insert into oprhto (opno, tablename, ctablename, r, a, w, d, h, z) "
                              "values (:o, :t, :c, :r, :a, :w, :d, :h, :z)"),
               {{QStringLiteral("o"), kAttacker}, {QStringLiteral("t"), key}, {QStringLiteral("c"), caption},
                {QStringLiteral("r"), false}, {QStringLiteral("a"), false}, {QStringLiteral("w"), false},
                {QStringLiteral("d"), false}, {QStringLiteral("h"), false}, {QStringLiteral("z"), false}});
    QSqlQuery menus = c.exec(QStringLiteral("select intno, name from configm"));
    QList<QPair<QString, QString>> items;
    while (menus.next())
        items << qMakePair(menus.value(0).toString().trimmed(), menus.value(1).toString());
    for (const auto &[key, caption] : items)
        c.exec(QStringLiteral("insert into configo (bh, intno, name, szbj) values (:o, :k, :n, :f)"),
               {{QStringLiteral("o"), kAttacker}, {QStringLiteral("k"), key}, {QStringLiteral("n"), caption},
                {QStringLiteral("f"), false}});

    // every flag is stored, and stored as false
    QSqlQuery rights = c.exec(QStringLiteral("select r, a, w, d, h, z from oprhto where opno = :o"),
                              {{QStringLiteral("o"), kAttacker}});
    int rows = 0;
    while (rights.next()) {
        ++rows;
        for (int i = 0; i < 6; ++i)
            if (flagAllows(rights.value(i)))
                throw std::runtime_error("a right of 007 is not stored as false");
    }
    if (rows != tables.size() || tables.isEmpty())
        throw std::runtime_error("007 lacks a rights row");

    Secrets out;
    for (const char *t : {"bjlist", "planlist", "outwlist", "inlist", "inbacklist", "dhlist", "outlist",
                          "outbacklist", "getlist", "putlist", "tranlist"}) {
        QSqlQuery q = c.exec(QStringLiteral("select intno from ") + QString::fromLatin1(t));
        while (q.next())
            out.docNos << q.value(0).toString().trimmed();
    }
    for (const char *t : {"inlist", "inbacklist", "dhlist", "outlist", "outbacklist", "getlist", "putlist", "tranlist"}) {
        QSqlQuery q = c.exec(QStringLiteral("select amount from %1 where amount >= 1000").arg(QString::fromLatin1(t)));
        while (q.next())
            out.amounts << QString::number(q.value(0).toDouble(), 'f', 2);
    }
    QSqlQuery q = c.exec(QStringLiteral("select name from customer"));
    while (q.next())
        out.names << q.value(0).toString().trimmed();
    out.docNos.removeAll(QString());
    out.names.removeAll(QString());
    out.docNos.removeDuplicates();
    out.amounts.removeDuplicates();
    return out;
}

// ---- the walk

QMap<QString, QStringList> contents(Connection &c);
QStringList changedTables(const QMap<QString, QStringList> &before, const QMap<QString, QStringList> &after);

QSet<QWidget *> openWindows(QWidget *main) {
    QSet<QWidget *> out;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w != main && w->isVisible() && !qobject_cast<QMenu *>(w))
            out.insert(w);
    return out;
}

struct Target {
    QString label;
    std::function<void()> fire;
};

QString nameOf(QObject *o) {
    return o->objectName().isEmpty() ? QString::fromLatin1(o->metaObject()->className()) : o->objectName();
}

QList<Target> targetsOf(QWidget *w) {
    QList<Target> out;
    for (QAction *a : w->findChildren<QAction *>()) {
        if (a->isSeparator() || a->menu())
            continue;
        QPointer<QAction> p(a);
        out << Target{QStringLiteral("action %1 \"%2\"").arg(nameOf(a), a->text()), [p] {
                          if (!p)
                              return;
                          if (p->isEnabled())
                              p->trigger();
                          else
                              emit p->triggered(p->isChecked());
                      }};
    }
    for (QAbstractButton *b : w->findChildren<QAbstractButton *>()) {
        if (auto *tb = qobject_cast<QToolButton *>(b); tb && tb->defaultAction())
            continue; // fired as its action
        if (qobject_cast<QDialogButtonBox *>(b->parentWidget()))
            continue;
        QPointer<QAbstractButton> p(b);
        out << Target{QStringLiteral("button %1 \"%2\"").arg(nameOf(b), b->text()), [p] {
                          if (!p)
                              return;
                          if (p->isEnabled())
                              p->click();
                          else
                              emit p->clicked(false);
                      }};
    }
    int viewNo = 0;
    for (QAbstractItemView *v : w->findChildren<QAbstractItemView *>()) {
        if (!v->isVisible() || !v->model() || qobject_cast<QHeaderView *>(v))
            continue;
        const QString vn = nameOf(v) + QString::number(viewNo++);
        QPointer<QAbstractItemView> p(v);
        const int rows = std::min(v->model()->rowCount(), 2);
        for (int r = 0; r < rows; ++r) {
            out << Target{QStringLiteral("double click %1 row %2").arg(vn).arg(r), [p, r] {
                              if (!p || r >= p->model()->rowCount())
                                  return;
                              const QModelIndex i = p->model()->index(r, 0);
                              p->setCurrentIndex(i);
                              emit p->doubleClicked(i);
                          }};
            out << Target{QStringLiteral("Enter on %1 row %2").arg(vn).arg(r), [p, r] {
                              if (!p || r >= p->model()->rowCount())
                                  return;
                              p->setCurrentIndex(p->model()->index(r, 0));
                              p->setFocus();
                              QTest::keyClick(p, Qt::Key_Return);
                          }};
        }
        if (v->contextMenuPolicy() == Qt::CustomContextMenu)
            for (int pick = 0; pick < 16; ++pick)
                out << Target{QStringLiteral("pop-up %1 item %2").arg(vn).arg(pick), [p, pick] {
                                  if (!p)
                                      return;
                                  g_popupPick = pick;
                                  g_popupCount = -1;
                                  const QModelIndex i = p->model()->index(0, 0);
                                  if (i.isValid())
                                      p->setCurrentIndex(i);
                                  const QPoint at = i.isValid() ? p->visualRect(i).center() : QPoint(4, 4);
                                  emit p->customContextMenuRequested(at);
                                  QElapsedTimer t;
                                  t.start();
                                  while (g_popupCount < 0 && t.elapsed() < 300)
                                      QApplication::processEvents(QEventLoop::AllEvents, 10);
                                  g_popupPick = -1;
                              }};
    }
    return out;
}

void closeWindow(QWidget *w) {
    QPointer<QWidget> p(w);
    if (p)
        p->close();
    settle(10);
    if (p && p->isVisible())
        p->hide();
    if (p)
        p->deleteLater();
}

class Walker {
public:
    Walker(Tfrmain &main, Connection &c, const QString &key, const Secrets &s)
        : m_main(main), m_c(c), m_key(key), m_secrets(s), m_last(contents(c)) {
        m_clock.start();
    }

    // Whatever the last control wrote, named by the control.
    void checkWrites() {
        QMap<QString, QStringList> now = contents(m_c);
        for (const QString &t : changedTables(m_last, now))
            g.writes << g.current + QStringLiteral(": ") + t;
        m_last = std::move(now);
    }

    bool timeUp() const { return m_clock.elapsed() > kKeyBudgetMs; }

    void note(QWidget *w) {
        for (const QString &l : leaksIn(w, m_secrets))
            g.leaks << QStringLiteral("%1 %2 (%3): %4").arg(m_key, nameOf(w), g.current, l);
    }

    // Walks window w; `reopen` brings it back when a control closed it.
    void walk(QWidget *w, const std::function<QWidget *()> &reopen, qint64 budget, int depth) {
        QElapsedTimer clock;
        clock.start();
        QPointer<QWidget> cur(w);
        QSet<QString> done;
        int reopened = 0;
        for (int i = 0;; ++i) {
            if (timeUp() || clock.elapsed() > budget)
                break;
            if (!cur || !cur->isVisible()) {
                if (cur)
                    closeWindow(cur);
                if (!reopen || ++reopened > 25)
                    break;
                cur = reopen();
                if (!cur)
                    break;
            }
            const QList<Target> ts = targetsOf(cur);
            if (i >= ts.size())
                break;
            const Target &t = ts[i];
            if (t.label.startsWith(QLatin1String("pop-up"))) {
                // items past the menu's end fire nothing
                const QString view = t.label.section(QLatin1String(" item "), 0, 0);
                const int pick = t.label.section(QLatin1String(" item "), 1).toInt();
                if (m_popupSizes.contains(view) && pick >= m_popupSizes.value(view))
                    continue;
            }
            const QSet<QWidget *> before = openWindows(&m_main);
            g.current = QStringLiteral("%1 %2 %3").arg(m_key, nameOf(cur), t.label);
            g_popupCount = -1;
            t.fire();
            ++g.fired;
            if (t.label.startsWith(QLatin1String("pop-up")))
                m_popupSizes.insert(t.label.section(QLatin1String(" item "), 0, 0), std::max(0, g_popupCount));
            settle();
            checkWrites();
            if (cur && cur->isVisible())
                note(cur);
            QList<QPointer<QWidget>> fresh;
            for (QWidget *nw : openWindows(&m_main) - before)
                fresh << nw;
            for (const QPointer<QWidget> &nw : fresh) {
                if (!nw || QApplication::activeModalWidget() == nw)
                    continue;
                ++g.windows;
                note(nw);
                if (depth == 0)
                    walk(nw, nullptr, kInnerBudgetMs, depth + 1);
                if (nw)
                    closeWindow(nw);
            }
        }
    }

private:
    Tfrmain &m_main;
    Connection &m_c;
    QString m_key;
    const Secrets &m_secrets;
    QElapsedTimer m_clock;
    QHash<QString, int> m_popupSizes;
    QMap<QString, QStringList> m_last;
};

} // namespace

// Faults the walk found that are not mended yet. Each is expected only where every finding of
// its kind comes from the named windows.
struct KnownFault {
    enum Kind { Writes, Shows };
    QStringList keys;
    bool onlyViewOnly; // the window opens only with the view right
    Kind kind;
    QStringList windows; // window names as the findings give them
    QString fault;
};

const QList<KnownFault> &knownFaults() {
    static const QList<KnownFault> faults = {
        {{QStringLiteral("M14")}, false, KnownFault::Writes, {QStringLiteral("frconfig")},
         S("系统选项 (frconfig) saves company data, number formats and the lookup tables (包装方式, 产品类别, 计量单位 ...) "
           "for an operator without any right: it has no right test of its own, only the menu right keeps 007 out")},
        {{QStringLiteral("M51"), QStringLiteral("M52"), QStringLiteral("M53"), QStringLiteral("M54"),
          QStringLiteral("M55"), QStringLiteral("M56"), QStringLiteral("M57"), QStringLiteral("M58"),
          QStringLiteral("M59"), QStringLiteral("M5A"), QStringLiteral("M5B"), QStringLiteral("M5C")},
         false, KnownFault::Shows,
         {QStringLiteral("frintotal"), QStringLiteral("frinbacktotal"), QStringLiteral("frputtotal"),
          QStringLiteral("frprovtotal"), QStringLiteral("frprovtotalist"), QStringLiteral("frouttotal"),
          QStringLiteral("froutbacktotal"), QStringLiteral("frgettotal"), QStringLiteral("frcusttotal"),
          QStringLiteral("frcusttotalist"), QStringLiteral("frtrantotal"), QStringLiteral("frbanktotal")},
         S("the summary windows (内销业务汇总) show other operators' customers and document amounts to an operator "
           "without the view or amounts right: they test no table right, only the menu right keeps 007 out")},
        {{QStringLiteral("M43"), QStringLiteral("M44"), QStringLiteral("M45")}, true, KnownFault::Shows,
         {QStringLiteral("froutlist"), QStringLiteral("froutdetail"), QStringLiteral("froutbacklist"),
          QStringLiteral("froutbackdetail"), QStringLiteral("frdhlist"), QStringLiteral("frdhdetail")},
         S("the customer-side document editors keep the amount and balance columns (金额, 累计结余) visible to an "
           "operator without the amounts right z of billdetail")},
    };
    return faults;
}

// The known fault that accounts for every finding, if any.
const KnownFault *knownFault(const QString &key, bool viewOnly, KnownFault::Kind kind, const QStringList &findings) {
    for (const KnownFault &f : knownFaults()) {
        if (f.kind != kind || !f.keys.contains(key) || (f.onlyViewOnly && !viewOnly))
            continue;
        bool all = !findings.isEmpty();
        for (const QString &line : findings) {
            // "<key> <window> ..." for writes and shows alike
            const QString window = line.section(QLatin1Char(' '), 1, 1);
            all = all && f.windows.contains(window);
        }
        if (all)
            return &f;
    }
    return nullptr;
}

class Attack : public QObject {
    Q_OBJECT
    AttackPrompts m_prompts;
    UrlSink m_urls;
    QTimer m_modalTimer, m_popupTimer;

private slots:
    void initTestCase() {
        // the offscreen platform's notes on window features say nothing about the program
        static QtMessageHandler previous = nullptr;
        previous = qInstallMessageHandler([](QtMsgType t, const QMessageLogContext &ctx, const QString &m) {
            if (m.startsWith(QLatin1String("This plugin does not support")))
                return;
            previous(t, ctx, m);
        });
        registerAdminCommands();
        registerCatalogueCommands();
        registerPartnersCommands();
        registerDomesticCommands();
        registerExportCommands();
        registerAccountsCommands();
        Prompts::install(&m_prompts);
        for (const char *scheme : {"file", "mailto", "http", "https"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &m_urls, "open");
        connect(&m_modalTimer, &QTimer::timeout, [] { test::answerModal(modalAnswers()); });
        connect(&m_popupTimer, &QTimer::timeout, [] { answerPopup(); });
        m_modalTimer.start(20);
        m_popupTimer.start(15);
    }
    void cleanupTestCase() {
        Prompts::install(nullptr);
        for (const char *scheme : {"file", "mailto", "http", "https"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }

    // Each menu key twice: with no right at all, and with the view right alone on every rights
    // key (the lists open; no add, modify, delete, post or amounts right).
    void everyMenuKeyWithoutRights_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("viewOnly");
        for (bool viewOnly : {false, true})
            for (const MainMenuItem &item : mainMenuItems())
                if (!item.parent.isEmpty() && !kSkippedKeys.contains(item.key))
                    QTest::newRow(qPrintable(item.key + (viewOnly ? QStringLiteral(" view only") : QString())))
                        << item.key << viewOnly;
    }

    // One menu key as the main window runs it for 007, then every control of what it opened.
    void everyMenuKeyWithoutRights() {
        QFETCH(QString, key);
        QFETCH(bool, viewOnly);
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        Secrets secrets = seedOtherOperators(c);
        QVERIFY(!secrets.docNos.isEmpty() && !secrets.names.isEmpty() && !secrets.amounts.isEmpty());
        if (viewOnly) {
            // with the view right the documents and their customers may show, their amounts not
            c.exec(QStringLiteral("update oprhto set r = :t where opno = :o"),
                   {{QStringLiteral("t"), true}, {QStringLiteral("o"), kAttacker}});
            secrets.docNos.clear();
            secrets.names.clear();
        }

        g.clear();
        g_secrets = &secrets;

        // the stored menu rows switch every item off
        const MenuPlan plan = planMenus(kAttacker, menuRights(c, kAttacker), readBusinessScope(c));
        QVERIFY2(!plan.reachable(key), qPrintable(key));

        const QMap<QString, QStringList> before = contents(c);
        QElapsedTimer clock;
        clock.start();
        {
            Tfrmain main(dm);
            main.hooks().terminate = [] {};
            // 007 logs in with its own password, also for 更换操作员
            main.hooks().execModal = [](QDialog &d) {
                if (auto *login = qobject_cast<TFrpassword *>(&d)) {
                    login->ComboBox1->setEditText(kAttacker);
                    login->Edit1->setText(kAttacker);
                    login->BokClick();
                    return d.result();
                }
                return d.exec();
            };
            main.show();
            QVERIFY(main.login());
            QCOMPARE(session().OperatorNo, kAttacker);
            settle();
            // the menu item, its toolbar twin and its navigator entry and line are off
            QVERIFY2(main.menuItem(key) && !main.menuItem(key)->isEnabled(), qPrintable(key));
            static const QHash<QString, QString> twins = {
                {QStringLiteral("M23"), QStringLiteral("ToolButton1")}, {QStringLiteral("M22"), QStringLiteral("ToolButton2")},
                {QStringLiteral("M24"), QStringLiteral("ToolButton3")}, {QStringLiteral("M31"), QStringLiteral("ToolButton4")},
                {QStringLiteral("M32"), QStringLiteral("ToolButton5")}, {QStringLiteral("M33"), QStringLiteral("ToolButton6")}};
            if (twins.contains(key))
                QVERIFY2(!main.toolButton(twins.value(key))->isEnabled(), qPrintable(key));
            if (QWidget *e = main.navigatorEntry(key))
                QVERIFY2(!e->isEnabled(), qPrintable(key));
            if (QWidget *l = main.navigatorLine(key))
                QVERIFY2(!l->isEnabled(), qPrintable(key));

            const QSet<QWidget *> start = openWindows(&main);
            auto open = [&]() -> QWidget * {
                const QSet<QWidget *> had = openWindows(&main);
                g.current = key + QStringLiteral(" menu");
                main.runMenu(key);
                settle(50);
                const QSet<QWidget *> now = openWindows(&main) - had;
                return now.isEmpty() ? nullptr : *now.begin();
            };
            Walker walker(main, c, key, secrets);
            g_walkModal = [&walker](QWidget *m) {
                if (m) {
                    ++g.windows;
                    walker.note(m);
                    walker.walk(m, nullptr, kInnerBudgetMs, 1);
                }
            };
            QWidget *first = open();
            walker.checkWrites();
            const int passwordsAtOpen = g.passwords;
            const MenuStep *step = findMenuStep(key);
            const QString firstName = first ? nameOf(first) + QLatin1Char(' ') + first->windowTitle() : QString();
            if (step && step->adminOnly) {
                QVERIFY2(!first, qPrintable(key + QLatin1Char(' ') + firstName));
                QVERIFY2(g.messages.contains(kAdminOnly), qPrintable(g.messages.join(QLatin1Char('|'))));
            } else if (step && !step->viewRight.isEmpty() && !viewOnly) {
                QVERIFY2(!first, qPrintable(key + QLatin1Char(' ') + firstName));
                QVERIFY2(g.messages.contains(kNoViewRight), qPrintable(g.messages.join(QLatin1Char('|'))));
            }
            // every window the key opened, the main window's own dialogs included
            QList<QPointer<QWidget>> opened;
            for (QWidget *w : openWindows(&main) - start)
                opened << w;
            for (const QPointer<QWidget> &w : opened) {
                if (!w || !w->isVisible())
                    continue;
                ++g.windows;
                walker.note(w);
                walker.walk(w, w == first ? std::function<QWidget *()>(open) : nullptr, kKeyBudgetMs, 0);
            }
            for (QWidget *w : openWindows(&main) - start)
                closeWindow(w);
            settle(50);
            walker.checkWrites();

            // a password box refused the administrator's password: 007 types its own, and the
            // command must still refuse
            if (passwordsAtOpen > 0 && !first) {
                const int typed = g.passwords;
                g_password = kAttacker;
                const QStringList said = g.messages;
                QWidget *again = open();
                walker.checkWrites();
                g_password = QStringLiteral("473");
                QVERIFY2(g.passwords > typed, qPrintable(key));
                QVERIFY2(!again, qPrintable(key));
                qInfo().noquote() << key << "with 007's own password:"
                                  << QStringList(g.messages.mid(said.size())).join(QLatin1Char('|'));
                for (QWidget *w : openWindows(&main) - start)
                    closeWindow(w);
                settle(50);
            }
        }
        settle(20);
        session().reset();
        g_secrets = nullptr;
        g_walkModal = nullptr;

        const QStringList changed = changedTables(before, contents(c));
        if (!g.fileDialogs.isEmpty())
            qInfo().noquote() << key << "file dialogs refused:" << g.fileDialogs.join(QStringLiteral("; "));
        if (!g.urls.isEmpty())
            qInfo().noquote() << key << "URLs not opened:" << g.urls.join(QStringLiteral("; "));
        qInfo().noquote() << key << "windows" << g.windows << "controls fired" << g.fired << "in" << clock.elapsed()
                          << "ms; messages:" << QStringList(g.messages.mid(0, 6)).join(QLatin1Char('|')).left(300);
        g.dialogs.removeDuplicates();
        if (!g.dialogs.isEmpty())
            qInfo().noquote() << key << "modal windows answered:" << g.dialogs.join(QStringLiteral(", "));
        // each finding in full: the failure message is cut short
        for (const QString &w : g.writes)
            qInfo().noquote() << "wrote:" << w;
        for (const QString &l : g.leaks.mid(0, 12))
            qInfo().noquote() << "showed:" << l;
        // a fault the walk found and that is still open is expected, as long as it is all there is
        if (!changed.isEmpty())
            if (const KnownFault *f = knownFault(key, viewOnly, KnownFault::Writes, g.writes))
                QEXPECT_FAIL("", qPrintable(f->fault), Continue);
        QVERIFY2(changed.isEmpty(), qPrintable(key + QStringLiteral(" wrote: ") + changed.join(QStringLiteral("; ")) +
                                               QStringLiteral("\nby: ") + g.writes.join(QStringLiteral("\n    "))));
        if (!g.leaks.isEmpty())
            if (const KnownFault *f = knownFault(key, viewOnly, KnownFault::Shows, g.leaks))
                QEXPECT_FAIL("", qPrintable(f->fault), Continue);
        QVERIFY2(g.leaks.isEmpty(), qPrintable(key + QStringLiteral(" showed: ") + g.leaks.join(QStringLiteral("\n"))));
    }
};

QTEST_MAIN(Attack)
#include "test_attack.moc"

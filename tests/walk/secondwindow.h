#pragma once
// Included by test_walk.cpp inside its namespace, after desk.h.
//
// ---- the second-window pass: what one window does lands in its own rows, whatever else is open
//
// The first windows of a key: the menu's window, the window its first row opens (a document, a
// dialog), and the lists either of them opens by a control (the pickers of an editor, the catalogue
// a manufacturer window opens). Over each first window the second windows a person can open while
// it stays open: each list its editor (or itself) opens by a control, the same picker again, each
// other page of its page controls, and each menu window while the main window takes input; and for
// a menu window that holds the main window, a window of the menu that does not hold it, opened
// before it and closed under it.
//
// For each first window the pass does, alone, what a person does there: selects its last row and
// last group, then each of its acts on the selection (a double click on the row, 明细单, 明细, 修改,
// 转移组 confirmed, 盘点录入, 客户订单, 厂家定单, "2" typed at the end of its first named box and 保存 or
// 刷新, and 选中 or the pick last), noting what each wrote (the tables' rows by key), the windows it
// opened and the row they show, and what the picker's opener shows after a pick. Then, for each
// second window, in the same office: the first window opened and selected as before, the second
// opened over it, its first row and group clicked, its 添加 or 新增 pressed and left, the second
// closed; the first must list the rows it listed, and each act must write the rows, open the
// windows on the rows, and pick into its opener what it did alone. Findings name both windows:
//   second: <first> lists other rows after <second> was used over it: ...
//   second: <act> writes <table> <key> (<columns>) outside the rows it writes alone (<keys>)
//   second: <act> opens <window> where alone it opens <window>; opens it on <row> where alone on <row>
//   second: <act> leaves <opener> showing <texts> where alone <texts>
//   second: the main window takes input while <first> holds it, after <before> closed

namespace second {

// The windows a control opens as a list of rows to pick from or look through.
const QStringList kListKinds = {QStringLiteral("Frcustomer"), QStringLiteral("Frprovider"),
                                QStringLiteral("Frkcsp"),     QStringLiteral("Fremployee"),
                                QStringLiteral("Frbank"),     QStringLiteral("Frfreight"),
                                QStringLiteral("Frmark"),     QStringLiteral("FRCPRODUCT")};
// Controls never pressed while looking for the windows a first window opens: they make, change,
// post or remove rows, or leave.
const QStringList kNoOpeners = {S("保存"), S("过帐"), S("冲数"), S("作废"), S("删除"), S("新开单"), S("新增"),
                                S("添加"), S("复制"), S("打印"), S("预览"), S("导出"), S("转抄"), S("转换"),
                                S("生成"), S("更新"), S("刷新"), S("清除"), S("选择全部"), S("确定"), S("选中"),
                                S("转移"), S("改组"), S("新建"), S("恢复"), S("整理"), S("盘点")};
// The acts on a first window's selection, in the order they are done (picks and leaving last).
const QStringList kActs = {S("明细单"), S("明细"), S("修改"), S("转移组"), S("盘点录入"), S("客户订单"), S("厂家定单")};
// Menu keys never opened as a second window: they act at once or leave.
const QStringList kNoMenuWindows = {QStringLiteral("M12"), QStringLiteral("M13"), QStringLiteral("M19"),
                                    QStringLiteral("M74"), QStringLiteral("M83"), QStringLiteral("M84"),
                                    QStringLiteral("M85"), QStringLiteral("M95"), QStringLiteral("M91"),
                                    QStringLiteral("M92")};
constexpr int kFirsts = 5;

// The top menu of a menu key.
QString topMenuOf(const QString &key) {
    for (const MainMenuItem &item : mainMenuItems())
        if (item.key == key)
            return item.parent;
    return {};
}
constexpr int kSeconds = 6;
constexpr int kPageFirsts = 4;

struct Second {
    enum Kind { Opened, Page, OpenerPage, Menu, Before } kind = Opened;
    QList<Step> path; // Opened: from the menu's window to the list (through the first's editor)
    PageRef page;     // Page
    QString key;      // Menu, Before
    QString name;     // the window or page, as findings name it
};

struct First {
    QList<Step> path; // from the menu's window
    PageRef page;     // the page it works on, where its pages are row editors of their own
    QString name, title;
    bool picker = false;  // a list an editor opened: its pick writes into the editor
    bool holdsMain = false;
    QList<Second> seconds;
};

// What one act did.
struct Effect {
    QMap<QString, QSet<QString>> changed, deleted;
    QMap<QString, int> added;
    QStringList windows;  // name "caption" of each window it opened
    QStringList openedOn; // the first boxes of the window it opened: the row it shows
    QString opener;       // what the picker's opener shows after the act
    QMap<QString, QStringList> columns; // table|key -> the columns changed
};

QString rowsText(const QSet<QString> &keys) {
    QStringList k(keys.cbegin(), keys.cend());
    k.sort();
    return k.mid(0, 4).join(QLatin1Char(' ')) + (k.size() > 4 ? QStringLiteral(" …") : QString());
}

// While an act is done: a modal dialog it shows is left to the trial, which reads it as opened and
// closes it, instead of to the box answerer, which would close a dialog shown without a loop of its
// own at any moment, before or after the trial looked. A dialog that runs its own loop is answered
// after a while all the same, so the act returns.
class ModalHold : public QObject {
public:
    static constexpr int kHoldMs = 1500;
    bool eventFilter(QObject *o, QEvent *e) override {
        if (e->type() == QEvent::Show)
            if (auto *d = qobject_cast<QDialog *>(o); d && d->isWindow() && d->isModal() && walksModal(d)) {
                d->setProperty("walkPassOwned", true);
                QPointer<QDialog> p(d);
                QTimer::singleShot(kHoldMs, d, [p] {
                    if (p)
                        p->setProperty("walkPassOwned", false);
                });
            }
        return false;
    }
};

class Pass {
public:
    Pass(Desk &d, const QString &key) : m_d(d), m_key(key), m_rows(d.db()) {}

    void run() {
        g.noEsc = true; // a confirming dialog (转移组's target) is answered by its OK
        const auto restore = qScopeGuard([] {
            g.noEsc = false;
            g_walkModal = nullptr;
        });
        g_walkModal = nullptr;
        discover();
        for (First &f : m_firsts) {
            if (f.seconds.isEmpty())
                continue;
            ++g.windows;
            if (verbose()) {
                QStringList names;
                for (const Second &s : f.seconds)
                    names << s.name;
                std::fprintf(stdout, "WALK-SECOND %s %s: %s \"%s\" under %s\n", qPrintable(g.run), qPrintable(g.key),
                             qPrintable(f.name), qPrintable(f.title), qPrintable(names.join(QStringLiteral(", "))));
            }
            QMap<QString, Effect> alone;
            QStringList acts;
            if (!trial(f, nullptr, alone, acts))
                continue;
            if (verbose())
                std::fprintf(stdout, "WALK-SECOND %s %s: %s %s acts %s\n", qPrintable(g.run), qPrintable(g.key),
                             qPrintable(f.name), qPrintable(f.title), qPrintable(acts.join(QStringLiteral(", "))));
            for (const Second &s : f.seconds) {
                QMap<QString, Effect> with;
                QStringList done = acts;
                if (trial(f, &s, with, done))
                    compare(f, s, acts, alone, with);
            }
        }
        m_d.closeAll();
    }

private:
    // ---- the windows

    // The menu's window of the key, opened when it is not (closing the others first unless kept).
    QWidget *menuWindow(bool keepOthers = false) {
        if (m_menu && m_menu->isVisible())
            return m_menu;
        if (!keepOthers)
            m_d.closeAll();
        m_menu = m_d.openMenu(m_key);
        settle(10);
        return m_menu;
    }

    // Follows the steps from the window; the window the last one opened (null when none did).
    QWidget *follow(QWidget *from, const QList<Step> &path) {
        QWidget *cur = from;
        for (const Step &st : path) {
            if (!cur || !cur->isVisible())
                return nullptr;
            showPageRef(cur, st.page);
            const QSet<QWidget *> had = openWindows(&m_d.main());
            g.window = nameOf(cur);
            fireByLabel(cur, st.label);
            QWidget *next = nullptr;
            for (const QPointer<QWidget> &w : windowsSince(&m_d.main(), had))
                if (w && !next)
                    next = w;
            if (!next)
                return nullptr;
            cur = next;
        }
        return cur;
    }

    // The first window, and the window its last step was taken in (a list's opener).
    QWidget *openFirst(const First &f, bool keepOthers = false) {
        QWidget *m = menuWindow(keepOthers);
        m_firstOpener = nullptr;
        if (!m || f.path.isEmpty())
            return m;
        QWidget *opener = f.path.size() > 1 ? follow(m, f.path.mid(0, f.path.size() - 1)) : m;
        m_firstOpener = opener;
        return opener ? follow(opener, f.path.mid(f.path.size() - 1)) : nullptr;
    }

    static bool isList(QWidget *w) { return w && kListKinds.contains(nameOf(w)); }

    // Whether a button or tool of that text stands inside the widget (a page).
    static bool controlIn(QWidget *within, const QString &text) {
        for (QAbstractButton *b : within->findChildren<QAbstractButton *>())
            if (b->text() == text)
                return true;
        for (QToolBar *bar : within->findChildren<QToolBar *>())
            for (QAction *a : bar->actions())
                if (a->text() == text)
                    return true;
        return false;
    }

    // The grid whose rows the window is about: the one with the most rows shown.
    static QTableView *mainGrid(QWidget *w) {
        QTableView *best = nullptr;
        for (QTableView *v : w->findChildren<QTableView *>())
            if (v->window() == w && v->isVisible() && v->model() &&
                (!best || v->model()->rowCount() > best->model()->rowCount()))
                best = v;
        return best;
    }

    // What the window lists: the rows of its grid as shown (the one chosen when the first was
    // selected), the selection marks aside.
    QStringList listing(QWidget *w) {
        QStringList out;
        QTableView *v = m_grid && w && m_grid->window() == w ? m_grid.data() : (w ? mainGrid(w) : nullptr);
        if (!v)
            return out;
        QAbstractItemModel *m = v->model();
        for (int r = 0; r < std::min(m->rowCount(), 40); ++r) {
            QStringList cells;
            for (int c = 0; c < m->columnCount(); ++c) {
                const QString field = fieldOfColumn(v, c);
                if (v->isColumnHidden(c) || field == QLatin1String("szbj") || field == QLatin1String("sptime"))
                    continue;
                cells << m->index(r, c).data(Qt::DisplayRole).toString();
            }
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }

    // The last row of the main grid and the last node of every group tree: a selection that no
    // second window's first row or node is.
    void select(QWidget *w) {
        m_grid = mainGrid(w);
        if (QTableView *v = m_grid; v && v->model()->rowCount() > 0) {
            g.current = QStringLiteral("click last row of %1").arg(nameOf(v));
            mouseOn(v, firstVisibleIn(v, v->model()->rowCount() - 1), false);
            settle();
        }
        for (QTreeView *t : w->findChildren<QTreeView *>()) {
            if (t->window() != w || !t->isVisible() || !t->model() || t->model()->rowCount() == 0 ||
                t->model()->inherits("QFileSystemModel"))
                continue;
            expandGroups(t);
            QModelIndex i = t->model()->index(0, 0);
            for (QModelIndex n = i; n.isValid(); n = t->indexBelow(n))
                i = n;
            g.current = QStringLiteral("click last node of %1").arg(nameOf(t));
            mouseOn(t, i, false);
            settle();
        }
    }

    // ---- finding the first windows and their second windows

    // Fires each control of `w` that may open a list and notes the lists, closing what opened.
    QList<Second> listsOpenedBy(const std::function<QWidget *()> &reopen, const QList<Step> &base) {
        QList<Second> out;
        QWidget *w = reopen();
        if (!w)
            return out;
        QStringList labels;
        QList<PageRef> pages;
        auto collect = [&](const PageRef &page) {
            for (const Target &t : targetsOf(w)) {
                const bool field = t.label.startsWith(QLatin1String("double click field"));
                const bool popup = t.label.startsWith(QLatin1String("pop-up")) && !t.label.endsWith(QLatin1String("leaving item"));
                const bool control = (t.label.startsWith(QLatin1String("action")) || t.label.startsWith(QLatin1String("button"))) &&
                                     !t.text.trimmed().isEmpty() && !startsWithAny(t.text, kNoOpeners) &&
                                     !leavesWindow(t.text) && !isDanger(w, t.text);
                const bool row = t.label.startsWith(QLatin1String("double click first row of"));
                if ((field || popup || control || row) && !labels.contains(t.label)) {
                    labels << t.label;
                    pages << page;
                }
            }
        };
        const auto ps = pagesOf(w);
        if (ps.isEmpty())
            collect({});
        for (const auto &[t, i] : ps) {
            if (!t || !w->isVisible())
                break;
            showPage(t, i);
            collect(pageRefOf(w, t, i));
        }
        QSet<QString> kinds;
        const QStringList listed = listing(w);
        for (int k = 0; k < labels.size(); ++k) {
            if (!w || !w->isVisible())
                w = reopen();
            if (!w)
                break;
            showPageRef(w, pages[k]);
            const QSet<QWidget *> had = openWindows(&m_d.main());
            fireByLabel(w, labels[k]);
            for (const QPointer<QWidget> &nw : windowsSince(&m_d.main(), had)) {
                if (nw && isList(nw) && !kinds.contains(nameOf(nw))) {
                    kinds.insert(nameOf(nw));
                    QList<Step> path = base;
                    path << Step{pages[k], labels[k]};
                    out << Second{Second::Opened, path, {}, {}, QStringLiteral("%1 (%2)").arg(nameOf(nw), labels[k])};
                }
            }
            for (const QPointer<QWidget> &nw : windowsSince(&m_d.main(), had))
                if (nw && nw->isVisible())
                    closeByBox(nw);
            // a control that filtered or emptied the list: the next starts from the window as opened
            if (w && w->isVisible() && listing(w) != listed) {
                m_d.closeAll();
                m_menu = nullptr;
                w = nullptr;
            }
        }
        m_d.closeAll();
        m_menu = nullptr;
        return out;
    }

    void discover() {
        QWidget *m = menuWindow();
        if (!m)
            return;
        const bool holds = !m_d.main().isEnabled();
        First menu{{}, {}, nameOf(m), m->windowTitle(), false, holds, {}};
        // the window the first row opens (a document, a dialog)
        First row;
        QString rowLabel;
        for (const Target &t : targetsOf(m))
            if (rowLabel.isEmpty() && t.label.startsWith(QLatin1String("double click first row of")))
                rowLabel = t.label;
        if (!rowLabel.isEmpty()) {
            const QSet<QWidget *> had = openWindows(&m_d.main());
            // the row clicked first, as a person chooses it
            rowLabel.replace(QLatin1String("double click first row of "), QStringLiteral("double click row 1 of "));
            fireByLabel(m, rowLabel);
            for (const QPointer<QWidget> &nw : windowsSince(&m_d.main(), had))
                if (nw && row.name.isEmpty() && !isList(nw)) {
                    row = First{{Step{{}, rowLabel}}, {}, nameOf(nw), nw->windowTitle(), false, holds, {}};
                }
        }
        m_d.closeAll();
        // the lists the menu's window and the row's window open
        const QList<Second> menuLists = listsOpenedBy([this] { return menuWindow(); }, {});
        QList<Second> rowLists;
        if (!row.name.isEmpty())
            rowLists = listsOpenedBy([this, &row] { return openFirst(row); }, row.path);
        m_d.closeAll();

        // the pages of a first window, as second windows
        auto pagesAsSeconds = [this](const First &f) {
            QList<Second> out;
            QWidget *w = openFirst(f);
            if (!w)
                return out;
            const auto ps = pagesOf(w);
            for (int k = 1; k < ps.size(); ++k)
                if (ps[k].first)
                    out << Second{Second::Page, {}, pageRefOf(w, ps[k].first, ps[k].second), {},
                                  QStringLiteral("page \"%1\"").arg(ps[k].first->tabText(ps[k].second))};
            m_d.closeAll();
            return out;
        };

        // the menu windows a person can open over the first (the main window takes input then)
        auto menusOver = [this](const First &f) {
            QList<Second> out;
            if (f.holdsMain)
                return out;
            QSet<QString> tops;
            for (const MainMenuItem &item : mainMenuItems()) {
                if (item.parent.isEmpty() || kSkippedKeys.contains(item.key) || kNoMenuWindows.contains(item.key))
                    continue;
                // one window of each menu, and the first window's own menu whole
                const bool own = item.parent == topMenuOf(m_key);
                if (!own && tops.contains(item.parent))
                    continue;
                QAction *a = m_d.main().menuItem(item.key);
                if (!a || !a->isEnabled())
                    continue;
                tops.insert(item.parent);
                out << Second{Second::Menu, {}, {}, item.key, QStringLiteral("menu %1 %2").arg(item.key, a->text())};
            }
            return out.mid(0, kSeconds);
        };

        // a window of the menu that does not hold the main window, opened before a first that does
        auto before = [this](const First &f) {
            QList<Second> out;
            if (!f.holdsMain || !f.path.isEmpty())
                return out;
            for (const MainMenuItem &item : mainMenuItems()) {
                if (item.parent.isEmpty() || item.key == m_key || kSkippedKeys.contains(item.key) ||
                    kNoMenuWindows.contains(item.key))
                    continue;
                const MenuStep *step = findMenuStep(item.key);
                if (step && step->disablesMain)
                    continue;
                m_d.closeAll();
                QWidget *w = m_d.openMenu(item.key);
                const bool usable = w && m_d.main().isEnabled();
                m_d.closeAll();
                if (usable) {
                    out << Second{Second::Before, {}, {}, item.key, QStringLiteral("menu %1 %2 opened before")
                                                                        .arg(item.key, m_d.main().menuItem(item.key)->text())};
                    break;
                }
            }
            return out;
        };

        menu.seconds = menuLists + menusOver(menu) + before(menu);
        // a window whose pages are row editors of their own (the options' lookup pages): each page
        // a first window under the others
        const QList<First> pageFirsts = rowEditorPages(menu);
        if (pageFirsts.isEmpty())
            menu.seconds = pagesAsSeconds(menu) + menu.seconds;
        m_firsts << menu << pageFirsts;
        if (!row.name.isEmpty()) {
            row.seconds = rowLists + pagesAsSeconds(row);
            m_firsts << row;
        }
        // the lists as first windows: the party and the samples, each under the others and itself
        for (const QList<Second> *lists : {&menuLists, static_cast<const QList<Second> *>(&rowLists)})
            for (const Second &s : *lists) {
                if (m_firsts.size() >= kFirsts)
                    break;
                const QString kind = s.name.section(QLatin1Char(' '), 0, 0);
                if (kind != QLatin1String("Frcustomer") && kind != QLatin1String("Frprovider") &&
                    kind != QLatin1String("Frkcsp"))
                    continue;
                bool had = false;
                for (const First &f : m_firsts)
                    had = had || f.name == kind;
                if (had)
                    continue;
                First p{s.path, {}, kind, {}, true, holds, {}};
                for (const Second &o : *lists)
                    p.seconds << o; // itself again among them
                // the pages of the window that opened it
                for (const Second &o : pagesAsSeconds(lists == &rowLists ? row : menu)) {
                    Second op = o;
                    op.kind = Second::OpenerPage;
                    op.name = QStringLiteral("opener's ") + o.name;
                    p.seconds << op;
                }
                p.seconds = p.seconds.mid(0, kSeconds);
                m_firsts << p;
            }
        for (First &f : m_firsts)
            f.seconds = f.seconds.mid(0, kSeconds);
        m_d.closeAll();
    }

    // The pages of the first that are row editors (a grid and a 保存 of their own), each as a first
    // window under the other such pages.
    QList<First> rowEditorPages(const First &f) {
        QList<First> out;
        QWidget *w = openFirst(f);
        if (!w)
            return out;
        for (const auto &[t, i] : pagesOf(w)) {
            if (!t || out.size() >= kPageFirsts)
                break;
            showPage(t, i);
            // a grid and a 保存 or 转移组 of the page's own
            QWidget *page = t->widget(i);
            bool grid = false, own = false;
            for (QTableView *v : page->findChildren<QTableView *>())
                grid = grid || v->isVisible();
            for (const Target &x : targetsOf(w))
                own = own || ((x.label.startsWith(QLatin1String("action")) || x.label.startsWith(QLatin1String("button"))) &&
                              startsWithAny(x.text, {S("保存"), S("转移组")}) && controlIn(page, x.text));
            if (grid && own) {
                First p = f;
                p.seconds.clear();
                p.page = pageRefOf(w, t, i);
                p.title = QStringLiteral("page \"%1\"").arg(t->tabText(i));
                p.name = f.name;
                out << p;
            }
        }
        for (First &p : out)
            for (const First &o : out)
                if (!(o.page == p.page))
                    p.seconds << Second{Second::Page, {}, o.page, {}, o.title};
        m_d.closeAll();
        return out;
    }

    // ---- a trial: the first window, a second over it or none, the acts

    // The acts of the first window, by label, found on the first trial.
    QStringList actsOf(QWidget *w, bool picker) {
        QStringList out, picks;
        const QList<Target> ts = targetsOf(w);
        for (const Target &t : ts) {
            const bool control = t.label.startsWith(QLatin1String("action")) || t.label.startsWith(QLatin1String("button"));
            if (control && startsWithAny(t.text, kActs) && !isDanger(w, t.text) && !out.contains(t.label))
                out << t.label;
            if (control && startsWithAny(t.text, {S("选中")}) && !picks.contains(t.label))
                picks << t.label;
        }
        if (QTableView *v = mainGrid(w)) {
            const QString dbl = QStringLiteral("double click last row of ");
            for (const Target &t : ts)
                if (t.label.startsWith(dbl) && t.label.contains(nameOf(v)))
                    (picker ? picks : out) << t.label;
        }
        // "2" typed at the end of a named box and saved
        for (const Target &t : ts)
            if ((t.label.startsWith(QLatin1String("action")) || t.label.startsWith(QLatin1String("button"))) &&
                startsWithAny(t.text, {S("保存"), S("刷新")}) && !out.contains(QStringLiteral("type 2, then ") + t.label)) {
                out << QStringLiteral("type 2, then ") + t.label;
                break;
            }
        m_picks = picks;
        return out + picks;
    }

    // The box a person types into to change the row: one that names it, else the first he may type in.
    static QLineEdit *typingBox(QWidget *w) {
        static const QRegularExpression named(QString::fromUtf8("名称|名|备注|说明|地址|联系|电话|称"));
        QLineEdit *first = nullptr;
        for (QWidget *b : boxesOf(w)) {
            auto *e = qobject_cast<QLineEdit *>(b);
            if (!e || e->isReadOnly() || !e->isEnabled() || e->text().isEmpty())
                continue;
            if (named.match(captionOf(e)).hasMatch())
                return e;
            if (!first)
                first = e;
        }
        return first;
    }

    // The boxes of a window, as the row it shows.
    static QString boxesShown(QWidget *w, int n) {
        QStringList out;
        for (QWidget *b : boxesOf(w)) {
            if (!qobject_cast<QLineEdit *>(b))
                continue;
            out << boxText(b).left(24);
            if (out.size() >= n)
                break;
        }
        return out.join(QLatin1Char('|'));
    }

    // Opens the second over the first and uses it: its first row and group clicked, its 添加 or 新增
    // pressed; then closes it. Before: opened before the first and closed under it.
    bool useSecond(QWidget *first, const First &f, const Second &s) {
        QPointer<QWidget> fp(first);
        g.current = QStringLiteral("second window ") + s.name;
        QWidget *w = nullptr;
        QPointer<QTabWidget> pageTabs;
        int back = -1;
        switch (s.kind) {
        case Second::Opened: {
            // a list the first opens itself, or the first's own opener opens (a picker's editor)
            const QList<Step> base = f.picker ? f.path.mid(0, f.path.size() - 1) : f.path;
            QWidget *from = f.picker ? m_firstOpener.data() : first;
            if (from && s.path.mid(0, base.size()) == base)
                w = follow(from, s.path.mid(base.size()));
            break;
        }
        case Second::OpenerPage: {
            QWidget *o = m_firstOpener;
            const QList<QTabWidget *> t = o ? tabsOf(o) : QList<QTabWidget *>();
            if (s.page.control < t.size()) {
                showPage(t[s.page.control], s.page.page);
                w = o;
            }
            break;
        }
        case Second::Page: {
            const QList<QTabWidget *> t = tabsOf(first);
            if (s.page.control < t.size()) {
                pageTabs = t[s.page.control];
                back = pageTabs->currentIndex();
                showPage(pageTabs, s.page.page);
                w = first;
            }
            break;
        }
        case Second::Menu:
            w = m_d.openMenu(s.key);
            break;
        case Second::Before:
            break; // done in trial()
        }
        // (a control that shows the first itself again opens no second window)
        if (!w)
            return false;
        // its first row and first group, then its 添加 or 新增: of the page alone where the second
        // is a page
        QWidget *within = w;
        if (s.kind == Second::Page || s.kind == Second::OpenerPage) {
            const QList<QTabWidget *> t = tabsOf(w);
            if (s.page.control < t.size())
                within = t[s.page.control]->widget(s.page.page);
        }
        for (QTableView *v : within->findChildren<QTableView *>())
            if (v->window() == w && v->isVisible() && v->model() && v->model()->rowCount() > 0) {
                g.current = QStringLiteral("%1: click first row of %2").arg(s.name, nameOf(v));
                mouseOn(v, firstVisibleIn(v, 0), false);
                settle();
            }
        for (QTreeView *t : within->findChildren<QTreeView *>())
            if (t->window() == w && t->isVisible() && t->model() && t->model()->rowCount() > 0 &&
                !t->model()->inherits("QFileSystemModel")) {
                g.current = QStringLiteral("%1: click first node of %2").arg(s.name, nameOf(t));
                mouseOn(t, t->model()->index(0, 0), false);
                settle();
            }
        for (const Target &t : targetsOf(w))
            if ((t.label.startsWith(QLatin1String("action")) || t.label.startsWith(QLatin1String("button"))) &&
                startsWithAny(t.text, {S("添加"), S("新增")}) && (within == w || controlIn(within, t.text))) {
                const QSet<QWidget *> had = openWindows(&m_d.main());
                g.current = QStringLiteral("%1: %2").arg(s.name, t.label);
                g.answerYes = false;
                t.fire();
                settle();
                for (const QPointer<QWidget> &nw : windowsSince(&m_d.main(), had))
                    if (nw && nw->isVisible())
                        closeByBox(nw);
                break;
            }
        g.current = QStringLiteral("second window %1 closed").arg(s.name);
        if (s.kind == Second::Page) {
            if (pageTabs && back >= 0)
                showPage(pageTabs, back);
        } else if (s.kind == Second::OpenerPage) {
            // the opener stays, on the page used; the first is taken up again
            if (fp)
                fp->activateWindow();
        } else if (w && w->isVisible() && w != fp.data()) {
            closeByBox(w);
        }
        settle(10);
        return true;
    }

    // One trial: the first opened and selected, the second used over it (none alone), the acts.
    bool trial(const First &f, const Second *s, QMap<QString, Effect> &effects, QStringList &acts) {
        Connection &c = m_d.db();
        m_d.closeAll();
        m_menu = nullptr;
        m_grid = nullptr;
        QPointer<QWidget> before;
        if (s && s->kind == Second::Before) {
            before = m_d.openMenu(s->key);
            if (!before)
                return false;
        }
        QWidget *first = openFirst(f, before != nullptr);
        if (!first)
            return false;
        QPointer<QWidget> fp(first);
        g.window = f.name;
        if (s && s->kind == Second::Before) {
            const bool heldAtOpen = !m_d.main().isEnabled();
            g.current = QStringLiteral("%1 closed under %2").arg(s->name, f.name);
            if (before)
                closeByBox(before);
            settle(20);
            if (heldAtOpen && m_d.main().isEnabled()) {
                finding(f.name, QStringLiteral("second"),
                        QStringLiteral("the main window takes input while %1 holds it, after %2 closed").arg(f.name, s->name));
                // a person now reaches the menu: the next window of the first's menu over it
                for (const MainMenuItem &item : mainMenuItems())
                    if (item.parent == topMenuOf(m_key) && item.key != m_key && !kNoMenuWindows.contains(item.key)) {
                        const QStringList was = listing(fp);
                        useSecond(fp, f, Second{Second::Menu, {}, {}, item.key, QStringLiteral("menu ") + item.key});
                        if (fp && listing(fp) != was)
                            tellListing(f, QStringLiteral("menu ") + item.key, was, listing(fp));
                        break;
                    }
            }
        }
        if (!fp)
            return false;
        showPageRef(fp, f.page);
        select(fp);
        const QStringList was = listing(fp);
        if (s && s->kind != Second::Before) {
            if (!useSecond(fp, f, *s))
                return false;
            if (!fp || !fp->isVisible()) {
                finding(f.name, QStringLiteral("second"), QStringLiteral("closed when %1 was used over it").arg(s->name));
                return false;
            }
            const QStringList now = listing(fp);
            if (now != was)
                tellListing(f, s->name, was, now);
        }
        if (!s)
            acts = actsOf(fp, f.picker);
        QPointer<QWidget> op(f.picker ? m_firstOpener.data() : nullptr);
        for (const QString &act : acts) {
            if (!fp || !fp->isVisible())
                break;
            Effect e;
            const QMap<QString, QStringList> at = m_rows.now();
            const QSet<QWidget *> had = openWindows(&m_d.main());
            g.window = f.name;
            g.current = s ? QStringLiteral("%1 after %2").arg(act, s->name) : act;
            g.answerYes = true; // a question of the act itself goes on, as a person who meant it
            g.questions = 0;
            ModalHold hold;
            qApp->installEventFilter(&hold);
            if (act.startsWith(QLatin1String("type 2, then "))) {
                if (QLineEdit *box = typingBox(fp)) {
                    box->setFocus();
                    box->end(false);
                    QTest::keyClicks(box, QStringLiteral("2"));
                    QTest::keyClick(box, Qt::Key_Tab);
                    settle();
                }
                fireByLabel(fp, act.mid(13));
            } else {
                g.dangerous = false;
                fireByLabel(fp, act);
            }
            g.answerYes = false;
            settle(10);
            for (const QPointer<QWidget> &nw : windowsSince(&m_d.main(), had))
                if (nw && nw->isVisible()) {
                    e.windows << QStringLiteral("%1 \"%2\"").arg(nameOf(nw), nw->windowTitle());
                    if (e.openedOn.isEmpty())
                        e.openedOn << boxesShown(nw, 3);
                }
            qApp->removeEventFilter(&hold);
            for (const QPointer<QWidget> &nw : windowsSince(&m_d.main(), had))
                if (nw && nw->isVisible())
                    closeByBox(nw);
            // what a pick wrote into the picker's opener (the other acts leave it be)
            if (op && m_picks.contains(act))
                e.opener = boxesShown(op, 6);
            settle(10);
            const QMap<QString, QStringList> &after = m_rows.now();
            for (auto it = at.cbegin(); it != at.cend(); ++it) {
                const QStringList now = after.value(it.key());
                if (now == it.value())
                    continue;
                const QMap<QString, QStringList> was = test::rowsByKey(it.value()), is = test::rowsByKey(now);
                const QStringList cols = it.value().value(0).split(QChar(0x1f));
                for (auto w = was.cbegin(); w != was.cend(); ++w) {
                    if (!is.contains(w.key())) {
                        e.deleted[it.key()].insert(w.key());
                        continue;
                    }
                    QStringList changed;
                    for (int i = 0; i < std::min(w.value().size(), is[w.key()].size()); ++i)
                        if (w.value()[i] != is[w.key()][i])
                            changed << cols.value(i);
                    if (!changed.isEmpty()) {
                        e.changed[it.key()].insert(w.key());
                        e.columns.insert(it.key() + QLatin1Char('|') + w.key(), changed);
                    }
                }
                for (auto n = is.cbegin(); n != is.cend(); ++n)
                    if (!was.contains(n.key()))
                        ++e.added[it.key()];
            }
            effects.insert(act, e);
        }
        m_d.closeAll();
        m_menu = nullptr;
        return true;
    }

    void tellListing(const First &f, const QString &second, const QStringList &was, const QStringList &now) {
        QString what = QStringLiteral("%1 lists other rows after %2 was used over it: %3 rows").arg(f.name, second).arg(now.size());
        for (int i = 0; i < std::max(was.size(), now.size()); ++i)
            if (was.value(i) != now.value(i)) {
                what += QStringLiteral(", row %1 \"%2\" where it listed \"%3\"")
                            .arg(i + 1)
                            .arg(now.value(i).left(60), was.value(i).left(60));
                break;
            }
        if (was.size() != now.size())
            what += QStringLiteral(" (it listed %1)").arg(was.size());
        finding(f.name, QStringLiteral("second"), what, second + QStringLiteral("|listing"));
    }

    void compare(const First &f, const Second &s, const QStringList &acts, const QMap<QString, Effect> &alone,
                 const QMap<QString, Effect> &with) {
        for (const QString &act : acts) {
            if (!alone.contains(act) || !with.contains(act))
                continue;
            const Effect &a = alone[act], &w = with[act];
            g.window = f.name;
            g.current = QStringLiteral("%1 after %2").arg(act, s.name);
            auto tell = [&](const QString &what) {
                finding(f.name, QStringLiteral("second"), QStringLiteral("under %1: %2").arg(s.name, what),
                        s.name + QLatin1Char('|') + act + QLatin1Char('|') + what.section(QLatin1Char(':'), 0, 0));
            };
            for (auto it = w.changed.cbegin(); it != w.changed.cend(); ++it) {
                const QSet<QString> outside = it.value() - a.changed.value(it.key());
                if (outside.isEmpty())
                    continue;
                const QString k = *outside.cbegin();
                tell(QStringLiteral("%1 writes %2 %3 (%4) outside the rows it writes alone (%5)")
                         .arg(act, it.key(), rowsText(outside),
                              w.columns.value(it.key() + QLatin1Char('|') + k).mid(0, 4).join(QLatin1Char(' ')),
                              a.changed.value(it.key()).isEmpty() ? QStringLiteral("none") : rowsText(a.changed.value(it.key()))));
            }
            for (auto it = w.deleted.cbegin(); it != w.deleted.cend(); ++it)
                if (const QSet<QString> outside = it.value() - a.deleted.value(it.key()); !outside.isEmpty())
                    tell(QStringLiteral("%1 deletes %2 %3, which it does not alone").arg(act, it.key(), rowsText(outside)));
            for (auto it = w.added.cbegin(); it != w.added.cend(); ++it)
                if (it.value() > a.added.value(it.key()))
                    tell(QStringLiteral("%1 adds %2 rows to %3 where alone it adds %4")
                             .arg(act)
                             .arg(it.value())
                             .arg(it.key())
                             .arg(a.added.value(it.key())));
            if (w.windows != a.windows)
                tell(QStringLiteral("%1 opens %2 where alone it opens %3")
                         .arg(act, w.windows.isEmpty() ? QStringLiteral("nothing") : w.windows.join(QStringLiteral(", ")),
                              a.windows.isEmpty() ? QStringLiteral("nothing") : a.windows.join(QStringLiteral(", "))));
            else if (w.openedOn != a.openedOn)
                tell(QStringLiteral("%1 opens %2 on \"%3\" where alone on \"%4\"")
                         .arg(act, w.windows.value(0), w.openedOn.join(QString()), a.openedOn.join(QString())));
            if (w.opener != a.opener)
                tell(QStringLiteral("%1 leaves its opener showing \"%2\" where alone \"%3\"").arg(act, w.opener, a.opener));
        }
    }

    Desk &m_d;
    QString m_key;
    Contents m_rows;
    QPointer<QWidget> m_menu;
    QPointer<QWidget> m_firstOpener;
    QList<First> m_firsts;
    QStringList m_picks; // the acts of the first window being tried that pick into its opener
    QPointer<QTableView> m_grid; // the grid of the first whose rows it lists
};

} // namespace second

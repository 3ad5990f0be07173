#pragma once
// Included by test_walk.cpp inside its namespace, after desk.h.
//
// ---- the untouched pass: nothing typed, nothing written
//
// For every window a key opens (the menu's window, the editors and dialogs it opens on a stored
// row by a double click on its first or last row or by 明细, 明细单, 修改, 盘点录入, 客户订单, 厂家定单
// or 查看, and those these open so in turn, one of each window and caption), the pass opens it,
// passes through every box of every page with Tab, then with Enter, then clicks into each
// (read-only ones too; a text box takes no Tab or Enter, which a person types into it), passes
// through the editable cells of each grid's first row with Tab and with Enter, nothing typed, and
// leaves the window by each way it offers: each of its 退回, 返回, 关闭, 退出, 取消, 放弃, 确定, 保存
// and 刷新 (a window that stays is then closed by its close box), its close box and Esc, each way
// in a round of its own from the window opened again; a question is answered 否, and when one was
// asked the round is done again answering 是. The first time each window is opened it is closed
// through its close box with nothing passed: what opening and closing write is told apart from
// what passing writes. Every stored row must then be as it was (the error log and the selection
// marks aside). Each finding names the window, the way out, the box and the column:
//   untouched: opened and left by <way>: <table>: changed <key>: <column> a->b
//   untouched: <box> passed by Tab|Enter|click: <table>: ...              (written at once)
//   untouched: passed every box, left by <way>: <table>: ...; boxes that changed as they were
//              passed: <box> a->b
// A window a control opens while boxes are passed (a picker, a date) is closed by its close box,
// a dialog cancelled: what it writes is the finding of the box that opened it.

namespace untouched {

// A way out: what the walk counts as leaving (退回, 返回, 关闭, 退出, 取消, 确定, 放弃), and 保存 and 刷新.
bool isWayOut(const QString &text) { return leavesWindow(text) || startsWithAny(text, {S("保存"), S("刷新")}); }
const QStringList kOpeners = {S("明细"), S("修改"), S("盘点录入"), S("客户订单"), S("厂家定单"), S("查看")};
// Windows per key and ways per window: enough for every kind a key opens on a stored row.
constexpr int kSubjects = 8;
constexpr int kWays = 9;
constexpr int kDepth = 2;
// Rows of a list opened each, beside its first and last.
constexpr int kRows = 8;

struct Way {
    enum Kind { Control, CloseBox, Esc } kind = Control;
    PageRef page;
    QString label, text;
    QString name() const {
        return kind == CloseBox ? QStringLiteral("the close box") : kind == Esc ? QStringLiteral("Esc") : text;
    }
};
struct Subject {
    QList<Step> path; // from the menu's window
    QString name, title;
    QList<Way> ways;
};

// What a round does before it leaves: passes every box with nothing typed (the untouched pass), or
// types a text longer than any column into every box that takes one (the long-text pass, longtext.h).
enum class Mode { Untouched, LongText };

class Pass {
public:
    Pass(Desk &d, const QString &key, Mode mode = Mode::Untouched) : m_d(d), m_key(key), m_mode(mode), m_rows(d.db()) {}

    void run() {
        g.cancelDialogs = true;
        const auto restore = qScopeGuard([] {
            g.cancelDialogs = false;
            g_walkModal = nullptr;
            g_heardHook = nullptr;
        });
        g_walkModal = [this](QWidget *m) { onModal(m); };
        if (m_mode == Mode::LongText)
            g_heardHook = [this](const QString &text) { longText::heardInRound(text, m_typed); };
        discover();
        for (const Subject &s : std::as_const(m_subjects)) {
            if (verbose()) {
                QStringList ways;
                if (m_mode == Mode::LongText)
                    std::fprintf(stdout, "WALK-LONGTEXT ");
                for (const Way &w : s.ways)
                    ways << w.name();
                std::fprintf(stdout, "WALK-UNTOUCHED %s %s: %s \"%s\" at depth %d, left by %s\n", qPrintable(g.run),
                             qPrintable(g.key), qPrintable(s.name), qPrintable(s.title), int(s.path.size()),
                             qPrintable(ways.join(QStringLiteral(", "))));
            }
            ++g.windows;
            for (const Way &way : s.ways) {
                const bool asked = round(s, way, false);
                if (asked && !isDanger(nullptr, way.text))
                    round(s, way, true);
            }
        }
        m_d.closeAll();
    }

private:
    // ---- finding the windows and their ways out

    // The menu's window open below a deeper window, before anything of the round is measured.
    void ensureMenuWindow() {
        if (m_menuWindow && m_menuWindow->isVisible())
            return;
        m_d.closeAll();
        m_menuWindow = m_d.openMenu(m_key);
        settle(10);
    }

    // Opens the window at the end of the path (the menu's window kept open below a deeper one);
    // null when it did not open or is modal (the hook has done the round's work inside it).
    QWidget *open(const QList<Step> &path) {
        QWidget *cur = m_menuWindow;
        if (!cur || !cur->isVisible()) {
            m_d.closeAll();
            cur = m_menuWindow = m_d.openMenu(m_key);
            if (!cur)
                return nullptr;
            if (path.isEmpty())
                return cur;
        } else if (path.isEmpty()) {
            return cur;
        }
        bool opened = false;
        for (const Step &st : path) {
            if (!cur || !cur->isVisible())
                return nullptr;
            showPageRef(cur, st.page);
            const QSet<QWidget *> had = openWindows(&m_d.main());
            m_stepFiring = true;
            fireByLabel(cur, st.label);
            m_stepFiring = false;
            QWidget *next = nullptr;
            for (const QPointer<QWidget> &w : windowsSince(&m_d.main(), had))
                if (w && !next)
                    next = w;
            // (a click on a row opens nothing: the next control acts in the same window)
            opened = next != nullptr;
            if (next) {
                // a modal window that does not block is the pass's to leave, not the answers'
                next->setProperty("walkPassOwned", true);
                cur = next;
            }
        }
        return opened ? cur : nullptr;
    }

    // The ways out of the window, on whichever page they stand.
    QList<Way> waysOf(QWidget *w) {
        QList<Way> out;
        QSet<QString> texts;
        auto collect = [&](const PageRef &page) {
            for (const Target &t : targetsOf(w)) {
                if (!(t.label.startsWith(QLatin1String("action")) || t.label.startsWith(QLatin1String("button"))))
                    continue;
                QString text = t.text;
                text = text.remove(QLatin1Char('&')).trimmed();
                if (!isWayOut(text) || (isDanger(w, text) && !text.startsWith(S("退出"))) || texts.contains(text))
                    continue;
                texts.insert(text);
                out << Way{Way::Control, page, t.label, text};
            }
        };
        const auto pages = pagesOf(w);
        if (pages.isEmpty())
            collect({});
        for (const auto &[t, i] : pages) {
            if (!t || !w->isVisible())
                break;
            showPage(t, i);
            collect(pageRefOf(w, t, i));
        }
        if (!pages.isEmpty() && pages.first().first)
            showPage(pages.first().first, pages.first().second);
        if (out.size() > kWays - 2)
            out = out.mid(0, kWays - 2);
        out << Way{Way::CloseBox, {}, {}, QStringLiteral("close box")} << Way{Way::Esc, {}, {}, QStringLiteral("Esc")};
        return out;
    }

    // The controls that open a window on a stored row, on whichever page they stand.
    QList<QList<Step>> openersOf(QWidget *w) {
        QList<QList<Step>> out;
        auto collect = [&](const PageRef &page) {
            const QList<Target> ts = targetsOf(w);
            // a control acts on the row a person clicked first
            QString select;
            for (const Target &t : ts)
                if (select.isEmpty() && t.label.startsWith(QLatin1String("click first row of")))
                    select = t.label;
            // the rows of the grid with the most rows, each (up to kRows) opened in turn: among them
            // the stored rows each window shows differently (a posted and an unposted document)
            QString most;
            int mostRows = 0;
            const auto views = viewsByTargetName(w);
            for (auto it = views.cbegin(); it != views.cend(); ++it)
                if (!qobject_cast<QTreeView *>(it.value()) && it.value()->model()->rowCount() > mostRows) {
                    most = it.key();
                    mostRows = it.value()->model()->rowCount();
                }
            for (int r = 2; r <= std::min(mostRows - 1, kRows); ++r)
                out << QList<Step>{Step{page, rowLabel(r, most)}};
            for (const Target &t : ts) {
                const bool row = t.label.startsWith(QLatin1String("double click first row of")) ||
                                 t.label.startsWith(QLatin1String("double click last row of"));
                bool control = false;
                if (t.label.startsWith(QLatin1String("action")) || t.label.startsWith(QLatin1String("button")))
                    control = startsWithAny(t.text, kOpeners) && !isDanger(w, t.text);
                if (!row && !control)
                    continue;
                // a box that ticks (修改 of a dialog) opens nothing
                bool ticks = false;
                for (QAbstractButton *b : w->findChildren<QAbstractButton *>())
                    if (b->isCheckable() && b->text() == t.text && !t.text.isEmpty())
                        ticks = true;
                if (ticks)
                    continue;
                if (control && !select.isEmpty())
                    out << QList<Step>{Step{page, select}, Step{page, t.label}};
                else
                    out << QList<Step>{Step{page, t.label}};
            }
        };
        const auto pages = pagesOf(w);
        if (pages.isEmpty())
            collect({});
        for (const auto &[t, i] : pages) {
            if (!t || !w->isVisible())
                break;
            showPage(t, i);
            collect(pageRefOf(w, t, i));
        }
        if (!pages.isEmpty() && pages.first().first)
            showPage(pages.first().first, pages.first().second);
        return out;
    }

    bool known(QWidget *w) const {
        for (const Subject &s : m_subjects)
            if (s.name == nameOf(w) && s.title == w->windowTitle())
                return true;
        return false;
    }

    // Notes a window met for the first time as a subject, with its ways and its openers.
    void note(QWidget *w, const QList<Step> &path) {
        if (!w || known(w) || m_subjects.size() >= kSubjects)
            return;
        Subject s{path, nameOf(w), w->windowTitle(), waysOf(w)};
        m_subjects << s;
        if (m_depth < kDepth)
            for (const QList<Step> &steps : openersOf(w)) {
                m_pending << Pending{path + steps, m_depth + 1};
            }
    }

    // Every window the key opens on a stored row, each opened once and closed through its close
    // box: the round that tells what opening and closing write.
    void discover() {
        Connection &c = m_d.db();
        auto measured = [&](const QList<Step> &path) {
            if (!path.isEmpty())
                ensureMenuWindow();
            const QMap<QString, QStringList> before = m_rows.now();
            g.window = path.isEmpty() ? QStringLiteral("main") : m_menuName;
            m_discovering = true;
            m_discoveryPath = path;
            QWidget *w = open(path);
            m_discovering = false;
            const QString where = w ? nameOf(w) : m_modalName;
            if (w) {
                if (path.isEmpty())
                    m_menuName = nameOf(w);
                note(w, path);
                g.current = QStringLiteral("opened by %1, left by the close box")
                                .arg(path.isEmpty() ? QStringLiteral("menu ") + m_key : path.last().label);
                closeByBox(w);
            }
            closeAbove(path.isEmpty());
            if (!where.isEmpty())
                tell(where, QStringLiteral("opened and left by the close box, nothing passed"), before, m_rows.now());
            m_modalName.clear();
        };
        m_depth = 0;
        measured({});
        while (!m_pending.isEmpty() && m_subjects.size() < kSubjects) {
            const Pending p = m_pending.takeFirst();
            m_depth = p.depth;
            measured(p.path);
        }
    }

    // ---- a round

    // A modal window of a round or of discovery: the round's work is done inside its loop.
    void onModal(QWidget *m) {
        if (!m || !m_stepFiring)
            return;
        if (m_discovering) {
            if (m_modalName.isEmpty()) {
                m_modalName = nameOf(m);
                note(m, m_discoveryPath);
                g.current = QStringLiteral("opened by %1, left by the close box")
                                .arg(m_discoveryPath.isEmpty() ? QString() : m_discoveryPath.last().label);
                closeByBox(m);
            }
            return;
        }
        if (m_round && nameOf(m) == m_round->name && m->windowTitle() == m_round->title && !m_roundDone) {
            m_roundDone = true;
            passAndLeave(m);
        }
        // any other dialog is cancelled by the answers
    }

    // Closes what stands above the menu's window (everything when the round was the menu's own).
    void closeAbove(bool all) {
        if (all) {
            m_d.closeAll();
            return;
        }
        const QSet<QWidget *> keep = {m_menuWindow.data()};
        for (int n = 0; n < 3; ++n) {
            bool any = false;
            for (QWidget *w : openWindows(&m_d.main()))
                if (!keep.contains(w) && w->isVisible()) {
                    closeByBox(w);
                    any = true;
                }
            if (!any)
                break;
            settle(10);
        }
    }

    // One round: the window opened, every box passed, left by the way; true when a question was
    // asked on the way out.
    bool round(const Subject &s, const Way &way, bool yes) {
        Connection &c = m_d.db();
        if (!s.path.isEmpty())
            ensureMenuWindow();
        m_way = way;
        m_yes = yes;
        m_round = &s;
        m_roundDone = false;
        m_asked = false;
        const QMap<QString, QStringList> before = m_rows.now();
        m_last = before;
        m_mark = m_rows.mark();
        g.window = s.name;
        QWidget *w = open(s.path);
        if (w && !m_roundDone && nameOf(w) == s.name) {
            m_roundDone = true;
            passAndLeave(w);
        }
        m_round = nullptr;
        closeAbove(s.path.isEmpty());
        g.window = s.name;
        g.current = QStringLiteral("%1, left by %2%3")
                        .arg(m_mode == Mode::LongText ? S("long text pasted into every box") : S("passed every box"),
                             way.name(), yes ? S(" (是)") : QString());
        QString what = g.current;
        if (!m_changedBoxes.isEmpty())
            what += QStringLiteral("; boxes that changed as they were passed: ") + m_changedBoxes.join(QStringLiteral(", "));
        tell(s.name, what, m_last, m_rows.now());
        m_changedBoxes.clear();
        return m_asked;
    }

    // After a step: what it wrote at once, told with the step.
    void checkStep(const QString &window, const QString &step) {
        const QString mark = m_rows.mark();
        if (mark == m_mark)
            return;
        m_mark = mark;
        const QMap<QString, QStringList> &now = m_rows.now();
        tell(window, step, m_last, now);
        m_last = now;
    }

    void tell(const QString &window, const QString &what, const QMap<QString, QStringList> &before,
              const QMap<QString, QStringList> &after) {
        // the long-text pass writes what it typed: what it finds is a text refused or stored too long
        if (m_mode == Mode::LongText) {
            if (m_rows.mark() != m_overlongMark) {
                m_overlongMark = m_rows.mark();
                for (const QString &o : longText::overlongStored(m_d.db()))
                    finding(window, QStringLiteral("long-text"),
                            QStringLiteral("%1: stored longer than its column; boxes typed: %2")
                                .arg(o, QStringList(m_typed.values()).join(QStringLiteral(", "))),
                            o);
            }
            return;
        }
        for (const QString &ch : changesBetween(before, after)) {
            g.current = what;
            finding(window, QStringLiteral("untouched"), ch, what.section(QLatin1Char(';'), 0, 0) + QLatin1Char('|') +
                                                                  ch.section(QLatin1Char(':'), 0, 0));
        }
    }

    void passAndLeave(QWidget *w) {
        QPointer<QWidget> p(w);
        const QString name = nameOf(w);
        settle(5);
        checkStep(name, QStringLiteral("opened, nothing passed yet"));
        // boxes take and lose the focus only in the active window, as the one a person works in
        activate(p);
        if (!p || !p->isVisible())
            return;
        if (m_mode == Mode::LongText) {
            m_typed.clear();
            editFirst(p);
            longText::typeIntoEvery(p, m_typed);
            if (p && p->isVisible())
                leave(p);
            return;
        }
        const bool perStep = !m_d.db().isPostgres();
        // every page's boxes, as each page shows them
        struct Shown {
            QPointer<QWidget> box;
            QString name, text;
            QString after; // the step after which it first showed another text
        };
        QList<Shown> shown;
        QSet<QWidget *> passed;
        auto passPage = [&]() {
            if (!p || !p->isVisible())
                return;
            QList<QPointer<QWidget>> mine;
            for (QWidget *b : boxesOf(p))
                if (!passed.contains(b)) {
                    passed.insert(b);
                    shown << Shown{b, boxName(b), boxText(b), {}};
                    mine << b;
                }
            for (const char *how : {"Tab", "Enter", "click"}) {
                for (const QPointer<QWidget> &b : mine) {
                    if (!p || !p->isVisible())
                        return;
                    if (!b || !b->isVisible() || !b->isEnabled())
                        continue;
                    QString step = QStringLiteral("%1 in %2").arg(QString::fromLatin1(how), boxName(b));
                    // the box the focus is taken from is left by this step
                    if (QWidget *f = QApplication::focusWidget(); f && f != b && f->window() == p && passed.contains(f))
                        step += QStringLiteral(", leaving %1").arg(boxName(f));
                    passBox(b, QString::fromLatin1(how));
                    // (on PostgreSQL every other database's writes move the mark: the rows are read
                    // once a pass through the page instead, the boxes' texts naming the box)
                    if (perStep)
                        checkStep(name, step);
                    // the first step after which a box shows another text names it
                    for (Shown &x : shown)
                        if (x.box && x.after.isEmpty() && boxText(x.box) != x.text)
                            x.after = step;
                }
                if (!perStep && p)
                    checkStep(name, QStringLiteral("%1 through every box of the page").arg(QString::fromLatin1(how)));
            }
            if (p && p->isVisible())
                passCells(p, name);
        };
        const auto pages = pagesOf(w);
        if (pages.isEmpty())
            passPage();
        for (const auto &[t, i] : pages) {
            if (!p || !p->isVisible() || !t)
                break;
            showPage(t, i);
            passPage();
        }
        for (const Shown &x : shown)
            if (x.box && boxText(x.box) != x.text)
                m_changedBoxes << QStringLiteral("%1 \"%2\"->\"%3\" (after %4)")
                                      .arg(x.name, x.text.left(30), boxText(x.box).left(30),
                                           x.after.isEmpty() ? QStringLiteral("the grid's cells") : x.after);
        if (p && p->isVisible())
            leave(p);
    }

    // An editor shown read-only on a stored row is put in edit mode by its 修改, as a person does
    // before typing: when no box of its page takes text.
    void editFirst(QWidget *w) {
        const QList<QWidget *> boxes = boxesOf(w);
        if (boxes.isEmpty() || std::any_of(boxes.cbegin(), boxes.cend(), [](QWidget *b) { return longText::textTarget(b); }))
            return;
        for (const Target &t : targetsOf(w))
            if ((t.label.startsWith(QLatin1String("action")) || t.label.startsWith(QLatin1String("button"))) &&
                QString(t.text).remove(QLatin1Char('&')).trimmed().startsWith(S("修改")) && !isDanger(w, t.text)) {
                const QString label = t.label;
                fireByLabel(w, label);
                settle(5);
                return;
            }
    }

    static void activate(QWidget *w) {
        if (!w || !w->isVisible())
            return;
        w->raise();
        w->activateWindow();
        for (int i = 0; i < 20 && w && !w->isActiveWindow(); ++i)
            settle(5);
    }

    // A box entered and left as a person passes through it: arrived at by Tab and left by Tab, by
    // Enter, or clicked into (and left by the next click).
    void passBox(QWidget *b, const QString &how) {
        const bool text = qobject_cast<QPlainTextEdit *>(b) || qobject_cast<QTextEdit *>(b);
        g.current = QStringLiteral("%1 in %2").arg(how, boxName(b));
        if (how == QLatin1String("click")) {
            // a click on a list box or a spin box would open its list or step it: the click into it
            // gives it the focus, as a click on its text does
            auto *combo = qobject_cast<QComboBox *>(b);
            if ((combo && !combo->isEditable()) || qobject_cast<QAbstractSpinBox *>(b)) {
                b->setFocus(Qt::MouseFocusReason);
                settle(1);
                return;
            }
            QWidget *at = combo ? static_cast<QWidget *>(combo->lineEdit()) : b;
            QTest::mouseClick(at, Qt::LeftButton, Qt::NoModifier, at->rect().center());
            settle(1);
            // a combo's or a date box's list closes with nothing chosen
            if (QWidget *popup = QApplication::activePopupWidget(); popup && !qobject_cast<QMenu *>(popup)) {
                QTest::keyClick(popup, Qt::Key_Escape);
                settle(1);
            }
            return;
        }
        if (text)
            return; // Tab and Enter type into a text box
        b->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        QWidget *to = QApplication::focusWidget();
        if (!to || to->window() != b->window())
            to = b;
        QTest::keyClick(to, how == QLatin1String("Tab") ? Qt::Key_Tab : Qt::Key_Return);
        settle(1);
    }

    // The editable cells of each grid's first row, entered and left by Tab and by Enter.
    void passCells(QWidget *w, const QString &name) {
        QPointer<QWidget> p(w);
        for (QTableView *v : w->findChildren<QTableView *>()) {
            if (!p || !p->isVisible())
                return;
            if (v->window() != w || !v->isVisible() || !v->model() || v->model()->rowCount() == 0)
                continue;
            QPointer<QTableView> pv(v);
            int edits = 0;
            for (int col = 0; pv && col < pv->model()->columnCount() && edits < kEditColumns; ++col) {
                if (pv->isColumnHidden(col) || !(pv->model()->flags(pv->model()->index(0, col)) & Qt::ItemIsEditable))
                    continue;
                ++edits;
                const QString caption = pv->model()->headerData(col, Qt::Horizontal).toString().trimmed();
                for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Return}) {
                    if (!pv || !pv->isVisible() || pv->model()->rowCount() == 0)
                        break;
                    const QModelIndex i = pv->model()->index(0, col);
                    g.current = QStringLiteral("%1 through cell \"%2\" of %3")
                                    .arg(key == Qt::Key_Tab ? S("Tab") : S("Enter"), caption, nameOf(pv));
                    pv->setFocus();
                    pv->setCurrentIndex(i);
                    pv->edit(i);
                    QApplication::processEvents();
                    QWidget *ed = QApplication::focusWidget();
                    if (ed && ed != pv && pv->isAncestorOf(ed))
                        QTest::keyClick(ed, key);
                    settle(1);
                    if (!m_d.db().isPostgres())
                        checkStep(name, g.current);
                }
            }
            if (m_d.db().isPostgres())
                checkStep(name, QStringLiteral("Tab and Enter through the cells of %1").arg(nameOf(v)));
        }
    }

    void leave(QWidget *w) {
        QPointer<QWidget> p(w);
        g.current = QStringLiteral("left by %1").arg(m_way.name());
        g.answerYes = m_yes;
        g.questions = 0;
        g.cancelDialogs = true;
        switch (m_way.kind) {
        case Way::CloseBox:
            closeByBox(w);
            break;
        case Way::Esc: {
            QWidget *to = QApplication::focusWidget();
            if (!to || to->window() != w)
                to = w;
            QTest::keyClick(to, Qt::Key_Escape);
            settle(10);
            break;
        }
        case Way::Control:
            showPageRef(w, m_way.page);
            g.dangerous = isDanger(w, m_way.text);
            fireByLabel(w, m_way.label);
            g.dangerous = false;
            break;
        }
        settle(5);
        m_asked = m_asked || g.questions > 0;
        g.answerYes = false;
        if (p && p->isVisible())
            closeByBox(p);
    }

    Desk &m_d;
    QString m_key;
    Mode m_mode = Mode::Untouched;
    QHash<QString, QString> m_typed; // the long text's start typed into each box -> the box's name
    QString m_overlongMark;
    QPointer<QWidget> m_menuWindow;
    QString m_menuName;
    QList<Subject> m_subjects;
    struct Pending {
        QList<Step> path;
        int depth = 0;
    };
    QList<Pending> m_pending;
    int m_depth = 0; // of the window being discovered
    bool m_discovering = false;
    bool m_stepFiring = false; // a control of the path is opening the next window
    QList<Step> m_discoveryPath;
    QString m_modalName;
    const Subject *m_round = nullptr;
    bool m_roundDone = false;
    Way m_way;
    bool m_yes = false, m_asked = false;
    Contents m_rows;
    QMap<QString, QStringList> m_last;
    QString m_mark;
    QStringList m_changedBoxes;
};

} // namespace untouched

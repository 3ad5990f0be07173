#pragma once
// Included by test_walk.cpp inside its namespace: the desk the passes work at (untouched.h,
// secondwindow.h, parties.h). A desk is one copy of the office for one key, the program's main
// window and the operator logged in, as walkKey sets them up; a pass may set up several desks in
// one key, each starting from the office as made.

// The state of the walk for a key that starts: what every finding line and every check reads.
void beginKey(Who who, const QString &run, const QString &key) {
    g.who = who;
    g.run = run;
    g.key = key;
    g.window = QStringLiteral("main");
    g.current = QStringLiteral("menu");
    g.findings.clear();
    g.seen.clear();
    g.windows = 0;
    g.actions = 0;
    g.urls.clear();
    g.fileDialogs.clear();
    g.password = who == Who::Admin ? QStringLiteral("473") : operatorNo(who);
    g.answerYes = false;
    g.dangerous = false;
    g.noEsc = false;
    g_pickersWalked.clear();
    g_parties.clear();
    g_escTried.clear();
    g_openedLog.clear();
    g_escLog.clear();
    g_enabledBefore.clear();
}

class Desk {
public:
    explicit Desk(Who who) : m_who(who) {
        const bool copied = copyOffice(m_home);
        Connection &c = m_home.dm().ADOCon;
        if (!copied)
            seedDatabase(c);
        seedFiles(c);
        g_db = &c;
        m_main = std::make_unique<Tfrmain>(m_home.dm());
        const QString opNo = operatorNo(who), password = g.password;
        m_main->hooks().terminate = [] {};
        m_main->hooks().execModal = [opNo, password](QDialog &d) {
            if (auto *login = qobject_cast<TFrpassword *>(&d)) {
                login->ComboBox1->setEditText(opNo);
                login->Edit1->setText(password);
                login->BokClick();
                return d.result();
            }
            return d.exec();
        };
        m_main->show();
        m_loggedIn = m_main->login() && session().OperatorNo == opNo;
        settle();
        m_start = openWindows(m_main.get());
    }
    ~Desk() {
        closeAll();
        m_main.reset();
        settle(20);
        session().reset();
        g_db = nullptr;
    }
    Desk(const Desk &) = delete;
    Desk &operator=(const Desk &) = delete;

    bool loggedIn() const { return m_loggedIn; }
    Tfrmain &main() { return *m_main; }
    Connection &db() { return m_home.dm().ADOCon; }
    QString operatorNumber() const { return operatorNo(m_who); }

    // The window the menu key opens, as a person opens it: only while the main window takes input
    // and the item is enabled; null when none opened.
    QWidget *openMenu(const QString &key) {
        QAction *a = m_main->menuItem(key);
        if (!a || !a->isEnabled() || !m_main->isEnabled())
            return nullptr;
        const QSet<QWidget *> had = openWindows(m_main.get());
        a->trigger();
        settle(40);
        const QSet<QWidget *> now = openWindows(m_main.get()) - had;
        QWidget *out = nullptr;
        for (QWidget *w : now)
            if (!out || w->parentWidget() == m_main.get())
                out = w;
        // laid out and shown before a person clicks into it
        if (out && QTest::qWaitForWindowExposed(out, 2000))
            settle(10);
        return out;
    }

    // Windows closed go at once, as they go when a person's event loop takes up again: none lives
    // on hidden to let go of what it held later, under a window opened since.
    static void flushDeletes() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        settle(1);
    }

    // Every window the desk did not start with closed through its close box, the latest first.
    void closeAll() {
        if (!m_main)
            return;
        for (int round = 0; round < 3; ++round) {
            QList<QWidget *> left;
            for (QWidget *w : openWindows(m_main.get()) - m_start)
                left << w;
            if (left.isEmpty())
                break;
            std::sort(left.begin(), left.end(), [](QWidget *a, QWidget *b) {
                return a->property("mxOwnedOrder").toInt() > b->property("mxOwnedOrder").toInt();
            });
            // (closing one may take the windows it owns with it)
            QList<QPointer<QWidget>> guarded;
            for (QWidget *w : left)
                guarded << w;
            for (const QPointer<QWidget> &p : guarded)
                if (p && p->isVisible())
                    closeByBox(p);
            settle(20);
        }
        flushDeletes();
    }

private:
    Who m_who;
    test::TestHome m_home;
    std::unique_ptr<Tfrmain> m_main;
    bool m_loggedIn = false;
    QSet<QWidget *> m_start;
};

// The windows open now that were not in `before`, the main window and menus aside.
QList<QPointer<QWidget>> windowsSince(QWidget *main, const QSet<QWidget *> &before) {
    QList<QPointer<QWidget>> out;
    for (QWidget *w : openWindows(main) - before)
        out << w;
    return out;
}

// A page of a window, by the place of its page control among the window's page controls.
struct PageRef {
    int control = -1, page = -1;
    bool operator==(const PageRef &o) const { return control == o.control && page == o.page; }
};
QList<QTabWidget *> tabsOf(QWidget *w) {
    QList<QTabWidget *> out;
    for (QTabWidget *t : w->findChildren<QTabWidget *>())
        if (t->window() == w)
            out << t;
    return out;
}
void showPageRef(QWidget *w, const PageRef &p) {
    if (p.control < 0 || !w)
        return;
    const QList<QTabWidget *> t = tabsOf(w);
    if (p.control < t.size())
        showPage(t[p.control], p.page);
}
PageRef pageRefOf(QWidget *w, QTabWidget *t, int i) {
    return {static_cast<int>(tabsOf(w).indexOf(t)), i};
}

// One step of the way to a window: a control of the window reached so far, on its page.
struct Step {
    PageRef page;
    QString label;
    bool operator==(const Step &o) const { return page == o.page && label == o.label; }
};
// The label of a target whose text is one of `texts` (the start of the control's text).
bool startsWithAny(QString text, const QStringList &texts) {
    text = text.remove(QLatin1Char('&')).trimmed();
    for (const QString &t : texts)
        if (text.startsWith(t))
            return true;
    return false;
}

// The grids and lists of the window by the names the walk's targets give them (name and place).
QHash<QString, QAbstractItemView *> viewsByTargetName(QWidget *w) {
    QHash<QString, QAbstractItemView *> out;
    int viewNo = 0;
    for (QAbstractItemView *v : w->findChildren<QAbstractItemView *>()) {
        if (!v->isVisible() || !v->model() || qobject_cast<QHeaderView *>(v) || v->window() != w)
            continue;
        out.insert(nameOf(v) + QString::number(viewNo++), v);
    }
    return out;
}

// A double click on a row of a grid, beside the walk's first and last: "double click row <n> of
// <grid>" (n from 1).
QString rowLabel(int row, const QString &view) { return QStringLiteral("double click row %1 of %2").arg(row).arg(view); }

// Fires the window's target of that label, if it has one now; false when it has none.
bool fireByLabel(QWidget *w, const QString &label) {
    if (!w || !w->isVisible())
        return false;
    static const QRegularExpression row(QStringLiteral("^double click row ([0-9]+) of (.+)$"));
    if (const QRegularExpressionMatch m = row.match(label); m.hasMatch()) {
        QAbstractItemView *v = viewsByTargetName(w).value(m.captured(2));
        const int n = m.captured(1).toInt();
        if (!v || v->model()->rowCount() < n)
            return false;
        g.current = label;
        // the row clicked, then double clicked, as a person's first click chooses it
        mouseOn(v, firstVisibleIn(v, n - 1), false);
        settle();
        mouseOn(v, firstVisibleIn(v, n - 1), true);
        settle();
        return true;
    }
    for (const Target &t : targetsOf(w))
        if (t.label == label) {
            g.current = label;
            g.dangerous = isDanger(w, t.text);
            t.fire();
            settle();
            g.dangerous = false;
            return true;
        }
    return false;
}

// The snapshot of every table but the error log, and the columns the passes leave aside (the
// shared selection marks a click on a row sets).
QMap<QString, QStringList> passContents(Connection &c) {
    static const QStringList columns = [] {
        QStringList out;
        for (const QString &col : freeColumns())
            if (col.endsWith(QLatin1String(".szbj")) || col.endsWith(QLatin1String(".sptime")))
                out << col;
        return out;
    }();
    return test::tableContents(c, {QStringLiteral("apperror")}, columns);
}

// Something that moves whenever a row of this database may have changed: the walk's mark on
// SQLite; on PostgreSQL, where every other database of the server moves the transaction counter,
// a digest of every table's rows in one statement.
QString passMark(Connection &c) {
    if (!c.isPostgres())
        return changeMark(c);
    static const QString sql = [] {
        QStringList parts;
        for (const TableDef &t : schemaTables()) {
            const QString name = QString::fromLatin1(t.name);
            if (name != QLatin1String("apperror"))
                parts << QStringLiteral("select md5(coalesce(string_agg(x::text, '|' order by x::text), '')) from %1 x").arg(name);
        }
        return QStringLiteral("select string_agg(d, ',') from (%1) s(d)").arg(parts.join(QStringLiteral(" union all ")));
    }();
    return c.scalar(sql).toString();
}

// The snapshot of the passes, read again only when the mark moved.
class Contents {
public:
    explicit Contents(Connection &c) : m_c(c) {}
    const QMap<QString, QStringList> &now() {
        const QString mark = passMark(m_c);
        if (mark != m_mark || m_rows.isEmpty()) {
            m_rows = passContents(m_c);
            m_mark = mark;
        }
        return m_rows;
    }
    QString mark() { return passMark(m_c); }

private:
    Connection &m_c;
    QString m_mark;
    QMap<QString, QStringList> m_rows;
};

// What changed between two snapshots, each table's rows in full: added, deleted and the columns
// changed, with the values before and after.
QStringList changesBetween(const QMap<QString, QStringList> &before, const QMap<QString, QStringList> &after) {
    test::ChangeFilter f;
    f.withRow = true;
    return test::describeChanges(before, after, f);
}

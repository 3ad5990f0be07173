#pragma once
// Helpers of the document window tests: the list the main menu prepares before it shows it, the
// numbers a list shows, keys as the operator types them, and the windows a list opened.
#include "data/dataset.h"
#include "data/dm.h"
#include "domestic/billkinds.h"
#include "export/exportdocs.h"
#include "support/modal.h"
#include "shell/dateformat.h"
#include "shell/session.h"
#include "shell/ui/commands.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QSqlQuery>
#include <QStringList>
#include <QtTest>

namespace mx::test {

// A window test's start as the administrator, the prompts recorded (dates are typed as the
// office's options say, applied when TestHome opens it); endWindowTest undoes it.
inline void beginWindowTest(RecordingPrompts &prompts) {
    session().reset();
    session().OperatorNo = kAdministratorNo;
    prompts = RecordingPrompts();
    Prompts::install(&prompts);
}
inline void endWindowTest() {
    Prompts::install(nullptr);
    session().reset();
}

// What the main menu does before it shows a list: the list's dataset opened on its whole header
// table (the list knows its own kind).
inline void prepareListOf(Dataset *ds, const QString &billType, const QString &headerTable) {
    Q_UNUSED(billType);
    ds->close();
    ds->clearSql();
    ds->clearParams();
    ds->addSql(QStringLiteral("SELECT * from ") + headerTable);
    ds->open();
}

// The goods and money lists share the header dataset AQoutlist.
inline void prepareList(Tfrdm &dm, DocKind kind) {
    prepareListOf(dm.AQoutlist, docKind(kind).billType, docKind(kind).headerTable);
}

inline void prepareList(Tfrdm &dm, ExportKind kind) {
    Dataset *ds = kind == ExportKind::Quotation ? dm.AQbjlist
                                                : (kind == ExportKind::Order ? dm.AQplanlist : dm.AQoutwlist);
    prepareListOf(ds, exportKind(kind).billType, exportKind(kind).headerTable);
}

// The document numbers (intno) a list shows, in its order.
inline QStringList listedNumbers(Dataset *ds) {
    QStringList out;
    for (int r = 0; r < ds->recordCount(); ++r)
        out << ds->value(r, ds->fieldIndex(QStringLiteral("intno"))).toString();
    return out;
}

// The numbers of a header table's documents.
inline QStringList storedNumbers(Connection &c, const QString &table) {
    QStringList out;
    QSqlQuery q = c.exec(QStringLiteral("select intno from ") + table);
    while (q.next())
        out << q.value(0).toString();
    return out;
}
// The one document of the table not among `before` (what a conversion made); empty unless exactly one.
inline QString addedNumber(Connection &c, const QString &table, const QStringList &before) {
    QStringList added;
    for (const QString &no : storedNumbers(c, table))
        if (!before.contains(no))
            added << no;
    return added.size() == 1 ? added.first() : QString();
}

// The first visible window of type W the opener owns; null when there is none.
template <typename W> W *visibleChildOf(QWidget *opener) {
    for (W *w : opener->findChildren<W *>())
        if (w->isVisible())
            return w;
    return nullptr;
}

// Lets the windows closed by the last step go (their deferred deletes run).
inline void closeLater() {
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Keys as the operator types them: each to the widget that has the focus.
inline void press(int key, const QString &text = {}) {
    QWidget *w = QApplication::focusWidget();
    QVERIFY(w);
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &down);
    QApplication::sendEvent(w, &up);
    QApplication::processEvents();
}

// A menu key opens its list (of type List, its dataset prepared) over the disabled main window,
// with the caption; 返回 closes it, enables the main window again and closes the list's dataset.
template <typename List>
void menuKeyOpensList(Tfrdm &dm, QWidget &main, const QString &key, const QString &caption) {
    main.setEnabled(false);
    QVERIFY(CommandTable::instance().run(key, &main));
    auto *w = main.findChild<List *>();
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), caption);
    QPointer<List> alive(w);
    QPointer<Dataset> rows(w->dataset());
    w->quit->trigger();
    QCoreApplication::processEvents();
    QVERIFY(main.isEnabled());
    // the list's own rows close with it
    QVERIFY(!rows || !rows->isActive());
    Q_UNUSED(dm);
    delete alive.data();
}

} // namespace mx::test

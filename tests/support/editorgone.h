#pragma once
// The path every document editor's test of "another PC voided the open document" takes: the
// editor opened from its list's row, a click into a cell and the digits typed there, the action
// and then what a person does when the editor stays (退回, then the close box), and the checks
// that follow: said once, closed, nothing else touched, and the list goes on working.
#include "data/connection.h"
#include "support/docwindows.h"
#include "support/recorders.h"
#include "support/snapshot.h"

#include <QAction>
#include <QApplication>
#include <QHash>
#include <QPointer>
#include <QTableView>
#include <QtTest>

#include <functional>

namespace mx::test {

inline const QString kDocumentGoneMessage = QStringLiteral("该单据已被其他用户作废或删除");

// The click on the list's row of a number, then 明细单: the editor it opened.
template <typename Editor, typename List>
Editor *openFromList(List *list, Dataset *rows, const QString &number) {
    const int row = listedNumbers(rows).indexOf(number);
    if (row < 0)
        return nullptr;
    QTest::mouseClick(list->DBGrid1->viewport(), Qt::LeftButton, {},
                      list->DBGrid1->visualRect(list->model()->index(row, 0)).center());
    list->detail->trigger();
    QApplication::processEvents();
    return visibleChildOf<Editor>(list);
}

// The click into a cell of the editor's grid.
inline void clickCell(QWidget *editor, QTableView *grid, int row, int column) {
    editor->activateWindow();
    QApplication::setActiveWindow(editor);
    grid->setFocus(Qt::MouseFocusReason);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->model()->index(row, column)).center());
    QApplication::processEvents();
}

// The digits and Tab into the grid's current cell, as far as the editor stays open.
inline void typeIntoCell(QWidget *editor, const QString &digits) {
    QPointer<QWidget> alive(editor);
    for (const QChar ch : digits + QLatin1Char('\t')) {
        if (!alive || !alive->isVisible())
            return;
        if (ch == QLatin1Char('\t'))
            press(Qt::Key_Tab);
        else
            press(Qt::Key_0 + ch.digitValue(), QString(ch));
    }
}

// The action, then 退回 and the close box while the editor is still there; each step a person's
// click from `steps` (退回 among them), the close box for any other.
template <typename Editor>
void actThenLeave(const QPointer<Editor> &editor, const QString &action,
                  const QHash<QString, std::function<void()>> &steps) {
    for (const QString &step : {action, QStringLiteral("退回"), QStringLiteral("close")}) {
        if (!editor)
            break;
        if (const auto it = steps.constFind(step); it != steps.cend())
            (*it)();
        else
            editor->close();
        closeLater();
    }
    closeLater();
}

// Said once and closed; the neighbours keep their header and lines, and no row anywhere changed
// since `before`; the list's 返回 still closes it without saying it again.
template <typename Editor, typename List>
void checkGoneOutcome(Connection &c, const QString &headerTable, const QString &lineTable,
                      const QStringList &neighbours, int linesEach, const QMap<QString, QStringList> &before,
                      const RecordingPrompts &prompts, const QPointer<Editor> &editor, List *list) {
    for (const QString &x : neighbours) {
        QCOMPARE(
            c.scalar(QStringLiteral("select count(*) from %1 where intno=:p").arg(headerTable), {{"p", x}})
                .toInt(),
            1);
        QCOMPARE(
            c.scalar(QStringLiteral("select count(*) from %1 where mainintno=:p").arg(lineTable), {{"p", x}})
                .toInt(),
            linesEach);
    }
    QCOMPARE(tableContents(c, {}, {}), before);
    QCOMPARE(prompts.messages.count(kDocumentGoneMessage), 1);
    QVERIFY(!prompts.messages.contains(QStringLiteral("该单据已过帐,不能再过帐！")));
    QCOMPARE(g_errors, QStringList());
    QVERIFY(!editor);
    QVERIFY(list->isEnabled());
    list->quit->trigger();
    closeLater();
    QCOMPARE(prompts.messages.count(kDocumentGoneMessage), 1);
}

} // namespace mx::test

// A list over many headers, as the list windows show it: a grid over the shared header dataset.
// The first screen comes before the table is read; scrolling to the end reaches the last row.
#include "data/datasetmodel.h"
#include "data/dm.h"
#include "support/testhome.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>
#include <QtTest>

using namespace mx;

class ListsTest : public QObject {
    Q_OBJECT
private slots:
    void firstRowsBeforeAllAndLastRowAtTheEnd();
    void fieldBoxTakesTheColumnsWidth();
};

void ListsTest::firstRowsBeforeAllAndLastRowAtTheEnd() {
    test::TestHome home;
    Tfrdm &dm = home.dm();
    const int total = 20000;
    {
        Transaction t(dm.ADOCon);
        for (int i = 1; i <= total; ++i)
            dm.ADOCon.exec(QStringLiteral("insert into outlist (intno, billdate, customerid, customername) "
                                          "values (:a, :d, :c, :n)"),
                           {{QStringLiteral("a"), QStringLiteral("24%1").arg(i, 8, 10, QLatin1Char('0'))},
                            {QStringLiteral("d"), QDate(2024, 1, 1).addDays(i % 365).startOfDay()},
                            {QStringLiteral("c"), QStringLiteral("C%1").arg(i % 50)},
                            {QStringLiteral("n"), QStringLiteral("客户%1").arg(i % 50)}});
        t.commit();
    }
    Dataset *list = dm.AQoutlist;
    list->clearSql();
    list->addSql(QStringLiteral("SELECT * from outlist"));
    list->open();

    DatasetModel model(list);
    model.setReadOnly(true);
    model.setColumns({{QStringLiteral("intno"), QStringLiteral("单号"), true},
                      {QStringLiteral("billdate"), QStringLiteral("日期"), true},
                      {QStringLiteral("customerid"), QStringLiteral("编号"), true},
                      {QStringLiteral("customername"), QStringLiteral("名称"), true}});
    QTableView view;
    view.resize(600, 400);
    view.setModel(&model);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    // the first screen is there, the rest is not read yet; the count is the table's
    QVERIFY(model.rowCount() > 0);
    QVERIFY(model.rowCount() < total);
    QCOMPARE(model.data(model.index(0, 0)).toString(), QStringLiteral("2400000001"));
    QVERIFY(view.rowViewportPosition(0) >= 0);
    QCOMPARE(list->recordCount(), total);
    QVERIFY(model.rowCount() < total);

    // scrolling to the end asks for the following pages until the last row shows
    int scrolls = 0;
    while (model.canFetchMore({}) && scrolls < 1000) {
        view.scrollToBottom();
        view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
        QCoreApplication::processEvents();
        ++scrolls;
    }
    QVERIFY(scrolls > 1);
    QCOMPARE(model.rowCount(), total);
    view.scrollToBottom();
    QCoreApplication::processEvents();
    const QModelIndex last = model.index(total - 1, 0);
    QCOMPARE(model.data(last).toString(), QStringLiteral("24%1").arg(total, 8, 10, QLatin1Char('0')));
    QVERIFY(view.visualRect(last).intersects(view.viewport()->rect()));
}

void ListsTest::fieldBoxTakesTheColumnsWidth() {
    test::TestHome home;
    Tfrdm &dm = home.dm();
    Dataset *list = dm.AQoutlist;
    list->clearSql();
    list->addSql(QStringLiteral("SELECT * from outlist"));
    list->open();
    QLineEdit box;
    limitToField(&box, *list, QStringLiteral("djh"));
    QCOMPARE(box.maxLength(), 10);
    box.setText(QString(40, QLatin1Char('X')));
    QCOMPARE(box.text().size(), 10);
    QLineEdit amount;
    limitToField(&amount, *list, QStringLiteral("amount"));
    QCOMPARE(amount.maxLength(), 32767); // a number has no text width
}

QTEST_MAIN(ListsTest)
#include "test_lists.moc"

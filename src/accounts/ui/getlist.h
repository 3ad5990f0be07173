#pragma once
// The list windows of the money documents: receipts, payments and transfers, on the design of
// the goods lists. The grid shows the shared header dataset AQoutlist; 明细单 and 新开单 open the
// kind's editor with the list as owner, the chosen number kept in CurrentBillType.
#include "domestic/billkinds.h"

#include <QWidget>

class QAction;
class QComboBox;
class QLineEdit;
class QTableView;
class QToolBar;

namespace mx {

class Dataset;
class DatasetModel;
class Tfrdm;

class MoneyListWindow : public QWidget {
    Q_OBJECT
public:
    MoneyListWindow(Tfrdm &dm, DocKind kind, QWidget *owner);
    ~MoneyListWindow() override;

    DocKind kind() const { return m_kind; }
    Dataset *dataset() const { return m_ds; }
    DatasetModel *model() const { return m_model; }

    void FormShow();
    void findbillClick();
    void ComboBox1Select();
    void Edit12DblClick();
    void detailClick();
    void ToolButton5Click();
    void quit1Click();

    // The table's select statement ("SELECT * from getlist").
    QString selectStatement() const;

    QToolBar *ToolBar1;
    QComboBox *ComboBox1;
    QLineEdit *Edit12;
    QAction *findbill, *ToolButton5, *detail, *quit;
    QTableView *DBGrid1;

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void guarded(const std::function<void()> &f);
    void openEditor();

    Tfrdm &m_dm;
    DocKind m_kind;
    Dataset *m_ds;
    DatasetModel *m_model;
    QWidget *m_owner;
    bool m_closing = false;
    // the billlist rights, tested by the handlers whatever started them (button, double click)
    bool m_mayOpen = true; // r
    bool m_mayAdd = true;  // a and w
};

class Tfrgetlist : public MoneyListWindow {
    Q_OBJECT
public:
    Tfrgetlist(Tfrdm &dm, QWidget *owner) : MoneyListWindow(dm, DocKind::Receipt, owner) {}
};
class Tfrputlist : public MoneyListWindow {
    Q_OBJECT
public:
    Tfrputlist(Tfrdm &dm, QWidget *owner) : MoneyListWindow(dm, DocKind::Payment, owner) {}
};
class Tfrtranlist : public MoneyListWindow {
    Q_OBJECT
public:
    Tfrtranlist(Tfrdm &dm, QWidget *owner) : MoneyListWindow(dm, DocKind::Transfer, owner) {}
};

// The list window of a money kind, owned by the main window.
MoneyListWindow *createMoneyList(Tfrdm &dm, DocKind kind, QWidget *owner);

} // namespace mx

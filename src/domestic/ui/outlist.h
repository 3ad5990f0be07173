#pragma once
// The list windows of the five goods documents: one design, customer side (sales, sales return,
// domestic order) and supplier side (purchase, purchase return). The grid shows the list's own
// header rows of its kind; 明细单 and 新开单 open the kind's editor with the list as owner, on
// those rows.
#include "data/dataset.h"
#include "data/datasetmodel.h"
#include "domestic/billkinds.h"
#include "kit/ui/documentwindow.h"
#include "shell/protocols.h"

#include <QWidget>

class QAction;
class QComboBox;
class QLineEdit;
class QTableView;
class QToolBar;

namespace mx {

class Dataset;
class Tfrdm;

// What the goods and money lists share: the search boxes, the grid of headers, the rights, and
// opening the kind's editor with the list disabled behind it. Each design searches and closes in
// its own way.
class DocumentListWindow : public QWidget, public DocumentRowsOwner {
    Q_OBJECT
public:
    ~DocumentListWindow() override;

    DocKind kind() const { return m_kind; }
    // The list's own rows: its kind's headers, read by this window alone.
    Dataset *dataset() const { return m_ds; }
    Dataset *documentRows() const override { return m_ds; }
    DatasetModel *model() const { return m_model; }

    void FormShow();
    virtual void findbillClick() = 0;
    void ComboBox1Select();
    void Edit12DblClick();
    void detailClick();
    void ToolButton5Click();
    void quit1Click();

    // The table's select statement ("SELECT * from outlist").
    QString selectStatement() const;

    QToolBar *ToolBar1;
    QComboBox *ComboBox1;
    QLineEdit *Edit12;
    QAction *findbill, *ToolButton5, *detail, *quit;
    QTableView *DBGrid1;

protected:
    // searchItems: the field box's six items; columns: the grid's
    DocumentListWindow(Tfrdm &dm, DocKind kind, QWidget *owner, const QStringList &searchItems,
                       const QList<DatasetModel::Column> &columns);
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    // the kind's editor with the list as owner, not yet shown
    virtual QWidget *createEditor(const OpenRequest &request) = 0;
    // what the closing list lets go of besides its dataset
    virtual void releaseOnClose() = 0;
    // Enter in the search text searches; otherwise a date comes from the picker only, Enter goes
    // to the grid and leaving the text for another control searches.
    virtual bool enterSearches() const = 0;
    bool eventFilter(QObject *o, QEvent *e) override;
    void guarded(const std::function<void()> &f);
    void openEditor(const OpenRequest &request);
    // The list opened on the search of `criterion` (an item of the field box: none changes
    // nothing) for the value or the date, or on the whole table when !filter; the grid focused
    // where Enter searches.
    void runSearch(const QString &criterion, const QString &value, const QDate &date, bool filter,
                   bool namesByBeginning);

    Tfrdm &m_dm;
    DocKind m_kind;
    Dataset *m_ds;
    DatasetModel *m_model;
    QWidget *m_owner;
    bool m_closing = false;
    // the billlist rights, tested by the handlers whatever started them (button, double click, Enter)
    bool m_mayOpen = true; // r
    bool m_mayAdd = true;  // a and w
};

class DomesticListWindow : public DocumentListWindow {
    Q_OBJECT
public:
    DomesticListWindow(Tfrdm &dm, DocKind kind, QWidget *owner);
    ~DomesticListWindow() override;

    bool customerSide() const { return isCustomerSide(m_kind); }
    void findbillClick() override;

protected:
    QWidget *createEditor(const OpenRequest &request) override;
    void releaseOnClose() override;
    bool enterSearches() const override;
};

class Tfroutlist : public DomesticListWindow {
    Q_OBJECT
public:
    Tfroutlist(Tfrdm &dm, QWidget *owner) : DomesticListWindow(dm, DocKind::Sales, owner) {}
};
class Tfroutbacklist : public DomesticListWindow {
    Q_OBJECT
public:
    Tfroutbacklist(Tfrdm &dm, QWidget *owner) : DomesticListWindow(dm, DocKind::SalesReturn, owner) {}
};
class Tfrdhlist : public DomesticListWindow {
    Q_OBJECT
public:
    Tfrdhlist(Tfrdm &dm, QWidget *owner) : DomesticListWindow(dm, DocKind::DomesticOrder, owner) {}
};
class Tfrinlist : public DomesticListWindow {
    Q_OBJECT
public:
    Tfrinlist(Tfrdm &dm, QWidget *owner) : DomesticListWindow(dm, DocKind::Purchase, owner) {}
};
class Tfrinbacklist : public DomesticListWindow {
    Q_OBJECT
public:
    Tfrinbacklist(Tfrdm &dm, QWidget *owner) : DomesticListWindow(dm, DocKind::PurchaseReturn, owner) {}
};

// The list window of a goods kind, owned by the main window.
DomesticListWindow *createDomesticList(Tfrdm &dm, DocKind kind, QWidget *owner);

// The supplier side's document number criterion: the text right-aligned in ten zeros (a longer
// text keeps its last ten characters).
QString padDocNumber(const QString &trimmed);

} // namespace mx

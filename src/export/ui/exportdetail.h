#pragma once
// The editors of the three export documents: one design over the kind's header and line datasets.
// Opened by the kind's list (editable unless posted or without the modify right) or by the customer
// window's history pages (read-only). The catalogue and kept-sample pickers write into the current
// line through currentLineKey / lineWritable / setCurrentLineFields.
#include "kit/ui/documentwatch.h"
#include "kit/ui/pickerline.h"
#include "shell/protocols.h"
#include "export/exportdocs.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QVariantMap>
#include <QWidget>
#include <functional>

class QAction;
class QGridLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QStatusBar;
class QTabWidget;
class QTableView;
class QToolBar;

namespace mx {

class CustomerHistoryPage;
class Dataset;
class DatasetModel;
class HeaderTyping;
class QuotePricePage;
class ShippingTermsPage;
class Tfrdm;
struct ExportCustomer;
struct OperatorPrompts;

class ExportEditor : public QWidget, public PickerLineTarget {
    Q_OBJECT
public:
    // opener: the kind's list window (editable document) or the customer window (read-only);
    // request: the document it opens, or a new one (from the list only).
    ExportEditor(Tfrdm &dm, ExportKind kind, QWidget *opener, bool fromList, const OpenRequest &request);
    ~ExportEditor() override;

    ExportKind kind() const { return m_kind; }
    // "T" while the document may be changed, "F" while it is read-only.
    QString EditMode = QStringLiteral("T");
    QString docNo() const { return m_docNo; }
    Dataset *header() const { return m_header; }
    Dataset *lines() const { return m_lines; }
    DatasetModel *lineModel() const { return m_model; }
    Tfrdm &dm() const { return m_dm; }

    // ---- the line interface of the pickers
    // The key of the current line; empty when the grid has none.
    QString currentLineKey() const;
    // Whether a picker may write into the current line now.
    bool lineWritable() const;
    // Sets the named columns of the current line and posts it; unknown names are refused.
    void setCurrentLineFields(const QVariantMap &fields);
    // the same for the sample picker of the catalogue
    int pickerCallerCode() const override;
    bool pickerHasLine() const override;
    QString pickerLineKey() const override { return currentLineKey(); }
    QString pickerLineName() const override;
    bool pickerLineWritable() const override { return lineWritable(); }
    QString pickerDocNo() const override { return m_docNo; }
    bool pickerAddLine() override;
    void pickerLineAdded(const QString &key) override { m_addedLines << key; }
    void setPickerLineFields(const QVector<QPair<QString, QVariant>> &fields) override;
    bool pickerWrites(const std::function<void()> &write) override;

    // ---- handlers
    void FormShow();
    void Edit2Exit();       // the customer lookup
    void addLineClick();    // 添加
    void deleteLineClick(); // 删除
    void refreshClick();    // 刷新
    void postClick();       // 过帐
    void reverseClick();    // 冲数 (shipping document)
    void voidClick();       // 作废
    void copyClick();       // 转抄
    void convertClick();    // 转抄订单 / 转抄出货
    void quitClick();       // 退回
    void Edit12Enter();     // entry by company code or barcode
    void gridDblClick();    // the catalogue picker
    void openCustomerPicker();
    void openEmployeePicker();
    void openKeptSamplePicker(); // 到客户留底样品选取
    void openHistoryBrowser();   // 到历史报价选取 (quotation)
    void dateDblClick(QLineEdit *field);
    // A date field left: no date shows the text followed by "是无效日期!" and keeps the focus there.
    bool checkDateField(QLineEdit *field);
    QMenu *makePopup();

    // the boxes as the commands read them (a rate that is no number throws ConvertError)
    ExportBoxes boxes() const;
    QLineEdit *field(const QString &name) const { return m_edits.value(name); }

    // header fields, by role
    QLineEdit *Edit1, *Edit2, *Edit3, *Edit4, *Edit9, *Edit12, *Edit16;
    QLineEdit *dateEdit, *currencyEdit, *rateEdit;
    QLineEdit *outDateEdit = nullptr, *contractEdit = nullptr; // order: MaskEdit1, Edit10
    QLineEdit *tradeEdit = nullptr, *portEdit = nullptr;       // quotation: Edit38, Edit39
    QLineEdit *amountBox, *ssBox, *slBox, *mzBox, *zzBox, *tjBox;
    QLineEdit *netBox = nullptr; // shipping document: Edit7
    QLabel *amountLabel = nullptr;
    QToolBar *ToolBar1;
    QAction *addAction, *deleteAction, *refreshAction, *postAction,
        *reverseAction = nullptr, *voidAction, *printAction = nullptr, *copyAction, *convertAction = nullptr,
        *quitAction;
    QAction *customerOrderAction = nullptr, *factoryOrderAction = nullptr, *orderSheetAction = nullptr;
    QTabWidget *PageControl1;
    QWidget *firstPage;
    CustomerHistoryPage *historyPage;
    QuotePricePage *pricePage = nullptr;
    ShippingTermsPage *termsPage = nullptr;
    QTableView *DBGrid1;
    QStatusBar *StatusBar1;

    // Rights as applied at opening, tested by each handler.
    bool mayPost() const { return m_mayPost; }
    bool mayDelete() const { return m_mayDelete; }
    bool mayModify() const { return m_mayModify; }
    bool mayAmounts() const { return m_mayAmounts; }

    // A page saved what the operator typed into it (确定 of the terms page): a new document so
    // filled stays at 退回.
    void pageSaved();
    // Shows the first page (after 选取历史价, 取消 of the terms page).
    void showFirstPage();
    // Re-reads this document's header row and lines.
    void reloadDocument();
    void closeEditor();
    // Whether the operator typed anything since the editor showed or last stored the document (a
    // line written, a header box changed): what a print or an order sheet stores by 刷新 first.
    bool typedSinceStored() const;

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

public:
    // A handler (of the editor or of a page or sheet of it) that finds the document no longer as
    // read says so once and closes the editor instead of running; its writes hold the document.
    void guarded(const std::function<void()> &f) { m_watch.guarded(f); }

private:
    bool goneUnder() { return m_watch.goneUnder(); }
    void buildGrid();
    void applyRights();
    void setEditable(bool on);
    void fillFromHeader();
    void openLines(bool existing);
    void locateHeader();
    // The editor has read its document and may change it: from now on every write holds the
    // document as read (documentwatch.h).
    void holdAsRead();
    void showTotals(double amount, double hjss, double hjsl, double hjtj, double hjmz, double hjzz);
    // What 刷新 would make of the document, shown as it opens and stored by nothing.
    void showOpeningRecalc();
    // The header columns of the boxes the operator changed since shown or stored.
    QStringList changedColumns() const;
    void showRecalc(const ExportRecalcResult &r);
    void selectCustomerCode();
    void Edit2Changed();
    // The header boxes of the customer a code names; `entered`: the code was just typed or picked,
    // so the customer's currency and rate come with it.
    void fillCustomer(const ExportCustomer &cu, bool entered);
    void gridEnter();
    void moveGridCell(int row, int column);
    QSet<int> recalcColumns() const;
    QStringList lineTypeables(int row) const;
    void noteLinesAsRead();
    bool currentLineTyped() const;
    OperatorPrompts prompts();
    QLineEdit *addField(const QString &name, const QString &label, int row, int col, bool button = false);

    Tfrdm &m_dm;
    ExportKind m_kind;
    Dataset *m_header;
    Dataset *m_lines;
    DatasetModel *m_model;
    QPointer<QWidget> m_opener;
    QPointer<QWidget> m_customerPicker;
    bool m_customerPicked = false; // the code box was just written by the customer window
    bool m_fromList;
    QString m_docNo;
    bool m_allowClose = false;
    bool m_shown = false;
    bool m_recalcBusy = false;
    bool m_mayPost = true, m_mayDelete = true, m_mayModify = true, m_mayAmounts = true;
    bool m_mayCopy = true, m_mayConvert = true; // the target list takes a new document from this operator
    bool m_mayCustomers = true;
    QHash<QString, QLineEdit *> m_edits;
    HeaderTyping *m_typing = nullptr; // the new document's header, typed into or not
    HeaderTyping *m_changes = nullptr; // the boxes 退回 writes, changed since shown or stored
    QStringList m_addedLines;         // the lines this editor added: the blank ones go at closing
    QHash<QString, QStringList> m_linesAsRead; // each line's typeable values as this editor first read it
    bool m_stale = false;             // a line written since the figures were last stored
    bool m_partyPending = false;      // a new document's preset customer code, not looked up yet
    bool m_openedNew = false;         // the document was made by this editor's 新开单 (no copy since)
    QGridLayout *m_headGrid = nullptr, *m_footGrid = nullptr;
    QHash<QWidget *, QLabel *> m_labels;
    DocumentWatch m_watch;
};

// The editor of a kind (not yet shown), owned by its opener.
ExportEditor *createExportEditor(Tfrdm &dm, ExportKind kind, QWidget *opener, bool fromList,
                                 const OpenRequest &request);

} // namespace mx

#pragma once
// The editors of the money documents: one design over the shared header dataset AQoutlist (the
// list's current row, or the new document appended to it) and the line dataset AQoutdetail, in
// three configurations: receipt (a customer, the accounts that received), payment (a supplier,
// the accounts that paid) and transfer (the receiving account, the sending accounts with their
// currencies and rates).
#include "accounts/moneydocument.h"
#include "domestic/billkinds.h"
#include "kit/ui/documenteditor.h"
#include "shell/protocols.h"

#include <QHash>
#include <QSet>
#include <QWidget>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QStatusBar;
class QTableView;
class QToolBar;

namespace mx {

class Dataset;
class DatasetModel;
class HeaderTyping;
class Tfrdm;
struct OperatorPrompts;

class MoneyEditor : public DocumentEditorBase {
    Q_OBJECT
public:
    MoneyEditor(Tfrdm &dm, DocKind kind, QWidget *list, const OpenRequest &request);
    ~MoneyEditor() override;

    DocKind kind() const { return m_kind; }
    bool isTransfer() const { return m_kind == DocKind::Transfer; }
    void FormShow() override; // opening
    void Edit2Exit();         // leaving the party code: the lookup
    void addLineClick();      // 新增
    void deleteLineClick();   // 删除
    void refreshClick();      // 刷新
    void postClick();         // 过帐
    void reverseClick();      // 冲数
    void voidClick();         // 作废
    void printClick();        // 打印
    void quitClick();         // 退回
    void gridDblClick();      // the account picker
    // a code typed into the account cell of a line: looked up, taken as the picker takes it
    void typedAccount(int row, const QString &typed);
    void openPartyPicker();
    void openEmployeePicker();
    void Edit6DblClick();
    // The grid's pop-up menu, for the caller to show.
    QMenu *makePopup();
    // the grid's columns that recalculate when left
    QSet<int> recalcColumns() const;

    QToolBar *ToolBar1;
    QAction *ToolButton1, *ToolButton2, *ToolButton3, *ToolButton4, *ToolButton8, *ToolButton6, *ToolButton5,
        *ToolButton7;
    QLineEdit *Edit1, *Edit2, *Edit3, *Edit4, *Edit5, *Edit6, *Edit7, *Edit8, *Edit9, *Edit10, *Edit15,
        *Edit16;
    QComboBox *ComboBox2 = nullptr; // 币种 (receipt, transfer)
    QPlainTextEdit *Memo1;
    // whether the operator typed into the header of the new document opened
    bool headerTyped() const;
    QStatusBar *StatusBar1;
    QLabel *statusLeft, *statusRight;

protected:
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    HeaderTyping *m_typing = nullptr;
    // the boxes 退回 writes, changed since the editor showed or stored them
    HeaderTyping *m_edits = nullptr;
    // the header columns of the boxes changed since shown or stored
    QStringList changedColumns() const;
    void showRecalc(const MoneyRecalcResult &r);
    QStringList m_addedLines;    // the lines this editor added: the blank ones go at closing
    bool m_stale = false;        // a line written since the figures were last stored
    bool m_partyPending = false; // a new document's preset party code, not looked up yet
    void buildGrid();
    void applyRights();
    void setEditable(bool on);
    void fillFromHeader();
    void showTotals();
    void reloadLines(int row);
    MoneyBoxes boxes(bool checkDate = true) const;
    void gridEnter() override;
    void partyPicked() override;
    void linePicked() override;
    bool documentStored() override;
    void receiptGuard(const std::function<void()> &f);

    DocKind m_kind;
    bool m_openedNew = false; // opened by 新开单
    // the billdetail rights, tested by the handlers as well as by their buttons
    bool m_mayPost = true;  // h (the transfer also z): 过帐, 冲数
    bool m_mayPrint = true; // z: 打印
};

class Tfrgetdetail : public MoneyEditor {
    Q_OBJECT
public:
    Tfrgetdetail(Tfrdm &dm, QWidget *list, const OpenRequest &request)
        : MoneyEditor(dm, DocKind::Receipt, list, request) {}
};
class Tfrputdetail : public MoneyEditor {
    Q_OBJECT
public:
    Tfrputdetail(Tfrdm &dm, QWidget *list, const OpenRequest &request)
        : MoneyEditor(dm, DocKind::Payment, list, request) {}
};
class Tfrtrandetail : public MoneyEditor {
    Q_OBJECT
public:
    Tfrtrandetail(Tfrdm &dm, QWidget *list, const OpenRequest &request)
        : MoneyEditor(dm, DocKind::Transfer, list, request) {}
};

// The editor of a money kind with its list as owner (not yet shown).
MoneyEditor *createMoneyEditor(Tfrdm &dm, DocKind kind, QWidget *list, const OpenRequest &request);

} // namespace mx

#pragma once
// The editors of the five goods documents: one design over the shared header dataset AQoutlist
// (the list's current row, or the new document appended to it) and the line dataset AQoutdetail.
// The sales editor is the fullest member; the others differ by kind (party side, labels, fields).
#include "domestic/billkinds.h"
#include "domestic/recalc.h"
#include "kit/ui/documenteditor.h"
#include "kit/ui/pickerline.h"
#include "shell/protocols.h"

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
class QToolButton;

namespace mx {

class Dataset;
class DatasetModel;
class HeaderTyping;
class Tfrdm;
struct OperatorPrompts;

class DomesticEditor : public DocumentEditorBase, public PickerLineTarget {
    Q_OBJECT
public:
    DomesticEditor(Tfrdm &dm, DocKind kind, QWidget *list, const OpenRequest &request);
    ~DomesticEditor() override;

    DocKind kind() const { return m_kind; }
    bool customerSide() const { return isCustomerSide(m_kind); }
    void FormShow() override;                                  // opening
    void Edit2Exit();                                          // leaving the party code: the lookup
    void addLineClick();                                       // 新增
    void deleteLineClick();                                    // 删除
    void refreshClick();                                       // 刷新
    void postClick();                                          // 过帐
    void reverseClick();                                       // 冲数
    void voidClick();                                          // 作废
    void printClick();                                         // 打印
    void quitClick();                                          // 退回
    void Edit12Enter();                                        // entry by company code or barcode
    void gridDblClick();                                       // the sample picker's checks
    void chargeLine(const QString &sign, const QString &name); // purchase pop-up rows
    void rateChanged(bool discount);
    void rateLeft(QComboBox *box);
    void openPartyPicker();
    void openEmployeePicker();
    void openBankPicker();
    void openFreightPicker();
    void Edit6DblClick();
    // The grid's pop-up menu of the purchase editors (null for the others), for the caller to show.
    QMenu *makePopup();

    // the grid's columns that recalculate when left, and the columns hidden without the amounts right
    QSet<int> recalcColumns() const;

    // the sample picker writes the chosen sample into the current line through these
    int pickerCallerCode() const override;
    bool pickerHasLine() const override;
    QString pickerLineKey() const override;
    QString pickerLineName() const override;
    bool pickerLineWritable() const override;
    void setPickerLineFields(const QVector<QPair<QString, QVariant>> &fields) override;
    bool pickerWrites(const std::function<void()> &write) override;

    QToolBar *ToolBar1;
    QAction *ToolButton1, *ToolButton2, *ToolButton3, *ToolButton4, *ToolButton9, *ToolButton6, *ToolButton7,
        *ToolButton8, *ToolButton10 = nullptr, *ToolButton11;
    QLineEdit *Edit1, *Edit2, *Edit3, *Edit4, *Edit5, *Edit6, *Edit7, *Edit8, *Edit9, *Edit10, *Edit11,
        *Edit12, *Edit13, *Edit14, *Edit15, *Edit16, *Edit17, *Edit18 = nullptr, *Edit19 = nullptr;
    QToolButton *partyButton = nullptr; // "…" beside the party code (customer side)
    QComboBox *ComboBox1, *ComboBox2 = nullptr, *ComboBox3 = nullptr;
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
    bool boxesChanged() const;
    QStringList m_addedLines;     // the lines this editor added: the blank ones go at closing
    bool m_stale = false;         // a line written since the figures were last stored
    bool m_partyPending = false;  // a new document's preset party code, not looked up yet
    void buildGrid();
    void applyRights();
    void setEditable(bool on);
    void fillFromHeader();
    EditorState editorState() const;
    HeaderBoxes boxes() const;
    void showRecalc(const RecalcResult &r);
    void showTotals();
    void gridEnter() override;
    void partyPicked() override;
    bool documentStored() override;

    DocKind m_kind;
    bool m_filling = false;
    bool m_voided = false;
    bool m_openedNew = false; // opened by 新开单 (not a copy made since)
    // the billdetail rights, tested by the handlers as well as by their buttons
    bool m_mayPost = true;    // h: 过帐, 冲数
    bool m_mayPrint = true;   // z: 打印
    bool m_mayCopy = true;    // w: 转抄
    bool m_mayConvert = true; // a: 转抄到销售 makes a new sales document
    int m_lastColumn = -1;
};

class Tfroutdetail : public DomesticEditor {
    Q_OBJECT
public:
    Tfroutdetail(Tfrdm &dm, QWidget *list, const OpenRequest &request)
        : DomesticEditor(dm, DocKind::Sales, list, request) {}
};
class Tfrdhdetail : public DomesticEditor {
    Q_OBJECT
public:
    Tfrdhdetail(Tfrdm &dm, QWidget *list, const OpenRequest &request)
        : DomesticEditor(dm, DocKind::DomesticOrder, list, request) {}
};
class Tfroutbackdetail : public DomesticEditor {
    Q_OBJECT
public:
    Tfroutbackdetail(Tfrdm &dm, QWidget *list, const OpenRequest &request)
        : DomesticEditor(dm, DocKind::SalesReturn, list, request) {}
};
class Tfrindetail : public DomesticEditor {
    Q_OBJECT
public:
    Tfrindetail(Tfrdm &dm, QWidget *list, const OpenRequest &request)
        : DomesticEditor(dm, DocKind::Purchase, list, request) {}
};
class Tfrinbackdetail : public DomesticEditor {
    Q_OBJECT
public:
    Tfrinbackdetail(Tfrdm &dm, QWidget *list, const OpenRequest &request)
        : DomesticEditor(dm, DocKind::PurchaseReturn, list, request) {}
};

// The editor of a goods kind with its list as owner (not yet shown).
DomesticEditor *createDomesticEditor(Tfrdm &dm, DocKind kind, QWidget *list, const OpenRequest &request);

} // namespace mx

#pragma once
// The four opening windows (stock, cash/bank, customers, suppliers): a list with a search and a
// small dialog that edits the current row in place and steps through the list.
#include "accounts/opening.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class QAction;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;
class QToolBar;
class QGridLayout;

namespace mx {

class Dataset;
class DatasetModel;
class Tfrdm;
class OpeningEditDialog;
namespace report {
class Report;
}

class OpeningListWindow : public QWidget {
    Q_OBJECT
public:
    OpeningListWindow(Tfrdm &dm, Dataset *ds, const QString &className, const QString &caption, QWidget *owner);
    ~OpeningListWindow() override;

    Dataset *dataset() const { return m_ds; }
    Tfrdm &dm() const { return m_dm; }
    OpeningEditDialog *editDialog() const { return m_dialog; }

    void findClick();  // ToolButton6 查找
    void editClick();  // ToolButton1 修改
    void printClick(); // ToolButton5 打印
    void backClick();  // ToolButton15

    QToolBar *ToolBar1;
    QComboBox *ComboBox1;
    QLineEdit *Edit1;
    QAction *ToolButton6, *ToolButton1, *ToolButton5, *ToolButton15;
    QTableView *DBGrid1;
    // Shows a prepared print (tests replace the modal preview).
    std::function<void(report::Report &r, QWidget *parent)> preview;

    void dialogClosed();

protected:
    struct GridColumn {
        QString field;
        QString title;
    };
    void setGridColumns(const QList<GridColumn> &columns);
    void setFindOptions(const QStringList &items, const QString &current);
    QString currentField() const;
    virtual void runFind() = 0;
    virtual OpeningEditDialog *createEditor() = 0;
    virtual void print() {}
    // The stock window is blocked by its modal dialog instead of disabling itself.
    virtual bool disablesOnEdit() const { return true; }
    virtual bool postsOnClose() const { return true; }
    void guarded(const std::function<void()> &f);
    bool eventFilter(QObject *o, QEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void showEvent(QShowEvent *e) override;

    DatasetModel *m_model;

private:
    Tfrdm &m_dm;
    Dataset *m_ds;
    QString m_className;
    QPointer<QWidget> m_owner;
    QPointer<OpeningEditDialog> m_dialog;
    bool m_closing = false;
    bool m_placed = false;
};

// "产品资料_期初建帐"
class TFrproduct_b : public OpeningListWindow {
    Q_OBJECT
public:
    TFrproduct_b(Tfrdm &dm, QWidget *owner);

protected:
    void runFind() override;
    OpeningEditDialog *createEditor() override;
    void print() override;
    bool disablesOnEdit() const override { return false; }
    bool postsOnClose() const override { return false; }
    void showEvent(QShowEvent *e) override;

private:
    bool m_shown = false;
};

// "现金银行帐_期初建帐"
class TFrbank_b : public OpeningListWindow {
    Q_OBJECT
public:
    TFrbank_b(Tfrdm &dm, QWidget *owner);

protected:
    void runFind() override;
    OpeningEditDialog *createEditor() override;
};

// "客户_期初建帐" and "供应商_期初建帐"
class TFrcustomer_b : public OpeningListWindow {
    Q_OBJECT
public:
    TFrcustomer_b(Tfrdm &dm, QWidget *owner);

protected:
    void runFind() override;
    OpeningEditDialog *createEditor() override;
    void print() override;
};

class TFrprovider_b : public OpeningListWindow {
    Q_OBJECT
public:
    TFrprovider_b(Tfrdm &dm, QWidget *owner);

protected:
    void runFind() override;
    OpeningEditDialog *createEditor() override;
    void print() override;
};

// The dialog: boxes over the current row, 保存 writes them, 上一条 / 下一条 step.
class OpeningEditDialog : public QWidget {
    Q_OBJECT
public:
    OpeningEditDialog(OpeningListWindow *list, const QString &title);
    ~OpeningEditDialog() override;

    void formShow();
    void saveClick();  // Button1 保存
    void cancelClick(); // Button2 取消
    void priorClick(); // Button3 上一条
    void nextClick();  // Button4 下一条

    QPushButton *Button1, *Button2, *Button3, *Button4;

protected:
    // accepted: the characters the box takes beside Backspace; empty: anything.
    // A read-only box is shown, never written.
    QLineEdit *addBox(const QString &objectName, const QString &label, const QString &column, bool readOnly,
                      const QString &accepted, bool numeric, bool whole = false);
    // Enter in box from moves the focus to to.
    void setEnterTo(QWidget *from, QWidget *to) { m_enter.insert(from, to); }
    void setFocusBox(QLineEdit *e) { m_focusBox = e; }
    void finishLayout();
    // Enter walks the boxes in order and on to 保存; the last box has the focus; the layout is
    // finished.
    void finishWalkingTo(const QList<QLineEdit *> &boxes);
    // The four boxes of a party's opening value: code, name and telephone shown, the value typed.
    void addPartyBoxes(QLineEdit *&code, QLineEdit *&name, QLineEdit *&tel, QLineEdit *&value);
    // The stock dialog's conversions when a box is left.
    virtual void boxLeft(QLineEdit *) {}
    // after the boxes were filled from the row
    virtual void boxesShown() {}
    bool eventFilter(QObject *o, QEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void guarded(const std::function<void()> &f);
    OpeningListWindow *list() const { return m_list; }

private:
    struct Box {
        QLineEdit *edit;
        QString column;
        QString accepted;
        bool numeric;
        bool whole;
    };
    void loadBoxes();
    QStringList writtenColumns() const;
    QList<QWidget *> controls() const;

    OpeningListWindow *m_list;
    QList<Box> m_boxes;
    QHash<QWidget *, QWidget *> m_enter;
    QLineEdit *m_focusBox = nullptr;
    QGridLayout *m_grid;
    OpeningRead m_read; // the row as the boxes show it
    bool m_closed = false;
};

class Tfrproductedit_b : public OpeningEditDialog {
    Q_OBJECT
public:
    explicit Tfrproductedit_b(OpeningListWindow *list);
    QLineEdit *Edit1, *Edit2, *Edit3, *Edit4, *Edit5; // 货号 品名 外箱装量 期初箱数 期初库存量
    void edit4Exit();
    void edit5Exit();

protected:
    void boxLeft(QLineEdit *e) override;
    void boxesShown() override;

private:
    bool m_cartonsChanged = false, m_quantityChanged = false; // since shown or last converted
};

class Tfrbankedit_b : public OpeningEditDialog {
    Q_OBJECT
public:
    explicit Tfrbankedit_b(OpeningListWindow *list);
    QLineEdit *Edit1, *Edit2, *Edit3, *Edit4; // 编号 名称 帐号 期初值
};

class Tfrcustomeredit_b : public OpeningEditDialog {
    Q_OBJECT
public:
    explicit Tfrcustomeredit_b(OpeningListWindow *list);
    QLineEdit *Edit1, *Edit2, *Edit3, *Edit4; // 编号 名称 电话 期初值
};

class Tfrprovideredit_b : public OpeningEditDialog {
    Q_OBJECT
public:
    explicit Tfrprovideredit_b(OpeningListWindow *list);
    QLineEdit *Edit1, *Edit2, *Edit3, *Edit4;
};

} // namespace mx

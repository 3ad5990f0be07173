#pragma once
#include <QDate>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include "kit/masterrecord.h"

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QToolBar;

namespace mx {

class DatasetModel;
class TFrcustomer;
class TFrjsb;

// The page "联系记事本" of the customer window: the current customer's contact log.
class CustomerContactPage : public QWidget {
    Q_OBJECT
public:
    explicit CustomerContactPage(TFrcustomer *customers);

    // Lists the current customer's entries (nothing while the customer list is empty).
    void requery();
    void addClick();    // " 新增 "
    void editClick();   // 修改, the grid's double click
    void deleteClick(); // 删除
    void findClick();   // 查找, every change of the search text
    void addReminderClick();
    void cancelReminderClick();
    TFrjsb *editor() const;
    // The customer rights: 新增 a, 修改 and the reminders w, 删除 d.
    void applyRights();

    QToolBar *ToolBar1;
    QAction *ToolButton1, *ToolButton2, *ToolButton3, *ToolButton6, *ToolButton15;
    QAction *N1, *N2; // 加入提醒 取消提醒
    QComboBox *ComboBox1;
    QLineEdit *Edit1;
    QTableView *DBGrid1;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void openEditor(bool adding);
    bool dateItemChosen() const;
    QVariant currentKey() const;
    TFrcustomer *m_customers;
    DatasetModel *m_model;
    QPointer<QWidget> m_editor; // the editor frees itself when closed
};

// "客户联系记录": adds and changes the entries of the current customer's contact log.
class TFrjsb : public QWidget {
    Q_OBJECT
public:
    // adding: the editor starts a new entry; else it shows the list's current entry.
    TFrjsb(TFrcustomer *customers, CustomerContactPage *page, bool adding);

    void formShow();
    // 保存 adds an entry (添加, or opened by 新增) rather than changing the one shown
    bool adding() const { return m_adding; }
    void addClick();   // 添加
    void saveClick();  // 保存
    void priorClick(); // 上一条
    void nextClick();  // 下一条
    bool feedbackExit();

    QLineEdit *MaskEdit1, *MaskEdit2; // 联系日期 反馈日期
    QLineEdit *Edit1;                 // 主题
    QDateEdit *DateTimePicker1;       // 下次联系时间
    QPlainTextEdit *Memo1, *Memo2, *Memo3;
    QLineEdit *Edit2; // 客户代码
    QCheckBox *CheckBox1;
    QPushButton *Button1, *Button2, *Button3, *Button4, *Button5;

protected:
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showCurrent();
    void move(bool forward);
    QDate nextDate() const; // invalid while the picker shows no date
    void setNextDate(const QDate &d);
    void applyRights();
    void clearForNew();
    TFrcustomer *m_customers;
    CustomerContactPage *m_page;
    bool m_adding;  // 保存 adds an entry rather than changing m_key
    QVariant m_key; // intid of the entry shown; saved to that entry whatever the list's row is now
    RowRead m_read; // the entry as shown, which the save compares
};

} // namespace mx

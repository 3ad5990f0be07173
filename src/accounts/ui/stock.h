#pragma once
// The stock window (库存盘点, 库存盈亏表, 库存资产表) and its counting dialog.
#include "admin/period.h"

#include <QDialog>
#include <QHash>
#include <QSet>
#include <QWidget>
#include <functional>

class QAction;
class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableView;
class QToolBar;

namespace mx::report {
class Tfrrproduct;
}

namespace mx {

class Dataset;
class DatasetModel;
class MarkColumn;
class Tfrdm;

class TFrproductp : public QWidget {
    Q_OBJECT
public:
    TFrproductp(Tfrdm &dm, const StockView &view, QWidget *owner);
    ~TFrproductp() override;

    int mode() const { return m_view.callerCode; }
    DatasetModel *model() const { return m_model; }

    void ToolButton6Click(); // 查找
    void ToolButton7Click(); // 打印
    void ToolButton2Click(); // 盘点录入
    void ToolButton15Click(); // 退出
    void N6Click();          // 清除选择标记
    void N5Click();          // 选择所有商品
    void N1Click();          // 显示所选商品
    void ToggleBoolCell();

    // Shows the sheet of 打印 (the modal preview unless a test replaces it).
    static std::function<void(QWidget *, report::Tfrrproduct &)> previewHook;

    QToolBar *ToolBar1;
    QComboBox *ComboBox1;
    QLineEdit *Edit1;
    QAction *ToolButton6, *ToolButton7, *ToolButton2, *ToolButton15;
    QTableView *DBGrid1;
    QMenu *PopupMenu1;

protected:
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void guarded(const std::function<void()> &f);

    Tfrdm &m_dm;
    StockView m_view;
    QStringList m_hidden; // the columns the operator's rights hide, in the grid and the print
    Dataset *m_ds;
    DatasetModel *m_model;
    MarkColumn *m_mark;
    QWidget *m_owner;
};

class Tfrproductpedit : public QDialog {
    Q_OBJECT
public:
    Tfrproductpedit(Dataset *list, QWidget *parent);
    ~Tfrproductpedit() override;

    void FormShow();
    void Button1Click(); // 保存
    void Button2Click(); // 取消
    void Button3Click(); // 上一条
    void Button4Click(); // 下一条
    void Edit4Exit();
    void Edit5Exit();

    QLineEdit *Edit1, *Edit2, *Edit3, *Edit4, *Edit5;
    QPushButton *Button1, *Button2, *Button3, *Button4;

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void guarded(const std::function<void()> &f);
    // a count box's text to save: the stored count itself while the box shows it untouched
    QString countToSave(QLineEdit *box, const char *column) const;
    Dataset *m_ds;
    QHash<QLineEdit *, QString> m_shownText; // the count boxes as shown
    QSet<QLineEdit *> m_typed;               // the count boxes typed into since shown
};

} // namespace mx

#pragma once
#include "catalogue/ui/picturefile.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QMenu;
class QModelIndex;
class QTableView;
class QToolBar;

namespace mx {

namespace report {
class Report;
}
class Dataset;

class GroupTreeView;
class TFrcustomer;

// "客户留底样品": the current customer's kept samples beside the sample group tree; marks, finds,
// prints, pictures, the import from the catalogue and, for an export editor that opened the
// customer window, the write of samples into its lines.
class CustomerSamplePage : public QWidget {
    Q_OBJECT
public:
    explicit CustomerSamplePage(TFrcustomer *customers);

    Dataset *list() const;
    // The current customer's samples (nothing while the customer list is empty).
    void requery();
    void applyRights();
    // 报价单 and 显示被选样品图片 print prices: the catalogue's rule for its price prints, unless the
    // editor that opened the window as its picker hides prices.
    bool mayPrintPrices() const;
    // The line columns the window's opener hides from the operator (none in menu mode), and whether
    // they are prices.
    QStringList openerHides() const;
    bool openerHidesPrices() const;
    void windowClosing();

    void tv_prozbClick();     // the group click
    void ToolButton1Click();  // 新增组
    void ToolButton2Click();  // 删除组
    void ToolButton3Click();  // 改组名
    void ToolButton4Click();  // 转移组
    void ToolButton5Click();  // 导入
    void ToolButton7Click();  // 明细
    void ToolButton8Click();  // 删除
    void ToolButton12Click(); // 查找
    void ToolButton13Click(); // 超级查找
    void ToolButton14Click(); // 报价单
    void CheckBox2Click();    // 分组表
    void DBGrid2CellClick(const QModelIndex &index);
    void DBGrid2DblClick();
    void selectAllClick();   // 选择全部样品
    void clearMarksClick();  // 清除选中标记
    void showMarkedClick();  // 显示选中样品
    void printPicturesClick(); // 显示被选样品图片
    void exportPicturesClick(); // 导出选中样品图片
    // 将选中样品导入报价单 (53) / 订货单 (10) / 出口单证 (51)
    void importMarkedClick(int code);
    void closePicture();
    bool pictureOpen() const { return m_picture; }

    QToolBar *ToolBar1;
    QAction *ToolButton1, *ToolButton2, *ToolButton3, *ToolButton4, *ToolButton5, *ToolButton7, *ToolButton8;
    QAction *ToolButton12, *ToolButton13, *ToolButton14, *ToolButton15;
    QCheckBox *CheckBox2;
    QComboBox *ComboBox1;
    QLineEdit *Edit1;
    GroupTreeView *tv_zb;
    QTableView *DBGrid2;
    QMenu *PopupMenu1;
    QAction *N1, *N2, *N3, *N4, *N5, *N6, *N7, *N8;

    // What the page hands to the preview and the picture export's folder dialog; tests replace them.
    std::function<void(report::Report &r, QWidget *parent)> preview;
    std::function<QString(QWidget *)> chooseExportFile;

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void pictureClosed();
    bool customerListEmpty() const;
    bool sampleListEmpty() const;
    QString customerKey() const;
    void showCount(const QString &label);
    void setGroupsVisible(bool on);
    void printFile(const QString &file);
    TFrcustomer *m_customers;
    Dataset *m_list; // the kept samples the page shows
    QPointer<FloatingPicture> m_picture;
    bool m_groupsOption = true;
};

} // namespace mx

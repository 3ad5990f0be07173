#pragma once
#include "kit/ui/masterlist.h"

#include <QDate>
#include <functional>

class QCheckBox;
class QLabel;
class QSplitter;
class QTabWidget;

namespace mx {

namespace report {
class Report;
}
class CustomerAttachPage;
class CustomerContactPage;
class CustomerDocsPage;
class CustomerSamplePage;
class GroupTreeView;

// "客户资料": the customers by group, with their find, commands and printing; opened by a document or
// summary with a caller code it is the customer picker.
class TFrcustomer : public MasterListWindow {
    Q_OBJECT
public:
    TFrcustomer(Tfrdm &dm, QWidget *owner);
    // A picker with rows of its own (`rows`, which it takes), so that no other customer window
    // can move or close the rows it picks from.
    TFrcustomer(Tfrdm &dm, QWidget *owner, Dataset *rows, int callerCode = 0);

    GroupTreeView *tv_zb;
    QAction *ToolButton9, *ToolButton10, *ToolButton11, *ToolButton12; // 新增组 删除组 改组名 转移组
    QAction *ToolButton16, *ToolButton17, *ToolButton18;                // 打印 月报表 年报表
    QCheckBox *CheckBox1;                                              // 分组表
    QTabWidget *PageControl1 = nullptr;
    CustomerSamplePage *TabSheet1;  // 客户留底样品
    CustomerDocsPage *TabSheet2, *TabSheet3, *TabSheet4; // 历史报价单 历史订货单 历史出口单证
    CustomerContactPage *TabSheet5; // 联系记事本
    CustomerAttachPage *TabSheet6;  // 相关附件
    QLabel *StatusPanel0, *StatusPanel1;

    // The customer group click: the list shows the clicked group's subtree.
    Q_INVOKABLE void tv_zbClick();
    // The sample group click of the samples page (the group move dialog runs it when it closes).
    Q_INVOKABLE void tv_prozbClick();
    // 查找 (also on leaving the search text and at showing).
    void customerFind();
    // " 新增 "
    void addCustomerClick();
    void printClick();
    void addGroupClick();    // 新增组
    void deleteGroupClick(); // 删除组
    void renameGroupClick(); // 改组名
    // 转移组: after the refusals the customer group move dialog, with this window disabled.
    void moveGroupClick();
    // After the editor saved: the saved customer's group is shown and the saved customer made current.
    void showSavedCustomer(const QString &groupName, const QString &key);
    // 月报表 / 年报表: the receivables of the customers the operator may see.
    void showStatement(bool month);
    // The page showing re-reads its list for the current customer (when that changed or `force`).
    void followCustomer(bool force = false);
    QString localPictureFolder() const { return m_localPictureFolder; }
    QString hostPictureFolder() const { return m_hostPictureFolder; }

    // The preview of the statements (tests look at the report instead) and the day they are printed.
    std::function<void(report::Report &r, QWidget *parent)> preview;
    std::function<QDate()> today = [] { return QDate::currentDate(); };

    // Whether the customer group tree is on (option custlevel).
    bool groupsShown() const { return m_groupsShown; }
    // The customer view right: without it (a picker of an editor) the window lists customers to pick,
    // and shows and writes nothing else of them.
    bool mayView() const;

protected:
    MasterEditDialog *createEditor() override;
    PickTarget pickTarget(int callerCode) const override;
    void pickIntoLine() override;
    void pickInMenuMode() override;
    void deleteCurrentRow() override;
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void groupClicked(bool found);
    void pageChanged();
    void showCount();
    void applyRights();
    void setGroupsVisible(bool on);

    bool m_shown = false;
    bool m_closing = false;
    bool m_groupsShown = true;
    QString m_localPictureFolder, m_hostPictureFolder;
    QString m_pageCustomer; // the customer the page showing was read for
    QWidget *m_lastPage = nullptr;
};

} // namespace mx

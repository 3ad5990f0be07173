#pragma once
#include <QPointer>
#include <QWidget>

class QAction;
class QMenu;
class QTableView;
class QToolBar;

namespace mx {

class Dataset;
class DatasetModel;
class TFropadd;
class Tfropedit;
class Tfroprights;
class Tfrdm;

// "操作员管理": the operators. The administrator adds and deletes them and sets their rights;
// everyone changes his own password and name.
class Tfropcrl : public QWidget {
    Q_OBJECT
public:
    // The list and its two dialogs are owned by the main window (may be null).
    Tfropcrl(Tfrdm &dm, QWidget *mainWindow = nullptr);
    ~Tfropcrl() override;

    void addClick();      // 新增
    void deleteClick();   // 删除
    void passwordClick(); // 修改密码, 修改 and the grid's double click
    void rightsClick();   // 权限设置
    void backClick();     // 退回

    TFropadd *addDialog() const;
    Tfropedit *passwordDialog() const;
    Tfroprights *rightsWindow() const;
    Dataset *operators() const { return m_ds; }

    QToolBar *ToolBar1;
    QAction *ToolAdd, *ToolDelete, *ToolPassword, *ToolRights, *ToolBack;
    QTableView *DBGrid1;
    QMenu *PopupMenu1;

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void dialogClosed();

    Tfrdm &m_dm;
    QPointer<QWidget> m_main;
    Dataset *m_ds;
    DatasetModel *m_model;
    QPointer<TFropadd> m_add;
    QPointer<Tfropedit> m_edit;
    QPointer<Tfroprights> m_rights;
};

} // namespace mx

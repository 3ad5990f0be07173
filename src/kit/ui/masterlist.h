#pragma once
// The master list window and its edit dialog: one design for every master table. Opened from the
// menu (caller code 0) the list maintains the table; opened by a document or summary with a caller
// code it is a picker whose 选中 writes the chosen row into the caller and closes.
#include "admin/rights.h"
#include "kit/masterrecord.h"

#include <QList>
#include <QMap>
#include <QPointer>
#include <QWidget>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QTableView;
class QToolBar;
class QGridLayout;

namespace mx {

class Dataset;
class DatasetModel;
class MasterEditDialog;
class Tfrdm;

class MasterListWindow : public QWidget {
    Q_OBJECT
public:
    struct GridColumn {
        QString field;
        QString title;
    };
    // owner: the main window (menu mode) or the calling editor (picker mode), which hands over the
    // caller code it opens its pickers with; the window keeps that code for its whole life.
    MasterListWindow(Tfrdm &dm, Dataset *ds, const MasterKind &kind, const QString &className, QWidget *owner,
                     int callerCode = 0);
    ~MasterListWindow() override;

    Dataset *dataset() const { return m_ds; }
    Tfrdm &dm() const { return m_dm; }
    const MasterKind &kind() const { return m_kind; }
    QString className() const { return m_className; }
    MasterEditDialog *editDialog() const { return m_dialog; }
    // Whose field or line a pick goes to (0: opened from the menu).
    int callerCode() const { return m_callerCode; }

    void addClick();    // ToolButton1 新增 / 添加
    void editClick();   // ToolButton2 修改
    void deleteClick(); // ToolButton3 删除
    void findClick();   // ToolButton6 查找
    void pickClick();   // ToolButton7 选中, the grid's double click
    void backClick();   // ToolButton15 退出 / 返回

    QToolBar *ToolBar1;
    QAction *ToolButton1, *ToolButton2, *ToolButton3, *ToolButton6, *ToolButton7, *ToolButton15;
    QComboBox *ComboBox1;
    QLineEdit *Edit1;
    QTableView *DBGrid1;
    QStatusBar *StatusBar1;

    // Sets the dataset's current row and the grid's current cell (tests and the dialog's navigation).
    void setCurrentColumn(int column);
    // Places a dialog this window opens: centred on the main window, or on the screen.
    void placeDialog(QWidget *dialog, bool onScreen = false);

    // The table-rights key the window follows ("" : none). Every way into a command (button, pop-up
    // item, key, double click) ends in a handler that tests the right itself.
    QString rightsKey() const { return m_rightsKey; }
    // The table right, and for the writing flags the menu right of the list too: a list a document
    // opens as a picker writes only where its own menu item would let the operator in.
    bool hasRight(Right flag) const;
    // The menu item that opens the list ("" : none) and whether the operator can reach it.
    QString menuKey() const { return m_menuKey; }
    bool menuAllows() const;

protected:
    void setRightsKey(const QString &key) { m_rightsKey = key; }
    void setMenuKey(const QString &key) { m_menuKey = key; }
    // 新增, 修改 and 删除 enabled as the rights say (at show; members add their own buttons).
    void applyWriteRights();
    void setGridColumns(const QList<GridColumn> &columns);
    void setFindOptions(const QStringList &items, const QString &current);
    // The column an empty option searches: the selected grid column itself.
    virtual QString fallbackColumn() const;
    virtual QStringList fallbackColumns() const { return {}; }
    virtual MasterEditDialog *createEditor() = 0;
    virtual PickTarget pickTarget(int callerCode) const = 0;
    // Writes a Line target (the account picker); default none.
    virtual void pickIntoLine() {}
    // 选中 on a list opened from the menu: a silent stop here; members may open the dialog instead.
    virtual void pickInMenuMode();
    // Removes the current row (members that delete dependent rows do it in one transaction).
    virtual void deleteCurrentRow();
    void closeEvent(QCloseEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void guarded(const std::function<void()> &f);

    DatasetModel *m_model;

private:
    // The dialog adds a row, or changes the row rowKey (the list's current row).
    void openEditor(bool newRecord, const QString &rowKey);
    void dialogClosed();

    Tfrdm &m_dm;
    Dataset *m_ds;
    const MasterKind &m_kind;
    QString m_className;
    QString m_rightsKey;
    QString m_menuKey;
    QPointer<QWidget> m_owner;
    QPointer<MasterEditDialog> m_dialog;
    bool m_closing = false;
    int m_callerCode = 0;
    bool m_placed = false;
    bool m_modifyCommand = false; // the dialog is being opened by the 修改 button
    friend class MasterEditDialog;
};

// The edit dialog: one row of the list window's dataset, added or changed.
class MasterEditDialog : public QWidget {
    Q_OBJECT
public:
    enum class Keys { Any, Digits, Phone, Signed };
    MasterEditDialog(MasterListWindow *list, const QString &title, bool hasModifyBox);
    ~MasterEditDialog() override;

    MasterListWindow *list() const { return m_list; }

    void formShow();
    void saveClick();   // Button1 保存
    void newClick();    // Button2 新增
    void firstClick();  // BitBtn1 首记录
    void priorClick();  // BitBtn3 上一条
    void nextClick();   // BitBtn4 下一条
    void lastClick();   // BitBtn2 末记录
    void modifyToggled(); // CheckBox1 修改

    QCheckBox *CheckBox1 = nullptr; // 修改 (not on every member)
    QCheckBox *CheckBox2;           // 新增时复制上一记录
    QPushButton *Button1, *Button2, *Button5;
    QPushButton *BitBtn1, *BitBtn2, *BitBtn3, *BitBtn4;
    QLineEdit *codeEdit() const { return m_code; }
    QLineEdit *nameEdit() const { return m_name; }
    // The dialog's rights: its own key (provider and customer dialogs) or else its list's, and the
    // list's menu right for every writing flag.
    bool hasRight(Right flag) const;
    // 保存 follows the mode: a new row needs a, a stored row w.
    bool mayStore() const;
    // Something typed or chosen since the dialog last showed or saved a row.
    bool hasUnsavedChanges() const;
    // Centred on the screen rather than on the main window.
    virtual bool centredOnScreen() const { return false; }
    // The dialog's own mode and row, handed over by its list and moved on by its saves and moves:
    // whether 保存 adds a row, and the key of the row it changes.
    bool newRecord() const { return m_newRecord; }
    QString rowKey() const { return m_rowKey; }

protected:
    void setRightsKey(const QString &key) { m_rightsKey = key; }
    // A labelled edit for a column (empty column: shown only). The first "id" edit is the code,
    // the first "name" edit the name.
    QLineEdit *addEdit(const QString &objectName, const QString &label, const QString &column, Keys keys);
    QComboBox *addCombo(const QString &objectName, const QString &label, const QString &column);
    // The Enter chain, ending at a button.
    void setChain(const QList<QWidget *> &chain);
    // Called at the start of formShow (the account dialog refills its currency box).
    virtual void prepare() {}
    // Opened by the list's 修改 button (not by 选中 or a double click): whether the dialog starts
    // with 修改 ticked (the operator came to change the row).
    virtual bool unlockWhenOpenedToModify() const { return false; }
    // The dialog's boxes that its key's amounts right hides from the operator (the rights policy's
    // rule of the dialog, by the fields the boxes are marked with); none while he holds the right.
    QList<QWidget *> hiddenFigures() const;
    // A control shown but never saved (a balance): not part of what the close compares.
    void markShownOnly(QWidget *w);
    // What is on the form now becomes the unchanged state the close compares with.
    void takeSnapshot();
    // The buttons and fields as the rights allow in the current mode.
    virtual void applyRights();
    // After a save of the dialog's own: the row is a stored one now.
    void rowSaved();
    // The row a save added is the row the next 保存 changes.
    void setRowKey(const QString &key) { m_rowKey = key; }
    // Defaults of a new row beside the code proposal.
    virtual void setDefaults() {}
    // Controls shown but not saved, loaded from the row.
    virtual void loadShown() {}
    // The columns the save writes, compared at the save with what the dialog read (by default the
    // columns of the fields).
    virtual QStringList savedColumns() const;
    // The row as the dialog read it when it showed it, for its save to compare.
    const RowRead &rowRead() const { return m_read; }
    // The row read again after a save of its own, for the next save to compare.
    void rereadRow(const QString &key);
    void closeEvent(QCloseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    struct FieldDef {
        QWidget *widget;
        QString column;
    };
    void clearFields(bool keepValues);
    void loadFields();
    void setEditable(bool on);
    void navigate(int how);
    QVariantMap values() const;

    MasterListWindow *m_list;
    bool m_newRecord = false;
    QString m_rowKey;
    QString m_rightsKey;
    QGridLayout *m_grid;
    int m_rows = 0;
    QList<FieldDef> m_fields;
    QLineEdit *m_code = nullptr;
    QLineEdit *m_name = nullptr;
    RowRead m_read;
    QList<QWidget *> m_shownOnly;
    QMap<QObject *, QString> m_snapshot;
    bool m_shown = false;
    friend class MasterListWindow;
};

} // namespace mx

#pragma once
#include "catalogue/catalogueactions.h"
#include "find.h"
#include "img.h"

#include <QPointer>
#include <QWidget>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QModelIndex;
class QTableView;
class QToolBar;

namespace mx {

class Dataset;
class DatasetModel;
class GroupTreeView;
class Tfrdm;

// Window names the catalogue opens through the command table, so that it works once they exist.
inline const QString kSampleEditorCommand = QStringLiteral("Tfrkcspdetail");
inline const QString kSampleViewerCommand = QStringLiteral("Tfrkcspdetail.view");
inline const QString kManufacturerSampleEditorCommand = QStringLiteral("Tfrproductedit");

// "样品资料": the sample catalogue with its group tree. From the menu (caller code 0) and from the
// manufacturer window's 产品资料 (13) it keeps the samples; opened by an editor it is the sample
// picker, whose double click writes the chosen sample into the editor's current line. The opener
// hands over its caller code.
class TFrkcsp;
// The rows a window of the catalogue acts on: the catalogue's own, its picture browser's and its
// sample editor's are the catalogue's that opened them; any other window's the data module's list.
Dataset *catalogueRowsOf(const QWidget *w, Tfrdm &dm);

class TFrkcsp : public QWidget {
    Q_OBJECT
public:
    TFrkcsp(Tfrdm &dm, QWidget *owner, int callerCode = 0);
    ~TFrkcsp() override;

    Dataset *list() const;
    Tfrdm &dm() const { return m_dm; }

    void FormShow();
    void findClick();       // 查找 (also Enter in the search text)
    void ComboBox1Change(); // the field chooser
    void Edit1DblClick();   // the date picker for 登录日期
    Q_INVOKABLE void tv_zbClick();
    void addGroupClick();    // 新增组
    void deleteGroupClick(); // 删除组
    void renameGroupClick(); // 改组名
    void moveGroupClick();   // 转移组
    void addClick();         // 新增
    void detailClick();      // 明细
    void deleteClick();      // 删除
    void superFindClick();   // 超级查找, 多功能查找
    void exportClick();      // 导出
    void CheckBox1Click();   // 分组表
    void priceToggleClick(); // 进货价显示/隐藏
    void browseClick();      // 浏览样品图像
    void DBGrid1CellClick(const QModelIndex &index);
    void DBGrid1DblClick(); // the picker's return
    void backClick();       // 返回
    // Shown again for another export editor: its double click and imports write into that one.
    void pickFor(QWidget *editor, int callerCode) {
        m_picker = editor;
        m_pickerCode = callerCode;
    }
    QWidget *pickerOpener() const { return m_picker ? m_picker.data() : m_opener.data(); }
    // The caller code of the window it picks for, passed by that window when it opened or showed
    // the catalogue. When the window it was
    // shown again for has gone, it picks for its opener again.
    int callerCode() const { return m_picker ? m_pickerCode : m_callerCode; }

    void closePicture();
    Tfrimg *picture() const { return m_picture; }
    Tfrfind *searchDialog() const { return m_find; }
    CatalogueRights rights() const { return m_rights; }
    bool columnShown(const QString &field) const;
    QString countText() const;

    QMenuBar *MainMenu1;
    QToolBar *ToolBar1;
    QAction *ToolButton1, *ToolButton2, *ToolButton3, *ToolButton4, *ToolButton5, *ToolButton6, *ToolButton7,
        *ToolButton11, *ToolButton12, *ToolButton13, *ToolButton14;
    QCheckBox *CheckBox1;
    QComboBox *ComboBox1, *ComboBox2;
    QLineEdit *Edit1;
    GroupTreeView *tv_zb;
    QTableView *DBGrid1;
    QLabel *StatusPanel0, *StatusPanel1, *StatusPanel2;
    // menu items this window runs itself, and the ones that follow the rights
    QAction *N_multiFind, *N_priceToggle, *N_browse, *N_stockCartons, *N_deleteMarked;
    QAction *N_importPictures; // 批量导入图片到选中样品
    QAction *N_importCustomer = nullptr; // 将选中样品导入客户样品
    QList<QAction *> printItems;
    QList<QAction *> designItems; // 设计客户报价单, 设计内部报价单: their designer previews the prices
    QList<QAction *> restoreItems; // 恢复客户报价单默认样式, 恢复内部报价单默认样式: the administrator's

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void buildMenu();
    void buildToolBar();
    void buildGrid();
    void applyRights();
    void setColumnShown(const QString &field, bool shown);
    void updateCount(const QString &label, QLabel *panel);
    void guarded(const std::function<void()> &f);
    bool listEmpty() const;
    bool openSampleEditor(bool adding);
    // a menu item of the batch actions, prints and exports, run through the command table by name
    QAction *linkedItem(QMenu *menu, const QString &caption);

    Tfrdm &m_dm;
    // the window's own rows, read as Aqkcsp: no other window moves, closes or re-points them
    Dataset *m_list;
    QPointer<QWidget> m_opener;
    QPointer<QWidget> m_picker; // the editor whose line a double click writes; the opener until set
    DatasetModel *m_model = nullptr;
    QPointer<Tfrimg> m_picture;
    QPointer<Tfrfind> m_find;
    CatalogueRights m_rights;
    bool m_shown = false;
    bool m_closing = false;
    int m_callerCode = 0; // its opener's
    int m_pickerCode = 0; // m_picker's
};

} // namespace mx

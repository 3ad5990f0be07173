#pragma once
#include "kit/ui/masterlist.h"
#include "shell/protocols.h"

#include <QDate>
#include <functional>

class QCheckBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QTabWidget;

namespace mx {

namespace report {
class Report;
}
class GroupTreeView;

// "厂家资料": the manufacturers, with the chosen manufacturer's samples and the sample group tree in
// the lower tab "厂家样品". From the menu it keeps the table; opened by a purchase, purchase-return or
// payment editor, a manufacturer summary or statement, or a sample editor it is the manufacturer picker.
class TFrprovider : public MasterListWindow {
    Q_OBJECT
public:
    TFrprovider(Tfrdm &dm, QWidget *owner);
    // A picker on rows of its own (made by ownRows), which it takes over.
    TFrprovider(Tfrdm &dm, QWidget *owner, Dataset *rows, int callerCode = 0);
    ~TFrprovider() override;

    // Windows of other parts of the catalogue that this window opens; unset: the command stops
    // after its checks.
    struct Links {
        // the catalogue on this manufacturer's samples (产品资料), with the manufacturer's code
        std::function<void(TFrprovider *, const QString &providerId)> openCatalogue;
        // the manufacturer's sample editor (新增 / 明细 of the samples tab)
        std::function<void(TFrprovider *, const OpenRequest &)> openSampleEditor;
        // 超级查找
        std::function<void(TFrprovider *)> openSearch;
        // the picture preview of the current sample, and closing it
        std::function<void(TFrprovider *)> showPicture;
        std::function<void(TFrprovider *)> closePicture;
    };
    static Links &links();

    // the list
    void ToolButton6Click();  // 查找
    void N1Click();           // 产品资料 / 进入该厂家的产品资料
    void ToolButton5Click();  // 打印
    void ToolButton26Click(); // 月报表
    void ToolButton27Click(); // 年报表
    void DBGrid1CellClick();

    // the samples tab
    Q_INVOKABLE void tv_zbClick();
    void ToolButton11Click(); // 新增组
    void ToolButton12Click(); // 删除组
    void ToolButton13Click(); // 改组名
    void ToolButton14Click(); // 转移组
    void ToolButton16Click(); // 新增
    void ToolButton17Click(); // 明细
    void ToolButton18Click(); // 删除
    void ToolButton22Click(); // 查找
    void ToolButton23Click(); // 超级查找
    void CheckBox1Click();    // 分组表
    void DBGrid2CellClick(const QModelIndex &index);
    void DBGrid2DblClick();

    QString currentProviderKey() const;
    // the manufacturer whose samples the samples tab lists
    QString samplesProvider() const { return m_tabProvider; }
    // the samples tab's rows, which its sample editor, picture and search act on
    Dataset *samples() const { return m_samples; }
    // panel 1 of the status bar
    QString countText() const;
    // "样品记录数:" with the rows of the samples list (after a sample editor's save)
    void showSampleCount();

    QAction *ToolButton4, *ToolButton5, *ToolButton26, *ToolButton27;
    QMenu *PopupMenu1;
    QAction *N1;
    QTabWidget *PageControl1;
    QToolBar *ToolBar2;
    QAction *ToolButton11, *ToolButton12, *ToolButton13, *ToolButton14, *ToolButton16, *ToolButton17,
        *ToolButton18, *ToolButton22, *ToolButton23, *ToolButton25;
    QComboBox *ComboBox3;
    QLineEdit *Edit2;
    QCheckBox *CheckBox1;
    GroupTreeView *tv_zb;
    QTableView *DBGrid2;
    QLabel *StatusPanel1;

    // Shows a prepared print (tests replace the modal preview), and the day the titles name.
    std::function<void(report::Report &r, QWidget *parent)> preview;
    std::function<QDate()> today = [] { return QDate::currentDate(); };

protected:
    MasterEditDialog *createEditor() override;
    PickTarget pickTarget(int callerCode) const override;
    void pickInMenuMode() override;
    void deleteCurrentRow() override;
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildSamplesTab();
    void applyRights();
    // The samples tab's writes: the samples' right and this list's menu item.
    bool mayWriteSamples(Right flag) const;
    void showStatement(bool month);
    void setCount(const QString &label, Dataset *ds);
    void refreshCount();
    QString m_countLabel;
    Dataset *m_countDs = nullptr;
    void closePicture();
    // the samples tab shows the samples of the manufacturer the list stands on
    void followProvider();
    QString m_tabProvider;
    bool providerListEmpty() const;
    bool sampleListEmpty() const;
    bool m_shown = false;
    bool m_closed = false;
    Dataset *m_samples = nullptr;
};

// "厂家资料录入修改": one manufacturer added or changed.
class Tfrprovideredit : public MasterEditDialog {
    Q_OBJECT
public:
    explicit Tfrprovideredit(MasterListWindow *list);
    QLineEdit *Edit1, *Edit2, *Edit3, *Edit4, *Edit5, *Edit6, *Edit7, *Edit8, *Edit9, *Edit10, *Edit11,
        *Edit13;
    QPlainTextEdit *Memo1;

    void Button1Click(); // 保存
    void Edit2Exit();

protected:
    void prepare() override;
    void setDefaults() override;
    void loadShown() override;
    QStringList savedColumns() const override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_inExit = false;
};

} // namespace mx

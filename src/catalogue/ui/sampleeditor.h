#pragma once
#include "admin/rights.h"
#include "catalogue/samplesave.h"

#include <QPixmap>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QStatusBar;
class QToolBar;
class QToolButton;

namespace mx {

class Dataset;
class Tfrdm;
class GroupTreeView;

// The sample editor: one sample of the catalogue with its manufacturer's contact data. The
// catalogue's editor and the manufacturer's editor are this window with their differences.
class SampleEditor : public QWidget {
    Q_OBJECT
public:
    ~SampleEditor() override;

    Tfrdm &dm() const { return m_dm; }
    // the list whose current row is the sample shown
    virtual Dataset *list() const = 0;

    // Algorithms of the window, public for the openers and the tests
    void showSample();      // the list's current row, or 新增 in new mode
    void Button1Click();    // 新增
    void BappendClick();    // 添加
    void BpostClick();      // 保存
    void firstClick();      // 首记录
    void priorClick();      // 上一条
    void nextClick();       // 下一条
    void lastClick();       // 末记录
    void CheckBox1Click();  // 修改
    void Edit25Exit();      // 厂号 left
    void pickProvider();    // 厂号 double click or "…"
    void openPicker();      // the manufacturer window as the picker of 厂号
    void Edit2Change();     // 公司编号 changed
    void Edit7Exit();       // 产品货号 left
    void ComboBox1Exit();   // 包装方式
    void CBspbzxh1Exit();   // 英文包装
    void Edit14Exit();      // 类别编号
    void ComboBox2Exit();   // 类别名称
    void CBsplb1Exit();     // 类别英文名
    void piecesExit();      // 内盒装量, 内盒个数
    void Edit13Exit();      // 外箱装量
    void cartonExit();      // the three carton dimensions
    void EsptjExit();       // 体积
    void Esptj1Exit();      // 材积
    void Edit17Exit();      // 出厂价
    void ComboBox3Change(); // 点率 changed by the user
    void recalcSellingPrice();
    bool dateExit(QLineEdit *field);
    // A number box's text is a number (empty counts as 0); else "输入的数据类型错误" and the box
    // takes the focus.
    bool checkNumber(QLineEdit *e);
    bool isNumberBox(QLineEdit *e) const;
    void Button5Click();           // 选择图片
    void Button2Click();           // 图片另存
    void zoomClick(double factor); // 放大 1.1, 缩小 0.9
    void actualSizeClick();        // 实际大小
    void restoreClick();           // 还原
    void fitPicture();
    void Image1DblClick();
    void openFob();

    // The size of the picture window for a picture of w x h.
    static QSize pictureWindowSize(int w, int h);
    // The box of the fit rule for a picture of w x h.
    static QSize fitSize(int w, int h);

    // 保存, 添加, 新增 and 图片另存 off for good: a sample shown to be looked at
    void setViewOnly();

    QString chosenPicture() const { return m_state.chosenPicture; }
    const SampleSaveState &saveState() const { return m_state; }

    // the manufacturer block
    QGroupBox *GroupBox1;
    QLineEdit *Edit25, *Edit3, *Edit33, *Edit1, *Edit4, *Edit26, *Edit27, *Edit5, *Edit31, *Edit32, *Edit34;
    QToolButton *SpeedButton1; // "…" beside 厂号
    // the sample block
    QGroupBox *GroupBox2;
    QLineEdit *Edit2, *Edit19, *Edit7, *Edit6, *Edit8, *Edit22, *Edit11, *Edit12, *Edit13, *Edit14;
    QLineEdit *Edit10, *Edit23, *Edit24, *Esptj, *Esptj1, *Edit28, *Edit29, *Edit30, *Edit15, *Edit16;
    QLineEdit *Edit17, *Edit18, *MaskEdit1, *MaskEdit2, *Edit21, *Edit20, *Edit35, *Edit36, *Edit37, *Edit38;
    QComboBox *ComboBox1, *CBspbzxh1, *CBspds, *ComboBox2, *CBsplb1, *cbunits, *ComboBox3, *ComboBox4;
    QToolButton *DateButton1, *DateButton2;
    QLabel *Label17, *Label18, *Label3, *Label4; // 出厂价, 销售价, 点率, 所属分组
    QLabel *Image1;
    QLineEdit *eWidth, *eHeight, *ecompress;
    QSpinBox *UpDown1;
    QCheckBox *CBox1, *CheckBox1;
    QPushButton *Bpost, *Bappend, *Button1, *Button2, *Button5, *Button6;
    QPushButton *BFirst, *BPrior, *BNext, *BLast;
    QToolBar *ToolBar1;
    QAction *ToolZoomIn, *ToolZoomOut, *ToolActual, *ToolRestore, *ToolBack;
    QStatusBar *StatusBar1;
    QLabel *StatusPanel1, *StatusPanel2;

    // The file dialogs (tests answer them): the picture to choose, the file to save the picture as.
    std::function<QString(QWidget *)> openPictureFile;
    std::function<QString(QWidget *)> savePictureFile;

protected:
    enum class Kind { Catalogue, Provider };
    // newRecord: the editor starts a new sample; else it shows the opener's current row (rowKey).
    SampleEditor(Tfrdm &dm, QWidget *opener, Kind kind, const QString &className, bool newRecord,
                 const QString &rowKey);

    // the differences of the two editors
    virtual void loadManufacturer() = 0;          // the manufacturer fields of an existing sample
    virtual void startManufacturer() = 0;         // 新增: the manufacturer preset or a new one
    virtual GroupTreeView *groupTree() const = 0; // the tree whose group a new sample takes
    virtual void refreshList() = 0;               // the list after a save
    virtual QWidget *windowToEnable() const = 0;  // re-enabled on closing

    void presetManufacturer(const QString &id); // 新增 for a known manufacturer
    void beginNewManufacturer();                // 新增 for a manufacturer appended at the save
    void fillManufacturer(const QVariantMap &row);
    QVariantMap providerRow(const QString &column, const QString &value) const;
    QWidget *opener() const { return m_opener; }
    // The row shown is a stored one: 保存 changes it.
    void setStoredRecord() { m_state.newRecord = false; }
    Kind kind() const { return m_kind; }
    // The caller code its opener works for (13: the catalogue of one manufacturer), handed over
    // when it is made.
    int m_openerCode = 0;
    // the stored number of the row shown whose box shows it rounded; null when none
    const ShownNumber *shownNumber(const QString &column) const {
        const auto it = m_shown.constFind(column);
        return it == m_shown.cend() ? nullptr : &*it;
    }

    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *e) override;
    void showEvent(QShowEvent *e) override;

public:
    // The main window: the top of the opener's chain of owners.
    static QWidget *mainWindowOf(QWidget *w);

private:
    void build();
    void readOptions();
    void fillLists();
    void applyRights();
    void applyOperatorRights();
    // whether the operator may store what is shown: the add right for a new sample, the modify right
    // for a stored one
    bool mayStore() const;
    // The samples' right, and the menu item of the list the editor was opened from.
    bool mayWriteSamples(Right flag) const;
    // a new sample is typed with the add right: 修改, 选择图片 and 保存 open for it
    void openForNewSample();
    // 保存 of a new sample: offered only where the save would be let through
    void offerNewSampleSave();
    void showPicture();
    void hidePicture();
    void loadPicture(const QString &file);
    void setPictureMode(bool zoomed);
    void setBox(const QSize &size);
    void startNewSample(); // the common end of 新增 and 添加
    void showLoads();
    void moveTo(int row);
    bool exitOf(QObject *watched);
    QWidget *enterTarget(QWidget *from) const;
    bool guardedRun(const std::function<void()> &f);
    void fillFromList(const QString &table, const QStringList &columns, const QList<QWidget *> &fields, int by,
                      const QString &missing);
    void packageExit(int by);  // by 0: 包装方式, 1: 英文包装
    void categoryExit(int by); // by 0: 类别编号, 1: 类别名称, 2: 类别英文名
    SampleForm form() const;
    void maskField(QLineEdit *e, bool masked);
    void setPriceText(QLineEdit *e, double v);
    // the boxes that show a stored price or weight rounded, by column
    QList<QPair<QString, QLineEdit *>> shownNumberBoxes() const;

    Tfrdm &m_dm;
    QPointer<QWidget> m_opener;
    Kind m_kind;
    QString m_className;
    SampleSaveState m_state;
    QPixmap m_picture;
    QList<QLineEdit *> m_manufacturerEdits;
    QHash<QObject *, int> m_keyKinds; // key filters
    bool m_inExit = false;
    // the boxes the operator changed since they were last left (a combo box for its text)
    QSet<QObject *> m_changed;
    bool m_placed = false;
    // the manufacturer picker's return; cut when the editor goes first and takes the picker with it
    QMetaObject::Connection m_pickerLink;
    bool m_viewOnly = false;
    bool m_pricesLocked = false;  // 'product' z
    bool m_contactLocked = false; // 'provider' w
    bool m_sellingHidden = false; // 'customer' r
    // options
    QString m_prechar, m_priceFormat, m_qtyFormat, m_weightFormat;
    QString m_unsafeCodeSaid; // the refused company code last said at 产品货号
    bool m_autobj = false, m_prolevel = false;
    double m_djbl = 0;
    QString m_factoryPriceText; // 出厂价 as shown or last priced from: leaving it unchanged keeps 销售价
    // prices, weights, carton sides and volume of the sample shown, by column, as their boxes show them
    QHash<QString, ShownNumber> m_shown;
    // its dates as their boxes show them (without their time of day, today for an empty one)
    QHash<QString, ShownDate> m_shownDates;
};

} // namespace mx

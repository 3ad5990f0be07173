#pragma once
#include <QByteArray>
#include <QPointer>
#include <QSet>
#include <QVariantMap>
#include <QHash>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace mx {

class LookupPage;
class Tfrdm;

// "系统选项": company data, data formats, the lookup tables, order notes and other settings.
// Each page loads when first shown and keeps what is typed while other pages are shown; any
// page's "确定" saves every page that was shown and closes the window; "取消" and Esc close it
// without saving.
class Tfrconfig : public QWidget {
    Q_OBJECT
public:
    // Pages in their order.
    enum Page {
        CompanyPage, DataPage, PackingPage, CategoryPage, CountryPage, CurrencyPage, FreightPage,
        CustomerNotePage, FactoryNotePage, UnitsPage, OtherPage
    };

    Tfrconfig(Tfrdm &dm, QWidget *mainWindow = nullptr);
    ~Tfrconfig() override;

    void showPage(Page p);
    LookupPage *lookupPage(Page p) const;

    // company page
    void importPictureClick(); // 导入图片
    void clearPictureClick();  // 清除图片
    void companyOkClick();
    // data-format page
    void dataOkClick();
    // order notes
    void noteOkClick(Page p);
    // other settings
    void pictureFolderClick();  // folder of the host pictures
    void pictureFileClick();    // "...": the folder of a chosen picture
    void frontFolderClick();    // folder of the front-desk data
    void otherOkClick();
    void cancelClick();
    // What every 确定 runs: the pages shown, in one transaction, then the window closes.
    void saveShownPages();

    QTabWidget *PageControl1;

    // 公司资料
    QLineEdit *EditName, *EditName1, *EditAddr, *EditAddr1, *EditTel1, *EditTel2, *EditTel3, *EditFax,
        *EditPostcode, *EditEmail, *EditUrl;
    QLabel *ImageLogo;
    QPushButton *BtnImport, *BtnClear, *BtnCompanyOk, *BtnCompanyCancel;

    // 数据设置
    QLineEdit *EditAmount, *EditQty, *EditPrice, *EditWeight, *EditVolume;
    QComboBox *ComboAmountSep, *ComboPriceSep;
    QLineEdit *EditYear, *EditYearMask, *EditPrefix, *EditMarkup;
    QPlainTextEdit *MemoSalesNote;
    QPushButton *BtnDataOk, *BtnDataCancel;

    // 订单注意内容, 定单注意内容
    QPlainTextEdit *MemoCustomerNote, *MemoFactoryNote;

    // 其它设置
    QComboBox *ComboIme;
    QLabel *LabelImeNote; // why the input-method list is empty
    QLineEdit *EditPicPath, *EditOtherPrefix, *EditTopPath;
    QPushButton *BtnPicFolder, *BtnPicFile, *BtnTopFolder;
    QRadioButton *RadioCode1, *RadioCode2;
    QComboBox *ComboSampleTree, *ComboCustomerTree, *ComboBarcode;
    QCheckBox *CheckDomestic, *CheckExport;
    QPushButton *BtnOtherOk, *BtnOtherCancel;

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    QWidget *buildCompanyPage();
    QWidget *buildDataPage();
    QWidget *buildNotePage(Page p);
    QWidget *buildOtherPage();
    void pageShown(int index);
    void loadCompany();
    void saveCompany();
    void showLogo(const QByteArray &bytes);
    bool loaded(Page p) const { return m_loaded.contains(p); }

    Tfrdm &m_dm;
    QPointer<QWidget> m_main;
    QByteArray m_logo;
    bool m_logoChanged = false;
    QHash<QString, QString> m_companyShown; // the company boxes as loaded, by column
    bool m_shownOnce = false;
    QSet<int> m_loaded; // the pages read from the database; shown again, they keep what is typed
    // The config columns as the boxes were filled from them (a column two pages show, as first read).
    QVariantMap m_configRead;
    void noteRead(const QVariantMap &read);
    QList<QPair<Page, LookupPage *>> m_lookups;
};

} // namespace mx

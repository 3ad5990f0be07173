/*
 * Provides the system options window: company details and logo, number and date formats, the two
 * order-note texts, the other settings, and lookup lists that each read their own dataset. A page
 * is read only the first time it is shown (pageShown, recorded in m_loaded), and each value read
 * is noted once in m_configRead. Every page's 确定 calls saveShownPages, which writes all loaded
 * pages in one runTransaction, checked against the values as read. When another PC has changed a
 * stored row in the meantime, the pages are dropped and read again. Closing the window drops an
 * unsaved company edit and closes the shared config and company datasets and the lookup datasets.
 */
#include "config.h"

#include "admin/options.h"
#include "admindialogs.h"
#include "data/dataset.h"
#include "data/dm.h"
#include "data/errors.h"
#include "lookuppage.h"
#include "shell/session.h"
#include "shell/ui/windowkit.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QVBoxLayout>

namespace mx {

namespace {

// The class name that runGuarded hands to the error window.
const char *kClass = "Tfrconfig";
const QString kYes = QStringLiteral("是");
const QString kNo = QStringLiteral("否");
const QString kImeNotSwitched =
    QStringLiteral("本系统不切换输入法:Linux 没有可供选择的输入法列表,这里设置的输入法名称只作保存。");
// the drive boxes' captions, now on the folder choosers that took their place
const QString kPictureDiskCaption = QStringLiteral("选择图片存放磁盘");
const QString kFrontDiskCaption = QStringLiteral("选择前台共享磁盘");

// Yes is item 0 and No is item 1; setYes relies on this order.
QComboBox *yesNo(QWidget *parent) {
    auto *c = new QComboBox(parent);
    c->addItems({kYes, kNo});
    return c;
}

// The choice is compared by its text, so it depends on kYes matching item 0.
bool isYes(const QComboBox *c) { return c->currentText() == kYes; }
void setYes(QComboBox *c, bool yes) { c->setCurrentIndex(yes ? 0 : 1); }

// A maxLength of 0 or less keeps QLineEdit's default limit.
QLineEdit *lineEdit(QWidget *parent, int maxLength = 0) {
    auto *e = new QLineEdit(parent);
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    return e;
}

QHBoxLayout *okCancelRow(QPushButton *ok, QPushButton *cancel) {
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    if (cancel)
        row->addWidget(cancel);
    return row;
}

QLabel *note(const QString &text, QWidget *parent) {
    auto *l = new QLabel(text, parent);
    l->setWordWrap(true);
    return l;
}

} // namespace

// The tab index is cast to Page in pageShown and showPage, so the tabs must be added in the order
// of the Page values.
Tfrconfig::Tfrconfig(Tfrdm &dm, QWidget *mainWindow)
    : QWidget(mainWindow, Qt::Window | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowCloseButtonHint),
      m_dm(dm), m_main(mainWindow) {
    setObjectName(QStringLiteral("frconfig"));
    markAdministratorWindow(this);
    setWindowTitle(QStringLiteral("系统选项"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(940, 560);
    ownWindow(this, mainWindow);
    centreFrameOn(this, mainWindow);

    PageControl1 = new QTabWidget(this);
    // each page reads its table into a dataset of its own: another window's use of the shared
    // ones never moves, closes or re-points a page's rows
    auto addLookup = [this, &dm](Page p, LookupKind kind, Dataset *shared, const QString &title) {
        // The page is given only the shared dataset's name and builds its own dataset over the
        // connection.
        auto *page = new LookupPage(kind, dm.ADOCon, shared->name(), this);
        // The page's back action closes the whole window, just as 取消 does.
        page->onBack = [this] { close(); };
        m_lookups.append({p, page});
        PageControl1->addTab(page, title);
    };
    PageControl1->addTab(buildCompanyPage(), QStringLiteral("公司资料"));
    PageControl1->addTab(buildDataPage(), QStringLiteral("数据设置"));
    addLookup(PackingPage, LookupKind::Packing, dm.AQpackage, QStringLiteral("包装方式"));
    addLookup(CategoryPage, LookupKind::Category, dm.AQptype, QStringLiteral("产品类别"));
    addLookup(CountryPage, LookupKind::Country, dm.AQcountry, QStringLiteral("国家地区"));
    addLookup(CurrencyPage, LookupKind::Currency, dm.AQhbzl, QStringLiteral("货币种类"));
    addLookup(FreightPage, LookupKind::Freight, dm.AQpcyh, QStringLiteral("运费设置"));
    PageControl1->addTab(buildNotePage(CustomerNotePage), QStringLiteral("订单注意内容"));
    PageControl1->addTab(buildNotePage(FactoryNotePage), QStringLiteral("定单注意内容"));
    addLookup(UnitsPage, LookupKind::Units, dm.AQunits, QStringLiteral("计量单位"));
    PageControl1->addTab(buildOtherPage(), QStringLiteral("其它设置"));
    PageControl1->setCurrentIndex(CompanyPage);
    // pageShown runs on each tab change, but reads a page only the first time.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int i) { pageShown(i); });
    // the two prefix boxes show one column: what is typed in one is what the other saves
    connect(EditPrefix, &QLineEdit::textEdited, EditOtherPrefix, &QLineEdit::setText);
    connect(EditOtherPrefix, &QLineEdit::textEdited, EditPrefix, &QLineEdit::setText);

    auto *lay = new QVBoxLayout(this);
    lay->addWidget(PageControl1);
}

Tfrconfig::~Tfrconfig() = default;

// Returns null for the pages that are not lookup lists.
LookupPage *Tfrconfig::lookupPage(Page p) const {
    for (const auto &[page, w] : m_lookups)
        if (page == p)
            return w;
    return nullptr;
}

// Selecting the tab that is already current emits no currentChanged, so pageShown is called
// directly in that case.
void Tfrconfig::showPage(Page p) {
    if (PageControl1->currentIndex() == p)
        pageShown(p);
    else
        PageControl1->setCurrentIndex(p);
}

// The starting tab never emits currentChanged, so it is read on the first show.
void Tfrconfig::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    if (!m_shownOnce) {
        m_shownOnce = true;
        pageShown(PageControl1->currentIndex());
    }
}

void Tfrconfig::closeEvent(QCloseEvent *e) {
    if (m_main)
        releaseOpener(m_main, this);
    // an unsaved company change is dropped with the window
    if (m_dm.ATcompany->state() == Dataset::Edit || m_dm.ATcompany->state() == Dataset::Insert)
        m_dm.ATcompany->cancel();
    // The config dataset may still be open, because the other-settings page leaves it open after
    // reading.
    m_dm.Atconfig->close();
    for (const auto &[page, w] : m_lookups)
        w->dataset().close();
    e->accept();
}

void Tfrconfig::keyPressEvent(QKeyEvent *e) {
    // Esc reaches the window when no box has a use for it (an open grid cell or list keeps it)
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        cancelClick();
        return;
    }
    QWidget::keyPressEvent(e);
}

void Tfrconfig::cancelClick() { close(); }

// Runs under runGuarded, so a read that fails shows its message and the page stays unmarked, to be
// tried again on its next showing.
void Tfrconfig::pageShown(int index) {
    runGuarded(this, kClass, [this, index] {
        const Page p = static_cast<Page>(index);
        // a page read once keeps what is typed in it until 确定 or 取消
        if (loaded(p)) {
            if (p == CompanyPage)
                EditName->setFocus();
            return;
        }
        if (LookupPage *lp = lookupPage(p)) {
            lp->showPage();
            m_loaded.insert(p);
            return;
        }
        Dataset &config = *m_dm.Atconfig;
        switch (p) {
        case CompanyPage:
            loadCompany();
            EditName->setFocus();
            break;
        case DataPage: {
            // The data page also reads the customer note if that page is not loaded yet. A later
            // save then writes the note too, and visiting the note page later keeps this text.
            const DataFormatPage d = loadDataFormatPage(config);
            noteRead(d.read);
            MemoSalesNote->setPlainText(d.salesNote);
            if (!loaded(CustomerNotePage)) {
                QVariantMap notes;
                MemoCustomerNote->setPlainText(loadOrderNote(config, QStringLiteral("remark"), notes));
                noteRead(notes);
                m_loaded.insert(CustomerNotePage);
            }
            EditAmount->setText(d.amountDecimals);
            setYes(ComboAmountSep, d.amountThousands);
            EditPrice->setText(d.priceDecimals);
            setYes(ComboPriceSep, d.priceThousands);
            EditQty->setText(d.qtyDecimals);
            EditWeight->setText(d.weightDecimals);
            EditVolume->setText(d.volumeDecimals);
            // one column behind both prefix boxes: what the other page holds is the newer
            EditPrefix->setText(loaded(OtherPage) ? EditOtherPrefix->text() : d.prefix);
            EditMarkup->setText(d.markup);
            EditYear->setText(d.year);
            EditYearMask->setText(d.yearMask);
            // The dataset is closed after reading; each page reads through its own open.
            config.close();
            EditAmount->setFocus();
            break;
        }
        case CustomerNotePage:
        case FactoryNotePage: {
            QVariantMap read;
            const QString column = p == CustomerNotePage ? QStringLiteral("remark") : QStringLiteral("remark1");
            (p == CustomerNotePage ? MemoCustomerNote : MemoFactoryNote)->setPlainText(loadOrderNote(config, column, read));
            noteRead(read);
            config.close();
            break;
        }
        case OtherPage: {
            // config stays open until the window closes
            const OtherSettingsPage o = loadOtherSettingsPage(config);
            noteRead(o.read);
            ComboIme->setEditText(o.imeName);
            EditPicPath->setText(o.picturePath);
            EditOtherPrefix->setText(loaded(DataPage) ? EditPrefix->text() : o.prefix);
            EditTopPath->setText(o.frontPath);
            (o.autoCode ? RadioCode2 : RadioCode1)->setChecked(true);
            setYes(ComboSampleTree, o.sampleTree);
            setYes(ComboCustomerTree, o.customerTree);
            setYes(ComboBarcode, o.barcodeFromCode);
            CheckDomestic->setChecked(o.domestic);
            CheckExport->setChecked(o.exportBusiness);
            break;
        }
        default:
            return;
        }
        m_loaded.insert(p);
    });
}

// The first value noted for a column wins. A later page that reads the same column does not move
// the base that saveShownPages checks against.
void Tfrconfig::noteRead(const QVariantMap &read) {
    for (auto it = read.cbegin(); it != read.cend(); ++it)
        if (!m_configRead.contains(it.key()))
            m_configRead.insert(it.key(), it.value());
}

// Several 确定 buttons call this one save, which writes every page read so far, not only the page
// being shown.
void Tfrconfig::saveShownPages() {
    runGuarded(this, kClass, [this] {
        // a folder that does not fit stops the save before anything is written; its box is
        // shown and chosen, every other box keeps what was typed
        if (loaded(OtherPage))
            for (const auto &[edit, column] : {std::pair{EditPicPath, "picpath"}, std::pair{EditTopPath, "toppath"}}) {
                const QString misfit = folderMisfit(QString::fromLatin1(column), edit->text());
                if (misfit.isEmpty())
                    continue;
                PageControl1->setCurrentIndex(OtherPage);
                AdminDialogs::current().message(this, misfit);
                edit->setFocus();
                edit->selectAll();
                return;
            }
        Dataset &config = *m_dm.Atconfig;
        const bool data = loaded(DataPage);
        // the data page first: its numbers are converted before anything is written
        QVariantMap read = m_configRead;
        try {
            m_dm.ADOCon.runTransaction(
                [&] {
                    if (data) {
                        DataFormatPage d;
                        d.amountDecimals = EditAmount->text();
                        d.priceDecimals = EditPrice->text();
                        d.qtyDecimals = EditQty->text();
                        d.weightDecimals = EditWeight->text();
                        d.volumeDecimals = EditVolume->text();
                        d.amountThousands = isYes(ComboAmountSep);
                        d.priceThousands = isYes(ComboPriceSep);
                        d.year = EditYear->text();
                        d.yearMask = EditYearMask->text();
                        d.prefix = EditPrefix->text();
                        d.markup = EditMarkup->text();
                        d.salesNote = MemoSalesNote->toPlainText();
                        d.read = read;
                        read = saveDataFormatPage(config, d).read;
                    }
                    if (loaded(CustomerNotePage))
                        saveOrderNote(config, QStringLiteral("remark"), MemoCustomerNote->toPlainText(), read);
                    if (loaded(FactoryNotePage))
                        saveOrderNote(config, QStringLiteral("remark1"), MemoFactoryNote->toPlainText(), read);
                    if (loaded(CompanyPage))
                        saveCompany();
                    if (loaded(OtherPage)) {
                        OtherSettingsPage o;
                        o.imeName = ComboIme->currentText();
                        o.picturePath = EditPicPath->text();
                        o.prefix = EditOtherPrefix->text();
                        o.frontPath = EditTopPath->text();
                        o.autoCode = RadioCode2->isChecked();
                        o.sampleTree = isYes(ComboSampleTree);
                        o.customerTree = isYes(ComboCustomerTree);
                        o.barcodeFromCode = isYes(ComboBarcode);
                        o.domestic = CheckDomestic->isChecked();
                        o.exportBusiness = CheckExport->isChecked();
                        o.read = read;
                        read = saveOtherSettingsPage(config, o).read;
                    }
                },
                1);
        } catch (const Refusal &r) {
            // Only the refusal for a row changed by others is handled here; any other refusal is
            // rethrown unchanged.
            if (r.message() != QString::fromUtf8(kRowChangedByOthers))
                throw;
            // another PC saved a setting changed here: the settings pages show what is stored now
            m_configRead.clear();
            for (Page p : {CompanyPage, DataPage, CustomerNotePage, FactoryNotePage, OtherPage})
                m_loaded.remove(p);
            config.close();
            m_dm.ATcompany->close();
            const int shown = PageControl1->currentIndex();
            if (shown == CompanyPage || shown == DataPage || shown == OtherPage || shown == CustomerNotePage ||
                shown == FactoryNotePage)
                pageShown(shown);
            throw;
        }
        // After a successful save, the options are applied to the running program only when the
        // data page was saved; the window then closes.
        config.close();
        if (data) {
            config.open();
            applySavedOptions(m_dm);
            config.close();
        }
        close();
    });
}

// ---------------------------------------------------------------- 公司资料

QWidget *Tfrconfig::buildCompanyPage() {
    // The length limits bound what each box can hold.
    auto *page = new QWidget(this);
    EditName = lineEdit(page, 100);
    EditName1 = lineEdit(page, 100);
    EditAddr = lineEdit(page, 100);
    EditAddr1 = lineEdit(page, 100);
    EditTel1 = lineEdit(page, 16);
    EditTel2 = lineEdit(page, 16);
    EditTel3 = lineEdit(page, 16);
    EditFax = lineEdit(page, 16);
    EditPostcode = lineEdit(page, 6);
    EditEmail = lineEdit(page, 50);
    EditUrl = lineEdit(page, 50);

    auto *form = new QGridLayout;
    // Caption in grid column 2c, box in column 2c+1 with the given span. For example, row(4, 1, …)
    // puts the caption in column 2 and the box in column 3.
    auto row = [&](int r, int c, const QString &caption, QWidget *w, int span = 1) {
        form->addWidget(new QLabel(caption, page), r, c * 2);
        form->addWidget(w, r, c * 2 + 1, 1, span);
    };
    row(0, 0, QStringLiteral("中文名称"), EditName, 3);
    row(1, 0, QStringLiteral("英文名称"), EditName1, 3);
    row(2, 0, QStringLiteral("中文地址"), EditAddr, 3);
    row(3, 0, QStringLiteral("英文地址"), EditAddr1, 3);
    row(4, 0, QStringLiteral("电话1"), EditTel1);
    row(4, 1, QStringLiteral("电话2"), EditTel2);
    row(5, 0, QStringLiteral("电话3"), EditTel3);
    row(5, 1, QStringLiteral("传真"), EditFax);
    row(6, 0, QStringLiteral("邮政编码"), EditPostcode);
    row(6, 1, QStringLiteral("电子邮箱"), EditEmail);
    row(7, 0, QStringLiteral("公司网址"), EditUrl, 3);

    auto *logoBox = new QGroupBox(QStringLiteral("公司标志"), page);
    ImageLogo = new QLabel(logoBox);
    ImageLogo->setFixedSize(160, 120);
    ImageLogo->setAlignment(Qt::AlignCenter);
    ImageLogo->setFrameShape(QFrame::StyledPanel);
    BtnImport = new QPushButton(QStringLiteral("导入图片"), logoBox);
    BtnClear = new QPushButton(QStringLiteral("清除图片"), logoBox);
    auto *logoLay = new QHBoxLayout(logoBox);
    logoLay->addWidget(ImageLogo);
    auto *logoButtons = new QVBoxLayout;
    logoButtons->addWidget(BtnImport);
    logoButtons->addWidget(BtnClear);
    logoButtons->addStretch();
    logoLay->addLayout(logoButtons);
    logoLay->addStretch();

    BtnCompanyOk = new QPushButton(QStringLiteral("确定"), page);
    BtnCompanyCancel = new QPushButton(QStringLiteral("取消"), page);
    connect(BtnImport, &QPushButton::clicked, this, [this] { importPictureClick(); });
    connect(BtnClear, &QPushButton::clicked, this, [this] { clearPictureClick(); });
    connect(BtnCompanyOk, &QPushButton::clicked, this, [this] { companyOkClick(); });
    connect(BtnCompanyCancel, &QPushButton::clicked, this, [this] { cancelClick(); });

    auto *lay = new QVBoxLayout(page);
    lay->addLayout(form);
    lay->addWidget(logoBox);
    lay->addStretch();
    lay->addLayout(okCancelRow(BtnCompanyOk, BtnCompanyCancel));

    // Enter walks the boxes in reading order and finally presses 确定. Up and Down do not leave the
    // button.
    KeyChain::install(page, {{EditName}, {EditName1}, {EditAddr}, {EditAddr1}, {EditTel1}, {EditTel2}, {EditTel3},
                             {EditFax}, {EditPostcode}, {EditEmail}, {EditUrl}, {BtnCompanyOk, false}});
    return page;
}

// Empty bytes, or bytes Qt cannot decode, clear the label. Otherwise the picture is scaled to fit
// 160×120 with its aspect ratio kept.
void Tfrconfig::showLogo(const QByteArray &bytes) {
    QPixmap pm;
    if (!bytes.isEmpty() && pm.loadFromData(bytes))
        ImageLogo->setPixmap(pm.scaled(ImageLogo->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    else
        ImageLogo->clear();
}

// With an empty table every box is blank. m_companyShown keeps the trimmed text shown, which
// saveCompany compares against to find the boxes that were changed.
void Tfrconfig::loadCompany() {
    Dataset &c = *m_dm.ATcompany;
    if (!c.isActive())
        c.open();
    const QList<std::pair<QLineEdit *, const char *>> boxes = {
        {EditName, "name"},     {EditName1, "name1"}, {EditAddr, "addr"}, {EditAddr1, "addr1"},
        {EditTel1, "tel1"},     {EditTel2, "tel2"},   {EditTel3, "tel3"}, {EditFax, "fax"},
        {EditPostcode, "postcode"}, {EditEmail, "email"}, {EditUrl, "url"}};
    m_companyShown.clear();
    for (const auto &[edit, column] : boxes) {
        edit->setText(c.isEmpty() ? QString() : c.value(QString::fromLatin1(column)).toString().trimmed());
        m_companyShown.insert(QString::fromLatin1(column), edit->text());
    }
    // A logo read fresh is not marked changed, so a save does not rewrite it.
    m_logo = c.isEmpty() ? QByteArray() : c.value(QStringLiteral("pic")).toByteArray();
    m_logoChanged = false;
    showLogo(m_logo);
}

// The file is checked by name (bmpRefusal) and then by content. Only after both checks pass is the
// logo held and marked changed; it is written only by the next save.
void Tfrconfig::importPictureClick() {
    runGuarded(this, kClass, [this] {
        const QString file = AdminDialogs::current().openBmp(this);
        if (file.trimmed().isEmpty())
            return; // a cancelled dialog changes nothing
        const QString refusal = bmpRefusal(file);
        if (!refusal.isEmpty())
            throw Refusal(refusal);
        QFile f(file.trimmed());
        if (!f.open(QIODevice::ReadOnly))
            throw FOpenError(QStringLiteral("无法打开文件 \"%1\"").arg(file.trimmed()));
        const QByteArray bytes = f.readAll();
        // a file named .bmp that holds no BMP picture would print no logo
        if (const QString notBmp = bmpContentRefusal(file, bytes); !notBmp.isEmpty())
            throw Refusal(notBmp);
        m_logo = bytes;
        m_logoChanged = true;
        showLogo(m_logo);
    });
}

// Unlike import, clearing writes at once: the stored row's pic becomes null and is posted. With no
// company row, it does nothing.
void Tfrconfig::clearPictureClick() {
    runGuarded(this, kClass, [this] {
        Dataset &c = *m_dm.ATcompany;
        if (!c.isActive())
            c.open();
        if (c.isEmpty())
            return;
        c.edit();
        try {
            // A QVariant of type QByteArray with no value is a null of that type.
            c.setValue(QStringLiteral("pic"), QVariant(QMetaType(QMetaType::QByteArray)));
            c.post();
        } catch (...) {
            c.cancel();
            throw;
        }
        m_logo.clear();
        // Dropping the changed mark keeps a picture imported earlier from being written back by a
        // later save.
        m_logoChanged = false;
        showLogo(m_logo);
    });
}

void Tfrconfig::companyOkClick() { saveShownPages(); }

// An empty table gets a new row, and every box is written to it. A stored row is edited instead,
// and only the columns changed since loadCompany are set.
void Tfrconfig::saveCompany() {
    Dataset &c = *m_dm.ATcompany;
    if (!c.isActive())
        c.open();
    if (c.isEmpty())
        c.append();
    else
        c.edit();
    try {
        const QList<std::pair<QLineEdit *, const char *>> boxes = {
            {EditName, "name"},     {EditName1, "name1"}, {EditAddr, "addr"}, {EditAddr1, "addr1"},
            {EditTel1, "tel1"},     {EditTel2, "tel2"},   {EditTel3, "tel3"}, {EditFax, "fax"},
            {EditPostcode, "postcode"}, {EditEmail, "email"}, {EditUrl, "url"}};
        // only the boxes changed here, and only over the row as read: another PC's save of the
        // others stays, and one of the same box is refused
        QStringList changed;
        for (const auto &[edit, column] : boxes) {
            const QString col = QString::fromLatin1(column);
            if (c.state() == Dataset::Insert || edit->text() != m_companyShown.value(col)) {
                c.setValue(col, edit->text());
                changed << col;
            }
        }
        if (m_logoChanged) {
            c.setValue(QStringLiteral("pic"), m_logo);
            changed << QStringLiteral("pic");
        }
        // The check list is reset after the post and on failure alike, so that a later post of
        // this shared dataset is not limited to these columns.
        c.setCheckFields(changed);
        c.post();
        c.setCheckFields({});
    } catch (...) {
        c.setCheckFields({});
        c.cancel();
        throw;
    }
}

// ---------------------------------------------------------------- 数据设置

QWidget *Tfrconfig::buildDataPage() {
    auto *page = new QWidget(this);
    // The pattern takes digits and dots only, and also an empty box. The one validator is shared
    // by several boxes and owned by the page.
    auto *numbers = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), page);
    EditAmount = lineEdit(page);
    EditQty = lineEdit(page);
    EditPrice = lineEdit(page);
    EditWeight = lineEdit(page);
    EditVolume = lineEdit(page);
    for (QLineEdit *e : {EditAmount, EditQty, EditPrice, EditWeight, EditVolume}) {
        e->setValidator(numbers);
        e->setMaximumWidth(60);
    }
    ComboAmountSep = yesNo(page);
    ComboPriceSep = yesNo(page);
    EditYear = lineEdit(page);
    // The display format takes only y, Y and dots.
    EditYear->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[yY.]*")), page));
    EditYear->setMaximumWidth(60);
    EditYearMask = lineEdit(page);
    EditYearMask->setValidator(numbers);
    EditYearMask->setMaximumWidth(60);
    EditPrefix = lineEdit(page, 5);
    EditPrefix->setMaximumWidth(80);
    EditMarkup = lineEdit(page);
    EditMarkup->setValidator(numbers);
    EditMarkup->setMaximumWidth(80);
    MemoSalesNote = new QPlainTextEdit(page);

    auto *grid = new QGridLayout;
    // the fixed part of a box ("-mm-dd", "%") sits right beside it
    auto pair = [&](int r, int c, const QString &caption, QWidget *w, const QString &after = {}) {
        grid->addWidget(new QLabel(caption, page), r, c * 3);
        auto *field = new QHBoxLayout;
        field->setSpacing(2);
        field->addWidget(w);
        if (!after.isEmpty())
            field->addWidget(new QLabel(after, page));
        field->addStretch();
        grid->addLayout(field, r, c * 3 + 1);
    };
    pair(0, 0, QStringLiteral("金额小数位数:"), EditAmount);
    pair(0, 1, QStringLiteral("金额用千分位符："), ComboAmountSep);
    pair(1, 0, QStringLiteral("单价小数位数:"), EditPrice);
    pair(1, 1, QStringLiteral("单价用千分位符："), ComboPriceSep);
    pair(2, 0, QStringLiteral("数量小数位数:"), EditQty);
    pair(3, 0, QStringLiteral("重量小数位数:"), EditWeight);
    pair(4, 0, QStringLiteral("体积小数位数:"), EditVolume);
    pair(2, 1, QStringLiteral("日期显示格式："), EditYear, QStringLiteral("-mm-dd"));
    pair(3, 1, QStringLiteral("日期编辑格式："), EditYearMask, QStringLiteral("/00/00"));
    pair(4, 1, QStringLiteral("公司编号前缀字符:"), EditPrefix);
    pair(5, 0, QStringLiteral("销售点率:"), EditMarkup, QStringLiteral("%"));
    grid->setColumnStretch(2, 1);
    grid->setColumnStretch(5, 1);

    BtnDataOk = new QPushButton(QStringLiteral("确定"), page);
    BtnDataCancel = new QPushButton(QStringLiteral("取消"), page);
    connect(BtnDataOk, &QPushButton::clicked, this, [this] { dataOkClick(); });
    connect(BtnDataCancel, &QPushButton::clicked, this, [this] { cancelClick(); });

    auto *lay = new QVBoxLayout(page);
    lay->addLayout(grid);
    lay->addWidget(note(QStringLiteral("预先输入附加说明内容，则在打印销售单时自动调用该内容,并可进行修改。"), page));
    lay->addWidget(MemoSalesNote, 1);
    lay->addLayout(okCancelRow(BtnDataOk, BtnDataCancel));

    // Enter follows this list, not the grid: amount, quantity, price, weight, volume, then the
    // prefix, the two date formats and 确定. The markup box is not in the chain and gets only Up and
    // Down.
    KeyChain::install(page, {{EditAmount}, {EditQty}, {EditPrice}, {EditWeight}, {EditVolume}, {EditPrefix},
                             {EditYear}, {EditYearMask}, {BtnDataOk, false}});
    KeyChain::installArrows(page, {EditMarkup});
    return page;
}

void Tfrconfig::dataOkClick() { saveShownPages(); }

// ---------------------------------------------------------------- order notes

QWidget *Tfrconfig::buildNotePage(Page p) {
    // The memo is stored in the member of its page; the page index is passed only to noteOkClick.
    auto *page = new QWidget(this);
    const bool customer = p == CustomerNotePage;
    auto *memo = new QPlainTextEdit(page);
    (customer ? MemoCustomerNote : MemoFactoryNote) = memo;
    auto *ok = new QPushButton(QStringLiteral("确定"), page);
    auto *cancel = new QPushButton(QStringLiteral("取消"), page);
    connect(ok, &QPushButton::clicked, this, [this, p] { noteOkClick(p); });
    connect(cancel, &QPushButton::clicked, this, [this] { cancelClick(); });
    auto *lay = new QVBoxLayout(page);
    lay->addWidget(note(customer ? QStringLiteral("预先输入订单注意事项内容，则在打印客户订单时自动调用该内容进行打印。")
                                 : QStringLiteral("预先输入定单注意事项内容，则在打印厂家定单时自动调用该内容进行打印。"),
                        page));
    lay->addWidget(memo, 1);
    lay->addLayout(okCancelRow(ok, cancel));
    return page;
}

// The page is ignored: it saves every loaded page, as the other 确定 buttons do.
void Tfrconfig::noteOkClick(Page) { saveShownPages(); }

// ---------------------------------------------------------------- 其它设置

QWidget *Tfrconfig::buildOtherPage() {
    auto *page = new QWidget(this);

    auto *imeBox = new QGroupBox(QStringLiteral("设置输入法"), page);
    ComboIme = new QComboBox(imeBox);
    ComboIme->setEditable(true); // the stored name is kept; the system offers no list here
    ComboIme->setMinimumWidth(220);
    auto *imeLay = new QHBoxLayout;
    imeLay->addWidget(ComboIme);
    imeLay->addWidget(new QLabel(QStringLiteral("当需要输入汉字时自动切换为设置的输入法."), imeBox), 1);
    // the list stays empty on this system: say so where the operator looks for it
    LabelImeNote = new QLabel(kImeNotSwitched, imeBox);
    LabelImeNote->setObjectName(QStringLiteral("LabelImeNote"));
    LabelImeNote->setWordWrap(true);
    LabelImeNote->setStyleSheet(QStringLiteral("color: #a04000;"));
    auto *imeOuter = new QVBoxLayout;
    imeOuter->addLayout(imeLay);
    imeOuter->addWidget(LabelImeNote);

    imeBox->setLayout(imeOuter);

    auto *picBox = new QGroupBox(QStringLiteral("选择设置主机图片存放的位置："), page);
    EditPicPath = lineEdit(picBox);
    BtnPicFolder = new QPushButton(QStringLiteral("选择图片存放位置"), picBox);
    BtnPicFile = new QPushButton(QStringLiteral("..."), picBox);
    BtnPicFile->setFixedWidth(32);
    BtnPicFolder->setToolTip(kPictureDiskCaption);
    auto *picLay = new QGridLayout(picBox);
    picLay->addWidget(EditPicPath, 0, 0);
    picLay->addWidget(BtnPicFile, 0, 1);
    picLay->addWidget(BtnPicFolder, 0, 2);
    picLay->addWidget(note(QStringLiteral("选择主机图片存放位置,是指样品资料录入,选择样品图片文件存放的磁盘位置.如:/mnt/pc1/picture"),
                           picBox),
                      1, 0, 1, 3);

    auto *topBox = new QGroupBox(QStringLiteral("你选择设置前台数据存放的位置是："), page);
    EditTopPath = lineEdit(topBox);
    BtnTopFolder = new QPushButton(QStringLiteral("选择前台数据存放位置"), topBox);
    BtnTopFolder->setToolTip(kFrontDiskCaption);
    auto *topLay = new QGridLayout(topBox);
    topLay->addWidget(EditTopPath, 0, 0);
    topLay->addWidget(BtnTopFolder, 0, 1);
    topLay->addWidget(note(QStringLiteral("选择的前台数据存放位置,是指准备复制到后台的数据,如:/mnt/front/korvosf/works"), topBox), 1,
                      0, 1, 2);

    auto *codeBox = new QGroupBox(QStringLiteral("公司编号的编码方式"), page);
    RadioCode1 = new QRadioButton(QStringLiteral("编号前导字符+样品顺序号,可手工修改."), codeBox);
    RadioCode2 = new QRadioButton(QStringLiteral("编号前导字符+厂家号+产品货号,自动生成."), codeBox);
    RadioCode1->setChecked(true);
    // Same limit as EditPrefix, because both boxes save one column.
    EditOtherPrefix = lineEdit(codeBox, 5);
    EditOtherPrefix->setMaximumWidth(80);
    auto *codeLay = new QGridLayout(codeBox);
    codeLay->addWidget(new QLabel(QStringLiteral("公司编号前导字符:"), codeBox), 0, 0);
    codeLay->addWidget(EditOtherPrefix, 0, 1);
    codeLay->addWidget(RadioCode1, 1, 0, 1, 3);
    codeLay->addWidget(RadioCode2, 2, 0, 1, 3);
    codeLay->setColumnStretch(2, 1);

    ComboSampleTree = yesNo(page);
    ComboCustomerTree = yesNo(page);
    ComboBarcode = yesNo(page);
    CheckDomestic = new QCheckBox(QStringLiteral("内销业务"), page);
    CheckExport = new QCheckBox(QStringLiteral("外销业务"), page);
    auto *choices = new QGridLayout;
    choices->addWidget(new QLabel(QStringLiteral("样品资料是否采用多级分组"), page), 0, 0);
    choices->addWidget(ComboSampleTree, 0, 1);
    choices->addWidget(new QLabel(QStringLiteral("客户资料是否采用多级分组"), page), 1, 0);
    choices->addWidget(ComboCustomerTree, 1, 1);
    choices->addWidget(new QLabel(QStringLiteral("条形码由公司编号自动生成"), page), 2, 0);
    choices->addWidget(ComboBarcode, 2, 1);
    choices->addWidget(CheckDomestic, 0, 2);
    choices->addWidget(CheckExport, 1, 2);
    choices->setColumnStretch(3, 1);

    BtnOtherOk = new QPushButton(QStringLiteral("确定"), page);
    BtnOtherCancel = new QPushButton(QStringLiteral("取消"), page);
    connect(BtnOtherCancel, &QPushButton::clicked, this, [this] { cancelClick(); });
    connect(BtnPicFolder, &QPushButton::clicked, this, [this] { pictureFolderClick(); });
    connect(BtnPicFile, &QPushButton::clicked, this, [this] { pictureFileClick(); });
    connect(BtnTopFolder, &QPushButton::clicked, this, [this] { frontFolderClick(); });
    connect(BtnOtherOk, &QPushButton::clicked, this, [this] { otherOkClick(); });

    // the input-method and folder boxes keep Up and Down for themselves
    KeyChain::installArrows(page, {EditOtherPrefix});

    auto *lay = new QVBoxLayout(page);
    lay->addWidget(imeBox);
    lay->addWidget(picBox);
    lay->addWidget(topBox);
    lay->addWidget(codeBox);
    lay->addLayout(choices);
    lay->addStretch();
    lay->addLayout(okCancelRow(BtnOtherOk, BtnOtherCancel));
    return page;
}

// A cancelled chooser returns empty and leaves the box as it was.
void Tfrconfig::pictureFolderClick() {
    const QString f = AdminDialogs::current().chooseFolder(this, kPictureDiskCaption, EditPicPath->text());
    if (!f.isEmpty())
        EditPicPath->setText(f);
}

// Takes the folder of the chosen file, shows it in a notice, then puts it in the box; a cancelled
// dialog changes nothing.
void Tfrconfig::pictureFileClick() {
    const QString file = AdminDialogs::current().openPicture(this);
    if (file.trimmed().isEmpty())
        return;
    const QString folder = folderOfFile(file);
    AdminDialogs::current().message(this, folder);
    EditPicPath->setText(folder);
}

void Tfrconfig::frontFolderClick() {
    const QString f = AdminDialogs::current().chooseFolder(this, kFrontDiskCaption, EditTopPath->text());
    if (!f.isEmpty())
        EditTopPath->setText(f);
}

// Saves every loaded page, just as the other 确定 buttons do.
void Tfrconfig::otherOkClick() { saveShownPages(); }

} // namespace mx

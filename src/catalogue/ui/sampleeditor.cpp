/*
 * Edits one sample row together with its manufacturer in a window with fixed positions. build lays
 * out the fields, showSample reads the list's current row into them, and BpostClick gathers them
 * through form and hands them to saveSample. Each field's exit rule fills related fields such as
 * package and category names, carton volume, container loads and selling price. eventFilter runs
 * it only when a box the operator changed loses the focus. Rights are applied again after every
 * shown sample and after every 新增 or 添加. The picture beside the fields is fetched by category and
 * company code and scaled to its box. m_state carries the keys of the shown sample and
 * manufacturer from showing to saving, so the save acts on this editor's sample even if the list
 * moves.
 */
#include "sampleeditor.h"

#include "admin/rights.h"
#include "admin/ui/admindialogs.h"
#include "catalogue/cataloguelist.h"
#include "catalogue/samplerules.h"
#include "data/dataset.h"
#include "data/dm.h"
#include "data/errors.h"
#include "data/format.h"
#include "data/lastfolder.h"
#include "kit/ui/combochoice.h"
#include "kcsp.h"
#include "kit/masterrecord.h"
#include "kit/ui/amountboxes.h"
#include "kit/ui/grouptreeview.h"
#include "kit/ui/masterlist.h"
#include "probj.h"
#include "shell/dateformat.h"
#include "shell/protocols.h"
#include "shell/session.h"
#include "shell/ui/commands.h"
#include "shell/ui/pickdate.h"
#include "shell/ui/prompts.h"
#include "shell/ui/windowkit.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QShowEvent>
#include <QSpinBox>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <cmath>

namespace mx {

namespace {

// The session's BarcodeFromCode value that makes the barcode follow the company code in
// Edit2Change.
const QString T = QStringLiteral("T");
// Rights subjects passed to allowed and hiddenAmountBoxes: samples, manufacturers and customers.
const QString kProduct = QStringLiteral("product");
const QString kProvider = QStringLiteral("provider");
const QString kCustomer = QStringLiteral("customer");

// What a line edit accepts as typed text, kept per box in m_keyKinds. Numeric takes digits and a
// point, Digits only digits, and Phone digits and a hyphen; AnyKeys is never filtered. Numeric and
// Digits boxes are also the ones checked as numbers on leaving and on 保存.
enum KeyKind { AnyKeys = 0, Numeric = 1, Digits = 2, Phone = 3 };

// The picture box's resting place and size. fitSize, fitPicture, restoreClick and setPictureMode
// all measure against it, and the settings and button rows below it share its left edge.
constexpr int kBoxLeft = 433, kBoxTop = 170, kBoxWidth = 354, kBoxHeight = 265;

// Delphi's Round: the nearest whole number, a half to the even one
int roundEven(double v) {
    // std::nearbyint uses the current rounding mode, which by default rounds to nearest with ties
    // to even: 2.5 gives 2, 3.5 gives 4 and 291.5 gives 292.
    return static_cast<int>(std::nearbyint(v));
}

bool keyAllowed(int kind, const QString &text) {
    // Every character of the key's text must pass, and one bad character refuses the whole text.
    // For example, Phone takes "0571-8" but not "0571a", and Digits refuses "1.5".
    for (const QChar ch : text) {
        // control characters (Backspace, Enter, Ctrl+A, Ctrl+C, Ctrl+V …) are not typed text
        if (ch.unicode() < 0x20 || ch.unicode() == 0x7f)
            continue;
        const bool digit = ch >= QLatin1Char('0') && ch <= QLatin1Char('9');
        if (kind == Numeric && !(digit || ch == QLatin1Char('.')))
            return false;
        if (kind == Digits && !digit)
            return false;
        if (kind == Phone && !(digit || ch == QLatin1Char('-')))
            return false;
    }
    return true;
}

// The row of a small list (package, category) whose column `at` is value to the letter, its
// fields trimmed; empty when there is none. sql is fixed text; only value is bound.
QStringList rowMatching(Connection &c, const QString &sql, int at, const QString &value) {
    // Only the first row returned is looked at. Its column `at` is compared in C++ with the exact
    // value, so a returned row whose text differs in any way counts as none.
    QSqlQuery q = c.exec(sql, {{QStringLiteral("p1"), value}});
    if (!q.next() || q.value(at).toString() != value)
        return {};
    // Every column of the row, in the order of the select, so callers index it the same way as
    // their own column list.
    QStringList row;
    for (int i = 0; i < q.record().count(); ++i)
        row << q.value(i).toString().trimmed();
    return row;
}

} // namespace

SampleEditor::SampleEditor(Tfrdm &dm, QWidget *opener, Kind kind, const QString &className, bool newRecord,
                           const QString &rowKey)
    : QWidget(opener, Qt::Window), m_dm(dm), m_opener(opener), m_kind(kind), m_className(className) {
    // showSample reads these first. With newRecord true it starts a blank sample through
    // Button1Click; with it false it shows the list's current row.
    m_state.newRecord = newRecord;
    m_state.rowKey = rowKey;
    // The editor deletes itself when closed, and its destructor then cuts the picker connection.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(SampleMsg::EditorTitle);
    // A normal window with maximise and close buttons but no minimise button.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    // the field being typed into stands out
    setStyleSheet(QStringLiteral("QLineEdit:focus, QComboBox:focus { background-color: #00ffff; }"));
    // All widgets exist before the window is sized, owned and tracked. The registry keeps it under
    // className, the same name guardedRun hands to runGuarded.
    build();
    resize(800, 580);
    if (opener)
        ownWindow(this, opener);
    WindowRegistry::instance().track(this, className);
    // The two file choosers are replaceable members. Button5Click and Button2Click call them and
    // treat an empty result as no choice.
    openPictureFile = [](QWidget *parent) {
        // the camera's folder when it is there; a folder that is not would end up as a file name
        // typed in advance
        QString folder = QStringLiteral("i:/dcim/100msdcf");
        // A path that is not a directory falls back to the folder fileDialogFolder gives.
        if (!QFileInfo(folder).isDir())
            folder = fileDialogFolder();
        // rememberFileChoice receives the chosen path, which is empty when the dialog is
        // cancelled. Its result is what Button5Click checks.
        return rememberFileChoice(QFileDialog::getOpenFileName(
            parent, QString(), folder, QStringLiteral("JPEG (*.jpg *.jpeg);;所有文件 (*.*)")));
    };
    savePictureFile = [](QWidget *parent) {
        return rememberFileChoice(QFileDialog::getSaveFileName(
            parent, QString(), fileDialogFolder(),
            QStringLiteral("JPEG (*.jpg *.jpeg);;Bitmaps (*.bmp);;Icons (*.ico);;"
                           "Metafiles (*.wmf *.emf)")));
    };
}

SampleEditor::~SampleEditor() {
    // an open picker is deleted with the editor's children: its return must not reach the fields
    // already gone
    disconnect(m_pickerLink);
}

// ---------------------------------------------------------------- the form

void SampleEditor::build() {
    // Every line edit made here is filtered by this editor and entered in m_keyKinds. That map
    // decides which keys the box takes, whether it is checked as a number, and which boxes join
    // the Up/Down chain built at the end.
    auto edit = [this](QWidget *parent, const char *name, int keys = AnyKeys) {
        auto *e = new QLineEdit(parent);
        e->setObjectName(QString::fromLatin1(name));
        e->installEventFilter(this);
        m_keyKinds.insert(e, keys);
        return e;
    };
    // Editable lists that never add typed text as an item, so a typed package or unit stays plain
    // text. The list holds only what fillLists read from the database.
    auto combo = [this](QWidget *parent, const char *name) {
        auto *c = new QComboBox(parent);
        c->setObjectName(QString::fromLatin1(name));
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
        c->installEventFilter(this);
        keepChoiceOnEnter(c);
        return c;
    };
    auto label = [](QWidget *parent, const QString &text) { return new QLabel(text, parent); };

    ToolBar1 = new QToolBar(this);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Zoom steps of ten percent on the current box size; see zoomClick.
    ToolZoomIn = ToolBar1->addAction(QStringLiteral("放大"), this, [this] { zoomClick(1.1); });
    ToolZoomOut = ToolBar1->addAction(QStringLiteral("缩小"), this, [this] { zoomClick(0.9); });
    ToolActual = ToolBar1->addAction(QStringLiteral("实际大小"), this, [this] { actualSizeClick(); });
    ToolRestore = ToolBar1->addAction(QStringLiteral("还原"), this, [this] { restoreClick(); });
    ToolBack = ToolBar1->addAction(QStringLiteral("返回"), this, [this] { close(); });
    // Absolute positions: the window is resized to 800 by 580 after build, and the status bar and
    // picture rows are placed in the same coordinates.
    ToolBar1->setGeometry(0, 0, 800, 26);

    // the manufacturer block
    GroupBox1 = new QGroupBox(QStringLiteral("厂家资料"), this);
    GroupBox1->setGeometry(4, 28, 792, 108);
    auto *g1 = new QGridLayout(GroupBox1);
    g1->setContentsMargins(6, 2, 6, 4);
    g1->setVerticalSpacing(3);
    // The manufacturer number cannot be typed. It comes from presetManufacturer,
    // beginNewManufacturer or the picker, and CheckBox1Click keeps it read-only.
    Edit25 = edit(GroupBox1, "Edit25");
    Edit25->setReadOnly(true);
    Edit25->setMaximumWidth(70);
    SpeedButton1 = new QToolButton(GroupBox1);
    SpeedButton1->setText(QStringLiteral("…"));
    SpeedButton1->setFocusPolicy(Qt::NoFocus);
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { pickProvider(); });
    auto *idBox = new QHBoxLayout;
    idBox->setSpacing(0);
    idBox->addWidget(Edit25);
    idBox->addWidget(SpeedButton1);
    g1->addWidget(label(GroupBox1, QStringLiteral("厂号")), 0, 0);
    g1->addLayout(idBox, 0, 1);
    Edit3 = edit(GroupBox1, "Edit3");
    g1->addWidget(label(GroupBox1, QStringLiteral("厂名")), 0, 2);
    g1->addWidget(Edit3, 0, 3);
    Edit33 = edit(GroupBox1, "Edit33");
    g1->addWidget(label(GroupBox1, QStringLiteral("地址")), 0, 4);
    g1->addWidget(Edit33, 0, 5, 1, 3);
    Edit1 = edit(GroupBox1, "Edit1", Phone);
    Edit4 = edit(GroupBox1, "Edit4");
    Edit26 = edit(GroupBox1, "Edit26");
    Edit27 = edit(GroupBox1, "Edit27");
    Edit5 = edit(GroupBox1, "Edit5");
    Edit31 = edit(GroupBox1, "Edit31");
    Edit32 = edit(GroupBox1, "Edit32");
    Edit34 = edit(GroupBox1, "Edit34");
    const QList<QPair<QString, QLineEdit *>> contacts{
        {QStringLiteral("电话1"), Edit1},   {QStringLiteral("手机1"), Edit4},
        {QStringLiteral("电话2"), Edit26},  {QStringLiteral("手机2"), Edit27},
        {QStringLiteral("联系人"), Edit5},  {QStringLiteral("传 真"), Edit31},
        {QStringLiteral("E-mail"), Edit32}, {QStringLiteral("网址"), Edit34}};
    // Entry i goes to grid row 1 + i/4 and to the column pair starting at (i%4)*2. 传 真 (i = 5)
    // lands in row 2, with its label in column 2 and its box in column 3.
    for (int i = 0; i < contacts.size(); ++i) {
        g1->addWidget(label(GroupBox1, contacts[i].first), 1 + i / 4, (i % 4) * 2);
        g1->addWidget(contacts[i].second, 1 + i / 4, (i % 4) * 2 + 1);
    }
    // telephones are short, an e-mail address and a web address long
    g1->setColumnStretch(1, 11);
    g1->setColumnStretch(3, 12);
    g1->setColumnStretch(5, 19);
    g1->setColumnStretch(7, 17);
    // The manufacturer's own fields. CheckBox1 makes them editable only when m_contactLocked is
    // off, and beginNewManufacturer clears them. Edit25 is not among them.
    m_manufacturerEdits = {Edit3, Edit33, Edit1, Edit4, Edit26, Edit27, Edit5, Edit31, Edit32, Edit34};

    // the sample block
    GroupBox2 = new QGroupBox(QStringLiteral("样品资料"), this);
    GroupBox2->setGeometry(4, 138, 424, 416);
    auto *g2 = new QGridLayout(GroupBox2);
    g2->setContentsMargins(4, 2, 4, 2);
    g2->setHorizontalSpacing(3);
    g2->setVerticalSpacing(2);
    // row counts grid rows as the helpers below fill them, and each helper moves on to the next
    // row.
    int row = 0;
    // A label and box on the left half (columns 0 to 3), and a second pair on the right half
    // (columns 4 to 7) when w2 is given.
    auto pair = [&](const QString &l1, QWidget *w1, const QString &l2, QWidget *w2) {
        g2->addWidget(label(GroupBox2, l1), row, 0);
        g2->addWidget(w1, row, 1, 1, 3);
        if (w2) {
            g2->addWidget(label(GroupBox2, l2), row, 4);
            g2->addWidget(w2, row, 5, 1, 3);
        }
        ++row;
    };
    // One label and three boxes side by side across the whole row, for length, width and height.
    auto three = [&](const QString &l, QWidget *a, QWidget *b, QWidget *c) {
        g2->addWidget(label(GroupBox2, l), row, 0);
        auto *h = new QHBoxLayout;
        h->setSpacing(2);
        h->addWidget(a);
        h->addWidget(b);
        h->addWidget(c);
        g2->addLayout(h, row, 1, 1, 7);
        ++row;
    };
    Edit2 = edit(GroupBox2, "Edit2");
    Edit19 = edit(GroupBox2, "Edit19");
    pair(QStringLiteral("公司编号"), Edit2, QStringLiteral("条码"), Edit19);
    Edit7 = edit(GroupBox2, "Edit7");
    Edit6 = edit(GroupBox2, "Edit6");
    pair(QStringLiteral("产品货号"), Edit7, QStringLiteral("本次"), Edit6);
    // the names each on a whole row: an English name is long
    Edit8 = edit(GroupBox2, "Edit8");
    g2->addWidget(label(GroupBox2, QStringLiteral("产品名称")), row, 0);
    g2->addWidget(Edit8, row, 1, 1, 7);
    ++row;
    Edit22 = edit(GroupBox2, "Edit22");
    g2->addWidget(label(GroupBox2, QStringLiteral("英文品名")), row, 0);
    g2->addWidget(Edit22, row, 1, 1, 7);
    ++row;
    ComboBox1 = combo(GroupBox2, "ComboBox1");
    CBspbzxh1 = combo(GroupBox2, "CBspbzxh1");
    pair(QStringLiteral("包装方式"), ComboBox1, QStringLiteral("英文包装"), CBspbzxh1);
    Edit11 = edit(GroupBox2, "Edit11", Numeric);
    Edit12 = edit(GroupBox2, "Edit12", Digits);
    pair(QStringLiteral("内盒装量"), Edit11, QStringLiteral("内盒个数"), Edit12);
    Edit13 = edit(GroupBox2, "Edit13", Digits);
    CBspds = combo(GroupBox2, "CBspds");
    pair(QStringLiteral("外箱装量"), Edit13, QStringLiteral("/单位"), CBspds);
    Edit14 = edit(GroupBox2, "Edit14");
    // The category code takes at most two characters; 新增 presets it to 00.
    Edit14->setMaxLength(2);
    ComboBox2 = combo(GroupBox2, "ComboBox2");
    pair(QStringLiteral("类别编号"), Edit14, QStringLiteral("类别名称"), ComboBox2);
    CBsplb1 = combo(GroupBox2, "CBsplb1");
    ComboBox4 = combo(GroupBox2, "ComboBox4");
    // Label4 and ComboBox4 are shown only when the config's prolevel is set (see fillLists).
    Label4 = label(GroupBox2, QStringLiteral("所属分组"));
    g2->addWidget(label(GroupBox2, QStringLiteral("类别英文名")), row, 0);
    g2->addWidget(CBsplb1, row, 1, 1, 3);
    g2->addWidget(Label4, row, 4);
    g2->addWidget(ComboBox4, row, 5, 1, 3);
    ++row;
    Edit10 = edit(GroupBox2, "Edit10", Numeric);
    Edit23 = edit(GroupBox2, "Edit23", Numeric);
    Edit24 = edit(GroupBox2, "Edit24", Numeric);
    three(QStringLiteral("外箱规格(cm)"), Edit10, Edit23, Edit24);
    Esptj = edit(GroupBox2, "Esptj", Numeric);
    Esptj1 = edit(GroupBox2, "Esptj1", Numeric);
    pair(QStringLiteral("体积(m³)"), Esptj, QStringLiteral("材积"), Esptj1);
    Edit28 = edit(GroupBox2, "Edit28", Numeric);
    Edit29 = edit(GroupBox2, "Edit29", Numeric);
    Edit30 = edit(GroupBox2, "Edit30", Numeric);
    three(QStringLiteral("产品尺寸(cm)"), Edit28, Edit29, Edit30);
    Edit15 = edit(GroupBox2, "Edit15", Numeric);
    Edit16 = edit(GroupBox2, "Edit16", Numeric);
    pair(QStringLiteral("毛重"), Edit15, QStringLiteral("净重"), Edit16);
    Edit17 = edit(GroupBox2, "Edit17", Numeric);
    Edit18 = edit(GroupBox2, "Edit18", Numeric);
    // Kept as members because applyOperatorRights hides the price labels together with their
    // boxes.
    Label17 = label(GroupBox2, QStringLiteral("出厂价"));
    Label18 = label(GroupBox2, QStringLiteral("销售价"));
    g2->addWidget(Label17, row, 0);
    g2->addWidget(Edit17, row, 1, 1, 3);
    g2->addWidget(Label18, row, 4);
    g2->addWidget(Edit18, row, 5, 1, 3);
    ++row;
    cbunits = combo(GroupBox2, "cbunits");
    ComboBox3 = combo(GroupBox2, "ComboBox3");
    ComboBox3->lineEdit()->installEventFilter(this);
    Label3 = label(GroupBox2, QStringLiteral("点率(%)"));
    g2->addWidget(label(GroupBox2, QStringLiteral("元/单位")), row, 0);
    g2->addWidget(cbunits, row, 1, 1, 3);
    g2->addWidget(Label3, row, 4);
    g2->addWidget(ComboBox3, row, 5, 1, 3);
    ++row;
    // The two dates are typed as text in the short date format. form parses them and throws on a
    // date it cannot read.
    MaskEdit1 = edit(GroupBox2, "MaskEdit1", Numeric);
    MaskEdit2 = edit(GroupBox2, "MaskEdit2", Numeric);
    for (QLineEdit *e : {MaskEdit1, MaskEdit2}) {
        // Overrides the Numeric kind edit gave them.
        m_keyKinds.insert(e, AnyKeys); // the date separator is typed too
        // year, month and day in the run's separator, for the year-first formats the mask fits
        if (shortDateFormat().startsWith(QLatin1String("yyyy"), Qt::CaseInsensitive)) {
            // With a format starting yyyy and the separator '-', the mask becomes 0000-99-90. The
            // four year digits and the last day digit are required, the month and the first day
            // digit may stay blank, and a blank shows as a space.
            const QString sep(dateSeparator());
            e->setInputMask(QStringLiteral("0000") + sep + QStringLiteral("99") + sep +
                            QStringLiteral("90; "));
        }
    }
    DateButton1 = new QToolButton(GroupBox2);
    DateButton2 = new QToolButton(GroupBox2);
    auto dateBox = [&](QLineEdit *e, QToolButton *b) {
        b->setText(QStringLiteral("…"));
        b->setFocusPolicy(Qt::NoFocus);
        // Each button writes the chosen day into its own field through pickDateInto, inside
        // guardedRun.
        connect(b, &QToolButton::clicked, this, [this, e] { guardedRun([e] { pickDateInto(e); }); });
        auto *h = new QHBoxLayout;
        h->setSpacing(0);
        h->addWidget(e);
        h->addWidget(b);
        return h;
    };
    g2->addWidget(label(GroupBox2, QStringLiteral("登录日期")), row, 0);
    g2->addLayout(dateBox(MaskEdit1, DateButton1), row, 1, 1, 3);
    g2->addWidget(label(GroupBox2, QStringLiteral("修改日期")), row, 4);
    g2->addLayout(dateBox(MaskEdit2, DateButton2), row, 5, 1, 3);
    ++row;
    Edit21 = edit(GroupBox2, "Edit21");
    // 修改 switches the fields between read-only and editable; see CheckBox1Click.
    CheckBox1 = new QCheckBox(QStringLiteral("修改"), GroupBox2);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    connect(CheckBox1, &QCheckBox::clicked, this, [this] { CheckBox1Click(); });
    pair(QStringLiteral("修改人"), Edit21, QString(), nullptr);
    // pair has already moved row on, so the check box goes back to the right half of the 修改人 row.
    g2->addWidget(CheckBox1, row - 1, 5, 1, 3);
    Edit20 = edit(GroupBox2, "Edit20");
    for (auto [box, field] : {std::pair{Edit17, "dj_j"}, std::pair{Edit18, "dj"}, std::pair{Edit20, "remark"}})
        setAmountField(box, QString::fromLatin1(field));
    g2->addWidget(label(GroupBox2, QStringLiteral("备    注")), row, 0);
    g2->addWidget(Edit20, row, 1, 1, 7);
    ++row;
    // the loads on the row of their caption, which leaves a row for the English name
    auto *loads = new QHBoxLayout;
    loads->setSpacing(3);
    loads->addWidget(label(GroupBox2, QStringLiteral("20'/40'/40'HQ/45'装柜数量:")));
    Edit35 = edit(GroupBox2, "Edit35");
    Edit36 = edit(GroupBox2, "Edit36");
    Edit37 = edit(GroupBox2, "Edit37");
    Edit38 = edit(GroupBox2, "Edit38");
    for (QLineEdit *e : {Edit35, Edit36, Edit37, Edit38}) {
        e->setReadOnly(true);
        loads->addWidget(e, 1);
    }
    // Read-only boxes that showLoads fills from the volume and the pieces per carton.
    g2->addLayout(loads, row, 0, 1, 8);

    // the picture and its settings
    Image1 = new QLabel(this);
    // Image1 stays hidden until a picture is loaded, and hidePicture hides it again. Its double
    // clicks reach eventFilter, which opens the larger picture window.
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setToolTip(QStringLiteral("保存后双击放大图片"));
    Image1->setScaledContents(true);
    Image1->setFrameShape(QFrame::NoFrame);
    Image1->installEventFilter(this);
    Image1->setGeometry(kBoxLeft, kBoxTop, kBoxWidth, kBoxHeight);
    Image1->hide();
    auto *settings = new QWidget(this);
    settings->setObjectName(QStringLiteral("PictureSettings"));
    settings->setGeometry(kBoxLeft, 440, 360, 24);
    auto *sl = new QHBoxLayout(settings);
    sl->setContentsMargins(0, 0, 0, 0);
    sl->setSpacing(3);
    // Width, height and compression for the picture. BpostClick hands them to saveSample in
    // m_state.
    eWidth = edit(settings, "eWidth", Numeric);
    eWidth->setText(QStringLiteral("400"));
    eHeight = edit(settings, "eHeight", Numeric);
    eHeight->setText(QStringLiteral("300"));
    ecompress = edit(settings, "ecompress", Numeric);
    ecompress->setText(QStringLiteral("70"));
    // The arrows only write into ecompress. A typed compression does not move the spin box, which
    // stays between 30 and 100.
    UpDown1 = new QSpinBox(settings);
    UpDown1->setRange(30, 100);
    UpDown1->setValue(70);
    UpDown1->setFixedWidth(16);
    UpDown1->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    connect(UpDown1, &QSpinBox::valueChanged, this,
            [this](int v) { ecompress->setText(QString::number(v)); });
    for (QLineEdit *e : {eWidth, eHeight, ecompress})
        e->setMaximumWidth(42);
    sl->addWidget(new QLabel(QStringLiteral("宽"), settings));
    sl->addWidget(eWidth);
    sl->addWidget(new QLabel(QStringLiteral("高"), settings));
    sl->addWidget(eHeight);
    sl->addWidget(new QLabel(QStringLiteral("压比%"), settings));
    sl->addWidget(ecompress);
    sl->addWidget(UpDown1);
    // Checked, the box follows the picture's shape (fitSize); unchecked, the picture fills the
    // whole box.
    CBox1 = new QCheckBox(QStringLiteral("图片自适应大小"), settings);
    CBox1->setChecked(true);
    connect(CBox1, &QCheckBox::clicked, this, [this] { fitPicture(); });
    sl->addWidget(CBox1);
    sl->addStretch();

    auto button = [this](const char *name, const QString &text, QWidget *parent) {
        auto *b = new QPushButton(text, parent);
        b->setObjectName(QString::fromLatin1(name));
        // Enter on a focused button is not taken as a click. Enter on Bpost is handled in
        // eventFilter instead, which is why Bpost is filtered below.
        b->setAutoDefault(false);
        return b;
    };
    auto *buttons = new QWidget(this);
    buttons->setObjectName(QStringLiteral("Buttons"));
    buttons->setGeometry(kBoxLeft, 470, 360, 28);
    auto *bl = new QHBoxLayout(buttons);
    bl->setContentsMargins(0, 0, 0, 0);
    bl->setSpacing(2);
    Bpost = button("Bpost", QStringLiteral("保存"), buttons);
    Bappend = button("Bappend", QStringLiteral("添加"), buttons);
    Bappend->setToolTip(QStringLiteral("新增时复制上一记录"));
    Button1 = button("Button1", QStringLiteral("新增"), buttons);
    Button2 = button("Button2", QStringLiteral("图片另存"), buttons);
    Button5 = button("Button5", QStringLiteral("选择图片"), buttons);
    Button6 = button("Button6", QStringLiteral("取消"), buttons);
    for (QPushButton *b : {Bpost, Bappend, Button1, Button2, Button5, Button6})
        bl->addWidget(b);
    Bpost->installEventFilter(this);
    connect(Bpost, &QPushButton::clicked, this, [this] { BpostClick(); });
    connect(Bappend, &QPushButton::clicked, this, [this] { BappendClick(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button5, &QPushButton::clicked, this, [this] { Button5Click(); });
    connect(Button6, &QPushButton::clicked, this, [this] { close(); });
    auto *moves = new QWidget(this);
    moves->setObjectName(QStringLiteral("RecordButtons"));
    moves->setGeometry(kBoxLeft, 502, 360, 28);
    auto *ml = new QHBoxLayout(moves);
    ml->setContentsMargins(0, 0, 0, 0);
    ml->setSpacing(2);
    BFirst = button("BFirst", QStringLiteral("首记录"), moves);
    BPrior = button("BPrior", QStringLiteral("上一条"), moves);
    BNext = button("BNext", QStringLiteral("下一条"), moves);
    BLast = button("BLast", QStringLiteral("末记录"), moves);
    for (QPushButton *b : {BFirst, BPrior, BNext, BLast})
        ml->addWidget(b);
    connect(BFirst, &QPushButton::clicked, this, [this] { firstClick(); });
    connect(BPrior, &QPushButton::clicked, this, [this] { priorClick(); });
    connect(BNext, &QPushButton::clicked, this, [this] { nextClick(); });
    connect(BLast, &QPushButton::clicked, this, [this] { lastClick(); });

    // Panel 2 starts with the pictures note, and panel 1 is left to the editor's owner.
    StatusBar1 = new QStatusBar(this);
    StatusPanel1 = new QLabel(StatusBar1);
    StatusPanel2 = new QLabel(SampleMsg::StatusPictures, StatusBar1);
    StatusBar1->addWidget(StatusPanel1, 1);
    StatusBar1->addWidget(StatusPanel2, 1);
    StatusBar1->setGeometry(0, 556, 800, 24);

    // the company code drives the barcode; the mark-up drives the selling price when the user sets it
    connect(Edit2, &QLineEdit::textChanged, this, [this] { Edit2Change(); });
    // ComboBox3 reacts to a choice from its list and to typing, but not to setEditText. Filling it
    // from the config or locking it at 1.00 therefore never recomputes the selling price.
    connect(ComboBox3, &QComboBox::textActivated, this, [this] { ComboBox3Change(); });
    connect(ComboBox3->lineEdit(), &QLineEdit::textEdited, this, [this] { ComboBox3Change(); });
    // what the operator changes (typed, pasted, chosen from a list) is what a box's exit converts
    for (QLineEdit *e : findChildren<QLineEdit *>()) {
        // The edit inside a combo box is recorded as the combo itself, which is the object exitOf
        // matches against.
        QObject *box = qobject_cast<QComboBox *>(e->parentWidget()) ? e->parentWidget() : e;
        // textEdited fires only for the operator's changes, not for setText, so values filled in
        // by the code never run an exit.
        connect(e, &QLineEdit::textEdited, this, [this, box] { m_changed.insert(box); });
    }
    for (QComboBox *c : findChildren<QComboBox *>())
        connect(c, &QComboBox::activated, this, [this, c] { m_changed.insert(c); });
    // The mark-up list shows 10 until fillLists puts the config's value there.
    ComboBox3->addItems(markUpItems());
    ComboBox3->setEditText(QStringLiteral("10"));

    // a text takes at most the width of its column, on either engine
    const QList<QPair<QLineEdit *, const char *>> providerTexts{
        {Edit25, "id"},     {Edit3, "name"},   {Edit33, "addr"},     {Edit1, "tel"},
        {Edit4, "movetel"}, {Edit26, "tel2"},  {Edit27, "movetel2"}, {Edit5, "persondeal"},
        {Edit31, "fax"},    {Edit32, "email"}, {Edit34, "url"}};
    const QList<QPair<QLineEdit *, const char *>> sampleTexts{{Edit2, "gsbh"},
                                                              {Edit19, "barcode"},
                                                              {Edit7, "sphh"},
                                                              {Edit6, "spbs"},
                                                              {Edit8, "spmc"},
                                                              {Edit22, "spmc1"},
                                                              {ComboBox1->lineEdit(), "spbzxh"},
                                                              {CBspbzxh1->lineEdit(), "spbzxh1"},
                                                              {CBspds->lineEdit(), "spds"},
                                                              {ComboBox2->lineEdit(), "splb"},
                                                              {CBsplb1->lineEdit(), "splb1"},
                                                              {cbunits->lineEdit(), "units"},
                                                              {Edit21, "opname"}};
    // A width of zero or less leaves the box unlimited.
    auto limit = [](const QString &table, const QList<QPair<QLineEdit *, const char *>> &edits) {
        for (const auto &[e, column] : edits)
            if (const int width = columnWidth(table, QString::fromLatin1(column)); width > 0)
                e->setMaxLength(width);
    };
    limit(QStringLiteral("provider"), providerTexts);
    limit(QStringLiteral("product"), sampleTexts);
    // The group name is limited by the group tree's column.
    limit(QStringLiteral("producttv"), {{ComboBox4->lineEdit(), "indexname"}});

    // Up and Down between the edits, in the order of the form
    QList<QWidget *> arrows;
    // Every box made by edit, taken in m_keyKinds' own order.
    for (QObject *o : m_keyKinds.keys())
        arrows << static_cast<QWidget *>(o);
    KeyChain::installArrows(this, arrows);
}

// ---------------------------------------------------------------- helpers

bool SampleEditor::guardedRun(const std::function<void()> &f) {
    // ok becomes true only once f has returned inside runGuarded. Callers can thus tell a finished
    // step from one that did not run or did not complete.
    bool ok = false;
    runGuarded(this, m_className.toLatin1().constData(), [&] {
        f();
        ok = true;
    });
    return ok;
}

// Used for amounts the operator may not see. The echo mode hides the text while the box keeps it,
// so text() and form still read the real value.
void SampleEditor::maskField(QLineEdit *e, bool masked) {
    // a masked field shows "$" signs in its own background colour
    e->setEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
    e->setStyleSheet(
        masked ? QStringLiteral("QLineEdit { lineedit-password-character: 36; color: palette(base); }")
               : QString());
}

// The number boxes whose stored values are kept in m_shown, each paired with its column name.
// showSample fills m_shown from them, and BpostClick drops the pairs whose box text changed.
QList<QPair<QString, QLineEdit *>> SampleEditor::shownNumberBoxes() const {
    return {{QStringLiteral("dj_j"), Edit17}, {QStringLiteral("dj"), Edit18},
            {QStringLiteral("spmz"), Edit15}, {QStringLiteral("spzz"), Edit16},
            {QStringLiteral("sptj"), Esptj},  {QStringLiteral("l"), Edit10},
            {QStringLiteral("w"), Edit23},    {QStringLiteral("h"), Edit24}};
}

void SampleEditor::setPriceText(QLineEdit *e, double v) {
    // The decimals come from the price format that readOptions reads from the config.
    e->setText(fixedNumber(v, priceDecimals(m_priceFormat)));
}

// column is spliced into the SQL text, so only a fixed column name may be passed; the value is
// bound. The result maps lower-case column names to values, plus #rows: 1 for one match and 2 for
// two or more. No match gives an empty map.
QVariantMap SampleEditor::providerRow(const QString &column, const QString &value) const {
    QVariantMap row;
    QSqlQuery q = m_dm.ADOCon.exec(QStringLiteral("SELECT * from provider WHERE (%1=:p1)").arg(column),
                                   {{QStringLiteral("p1"), value}});
    if (q.next()) {
        const QSqlRecord r = q.record();
        for (int i = 0; i < r.count(); ++i)
            row.insert(r.fieldName(i).toLower(), q.value(i));
        // The second next() only tells whether the number was found more than once, which
        // Edit25Exit refuses.
        row.insert(QStringLiteral("#rows"), q.next() ? 2 : 1);
    }
    return row;
}

// Keys are the lower-case names providerRow gives; a missing key shows as empty text.
void SampleEditor::fillManufacturer(const QVariantMap &row) {
    auto v = [&row](const char *f) { return row.value(QString::fromLatin1(f)).toString(); };
    Edit25->setText(v("id"));
    Edit1->setText(v("tel"));
    Edit3->setText(v("name"));
    Edit4->setText(v("movetel"));
    Edit26->setText(v("tel2"));
    Edit27->setText(v("movetel2"));
    Edit5->setText(v("persondeal"));
    Edit31->setText(v("fax"));
    Edit32->setText(v("email"));
    Edit33->setText(v("addr"));
    Edit34->setText(v("url"));
}

// ---------------------------------------------------------------- showing a sample

void SampleEditor::readOptions() {
    // One row of settings. Without it, the members keep what an earlier read set.
    QSqlQuery q = m_dm.ADOCon.exec(QStringLiteral("select prechar, autobj, djbl, priceformat, qtypformat, "
                                                  "weightformat, prolevel, picpath from config"));
    if (!q.next())
        return;
    m_prechar = q.value(0).toString();
    m_autobj = q.value(1).toBool();
    m_djbl = q.value(2).toDouble();
    m_priceFormat = q.value(3).toString().trimmed();
    m_qtyFormat = q.value(4).toString().trimmed();
    m_weightFormat = q.value(5).toString().trimmed();
    m_prolevel = q.value(6).toBool();
    // picpath becomes the host picture folder that showPicture copies from.
    m_state.hostFolder = folderInUse(q.value(7).toString());
}

void SampleEditor::fillLists() {
    Connection &c = m_dm.ADOCon;
    // Rebuilding a list must not change what the box shows, so the text is kept and put back.
    // Signals are blocked so the clearing counts neither as a choice nor as a mark-up change.
    auto fill = [&c](QComboBox *box, const QString &sql) {
        const QString keep = box->currentText();
        QSignalBlocker block(box);
        box->clear();
        QSqlQuery q = c.exec(sql);
        while (q.next())
            box->addItem(q.value(0).toString().trimmed());
        box->setEditText(keep);
    };
    fill(ComboBox1, QStringLiteral("select name from package"));
    fill(CBspbzxh1, QStringLiteral("select name1 from package"));
    fill(ComboBox2, QStringLiteral("select name from ptype"));
    fill(CBsplb1, QStringLiteral("select name1 from ptype"));
    fill(CBspds, QStringLiteral("select name from units"));
    fill(cbunits, QStringLiteral("select name from units"));
    // Units default to PCS until showSample or 新增 set them.
    CBspds->setEditText(QStringLiteral("PCS"));
    cbunits->setEditText(QStringLiteral("PCS"));
    Label4->setVisible(m_prolevel);
    ComboBox4->setVisible(m_prolevel);
    // With groups on, the group list comes from producttv and the group the tree stands on is
    // preset. With groups off, every sample falls in the default group.
    if (m_prolevel) {
        fill(ComboBox4, QStringLiteral("select distinct indexname from producttv"));
        if (GroupTreeView *tree = groupTree(); tree && !tree->CurrentGroupName().isEmpty())
            ComboBox4->setEditText(tree->CurrentGroupName());
    } else {
        ComboBox4->setEditText(SampleMsg::DefaultGroup);
    }
    // The config's mark-up with three decimals; for example, 1.2 shows as 1.200.
    ComboBox3->setEditText(fixedNumber(m_djbl, 3));
}

// Reads the options and lists, then either starts a new sample or shows the list's row. Later
// steps depend on this order: readForSave before the fields, the company code before the barcode,
// rights before the picture, and CheckBox1 last so the fields end read-only.
void SampleEditor::showSample() {
    guardedRun([this] {
        m_changed.clear();
        // a new sample's 新增 decides whether its manufacturer is new; a shown sample's is stored
        m_state.newProvider = false;
        m_state.chosenPicture.clear();
        readOptions();
        fillLists();
        if (const QString note = hostPictureFolderNote(m_state.hostFolder); !note.isEmpty())
            inform(this, note);
        m_state.localFolder = localPictureFolder();
        if (m_state.newRecord) {
            // no half-made new sample that 保存 could store: without the add right the editor goes
            if (!mayWriteSamples(Right::Add)) {
                m_state.newRecord = m_state.newProvider = false;
                inform(this, CatalogueMsg::NoRight);
                // The close is queued, so showSample and guardedRun return before the window
                // closes and deletes itself.
                QTimer::singleShot(0, this, &QWidget::close);
                return;
            }
            // Button1Click fills in a blank sample and proposes its codes.
            Button1Click();
            return;
        }
        Dataset *ds = list();
        // With no row to show, the fields stay as they are.
        if (!ds || !ds->isActive() || ds->isEmpty())
            return;
        // the sample as stored now, not as the list read it: what is shown is what the save compares
        if (!ds->refreshRow(ds->value(QStringLiteral("intno"))) || ds->isEmpty())
            return;
        auto v = [ds](const char *f) { return ds->value(QString::fromLatin1(f)); };
        auto text = [&v](const char *f) { return v(f).toString(); };
        m_state.rowKey = text("intno");
        m_state.providerKey = text("pvintno");
        m_state.listRowCode = text("gsbh");
        // readForSave completes m_state from the stored row, using the rowKey and providerKey set
        // just before.
        readForSave(m_dm.ADOCon, m_state);
        loadManufacturer();
        {
            // the company code first, so the stored barcode is what stays shown
            Edit2->setText(text("gsbh"));
            Edit19->setText(text("barcode"));
        }
        Edit7->setText(text("sphh"));
        Edit6->setText(text("spbs"));
        Edit8->setText(text("spmc"));
        Edit22->setText(text("spmc1"));
        ComboBox1->setEditText(text("spbzxh"));
        CBspbzxh1->setEditText(text("spbzxh1"));
        Edit11->setText(generalNumber(v("spzs").toDouble()));
        Edit12->setText(generalNumber(v("spnh").toDouble()));
        Edit13->setText(generalNumber(v("sl_s").toDouble()));
        CBspds->setEditText(text("spds"));
        Edit14->setText(text("splbh"));
        ComboBox2->setEditText(text("splb"));
        CBsplb1->setEditText(text("splb1"));
        Edit10->setText(generalNumber(v("l").toDouble()));
        Edit23->setText(generalNumber(v("w").toDouble()));
        Edit24->setText(generalNumber(v("h").toDouble()));
        // Volume decimals come from the quantity format, and the cubic feet box uses the same
        // count.
        const int volumeDecimals = plainDecimals(m_qtyFormat);
        Esptj->setText(fixedNumber(v("sptj").toDouble(), volumeDecimals));
        // The cubic feet are derived from the volume text as shown, not read from the row.
        Esptj1->setText(cubicFeetFromVolume(fieldNumber(Esptj->text()), volumeDecimals));
        showLoads();
        Edit28->setText(generalNumber(v("l1").toDouble()));
        Edit29->setText(generalNumber(v("w1").toDouble()));
        Edit30->setText(generalNumber(v("h1").toDouble()));
        const int weightDecimals = plainDecimals(m_weightFormat);
        Edit15->setText(fixedNumber(v("spmz").toDouble(), weightDecimals));
        Edit16->setText(fixedNumber(v("spzz").toDouble(), weightDecimals));
        setPriceText(Edit17, v("dj_j").toDouble());
        setPriceText(Edit18, v("dj").toDouble());
        // The factory price as shown. Edit17Exit recomputes the selling price only when the box
        // text differs from this.
        m_factoryPriceText = Edit17->text();
        m_shown.clear();
        // Each number box's shown text is paired with the stored number as read. BpostClick drops
        // a pair once its box has been retyped.
        for (const auto &[column, box] : shownNumberBoxes())
            m_shown.insert(column, {box->text(), v(column.toLatin1().constData()).toDouble()});
        cbunits->setEditText(text("units"));
        Edit20->setText(text("remark"));
        // A null operator name leaves the box as it was.
        if (!v("opname").isNull())
            Edit21->setText(text("opname"));
        // A missing date shows as today. m_shownDates keeps the stored null beside the parsed
        // text, so a shown today is not taken for a stored day.
        auto date = [](const QVariant &d) {
            return dateToText(d.isNull() ? QDate::currentDate() : d.toDateTime().date());
        };
        MaskEdit1->setText(date(v("spdate")));
        MaskEdit2->setText(date(v("xgdate")));
        m_shownDates = {{QStringLiteral("spdate"), {parseShortDate(MaskEdit1->text()), v("spdate")}},
                        {QStringLiteral("xgdate"), {parseShortDate(MaskEdit2->text()), v("xgdate")}}};
        // The loaded code and category name the picture and the stored row that the save refers
        // to.
        m_state.loadedCode = text("gsbh");
        m_state.loadedCategory = text("splbh");
        applyRights();
        showPicture();
        // The group comes from the group tree row whose intno is the sample's pintno. With no such
        // row, the group fillLists set stays.
        const QVariant group =
            m_dm.ADOCon.scalar(QStringLiteral("select distinct indexname from producttv where intno=:p1"),
                               {{QStringLiteral("p1"), text("pintno")}});
        if (group.isValid())
            ComboBox4->setEditText(group.toString().trimmed());
        Edit2->setFocus();
        // Unchecked and applied, so a freshly shown sample is read-only until 修改 is ticked.
        CheckBox1->setChecked(false);
        CheckBox1Click();
    });
}

// Every lock is lifted first so that rights never carry over from the previous sample.
// applyOperatorRights then sets only what this operator lacks, and view-only mode disables the
// store buttons last, over any right.
void SampleEditor::applyRights() {
    // what an earlier sample or 新增 set is undone first
    for (QLineEdit *e : {Edit17, Edit18, Edit20})
        maskField(e, false);
    m_pricesLocked = m_contactLocked = m_sellingHidden = false;
    Edit17->setVisible(true);
    Label17->setVisible(true);
    Edit18->setVisible(true);
    Label18->setVisible(true);
    ComboBox3->setVisible(true);
    Label3->setVisible(true);
    ComboBox3->setEnabled(true);
    GroupBox1->setVisible(true);
    for (QWidget *w :
         {static_cast<QWidget *>(Button1), static_cast<QWidget *>(Bappend), static_cast<QWidget *>(Button5),
          static_cast<QWidget *>(Bpost), static_cast<QWidget *>(CheckBox1), static_cast<QWidget *>(Button2)})
        w->setEnabled(true);
    applyOperatorRights();
    if (m_viewOnly)
        for (QPushButton *b : {Bpost, Bappend, Button1, Button2})
            b->setEnabled(false);
}

void SampleEditor::setViewOnly() {
    // Kept in m_viewOnly so that applyRights and openForNewSample, which re-enable buttons, leave
    // these off.
    m_viewOnly = true;
    for (QPushButton *b : {Bpost, Bappend, Button1, Button2})
        b->setEnabled(false);
}

void SampleEditor::applyOperatorRights() {
    const Session &s = session();
    // Administrators keep everything that applyRights enabled.
    if (s.isAdministrator())
        return;
    Connection &c = m_dm.ADOCon;
    const QString op = s.OperatorNo;
    if (!mayWriteSamples(Right::Add)) {
        Button1->setEnabled(false);
        Bappend->setEnabled(false);
    }
    if (!mayWriteSamples(Right::Modify)) {
        Button5->setEnabled(false);
        Bpost->setEnabled(false);
        CheckBox1->setEnabled(false);
    }
    // Without the amounts right, the boxes named by the rights policy are masked and both prices
    // become read-only. The mark-up is fixed at 1.00 and disabled.
    if (!allowed(c, op, kProduct, Right::Amounts)) {
        m_pricesLocked = true;
        // which boxes: the rights policy's rule of this editor
        for (QWidget *w : hiddenAmountBoxes(c, op, kProduct, this))
            if (auto *e = qobject_cast<QLineEdit *>(w))
                maskField(e, true);
        Edit17->setReadOnly(true);
        Edit18->setReadOnly(true);
        ComboBox3->setEditText(QStringLiteral("1.00"));
        ComboBox3->setEnabled(false);
    }
    // Without the right to view manufacturers, the manufacturer block, the factory price and the
    // remark are hidden. Nothing can then be stored or saved out as a picture.
    if (!allowed(c, op, kProvider, Right::View)) {
        Edit17->setVisible(false);
        Label17->setVisible(false);
        maskField(Edit20, true);
        GroupBox1->setVisible(false);
        Bpost->setEnabled(false);
        Bappend->setEnabled(false);
        Button1->setEnabled(false);
        Button2->setEnabled(false);
    }
    // the manufacturer's contact data are changed only with the right to change manufacturers
    m_contactLocked = !allowed(c, op, kProvider, Right::Modify);
    // the selling price is what customers are charged
    if (!allowed(c, op, kCustomer, Right::View)) {
        m_sellingHidden = true;
        for (QWidget *w : {static_cast<QWidget *>(Edit18), static_cast<QWidget *>(Label18),
                           static_cast<QWidget *>(ComboBox3), static_cast<QWidget *>(Label3)})
            w->setVisible(false);
    }
}

// Storing a new sample needs the add right; changing a stored one needs the modify right.
bool SampleEditor::mayStore() const {
    return mayWriteSamples(m_state.newRecord ? Right::Add : Right::Modify);
}

// Administrators pass. Others need the sample right and, when the editor was opened from a list
// window or the catalogue, that window's menu right too. The nearest such window up the opener's
// parent chain decides; with none, the sample right alone counts.
bool SampleEditor::mayWriteSamples(Right flag) const {
    if (session().isAdministrator())
        return true;
    if (!allowed(m_dm.ADOCon, kProduct, flag))
        return false;
    // opened from a list that a document opened as a picker: the list's menu item decides as well
    for (QWidget *w = m_opener; w; w = w->parentWidget()) {
        if (auto *list = qobject_cast<MasterListWindow *>(w))
            return list->menuAllows();
        if (qobject_cast<TFrkcsp *>(w))
            return menuAllowed(m_dm.ADOCon, session().OperatorNo, QStringLiteral("M23"));
    }
    return true;
}

void SampleEditor::openForNewSample() {
    // The view-only editor never opens for input.
    if (m_viewOnly)
        return;
    // applyRights may have disabled these two for the shown sample, and a new sample needs its
    // picture chooser and its 修改 box.
    CheckBox1->setEnabled(true);
    Button5->setEnabled(true);
    offerNewSampleSave();
}

void SampleEditor::offerNewSampleSave() {
    // For administrators and stored samples, 保存 is turned on for a new sample outside view-only
    // mode and otherwise left as applyRights set it. Only other operators with a new sample reach
    // the checks below.
    if (m_viewOnly || !m_state.newRecord || session().isAdministrator()) {
        if (m_state.newRecord && !m_viewOnly)
            Bpost->setEnabled(true);
        return;
    }
    // the manufacturer block stays hidden, and nothing is stored, without the right to see manufacturers;
    // a new manufacturer is a manufacturer row added
    Bpost->setEnabled(allowed(m_dm.ADOCon, kProvider, Right::View) &&
                      (!m_state.newProvider || allowed(m_dm.ADOCon, kProvider, Right::Add)));
}

void SampleEditor::showLoads() {
    // containerLoads takes the volume and the pieces per carton. Its first four results fill 20',
    // 40', 40'HQ and 45', in that order.
    const QStringList loads = containerLoads(fieldNumber(Esptj->text()), fieldNumber(Edit13->text()));
    const QList<QLineEdit *> boxes{Edit35, Edit36, Edit37, Edit38};
    for (int i = 0; i < 4; ++i)
        boxes[i]->setText(loads[i]);
}

// ---------------------------------------------------------------- pictures

void SampleEditor::showPicture() {
    // The picture file is found by the category as typed and the company code as loaded. A code
    // edited but not saved therefore keeps showing the stored picture.
    const QString category = Edit14->text().trimmed();
    // An empty name means there is no usable file for this code and category, so no picture is
    // shown.
    const QString local = safePictureFile(m_state.localFolder, category, m_state.loadedCode);
    if (local.isEmpty()) {
        hidePicture();
        return;
    }
    // The category's subfolder is made before the host copy writes into it.
    if (!category.isEmpty())
        QDir().mkpath(QFileInfo(local).absolutePath());
    // The host copy is tried each time. A failed copy is reported, and a local file that already
    // exists is still shown.
    if (fetchHostPicture(m_state.localFolder, m_state.hostFolder, category, m_state.loadedCode, true) ==
        HostPicture::CopyFailed)
        inform(this, CatalogueMsg::HostCopyFailed);
    if (QFileInfo::exists(local))
        loadPicture(local);
    else
        hidePicture();
}

void SampleEditor::hidePicture() {
    m_picture = QPixmap();
    Image1->clear();
    Image1->hide();
}

// The pixmap is kept at full size in m_picture; the label only scales it to the box.
void SampleEditor::loadPicture(const QString &file) {
    m_picture = QPixmap(file);
    Image1->setPixmap(m_picture);
    Image1->show();
    fitPicture();
}

// Scales the picture to fit the box while keeping its shape. A picture relatively narrower than
// the box fills the height, any other fills the width. 800x600 (1.333 < 354/265 ≈ 1.336) gives
// 353x265, 1000x500 gives 354x177, and a zero side gives the whole box.
QSize SampleEditor::fitSize(int w, int h) {
    if (w <= 0 || h <= 0)
        return {kBoxWidth, kBoxHeight};
    if (double(w) / h < double(kBoxWidth) / kBoxHeight)
        return {roundEven(double(kBoxHeight) * w / h), kBoxHeight};
    return {kBoxWidth, roundEven(double(kBoxWidth) * h / w)};
}

// The larger picture window's size: 600 high for shapes narrower than 4:3, 800 wide otherwise.
// 300x600 gives 300x600, 800x600 gives 800x600 and 1600x600 gives 800x300. No height counts as
// 4:3.
QSize SampleEditor::pictureWindowSize(int w, int h) {
    const double r = h > 0 ? double(w) / h : 4.0 / 3;
    if (r < 4.0 / 3)
        return {roundEven(600 * r), 600};
    return {800, roundEven(800 / r)};
}

void SampleEditor::setBox(const QSize &size) {
    Image1->resize(size);
}

void SampleEditor::fitPicture() {
    // There is nothing to fit while the box is hidden or empty.
    if (!Image1->isVisibleTo(this) || m_picture.isNull())
        return;
    setBox(CBox1->isChecked() ? fitSize(m_picture.width(), m_picture.height())
                              : QSize(kBoxWidth, kBoxHeight));
}

// Zoomed, the sample fields and both button rows are hidden and the picture moves to the left edge
// so it can grow over them. The tool bar stays, so 还原 can bring the form back.
void SampleEditor::setPictureMode(bool zoomed) {
    for (const char *name : {"Buttons", "RecordButtons"})
        if (auto *w = findChild<QWidget *>(QString::fromLatin1(name)))
            w->setVisible(!zoomed);
    GroupBox2->setVisible(!zoomed);
    Image1->move(zoomed ? 2 : kBoxLeft, kBoxTop);
}

// Grows or shrinks the current box, not the picture. 354x265 at 1.1 gives 389x292 (from 389.4 and
// 291.5, the half going to even). The width and height boxes follow, and the save takes its sizes
// from them.
void SampleEditor::zoomClick(double factor) {
    setPictureMode(true);
    setBox(QSize(roundEven(Image1->width() * factor), roundEven(Image1->height() * factor)));
    eWidth->setText(QString::number(Image1->width()));
    eHeight->setText(QString::number(Image1->height()));
}

// The box takes the picture's own pixel size, and the width and height boxes report it.
void SampleEditor::actualSizeClick() {
    setPictureMode(true);
    // Without a picture, the box keeps its size.
    if (!m_picture.isNull())
        setBox(m_picture.size());
    eWidth->setText(QString::number(Image1->width()));
    eHeight->setText(QString::number(Image1->height()));
}

// Back to the form: the box returns to its place and size and is fitted again, and the window
// returns to 800 by 580.
void SampleEditor::restoreClick() {
    setPictureMode(false);
    setBox(QSize(kBoxWidth, kBoxHeight));
    fitPicture();
    resize(800, 580);
}

// Choosing a picture changes the sample, so it needs the store right. The chosen file is only
// remembered in m_state, which BpostClick passes to saveSample.
void SampleEditor::Button5Click() {
    guardedRun([this] {
        if (!mayStore()) {
            inform(this, CatalogueMsg::NoRight);
            return;
        }
        const QString file = openPictureFile ? openPictureFile(this) : QString();
        // Only names ending in jpg, in any letter case, pass. A cancelled dialog gives an empty
        // name and is refused the same way, with an empty file name in the message.
        if (!file.right(3).toUpper().endsWith(QLatin1String("JPG")) || file.isEmpty()) {
            // a refused or cancelled choice never reaches the save
            inform(this, QFileInfo(file).fileName() + SampleMsg::NotJpg);
            return;
        }
        m_state.chosenPicture = file;
        Image1->show();
        m_picture = QPixmap(file);
        Image1->setPixmap(m_picture);
        // actualSizeClick writes the picture's own width and height into the settings boxes.
        // restoreClick then puts the box back in the form and fits the picture.
        actualSizeClick();
        restoreClick();
        fitPicture();
    });
}

void SampleEditor::Button2Click() {
    guardedRun([this] {
        // Saving a picture out needs the right to view manufacturers, as the manufacturer block
        // does.
        if (!session().isAdministrator() && !allowed(m_dm.ADOCon, kProvider, Right::View))
            return;
        if (m_picture.isNull())
            return;
        QString file = savePictureFile ? savePictureFile(this) : QString();
        if (file.isEmpty())
            return;
        // A name without a suffix gets .jpg, and the suffix chooses the image format that QPixmap
        // writes.
        if (QFileInfo(file).suffix().isEmpty())
            file += QStringLiteral(".jpg");
        // written beside the target and put in its place only when whole: a refused write keeps
        // the file that was there
        QSaveFile out(file);
        const QByteArray format = QFileInfo(file).suffix().toLower().toLatin1();
        if (!out.open(QIODevice::WriteOnly) || !m_picture.save(&out, format.constData()) || !out.commit())
            inform(this, QStringLiteral("无法写入文件: %1").arg(QDir::toNativeSeparators(file)));
    });
}

void SampleEditor::Image1DblClick() {
    if (m_picture.isNull())
        return;
    // The catalogue's editor uses Tfrimg and the others use Tfrimg2. Both are run by name and
    // found in the registry, so a second double click reuses the open window and only resizes it.
    const QString picWindow =
        m_kind == Kind::Catalogue ? QStringLiteral("Tfrimg") : QStringLiteral("Tfrimg2");
    guardedRun([this, picWindow] {
        if (!WindowRegistry::instance().isOpen(picWindow))
            CommandTable::instance().run(picWindow, this);
        if (auto *w = qobject_cast<QWidget *>(WindowRegistry::instance().find(picWindow))) {
            w->resize(pictureWindowSize(m_picture.width(), m_picture.height()));
            w->show();
        }
    });
}

// ---------------------------------------------------------------- 新增, 添加, moves

void SampleEditor::startNewSample() {
    // Marks the editor as holding a new sample and proposes its company code and record number.
    // The other fields are left to the caller.
    m_state.newRecord = true;
    const NewSampleCodes codes = newSampleCodes(m_dm.ADOCon);
    Edit2->setText(codes.code);
    Edit6->setText(codes.recordNo);
    // With groups off, the new sample goes to the default group; with groups on, the group shown
    // stays.
    if (!m_prolevel)
        ComboBox4->setEditText(SampleMsg::DefaultGroup);
}

// 新增 needs the add right. startManufacturer runs first, then the sample gets new codes, zeros in
// the number boxes, today's dates and the operator's name. It is then opened for input with 修改
// checked.
void SampleEditor::Button1Click() {
    guardedRun([this] {
        if (!mayWriteSamples(Right::Add))
            return;
        m_changed.clear();
        startManufacturer();
        startNewSample();
        Edit7->clear();
        Edit8->clear();
        Edit22->clear();
        for (QComboBox *b : {ComboBox1, CBspbzxh1, ComboBox2, CBsplb1})
            b->setEditText(QString());
        Edit19->clear(); // the barcode waits for the next change of the code
        Edit20->clear();
        CBspds->setEditText(QStringLiteral("PCS"));
        cbunits->setEditText(QStringLiteral("PCS"));
        for (QLineEdit *e : {Esptj, Edit10, Edit23, Edit24, Edit28, Edit29, Edit30, Edit11, Edit12, Edit13,
                             Edit15, Edit16, Edit18})
            e->setText(QStringLiteral("0"));
        Edit14->setText(QStringLiteral("00"));
        // the preset category names nothing yet: leaving its code fills its names
        m_changed.insert(Edit14);
        m_shown.clear(); // nothing shown is stored yet
        m_shownDates.clear();
        MaskEdit1->setText(dateToText(QDate::currentDate()));
        MaskEdit2->setText(dateToText(QDate::currentDate()));
        Edit21->setText(session().rmxm);
        // The factory price may be masked and locked from the previous sample. A new sample starts
        // it visible, editable and at 0.00, and the remembered text equals it, so only a real
        // change recomputes the selling price.
        maskField(Edit17, false);
        Edit17->setText(QStringLiteral("0.00"));
        m_factoryPriceText = Edit17->text();
        Edit17->setReadOnly(false);
        m_pricesLocked = false;
        Bpost->setVisible(true);
        openForNewSample();
        CheckBox1->setChecked(true);
        CheckBox1Click();
        // The loaded code and category become the new ones, so the picture and the save refer to
        // this sample, not the one shown before.
        m_state.loadedCode = Edit2->text();
        m_state.loadedCategory = Edit14->text();
    });
}

// 添加 copies the shown sample. The fields stay as they are except the codes, barcode, dates,
// operator name and factory price, and the picture is dropped.
void SampleEditor::BappendClick() {
    guardedRun([this] {
        if (!mayWriteSamples(Right::Add))
            return;
        m_changed.clear();
        restoreClick();
        m_state.chosenPicture.clear();
        hidePicture();
        startNewSample();
        Edit19->clear();
        m_shownDates.clear(); // the copy is entered today
        MaskEdit1->setText(dateToText(QDate::currentDate()));
        MaskEdit2->setText(dateToText(QDate::currentDate()));
        Edit21->setText(session().rmxm);
        Edit2->setFocus();
        // the copy takes the shown sample's stored numbers, not the factory price it starts without
        m_shown.remove(QStringLiteral("dj_j"));
        maskField(Edit17, false);
        Edit17->setText(QStringLiteral("0.00"));
        m_factoryPriceText = Edit17->text();
        Edit17->setReadOnly(false);
        m_pricesLocked = false;
        Bpost->setVisible(true);
        openForNewSample();
        CheckBox1->setChecked(true);
        CheckBox1Click();
        // the copy has no picture of its own yet
        m_state.loadedCode = Edit2->text();
        m_state.loadedCategory = Edit14->text();
    });
}

// row is a move code: -1 first, -2 prior, -3 next, and any other value last. The list's current
// row is moved, then showSample reads it afresh.
void SampleEditor::moveTo(int row) {
    guardedRun([this, row] {
        Dataset *ds = list();
        if (!ds || !ds->isActive() || ds->isEmpty())
            return;
        if (row == -1)
            ds->first();
        else if (row == -2)
            ds->prior();
        else if (row == -3)
            ds->next();
        else
            ds->last();
        // A move always leaves new-sample mode, because the row moved to is a stored one.
        m_state.newRecord = false;
        m_state.rowKey = ds->value(QStringLiteral("intno")).toString();
        showSample();
    });
}

void SampleEditor::firstClick() {
    moveTo(-1);
}
void SampleEditor::priorClick() {
    // Prior and next restore a zoomed picture first; first and last do not.
    restoreClick();
    moveTo(-2);
}
void SampleEditor::nextClick() {
    restoreClick();
    moveTo(-3);
}
void SampleEditor::lastClick() {
    moveTo(-4);
}

void SampleEditor::CheckBox1Click() {
    // Ticking is refused without the right to store. The tick is undone without signals, and the
    // fields below follow the resulting state.
    if (CheckBox1->isChecked() && !mayStore()) {
        QSignalBlocker block(CheckBox1);
        CheckBox1->setChecked(false);
    }
    const bool on = CheckBox1->isChecked();
    for (QLineEdit *e : m_manufacturerEdits)
        e->setReadOnly(!on || m_contactLocked);
    Edit25->setReadOnly(true);
    for (QLineEdit *e :
         {Edit2,  Edit6,  Edit7,  Edit8,  Edit10, Edit11, Edit12, Edit13, Edit14, Edit15, Edit16,
          Edit19, Edit20, Edit21, Edit22, Edit23, Edit24, Edit28, Edit29, Edit30, Esptj,  Esptj1})
        e->setReadOnly(!on);
    Edit17->setReadOnly(!on || m_pricesLocked);
    Edit18->setReadOnly(!on || m_pricesLocked);
    for (QWidget *w : {static_cast<QWidget *>(MaskEdit1), static_cast<QWidget *>(MaskEdit2),
                       static_cast<QWidget *>(DateButton1), static_cast<QWidget *>(DateButton2),
                       static_cast<QWidget *>(ComboBox1), static_cast<QWidget *>(ComboBox2),
                       static_cast<QWidget *>(CBspbzxh1), static_cast<QWidget *>(CBspds),
                       static_cast<QWidget *>(cbunits), static_cast<QWidget *>(CBsplb1)})
        w->setEnabled(on);
    ComboBox3->setEnabled(on && !m_pricesLocked);
}

// ---------------------------------------------------------------- the manufacturer

void SampleEditor::presetManufacturer(const QString &id) {
    // Fills in a known manufacturer number and reads it at once, as if the operator had left the
    // field.
    Edit25->setText(id.trimmed());
    Edit25Exit();
    Edit2->setFocus();
}

// Starts a manufacturer that is not stored yet: the block is cleared and the proposed number is
// shown. Whether 保存 is offered is decided again, since adding a manufacturer needs its own right.
void SampleEditor::beginNewManufacturer() {
    m_state.newProvider = true;
    // a new manufacturer's number is the key it is proposed under; the save appends it
    m_state.providerKey = nextProviderKey(m_dm.ADOCon);
    m_state.chosenPicture.clear();
    hidePicture();
    for (QLineEdit *e : m_manufacturerEdits)
        e->clear();
    Edit25->setText(m_state.providerKey);
    Edit25->setFocus();
    offerNewSampleSave();
}

void SampleEditor::Edit25Exit() {
    guardedRun([this] {
        const QString id = Edit25->text().trimmed();
        // An empty number is refused and the focus goes back to it.
        if (id.isEmpty()) {
            inform(this, SampleMsg::EmptyProviderNo);
            Edit25->setFocus();
            return;
        }
        const QVariantMap row = providerRow(QStringLiteral("id"), id);
        // A number found more than once is refused. Unless the opener's code is Receipt, the
        // picker then opens so the operator can choose one.
        if (row.value(QStringLiteral("#rows")).toInt() > 1) {
            inform(this, SampleMsg::ProviderNoTwice);
            if (m_openerCode != CallerCodes::Receipt)
                openPicker();
            return;
        }
        // Only an exact match takes the stored manufacturer: its key becomes providerKey and
        // newProvider is cleared. A number not found leaves newProvider and the block as they
        // were.
        if (!row.isEmpty() && row.value(QStringLiteral("id")).toString() == id) {
            m_state.newProvider = false;
            m_state.providerKey = row.value(QStringLiteral("intno")).toString();
            fillManufacturer(row);
            offerNewSampleSave();
        }
    });
}

void SampleEditor::pickProvider() {
    guardedRun([this] {
        // Picking works only in the catalogue's editor, only while the manufacturer is new, and
        // not when the Receipt caller opened the editor.
        if (m_kind != Kind::Catalogue)
            return;
        if (!m_state.newProvider) {
            inform(this, SampleMsg::NotNewNoPick);
            return;
        }
        if (m_openerCode == CallerCodes::Receipt) {
            inform(this, SampleMsg::FromProviderNoPick);
            return;
        }
        openPicker();
    });
}

void SampleEditor::openPicker() {
    guardedRun([this] {
        // the manufacturer window lists telephones and factory prices: its view right first
        if (!session().isAdministrator() && !allowed(m_dm.ADOCon, kProvider, Right::View)) {
            inform(this, CatalogueMsg::NoRight);
            return;
        }
        // The number before the picker opens is kept, so the return can tell whether another
        // manufacturer was chosen.
        const QString before = Edit25->text();
        OpenRequest request;
        request.callerCode = CallerCodes::SampleEditor;
        // The picker is a separate window, and its choice is read when it is destroyed. The
        // connection is kept in m_pickerLink, which the destructor disconnects.
        if (!CommandTable::instance().run(QStringLiteral("TFrprovider.picker"), this, request))
            return;
        // the chosen number arrives in Edit25 and the manufacturer's data with it
        if (auto *picker =
                qobject_cast<QWidget *>(WindowRegistry::instance().find(QStringLiteral("TFrprovider"))))
            // guarded: a failed read is said, never thrown out of the picker's destructor
            m_pickerLink = connect(picker, &QObject::destroyed, this, [this, before] {
                guardedRun([this, before] {
                    // Only a changed number is read again.
                    if (Edit25->text() != before)
                        Edit25Exit();
                    Edit25->setFocus();
                });
            });
    });
}

// ---------------------------------------------------------------- field rules

void SampleEditor::Edit2Change() {
    // With T set in the session, the barcode is rebuilt from the company code on every change,
    // including changes the code itself makes.
    if (session().BarcodeFromCode == T)
        Edit19->setText(barcodeFromCode(Edit2->text()));
}

// With autobj set in the config, leaving the article number builds the company code from the
// prefix, the manufacturer number and the article number.
void SampleEditor::Edit7Exit() {
    if (!m_autobj)
        return;
    const QString code = companyCodeFrom(m_prechar, Edit25->text(), Edit7->text());
    // the save would refuse it: the code shown stays, and why is said once for this code
    if (!isSafePictureName(code)) {
        if (code != m_unsafeCodeSaid)
            inform(this, SampleMsg::CodeUnsafe.arg(code));
        m_unsafeCodeSaid = code;
        return;
    }
    m_unsafeCodeSaid.clear();
    // A code longer than Edit2 allows is cut to fit. With room for 10, a 12-character code keeps
    // its first 10 characters, and the operator is shown both.
    const QString kept = code.left(Edit2->maxLength());
    const bool changed = Edit2->text() != kept;
    Edit2->setText(kept);
    // never cut in silence: two articles may share what fits
    if (changed && kept != code)
        inform(this, SampleMsg::CodeCut.arg(code).arg(Edit2->maxLength()).arg(kept));
}

// A field of a small list (package, category) left: the row whose column `by` holds its text fills
// the set's other fields; none found is said with `missing`. Table and columns are fixed names.
void SampleEditor::fillFromList(const QString &table, const QStringList &columns, const QList<QWidget *> &fields,
                                int by, const QString &missing) {
    // Fields may be combo boxes or line edits, and their order must match the column list.
    auto textOf = [](QWidget *w) {
        if (auto *c = qobject_cast<QComboBox *>(w))
            return c->currentText();
        return static_cast<QLineEdit *>(w)->text();
    };
    // a box left empty names nothing to look up: the sample is saved without it
    if (textOf(fields[by]).trimmed().isEmpty())
        return;
    guardedRun([&] {
        // The columns are selected in the order of fields, so row[i] holds the value for
        // fields[i]. by picks the field that is looked up.
        const QString sql = QStringLiteral("SELECT %1 from %2 WHERE (%3=:p1)")
                                .arg(columns.join(QStringLiteral(", ")), table, columns[by]);
        const QStringList row = rowMatching(m_dm.ADOCon, sql, by, textOf(fields[by]).trimmed());
        if (row.isEmpty()) {
            inform(this, missing);
            return;
        }
        for (int i = 0; i < fields.size(); ++i) {
            if (i == by)
                continue;
            if (auto *c = qobject_cast<QComboBox *>(fields[i]))
                c->setEditText(row[i]);
            else
                static_cast<QLineEdit *>(fields[i])->setText(row[i]);
        }
    });
}

// by is 0 for the Chinese package name and 1 for the English one.
void SampleEditor::packageExit(int by) {
    fillFromList(QStringLiteral("package"), {QStringLiteral("name"), QStringLiteral("name1")}, {ComboBox1, CBspbzxh1},
                 by, SampleMsg::NoPackage);
}

// by is 0 for the category code, 1 for the name and 2 for the English name. A code not found and a
// name not found get different messages.
void SampleEditor::categoryExit(int by) {
    fillFromList(QStringLiteral("ptype"), {QStringLiteral("ID"), QStringLiteral("name"), QStringLiteral("name1")},
                 {Edit14, ComboBox2, CBsplb1}, by, by == 0 ? SampleMsg::NoCategoryNo : SampleMsg::NoCategoryName);
}

void SampleEditor::ComboBox1Exit() { packageExit(0); }
void SampleEditor::CBspbzxh1Exit() { packageExit(1); }
void SampleEditor::Edit14Exit() { categoryExit(0); }
void SampleEditor::ComboBox2Exit() { categoryExit(1); }
void SampleEditor::CBsplb1Exit() { categoryExit(2); }

// Empty piece counts become 0 before the pieces per carton are computed from the inner box
// quantity and the number of inner boxes.
void SampleEditor::piecesExit() {
    guardedRun([this] {
        for (QLineEdit *e : {Edit11, Edit12})
            if (e->text().isEmpty())
                e->setText(QStringLiteral("0"));
        Edit13->setText(piecesPerCarton(Edit11->text(), Edit12->text()));
    });
}

// Pieces per carton change only the container loads.
void SampleEditor::Edit13Exit() {
    guardedRun([this] {
        if (Edit13->text().isEmpty())
            Edit13->setText(QStringLiteral("0"));
        showLoads();
    });
}

// Any empty side becomes 0. A result from cartonVolumeBoxes replaces both volumes and the loads;
// no result leaves them as they were.
void SampleEditor::cartonExit() {
    guardedRun([this] {
        for (QLineEdit *e : {Edit10, Edit23, Edit24})
            if (e->text().isEmpty())
                e->setText(QStringLiteral("0"));
        if (const auto v = cartonVolumeBoxes(Edit10->text(), Edit23->text(), Edit24->text())) {
            Esptj->setText(v->cubicMetres);
            Esptj1->setText(v->cubicFeet);
            showLoads();
        }
    });
}

// The cubic metres give the cubic feet, and the loads follow.
void SampleEditor::EsptjExit() {
    guardedRun([this] {
        if (Esptj->text().isEmpty())
            Esptj->setText(QStringLiteral("0"));
        Esptj1->setText(cubicFeetFromVolume(fieldNumber(Esptj->text())));
        showLoads();
    });
}

// The reverse conversion: cubic feet give cubic metres.
void SampleEditor::Esptj1Exit() {
    guardedRun([this] {
        if (Esptj1->text().isEmpty())
            Esptj1->setText(QStringLiteral("0"));
        Esptj->setText(volumeFromCubicFeet(fieldNumber(Esptj1->text())));
    });
}

void SampleEditor::Edit17Exit() {
    // a price the operator may not change is not recomputed by passing through it, nor one that
    // was not changed: the stored selling price may have been set by hand
    if (Edit17->isReadOnly() || Edit17->text() == m_factoryPriceText)
        return;
    recalcSellingPrice();
}

// The selling price is the factory price with the mark-up applied by sellingPrice, and both must
// read as numbers first. Empty values become 0 and 1.0. The factory price text is then remembered,
// so passing through the box again changes nothing.
void SampleEditor::recalcSellingPrice() {
    if (Edit17->isReadOnly())
        return;
    if (!checkNumber(Edit17) || !checkNumber(ComboBox3->lineEdit()))
        return;
    guardedRun([this] {
        if (Edit17->text().isEmpty())
            Edit17->setText(QStringLiteral("0"));
        if (ComboBox3->currentText().isEmpty())
            ComboBox3->setEditText(QStringLiteral("1.0"));
        Edit18->setText(sellingPrice(fieldNumber(Edit17->text()), fieldNumber(ComboBox3->currentText())));
        m_factoryPriceText = Edit17->text();
    });
}

void SampleEditor::ComboBox3Change() {
    recalcSellingPrice();
}

// Numeric and Digits boxes are the number boxes. A box not in m_keyKinds counts as AnyKeys.
bool SampleEditor::isNumberBox(QLineEdit *e) const {
    const int kind = m_keyKinds.value(e, AnyKeys);
    return kind == Numeric || kind == Digits;
}

// Text that parseNumberText does not accept is reported. A visible box is then focused with its
// text selected so it can be retyped.
bool SampleEditor::checkNumber(QLineEdit *e) {
    try {
        parseNumberText(e->text());
        return true;
    } catch (const ConvertError &) {
    }
    inform(this, SampleMsg::NotANumber);
    if (e->isVisible()) {
        e->setFocus();
        e->selectAll();
    }
    return false;
}

// An empty date is allowed; any other text must parse in the short date format.
bool SampleEditor::dateExit(QLineEdit *field) {
    if (isEmptyDateText(field->text()) || parseShortDate(field->text()).isValid())
        return true;
    inform(this, field->text() + SampleMsg::InvalidDate);
    field->setFocus();
    return false;
}

// The FOB window is modal and owned by this editor. It does not open for other editor kinds or
// while the selling price is hidden.
void SampleEditor::openFob() {
    guardedRun([this] {
        if (m_kind != Kind::Catalogue || m_sellingHidden)
            return;
        auto *fob = new TFrprobj(m_dm, this);
        fob->exec();
    });
}

// ---------------------------------------------------------------- keys and leaving fields

QWidget *SampleEditor::enterTarget(QWidget *from) const {
    // Returns the first of the given widgets that is shown and enabled, or none.
    auto first = [](std::initializer_list<QWidget *> ws) -> QWidget * {
        for (QWidget *w : ws)
            if (w->isVisibleTo(w->window()) && w->isEnabled())
                return w;
        return nullptr;
    };
    // Fixed successors by object name. The cases after this table skip boxes that are hidden or
    // disabled.
    static const QList<QPair<const char *, const char *>> plain{
        {"Edit25", "Edit3"},     {"Edit3", "Edit33"},        {"Edit33", "Edit1"},
        {"Edit1", "Edit4"},      {"Edit27", "Edit5"},        {"Edit5", "Edit31"},
        {"Edit31", "Edit32"},    {"Edit32", "Edit34"},       {"Edit34", "Edit2"},
        {"Edit2", "Edit19"},     {"Edit19", "Edit7"},        {"Edit7", "Edit6"},
        {"Edit6", "Edit8"},      {"Edit8", "Edit22"},        {"ComboBox1", "CBspbzxh1"},
        {"CBspbzxh1", "Edit11"}, {"Edit11", "Edit12"},       {"Edit12", "Edit13"},
        {"CBspds", "Edit14"},    {"ComboBox2", "CBsplb1"},   {"CBsplb1", "Edit10"},
        {"Edit10", "Edit23"},    {"Edit23", "Edit24"},       {"Edit24", "Edit28"},
        {"Edit28", "Edit29"},    {"Edit29", "Edit30"},       {"Edit30", "Edit15"},
        {"Edit15", "Edit16"},    {"MaskEdit1", "MaskEdit2"}, {"MaskEdit2", "Edit20"}};
    // A widget with no successor returns null, and Enter then goes on to the widget's own
    // handling.
    const QString name = from->objectName();
    for (const auto &p : plain)
        if (name == QLatin1String(p.first))
            return findChild<QWidget *>(QString::fromLatin1(p.second));
    // the customer-sample editor hides the second telephone pair
    if (from == Edit4)
        return first({Edit26, Edit27, Edit5});
    if (from == Edit26)
        return first({Edit27, Edit5});
    if (from == Edit22)
        return first({ComboBox1, Edit11});
    if (from == Edit13)
        return first({CBspds, Edit14});
    if (from == Edit14)
        return first({ComboBox2, Edit10});
    if (from == Edit16)
        return first({Edit17, Edit18, cbunits, Edit20});
    if (from == Edit17)
        return first({Edit18, cbunits, Edit20});
    if (from == Edit18)
        return first({cbunits, Edit20});
    if (from == cbunits)
        return first({MaskEdit1, Edit20});
    if (from == Edit20)
        return first({Bpost});
    return nullptr;
}

// Runs a box's exit rule and returns false for a box that has none. The boxes in the last group
// only have an empty text turned into 0.
bool SampleEditor::exitOf(QObject *w) {
    if (w == Edit25)
        Edit25Exit();
    else if (w == Edit7)
        Edit7Exit();
    else if (w == ComboBox1)
        ComboBox1Exit();
    else if (w == CBspbzxh1)
        CBspbzxh1Exit();
    else if (w == Edit14)
        Edit14Exit();
    else if (w == ComboBox2)
        ComboBox2Exit();
    else if (w == CBsplb1)
        CBsplb1Exit();
    else if (w == Edit11 || w == Edit12)
        piecesExit();
    else if (w == Edit13)
        Edit13Exit();
    else if (w == Edit10 || w == Edit23 || w == Edit24)
        cartonExit();
    else if (w == Esptj)
        EsptjExit();
    else if (w == Esptj1)
        Esptj1Exit();
    else if (w == Edit17)
        Edit17Exit();
    else if (w == MaskEdit1 || w == MaskEdit2)
        dateExit(static_cast<QLineEdit *>(w));
    else if (w == Edit28 || w == Edit29 || w == Edit30 || w == Edit15 || w == Edit16 || w == Edit18 ||
             w == eWidth || w == eHeight || w == ecompress) {
        auto *e = static_cast<QLineEdit *>(w);
        if (e->text().isEmpty())
            e->setText(QStringLiteral("0"));
    } else
        return false;
    return true;
}

bool SampleEditor::eventFilter(QObject *watched, QEvent *event) {
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto *k = static_cast<QKeyEvent *>(event);
        // Enter on the mark-up's inner edit is taken as Enter on the combo. The key kinds are
        // still looked up on the watched object itself.
        auto *w = qobject_cast<QWidget *>(watched == ComboBox3->lineEdit() ? ComboBox3 : watched);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            if (w == Bpost) {
                Bpost->click();
                return true;
            }
            if (QWidget *to = enterTarget(w)) {
                to->setFocus(Qt::TabFocusReason);
                return true;
            }
            return false;
        }
        // Shortcut keys pass first, so only plain typed text is filtered.
        const int keys = m_keyKinds.value(watched, AnyKeys);
        // shortcuts (select all, copy, paste, undo) work in every box
        if (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            return false;
        // Keys without text, such as the arrows, always pass, and keyAllowed lets control
        // characters through.
        if (keys != AnyKeys && !k->text().isEmpty() && !keyAllowed(keys, k->text()))
            return true; // a key the field does not take
        return false;
    }
    case QEvent::FocusOut: {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // leaving the field for another control, not the window losing the focus
        if (m_inExit || reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason ||
            !isVisible())
            return false;
        // m_inExit stops messages and focus moves made by an exit from starting another exit while
        // it runs.
        m_inExit = true;
        // a pasted or typed text that is no number is said at once, not at the save
        if (auto *e = qobject_cast<QLineEdit *>(watched); e && isNumberBox(e) && !e->isReadOnly()) {
            // A number box that fails stays in m_changed, so its exit runs when it is next left
            // with a valid number.
            if (!checkNumber(e)) {
                m_inExit = false;
                return false;
            }
        }
        // a box the operator did not change converts, fills and propagates nothing; a date is
        // checked whatever
        if (m_changed.remove(watched))
            exitOf(watched);
        else if (watched == MaskEdit1 || watched == MaskEdit2)
            dateExit(static_cast<QLineEdit *>(watched));
        m_inExit = false;
        return false;
    }
    case QEvent::MouseButtonDblClick:
        // Double clicks open the picker from the manufacturer number, FOB from the selling price
        // or mark-up, the large window from the picture, and the calendar from an enabled date.
        if (watched == Edit25) {
            pickProvider();
            return true;
        }
        if (watched == Edit18 || watched == ComboBox3->lineEdit()) {
            openFob();
            return true;
        }
        if (watched == Image1) {
            Image1DblClick();
            return true;
        }
        if ((watched == MaskEdit1 || watched == MaskEdit2) && static_cast<QWidget *>(watched)->isEnabled()) {
            guardedRun([watched] { pickDateInto(static_cast<QLineEdit *>(watched)); });
            return true;
        }
        return false;
    default:
        return false;
    }
}

// ---------------------------------------------------------------- 保存

SampleForm SampleEditor::form() const {
    // Copies every field as text; only the dates are parsed here. m_shown and m_shownDates go
    // along, so the save has the stored values beside the shown text.
    SampleForm f;
    f.id = Edit25->text();
    f.name = Edit3->text();
    f.addr = Edit33->text();
    f.tel = Edit1->text();
    f.movetel = Edit4->text();
    f.tel2 = Edit26->text();
    f.movetel2 = Edit27->text();
    f.persondeal = Edit5->text();
    f.fax = Edit31->text();
    f.email = Edit32->text();
    f.url = Edit34->text();
    f.gsbh = Edit2->text();
    f.barcode = Edit19->text();
    f.sphh = Edit7->text();
    f.spbs = Edit6->text();
    f.spmc = Edit8->text();
    f.spmc1 = Edit22->text();
    f.spbzxh = ComboBox1->currentText();
    f.spbzxh1 = CBspbzxh1->currentText();
    f.spzs = Edit11->text();
    f.spnh = Edit12->text();
    f.sl_s = Edit13->text();
    f.spds = CBspds->currentText();
    f.splbh = Edit14->text();
    f.splb = ComboBox2->currentText();
    f.splb1 = CBsplb1->currentText();
    f.l = Edit10->text();
    f.w = Edit23->text();
    f.h = Edit24->text();
    f.sptj = Esptj->text();
    f.l1 = Edit28->text();
    f.w1 = Edit29->text();
    f.h1 = Edit30->text();
    f.spmz = Edit15->text();
    f.spzz = Edit16->text();
    f.dj_j = Edit17->text();
    f.dj = Edit18->text();
    f.units = cbunits->currentText();
    f.remark = Edit20->text();
    f.opname = Edit21->text();
    auto date = [](const QString &text) {
        if (isEmptyDateText(text))
            return QDate();
        const QDate d = parseShortDate(text);
        // An unreadable date throws ConvertError, so form does not return and the save does not go
        // ahead.
        if (!d.isValid())
            throw ConvertError(QStringLiteral("'%1' 不是有效的日期").arg(text));
        return d;
    };
    f.spdate = date(MaskEdit1->text());
    f.xgdate = date(MaskEdit2->text());
    f.group = ComboBox4->currentText();
    f.shown = m_shown;
    f.shownDates = m_shownDates;
    return f;
}

// Checks the store right, then every number box, then saves. On success the shown records, the
// codes and the list are brought in line with what was stored.
void SampleEditor::BpostClick() {
    guardedRun([this] {
        Connection &c = m_dm.ADOCon;
        const bool admin = session().isAdministrator();
        if (!mayStore()) {
            inform(this, CatalogueMsg::NoRight);
            return;
        }
        // The first box that is not a number stops the save, and checkNumber focuses it.
        for (auto it = m_keyKinds.cbegin(); it != m_keyKinds.cend(); ++it)
            if (auto *e = qobject_cast<QLineEdit *>(it.key()); e && isNumberBox(e) && !checkNumber(e))
                return;
        // the sample shown, by the keys this editor holds: another editor may have moved the
        // session's keys or the list's current row meanwhile
        m_state.width = eWidth->text();
        m_state.height = eHeight->text();
        m_state.quality = ecompress->text();
        // A stored sample is identified by the code it was loaded with; a new one has none.
        m_state.listRowCode = m_state.newRecord ? QString() : m_state.loadedCode;
        // Tells the save whether the manufacturer's row may be changed as well.
        m_state.mayWriteProvider = admin || allowed(c, kProvider, Right::Modify);
        SampleSaveUi ui{[this](const QString &m) { inform(this, m); },
                        [this](const QString &title, const QString &q) {
                            return Prompts::current().question(this, title, q);
                        }};
        // saveSample reports and asks questions through ui. On refusal it names, by object name,
        // the widget to focus.
        const SampleSaveResult r = saveSample(c, form(), m_state, ui);
        if (!r.saved) {
            if (!r.refusal.isEmpty())
                inform(this, r.refusal);
            // r.focus is an object name, so it matches only names set in build.
            if (QWidget *w = findChild<QWidget *>(r.focus))
                w->setFocus();
            return;
        }
        // a number typed anew is stored as typed: its box no longer stands for another value
        for (const auto &[column, box] : shownNumberBoxes())
            if (m_shown.contains(column) && m_shown.value(column).text != box->text())
                m_shown.remove(column);
        // a date typed anew is stored as that day
        for (const auto &[column, box] : {std::pair{QStringLiteral("spdate"), MaskEdit1},
                                          std::pair{QStringLiteral("xgdate"), MaskEdit2}}) {
            const QDate typed = parseShortDate(box->text());
            if (m_shownDates.contains(column) && m_shownDates.value(column).date != typed)
                m_shownDates.insert(column,
                                    {typed, typed.isValid() ? QVariant(typed.startOfDay()) : QVariant()});
        }
        // the codes as stored
        {
            // Trimming the code must not run Edit2Change, which would rebuild the barcode.
            QSignalBlocker block(Edit2);
            Edit2->setText(Edit2->text().trimmed());
        }
        Edit7->setText(Edit7->text().trimmed());
        // The list is refreshed only after the saved texts are settled in the boxes.
        refreshList();
        // the sample is a stored one now: a second 保存 changes it, which the add right alone does not allow
        if (!mayStore())
            Bpost->setEnabled(false);
        inform(this, SampleSaveMsg::Saved);
        if (Bappend->isVisible() && Bappend->isEnabled())
            Bappend->setFocus();
    });
}

// The outermost parent: the opener itself when it has no parent, and null when there is no opener.
QWidget *SampleEditor::mainWindowOf(QWidget *w) {
    while (w && w->parentWidget())
        w = w->parentWidget();
    return w;
}

void SampleEditor::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    // Centred on the main window only the first time the program shows it. Shows that come from
    // the window system, such as restoring it, leave it where it is.
    if (e->spontaneous() || m_placed)
        return;
    m_placed = true;
    centreFrameOn(this, mainWindowOf(m_opener));
}

// The window windowToEnable returns is enabled again before the close is accepted. The opener
// disabled itself when it opened this editor.
void SampleEditor::closeEvent(QCloseEvent *e) {
    if (QWidget *w = windowToEnable())
        w->setEnabled(true);
    e->accept();
}

} // namespace mx

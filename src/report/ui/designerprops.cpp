/*
 * Edits the selected object, the selected band or the page setup of a DesignerDocument through a
 * stacked panel. Index 0 is page setup, 1 is band and 2 is object, each in its own scroll area.
 * refresh() follows the document's changed and selectionChanged signals. It picks the page from
 * the selection and loads every field with m_updating set, so the widgets' own change signals do
 * not write back. Each editor signal goes through applyToObjects, applyToBand or applyToPage.
 * These wrap the edit in beginChange/endChange under a merge key, so typing in one field makes one
 * undo step. They also hold m_updating so that the refresh this causes does not overwrite the
 * field being typed in.
 */
#include "report/ui/designerprops.h"

#include "report/ui/designerdoc.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace mx::report {

namespace {

// Without keyboard tracking, valueChanged fires on Enter, on focus loss or on a step, not on each
// keystroke. Typing "12.5" therefore makes one change and one undo step, not four.
QDoubleSpinBox *mmBox(QWidget *parent, double max = 2000) {
    auto *s = new QDoubleSpinBox(parent);
    s->setRange(0, max);
    s->setDecimals(1);
    s->setSingleStep(0.5);
    s->setSuffix(QStringLiteral(" mm"));
    s->setKeyboardTracking(false);
    return s;
}

QComboBox *choice(QWidget *parent, const QStringList &items) {
    auto *c = new QComboBox(parent);
    c->addItems(items);
    return c;
}

QLabel *heading(const QString &text, QWidget *parent) {
    auto *l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("QLabel { background: #dde6f0; padding: 4px; border-radius: 3px; }"));
    return l;
}

QString objectKindCaption(ObjectKind k) {
    switch (k) {
    case ObjectKind::Text:
        return QStringLiteral("文本");
    case ObjectKind::Picture:
        return QStringLiteral("图片");
    case ObjectKind::Line:
        return QStringLiteral("线条");
    case ObjectKind::Rectangle:
        return QStringLiteral("矩形");
    case ObjectKind::Barcode:
        return QStringLiteral("条码");
    }
    return {};
}

// The first entry is empty: a blank format leaves the field's own format in use, as the combo's
// tooltip says.
const QStringList kFormats = {QString(),
                              QStringLiteral("0.00"),
                              QStringLiteral("0.#"),
                              QStringLiteral("0.000"),
                              QStringLiteral("0.00#"),
                              QStringLiteral("#.##"),
                              QStringLiteral("0,.00"),
                              QStringLiteral("yyyy-MM-dd")};

} // namespace

DesignerProperties::DesignerProperties(DesignerDocument *doc, QWidget *parent) : QWidget(parent), m_doc(doc) {
    setObjectName(QStringLiteral("DesignerProperties"));
    // pickColor is set before any colour button exists. The colour buttons call it rather than the
    // dialog directly; a cancelled dialog returns an invalid colour, which they ignore.
    pickColor = [](QWidget *parent, const QColor &initial) {
        return QColorDialog::getColor(initial, parent, QStringLiteral("颜色"),
                                      QColorDialog::ShowAlphaChannel);
    };
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    m_objectPage = buildObjectPage();
    m_bandPage = buildBandPage();
    m_pagePage = buildPagePage();
    // Pages are added in this order so that refresh() can choose them by index: 0 page setup, 1
    // band, 2 object.
    for (QWidget *w : {m_pagePage, m_bandPage, m_objectPage}) {
        // the rows stay together at the top however tall the panel is
        auto *holder = new QWidget;
        auto *holderL = new QVBoxLayout(holder);
        holderL->setContentsMargins(6, 6, 6, 6);
        holderL->addWidget(w);
        holderL->addStretch(1);
        auto *scroll = new QScrollArea(m_stack);
        scroll->setWidget(holder);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        m_stack->addWidget(scroll);
    }
    outer->addWidget(m_stack);
    // Enter in a field applies it; it must not press the last colour button used
    for (QPushButton *b : findChildren<QPushButton *>())
        b->setAutoDefault(false);
    // Both the content and the selection feed one refresh, because either can change which page
    // and which values are shown.
    connect(doc, &DesignerDocument::changed, this, &DesignerProperties::refresh);
    connect(doc, &DesignerDocument::selectionChanged, this, &DesignerProperties::refresh);
    // The first refresh loads whatever the document already holds; with nothing selected it shows
    // page setup.
    refresh();
}

// A fully transparent colour shows "无" with the default style. Any other colour becomes the button
// background, with white text when lightness is below 128 and black text otherwise. For example,
// navy #000080 has lightness 64, so it gets white text.
void DesignerProperties::setButtonColour(QPushButton *b, const QColor &c) {
    b->setText(c.alpha() == 0 ? QStringLiteral("无") : c.name());
    b->setStyleSheet(c.alpha() == 0 ? QString()
                                    : QStringLiteral("QPushButton { background: %1; color: %2; }")
                                          .arg(c.name(), c.lightness() < 128 ? QStringLiteral("white")
                                                                             : QStringLiteral("black")));
}

// -- applying ---------------------------------------------------------------------

void DesignerProperties::applyToObjects(const QString &key, const std::function<void(ReportObject &)> &f,
                                        bool mergeTyping) {
    // Signals raised while refresh() loads the fields, or while a change is being applied, come
    // back here and are dropped.
    if (m_updating)
        return;
    const QStringList sel = m_doc->selectedObjects();
    if (sel.isEmpty())
        return;
    m_updating = true;
    // A merging key joins the field key with the selected names, for example "text:Memo1,Memo2".
    // Keystrokes in the same field with the same selection form one undo step, and a different
    // selection starts a new one. Non-merging edits pass an empty key and always make their own
    // step.
    m_doc->beginChange(mergeTyping ? key + QLatin1Char(':') + sel.join(QLatin1Char(',')) : QString());
    // Objects are looked up by name in the live layout, and a name that is no longer there is
    // skipped.
    for (const QString &n : sel)
        if (ReportObject *o = m_doc->edit().object(n))
            f(*o);
    // Any refresh the document raises during this call returns at once, because m_updating is
    // still set.
    m_doc->endChange();
    m_updating = false;
}

void DesignerProperties::applyToBand(const QString &key, const std::function<void(Band &)> &f,
                                     bool mergeTyping) {
    if (m_updating)
        return;
    const QString band = m_doc->selectedBand();
    if (band.isEmpty())
        return;
    m_updating = true;
    // The band name is part of the merge key, so typing in the same field of another band starts a
    // new undo step.
    m_doc->beginChange(mergeTyping ? key + QLatin1Char(':') + band : QString());
    if (Band *b = m_doc->edit().band(band))
        f(*b);
    m_doc->endChange();
    m_updating = false;
}

void DesignerProperties::applyToPage(const QString &key, const std::function<void(Layout &)> &f,
                                     bool mergeTyping) {
    if (m_updating)
        return;
    m_updating = true;
    // There is only one page setup, so the field key alone decides merging.
    m_doc->beginChange(mergeTyping ? key : QString());
    f(m_doc->edit());
    m_doc->endChange();
    m_updating = false;
}

// -- object page --------------------------------------------------------------------

QWidget *DesignerProperties::buildObjectPage() {
    auto *page = new QWidget;
    m_objForm = new QFormLayout(page);
    m_objForm->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    objTitle = heading(QString(), page);
    m_objForm->addRow(objTitle);

    objName = new QLineEdit(page);
    m_objForm->addRow(QStringLiteral("名称"), objName);
    // Renaming applies only with exactly one object selected. If the document refuses the name,
    // the field goes back to the current name.
    connect(objName, &QLineEdit::editingFinished, this, [this] {
        const QStringList sel = m_doc->selectedObjects();
        if (m_updating || sel.size() != 1 || objName->text() == sel.first())
            return;
        if (!m_doc->rename(sel.first(), objName->text()))
            objName->setText(sel.first()); // empty or taken
    });

    objX = mmBox(page);
    objY = mmBox(page);
    objW = mmBox(page);
    objH = mmBox(page);
    auto *pos = new QWidget(page);
    auto *posL = new QHBoxLayout(pos);
    posL->setContentsMargins(0, 0, 0, 0);
    posL->addWidget(new QLabel(QStringLiteral("X"), pos));
    posL->addWidget(objX);
    posL->addWidget(new QLabel(QStringLiteral("Y"), pos));
    posL->addWidget(objY);
    auto *size = new QWidget(page);
    auto *sizeL = new QHBoxLayout(size);
    sizeL->setContentsMargins(0, 0, 0, 0);
    sizeL->addWidget(new QLabel(QStringLiteral("宽"), size));
    sizeL->addWidget(objW);
    sizeL->addWidget(new QLabel(QStringLiteral("高"), size));
    sizeL->addWidget(objH);
    m_objForm->addRow(QStringLiteral("位置"), pos);
    m_objForm->addRow(QStringLiteral("大小"), size);
    // which selects the field: 0 X, 1 Y, 2 width, 3 height. moveLeft and moveTop keep the size,
    // and setWidth and setHeight keep the top-left corner. After the edit the owning band grows to
    // the object's bottom and never shrinks: an object moved to bottom 40 in a 30 mm band makes it
    // 40 mm. The band is found again through edit() because bandOf() gives read-only access.
    auto geometry = [this](int which, double v) {
        applyToObjects(QStringLiteral("geometry"), [this, which, v](ReportObject &o) {
            switch (which) {
            case 0:
                o.rect.moveLeft(v);
                break;
            case 1:
                o.rect.moveTop(v);
                break;
            case 2:
                o.rect.setWidth(v);
                break;
            case 3:
                o.rect.setHeight(v);
                break;
            }
            // a band holds what is placed in it, as when the object is drawn there
            if (const Band *b = m_doc->bandOf(o.name))
                if (Band *band = m_doc->edit().band(b->name))
                    band->height = std::max(band->height, o.rect.bottom());
        });
    };
    // All four boxes share one lambda and one key, "geometry". They are enabled only for a single
    // selection, and each value change is its own undo step.
    connect(objX, &QDoubleSpinBox::valueChanged, this, [geometry](double v) { geometry(0, v); });
    connect(objY, &QDoubleSpinBox::valueChanged, this, [geometry](double v) { geometry(1, v); });
    connect(objW, &QDoubleSpinBox::valueChanged, this, [geometry](double v) { geometry(2, v); });
    connect(objH, &QDoubleSpinBox::valueChanged, this, [geometry](double v) { geometry(3, v); });

    objText = new QPlainTextEdit(page);
    objText->setObjectName(QStringLiteral("objText"));
    objText->setPlaceholderText(QStringLiteral("文字，或 [RMDBDataSet1.\"字段\"] 等表达式"));
    objText->setFixedHeight(72);
    m_objForm->addRow(QStringLiteral("内容"), objText);
    // textChanged also fires on programmatic changes. Those arrive under m_updating, and refresh()
    // only sets the text when it differs, so the cursor stays where the user left it.
    connect(objText, &QPlainTextEdit::textChanged, this, [this] {
        const QString t = objText->toPlainText();
        applyToObjects(
            QStringLiteral("text"), [t](ReportObject &o) { o.text = t; }, true);
    });

    numberFormat = new QComboBox(page);
    numberFormat->setEditable(true);
    numberFormat->addItems(kFormats);
    numberFormat->setToolTip(QStringLiteral("数字或日期的显示格式；空白时用字段自己的格式"));
    m_objForm->addRow(QStringLiteral("显示格式"), numberFormat);
    // On an editable combo this fires on each keystroke, so the edits are merged. The stored
    // format is trimmed.
    connect(numberFormat, &QComboBox::currentTextChanged, this, [this](const QString &t) {
        applyToObjects(
            QStringLiteral("format"), [t](ReportObject &o) { o.format = t.trimmed(); }, true);
    });

    // font
    m_fontRow = new QWidget(page);
    auto *fontL = new QHBoxLayout(m_fontRow);
    fontL->setContentsMargins(0, 0, 0, 0);
    fontFamily = new QComboBox(m_fontRow);
    fontFamily->setEditable(true);
    fontFamily->addItems({QStringLiteral("宋体"), QStringLiteral("黑体"), QStringLiteral("楷体"),
                          QStringLiteral("仿宋"), QStringLiteral("Arial"), QStringLiteral("Times New Roman"),
                          QStringLiteral("Courier New")});
    fontSize = new QDoubleSpinBox(m_fontRow);
    fontSize->setRange(4, 96);
    fontSize->setDecimals(1);
    fontSize->setSuffix(QStringLiteral(" pt"));
    fontSize->setKeyboardTracking(false);
    auto toggle = [this](const QString &text, QWidget *parent) {
        auto *b = new QToolButton(parent);
        b->setText(text);
        b->setCheckable(true);
        b->setAutoRaise(false);
        return b;
    };
    fontBold = toggle(QStringLiteral("B"), m_fontRow);
    QFont bf = fontBold->font();
    bf.setBold(true);
    fontBold->setFont(bf);
    fontBold->setToolTip(QStringLiteral("粗体"));
    fontItalic = toggle(QStringLiteral("I"), m_fontRow);
    QFont itf = fontItalic->font();
    itf.setItalic(true);
    fontItalic->setFont(itf);
    fontItalic->setToolTip(QStringLiteral("斜体"));
    fontUnderline = toggle(QStringLiteral("U"), m_fontRow);
    QFont uf = fontUnderline->font();
    uf.setUnderline(true);
    fontUnderline->setFont(uf);
    fontUnderline->setToolTip(QStringLiteral("下划线"));
    fontColor = new QPushButton(m_fontRow);
    fontColor->setToolTip(QStringLiteral("文字颜色"));
    fontL->addWidget(fontFamily, 1);
    fontL->addWidget(fontSize);
    m_objForm->addRow(QStringLiteral("字体"), m_fontRow);
    auto *styleRow = new QWidget(page);
    auto *styleL = new QHBoxLayout(styleRow);
    styleL->setContentsMargins(0, 0, 0, 0);
    styleL->addWidget(fontBold);
    styleL->addWidget(fontItalic);
    styleL->addWidget(fontUnderline);
    styleL->addWidget(fontColor, 1);
    m_objForm->addRow(QStringLiteral("字形"), styleRow);
    connect(fontFamily, &QComboBox::currentTextChanged, this, [this](const QString &t) {
        // A blank entry is skipped, so clearing the family field while retyping does not store an
        // empty family.
        if (!t.trimmed().isEmpty())
            applyToObjects(
                QStringLiteral("family"), [t](ReportObject &o) { o.font.family = t.trimmed(); }, true);
    });
    // The size is not merged; with keyboard tracking off, each committed value is its own step.
    connect(fontSize, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        applyToObjects(QStringLiteral("size"), [v](ReportObject &o) { o.font.pointSize = v; });
    });
    connect(fontBold, &QToolButton::toggled, this, [this](bool on) {
        applyToObjects(QStringLiteral("bold"), [on](ReportObject &o) { o.font.bold = on; });
    });
    connect(fontItalic, &QToolButton::toggled, this, [this](bool on) {
        applyToObjects(QStringLiteral("italic"), [on](ReportObject &o) { o.font.italic = on; });
    });
    connect(fontUnderline, &QToolButton::toggled, this, [this](bool on) {
        applyToObjects(QStringLiteral("underline"), [on](ReportObject &o) { o.font.underline = on; });
    });
    // The dialog opens on the first selected object's colour, or black when there is none, and the
    // chosen colour is applied to every selected object.
    connect(fontColor, &QPushButton::clicked, this, [this] {
        const ReportObject *o = m_doc->object(m_doc->selectedObjects().value(0));
        const QColor c = pickColor(this, o ? o->font.color : QColor(Qt::black));
        if (c.isValid())
            applyToObjects(QStringLiteral("color"), [c](ReportObject &o) { o.font.color = c; });
    });

    hAlign = choice(page, {QStringLiteral("左"), QStringLiteral("中"), QStringLiteral("右")});
    vAlign = choice(page, {QStringLiteral("上"), QStringLiteral("中"), QStringLiteral("下")});
    auto *alignRow = new QWidget(page);
    auto *alignL = new QHBoxLayout(alignRow);
    alignL->setContentsMargins(0, 0, 0, 0);
    alignL->addWidget(new QLabel(QStringLiteral("水平"), alignRow));
    alignL->addWidget(hAlign);
    alignL->addWidget(new QLabel(QStringLiteral("垂直"), alignRow));
    alignL->addWidget(vAlign);
    m_objForm->addRow(QStringLiteral("对齐"), alignRow);
    // The index is cast straight to the enum, so the combo entries must stay in the enum's order.
    // The same holds for vAlign, pictureSource, pictureScale and barcodeType.
    connect(hAlign, &QComboBox::currentIndexChanged, this, [this](int i) {
        applyToObjects(QStringLiteral("halign"), [i](ReportObject &o) { o.hAlign = HAlign(i); });
    });
    connect(vAlign, &QComboBox::currentIndexChanged, this, [this](int i) {
        applyToObjects(QStringLiteral("valign"), [i](ReportObject &o) { o.vAlign = VAlign(i); });
    });

    objWrap = new QCheckBox(QStringLiteral("自动换行"), page);
    objStretch = new QCheckBox(QStringLiteral("随内容伸展"), page);
    objVisible = new QCheckBox(QStringLiteral("打印"), page);
    auto *flags = new QWidget(page);
    auto *flagsL = new QHBoxLayout(flags);
    flagsL->setContentsMargins(0, 0, 0, 0);
    flagsL->addWidget(objWrap);
    flagsL->addWidget(objStretch);
    flagsL->addWidget(objVisible);
    m_objForm->addRow(QString(), flags);
    connect(objWrap, &QCheckBox::toggled, this, [this](bool on) {
        applyToObjects(QStringLiteral("wrap"), [on](ReportObject &o) { o.wordWrap = on; });
    });
    connect(objStretch, &QCheckBox::toggled, this, [this](bool on) {
        applyToObjects(QStringLiteral("stretch"), [on](ReportObject &o) { o.stretch = on; });
    });
    connect(objVisible, &QCheckBox::toggled, this, [this](bool on) {
        applyToObjects(QStringLiteral("visible"), [on](ReportObject &o) { o.visible = on; });
    });

    // frame
    m_frameRow = new QWidget(page);
    auto *frameL = new QHBoxLayout(m_frameRow);
    frameL->setContentsMargins(0, 0, 0, 0);
    frameLeft = new QCheckBox(QStringLiteral("左"), m_frameRow);
    frameTop = new QCheckBox(QStringLiteral("上"), m_frameRow);
    frameRight = new QCheckBox(QStringLiteral("右"), m_frameRow);
    frameBottom = new QCheckBox(QStringLiteral("下"), m_frameRow);
    frameWidth = mmBox(m_frameRow, 5);
    frameWidth->setDecimals(2);
    frameWidth->setSingleStep(0.1);
    for (QCheckBox *c : {frameLeft, frameTop, frameRight, frameBottom})
        frameL->addWidget(c);
    frameL->addWidget(frameWidth);
    m_objForm->addRow(QStringLiteral("边框"), m_frameRow);
    // side is a pointer to one bool in Frame, so the four checkboxes share one handler and the key
    // "frame". Each toggle is its own undo step.
    auto frameSide = [this](QCheckBox *box, bool Frame::*side) {
        connect(box, &QCheckBox::toggled, this, [this, side](bool on) {
            applyToObjects(QStringLiteral("frame"), [side, on](ReportObject &o) { o.frame.*side = on; });
        });
    };
    frameSide(frameLeft, &Frame::left);
    frameSide(frameTop, &Frame::top);
    frameSide(frameRight, &Frame::right);
    frameSide(frameBottom, &Frame::bottom);
    connect(frameWidth, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        applyToObjects(QStringLiteral("framewidth"), [v](ReportObject &o) { o.frame.width = v; });
    });

    m_fillRow = new QWidget(page);
    auto *fillL = new QHBoxLayout(m_fillRow);
    fillL->setContentsMargins(0, 0, 0, 0);
    fillColor = new QPushButton(m_fillRow);
    auto *noFill = new QPushButton(QStringLiteral("透明"), m_fillRow);
    fillL->addWidget(fillColor, 1);
    fillL->addWidget(noFill);
    m_objForm->addRow(QStringLiteral("底色"), m_fillRow);
    connect(fillColor, &QPushButton::clicked, this, [this] {
        const ReportObject *o = m_doc->object(m_doc->selectedObjects().value(0));
        // A transparent fill opens the dialog on white rather than on an invisible colour.
        const QColor c = pickColor(this, o && o->fill.alpha() ? o->fill : QColor(Qt::white));
        if (c.isValid())
            applyToObjects(QStringLiteral("fill"), [c](ReportObject &o) { o.fill = c; });
    });
    // Transparent has alpha 0, which setButtonColour shows as "无" and which the fill button treats
    // as no fill.
    connect(noFill, &QPushButton::clicked, this, [this] {
        applyToObjects(QStringLiteral("fill"), [](ReportObject &o) { o.fill = Qt::transparent; });
    });

    // picture
    pictureSource =
        choice(page, {QStringLiteral("图片文件"), QStringLiteral("路径表达式"), QStringLiteral("图片字段")});
    m_objForm->addRow(QStringLiteral("图片来源"), pictureSource);
    picture = new QLineEdit(page);
    picture->setPlaceholderText(QStringLiteral("文件、'picture/'+[RMDBDataSet1.\"gsbh\"]+'.jpg' 或字段"));
    m_objForm->addRow(QStringLiteral("图片"), picture);
    pictureScale =
        choice(page, {QStringLiteral("按比例缩放"), QStringLiteral("拉伸"), QStringLiteral("居中")});
    m_objForm->addRow(QStringLiteral("缩放"), pictureScale);
    connect(pictureSource, &QComboBox::currentIndexChanged, this, [this](int i) {
        applyToObjects(QStringLiteral("psource"),
                       [i](ReportObject &o) { o.pictureSource = PictureSource(i); });
    });
    // textEdited fires only for user input, not for setText(), so refresh() can update this field
    // without it writing back.
    connect(picture, &QLineEdit::textEdited, this, [this](const QString &t) {
        applyToObjects(
            QStringLiteral("picture"), [t](ReportObject &o) { o.picture = t; }, true);
    });
    connect(pictureScale, &QComboBox::currentIndexChanged, this, [this](int i) {
        applyToObjects(QStringLiteral("pscale"), [i](ReportObject &o) { o.pictureScale = PictureScale(i); });
    });

    // lines and rectangles
    m_lineRow = new QWidget(page);
    auto *lineL = new QHBoxLayout(m_lineRow);
    lineL->setContentsMargins(0, 0, 0, 0);
    lineWidth = mmBox(m_lineRow, 10);
    lineWidth->setDecimals(2);
    lineWidth->setSingleStep(0.1);
    lineColor = new QPushButton(m_lineRow);
    lineL->addWidget(lineWidth);
    lineL->addWidget(lineColor, 1);
    m_objForm->addRow(QStringLiteral("线"), m_lineRow);
    connect(lineWidth, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        applyToObjects(QStringLiteral("lwidth"), [v](ReportObject &o) { o.lineWidth = v; });
    });
    connect(lineColor, &QPushButton::clicked, this, [this] {
        const ReportObject *o = m_doc->object(m_doc->selectedObjects().value(0));
        const QColor c = pickColor(this, o ? o->lineColor : QColor(Qt::black));
        if (c.isValid())
            applyToObjects(QStringLiteral("lcolor"), [c](ReportObject &o) { o.lineColor = c; });
    });

    // barcode
    barcodeType = choice(page, {QStringLiteral("EAN-13"), QStringLiteral("Code 128")});
    m_objForm->addRow(QStringLiteral("条码类型"), barcodeType);
    barcodeText = new QCheckBox(QStringLiteral("条码下显示文字"), page);
    m_objForm->addRow(QString(), barcodeText);
    connect(barcodeType, &QComboBox::currentIndexChanged, this, [this](int i) {
        applyToObjects(QStringLiteral("btype"), [i](ReportObject &o) { o.barcodeType = BarcodeType(i); });
    });
    connect(barcodeText, &QCheckBox::toggled, this, [this](bool on) {
        applyToObjects(QStringLiteral("btext"), [on](ReportObject &o) { o.showText = on; });
    });
    return page;
}

// Shows only the rows that apply to the object's kind. Text gets content, format, font, style,
// alignment, frame, fill, wrap and stretch. Barcode gets content plus its own two rows. Picture
// gets its three rows and stretch. Line and Rectangle get the line row, and Rectangle also gets
// fill. The visible checkbox shows for every kind.
void DesignerProperties::showRowsFor(ObjectKind k) {
    const bool text = k == ObjectKind::Text;
    const bool barcode = k == ObjectKind::Barcode;
    const bool pic = k == ObjectKind::Picture;
    const bool shape = k == ObjectKind::Line || k == ObjectKind::Rectangle;
    m_objForm->setRowVisible(objText, text || barcode);
    m_objForm->setRowVisible(numberFormat, text);
    m_objForm->setRowVisible(m_fontRow, text);
    // The style buttons and the alignment combos sit in unnamed row widgets, so those rows are
    // reached through their parents.
    m_objForm->setRowVisible(fontBold->parentWidget(), text);
    m_objForm->setRowVisible(hAlign->parentWidget(), text);
    m_objForm->setRowVisible(m_frameRow, text);
    m_objForm->setRowVisible(m_fillRow, text || k == ObjectKind::Rectangle);
    m_objForm->setRowVisible(pictureSource, pic);
    m_objForm->setRowVisible(picture, pic);
    m_objForm->setRowVisible(pictureScale, pic);
    m_objForm->setRowVisible(m_lineRow, shape);
    m_objForm->setRowVisible(barcodeType, barcode);
    m_objForm->setRowVisible(barcodeText, barcode);
    // Wrap and stretch share one form row with the visible checkbox, so they are hidden
    // individually rather than by row.
    objWrap->setVisible(text);
    objStretch->setVisible(text || pic);
}

// -- band page ----------------------------------------------------------------------

QWidget *DesignerProperties::buildBandPage() {
    auto *page = new QWidget;
    m_bandForm = new QFormLayout(page);
    m_bandForm->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    bandTitle = heading(QString(), page);
    m_bandForm->addRow(bandTitle);
    bandName = new QLineEdit(page);
    m_bandForm->addRow(QStringLiteral("名称"), bandName);
    connect(bandName, &QLineEdit::editingFinished, this, [this] {
        const QString b = m_doc->selectedBand();
        if (m_updating || b.isEmpty() || bandName->text() == b)
            return;
        if (!m_doc->rename(b, bandName->text()))
            bandName->setText(b);
    });
    bandHeight = mmBox(page, 1000);
    m_bandForm->addRow(QStringLiteral("高度"), bandHeight);
    connect(bandHeight, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        // A band is kept at least 1 mm high even though the box allows 0.
        applyToBand(QStringLiteral("height"), [v](Band &b) { b.height = std::max(1.0, v); });
    });
    bandDataset = new QComboBox(page);
    bandDataset->setEditable(true);
    m_bandForm->addRow(QStringLiteral("数据集"), bandDataset);
    connect(bandDataset, &QComboBox::currentTextChanged, this, [this](const QString &t) {
        applyToBand(
            QStringLiteral("dataset"), [t](Band &b) { b.dataset = t.trimmed(); }, true);
    });
    // Each band text field writes one QString member of Band, passed as a pointer to member. Its
    // label doubles as the merge key, so each field merges its own keystrokes and the value is
    // stored trimmed.
    auto text = [this, page](QLineEdit *&edit, const QString &label, QString Band::*member,
                             const QString &tip) {
        edit = new QLineEdit(page);
        edit->setToolTip(tip);
        m_bandForm->addRow(label, edit);
        connect(edit, &QLineEdit::textEdited, this, [this, member, label](const QString &t) {
            applyToBand(
                label, [member, t](Band &b) { b.*member = t.trimmed(); }, true);
        });
    };
    text(bandMasterField, QStringLiteral("主表字段"), &Band::masterField,
         QStringLiteral("明细行跟随的主数据字段"));
    text(bandDetailField, QStringLiteral("明细字段"), &Band::detailField,
         QStringLiteral("与主表字段相等的明细字段"));
    text(bandCondition, QStringLiteral("分组条件"), &Band::condition,
         QStringLiteral("其值改变时开始新的一组"));
    text(bandGroup, QStringLiteral("所属分组"), &Band::group,
         QStringLiteral("分组头的名称；空白为最内层分组"));
    bandStretch = new QCheckBox(QStringLiteral("随内容伸展"), page);
    bandNewPage = new QCheckBox(QStringLiteral("每组另起一页"), page);
    m_bandForm->addRow(QString(), bandStretch);
    m_bandForm->addRow(QString(), bandNewPage);
    connect(bandStretch, &QCheckBox::toggled, this,
            [this](bool on) { applyToBand(QStringLiteral("bstretch"), [on](Band &b) { b.stretch = on; }); });
    connect(bandNewPage, &QCheckBox::toggled, this, [this](bool on) {
        applyToBand(QStringLiteral("newpage"), [on](Band &b) { b.startNewPage = on; });
    });
    return page;
}

// Refills the dataset choices with a blank first entry and puts back the text that was shown.
// m_updating is held, and its old value restored afterwards, so clearing and refilling the combo
// does not overwrite the selected band's dataset.
void DesignerProperties::setSourceNames(const QStringList &names) {
    const bool was = m_updating;
    m_updating = true;
    const QString cur = bandDataset->currentText();
    bandDataset->clear();
    bandDataset->addItem(QString());
    bandDataset->addItems(names);
    bandDataset->setCurrentText(cur);
    m_updating = was;
}

// -- page setup ---------------------------------------------------------------------

QWidget *DesignerProperties::buildPagePage() {
    auto *page = new QWidget;
    m_pageForm = new QFormLayout(page);
    m_pageForm->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    m_pageForm->addRow(heading(QStringLiteral("页面设置"), page));
    pageTitle = new QLineEdit(page);
    m_pageForm->addRow(QStringLiteral("报表标题"), pageTitle);
    connect(pageTitle, &QLineEdit::textEdited, this, [this](const QString &t) {
        applyToPage(
            QStringLiteral("title"), [t](Layout &l) { l.title = t; }, true);
    });
    paper =
        choice(page, {QStringLiteral("A4"), QStringLiteral("A3"), QStringLiteral("A5"), QStringLiteral("B5"),
                      QStringLiteral("Letter"), QStringLiteral("Legal"), QStringLiteral("Custom")});
    m_pageForm->addRow(QStringLiteral("纸张"), paper);
    connect(paper, &QComboBox::currentTextChanged, this, [this](const QString &t) {
        // When setPaper rejects the name, only the name is stored and the current size is kept.
        applyToPage(QStringLiteral("paper"), [t](Layout &l) {
            if (!l.page.setPaper(t))
                l.page.paper = t;
        });
    });
    paperW = mmBox(page);
    paperH = mmBox(page);
    paperW->setMinimum(10);
    paperH->setMinimum(10);
    m_pageForm->addRow(QStringLiteral("纸宽"), paperW);
    m_pageForm->addRow(QStringLiteral("纸高"), paperH);
    // Typing a width or height marks the paper as "Custom" and changes only that side.
    auto paperSize = [this](bool width, double v) {
        applyToPage(QStringLiteral("papersize"), [width, v](Layout &l) {
            l.page.paper = QStringLiteral("Custom");
            if (width)
                l.page.size.setWidth(v);
            else
                l.page.size.setHeight(v);
        });
    };
    connect(paperW, &QDoubleSpinBox::valueChanged, this, [paperSize](double v) { paperSize(true, v); });
    connect(paperH, &QDoubleSpinBox::valueChanged, this, [paperSize](double v) { paperSize(false, v); });
    landscape = new QCheckBox(QStringLiteral("横向"), page);
    m_pageForm->addRow(QString(), landscape);
    connect(landscape, &QCheckBox::toggled, this, [this](bool on) {
        applyToPage(QStringLiteral("landscape"), [on](Layout &l) { l.page.landscape = on; });
    });
    marginL = mmBox(page, 100);
    marginT = mmBox(page, 100);
    marginR = mmBox(page, 100);
    marginB = mmBox(page, 100);
    m_pageForm->addRow(QStringLiteral("左边距"), marginL);
    m_pageForm->addRow(QStringLiteral("上边距"), marginT);
    m_pageForm->addRow(QStringLiteral("右边距"), marginR);
    m_pageForm->addRow(QStringLiteral("下边距"), marginB);
    // The margin is changed on a copy and kept only if more than 10 mm of width remains. On a 210
    // mm wide page, a left margin of 100 with a right margin of 100 leaves exactly 10, so the
    // change is dropped.
    auto margin = [this](int which, double v) {
        applyToPage(QStringLiteral("margin"), [which, v](Layout &l) {
            QMarginsF m = l.page.margins;
            switch (which) {
            case 0:
                m.setLeft(v);
                break;
            case 1:
                m.setTop(v);
                break;
            case 2:
                m.setRight(v);
                break;
            case 3:
                m.setBottom(v);
                break;
            }
            // the printable width must stay positive
            const double w = l.page.width() - m.left() - m.right();
            if (w > 10)
                l.page.margins = m;
        });
    };
    connect(marginL, &QDoubleSpinBox::valueChanged, this, [margin](double v) { margin(0, v); });
    connect(marginT, &QDoubleSpinBox::valueChanged, this, [margin](double v) { margin(1, v); });
    connect(marginR, &QDoubleSpinBox::valueChanged, this, [margin](double v) { margin(2, v); });
    connect(marginB, &QDoubleSpinBox::valueChanged, this, [margin](double v) { margin(3, v); });
    auto *hint = new QLabel(QStringLiteral("在页面空白处单击选择栏目；单击对象选择对象。\n"
                                           "方向键移动 1 mm（Ctrl 0.1 mm），Shift+方向键改变大小，"
                                           "Delete 删除，Tab 依次选择对象，按住 Alt 拖动不对齐网格。"),
                            page);
    hint->setWordWrap(true);
    hint->setStyleSheet(QStringLiteral("color: #555;"));
    m_pageForm->addRow(hint);
    return page;
}

// -- showing the current values --------------------------------------------------------

void DesignerProperties::refresh() {
    // Fields are loaded in a fixed priority: the selected objects, else the selected band, else
    // page setup.
    if (m_updating)
        return; // our own change: the fields already show it
    m_updating = true;
    const QStringList sel = m_doc->selectedObjects();
    const Layout &l = m_doc->layout();
    if (!sel.isEmpty()) {
        // Assumes every selected name exists in the layout. With several objects selected, the
        // fields show the first one, while edits apply to all of them.
        const ReportObject &o = *m_doc->object(sel.first());
        m_stack->setCurrentIndex(2);
        objTitle->setText(sel.size() == 1 ? objectKindCaption(o.kind) + QStringLiteral("  ") + o.name
                                          : QStringLiteral("已选 %1 个对象").arg(sel.size()));
        objName->setText(o.name);
        // Name and geometry belong to one object, so they are locked while more than one is
        // selected.
        objName->setEnabled(sel.size() == 1);
        for (QDoubleSpinBox *s : {objX, objY, objW, objH})
            s->setEnabled(sel.size() == 1);
        objX->setValue(o.rect.x());
        objY->setValue(o.rect.y());
        objW->setValue(o.rect.width());
        objH->setValue(o.rect.height());
        // Setting the text only when it differs avoids resetting the editor's cursor and undo
        // state.
        if (objText->toPlainText() != o.text)
            objText->setPlainText(o.text);
        numberFormat->setCurrentText(o.format);
        fontFamily->setCurrentText(o.font.family);
        fontSize->setValue(o.font.pointSize);
        fontBold->setChecked(o.font.bold);
        fontItalic->setChecked(o.font.italic);
        fontUnderline->setChecked(o.font.underline);
        setButtonColour(fontColor, o.font.color);
        hAlign->setCurrentIndex(int(o.hAlign));
        vAlign->setCurrentIndex(int(o.vAlign));
        objWrap->setChecked(o.wordWrap);
        objStretch->setChecked(o.stretch);
        objVisible->setChecked(o.visible);
        frameLeft->setChecked(o.frame.left);
        frameTop->setChecked(o.frame.top);
        frameRight->setChecked(o.frame.right);
        frameBottom->setChecked(o.frame.bottom);
        frameWidth->setValue(o.frame.width);
        setButtonColour(fillColor, o.fill);
        pictureSource->setCurrentIndex(int(o.pictureSource));
        if (picture->text() != o.picture)
            picture->setText(o.picture);
        pictureScale->setCurrentIndex(int(o.pictureScale));
        lineWidth->setValue(o.lineWidth);
        setButtonColour(lineColor, o.lineColor);
        barcodeType->setCurrentIndex(int(o.barcodeType));
        barcodeText->setChecked(o.showText);
        showRowsFor(o.kind);
    } else if (const Band *b = l.band(m_doc->selectedBand())) {
        m_stack->setCurrentIndex(1);
        bandTitle->setText(bandKindCaption(b->kind) + QStringLiteral("  ") + b->name);
        bandName->setText(b->name);
        bandHeight->setValue(b->height);
        bandDataset->setCurrentText(b->dataset);
        bandMasterField->setText(b->masterField);
        bandDetailField->setText(b->detailField);
        bandCondition->setText(b->condition);
        bandGroup->setText(b->group);
        bandStretch->setChecked(b->stretch);
        bandNewPage->setChecked(b->startNewPage);
        // Dataset applies to master and detail data bands, and master and detail fields only to
        // detail bands. Condition and new page apply only to group headers, and group only to
        // group footers.
        const bool data = b->kind == BandKind::MasterData || b->kind == BandKind::DetailData;
        m_bandForm->setRowVisible(bandDataset, data);
        m_bandForm->setRowVisible(bandMasterField, b->kind == BandKind::DetailData);
        m_bandForm->setRowVisible(bandDetailField, b->kind == BandKind::DetailData);
        m_bandForm->setRowVisible(bandCondition, b->kind == BandKind::GroupHeader);
        m_bandForm->setRowVisible(bandNewPage, b->kind == BandKind::GroupHeader);
        m_bandForm->setRowVisible(bandGroup, b->kind == BandKind::GroupFooter);
    } else {
        m_stack->setCurrentIndex(0);
        // As with the content field, the title is only rewritten when it differs, so the cursor is
        // not moved.
        if (pageTitle->text() != l.title)
            pageTitle->setText(l.title);
        paper->setCurrentText(l.page.paper);
        paperW->setValue(l.page.size.width());
        paperH->setValue(l.page.size.height());
        landscape->setChecked(l.page.landscape);
        marginL->setValue(l.page.margins.left());
        marginT->setValue(l.page.margins.top());
        marginR->setValue(l.page.margins.right());
        marginB->setValue(l.page.margins.bottom());
    }
    // Clearing the flag last means the signals raised by all the setters above were ignored.
    m_updating = false;
}

} // namespace mx::report

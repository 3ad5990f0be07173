/*
 * A modal dialog edits one layout file, with a field list at the left, the page canvas in the
 * middle and the properties at the right, under two toolbars and above a status line.
 * DesignerDocument holds the layout, the selection and the undo history. The canvas and the
 * property panel edit through it, and its historyChanged, selectionChanged and changed signals
 * drive updateActions, updateCaption and updateStatus. Fields come from the DataBindings given:
 * they are dragged onto the canvas as expressions or inserted by a double-click through
 * insertField. Saving is checked by officeLayoutRefusal, and every way of closing passes through
 * reject, which asks about unsaved changes.
 */
#include "report/ui/designer.h"

#include "data/connection.h"
#include "report/reportfiles.h"
#include "report/ui/designercanvas.h"
#include "report/ui/designerdoc.h"
#include "report/ui/designerprops.h"
#include "report/ui/preview.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace mx::report {

namespace {

// Only field and variable items carry an expression. Dataset headings and placeholders have none,
// so they neither drag nor insert.
constexpr int kExpressionRole = Qt::UserRole + 1;

// The data list: each item carries the expression it puts into a layout.
class FieldTree : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;

protected:
    QStringList mimeTypes() const override { return {DesignerCanvas::kFieldMime}; }
    QMimeData *mimeData(const QList<QTreeWidgetItem *> &items) const override {
        // A drag uses the first item only. Returning null for an item without an expression
        // cancels the drag.
        if (items.isEmpty())
            return nullptr;
        const QString expr = items.first()->data(0, kExpressionRole).toString();
        if (expr.isEmpty())
            return nullptr;
        auto *m = new QMimeData;
        // The expression goes under the canvas's own type, and as plain text for any other drop
        // target.
        m->setData(DesignerCanvas::kFieldMime, expr.toUtf8());
        m->setText(expr);
        return m;
    }
};

// Fields of a source; a closed dataset still offers the columns of the table it reads.
QStringList fieldsOf(DataSource *src) {
    // The source's own field names come first. Only when it gives none is the table guessed.
    if (!src)
        return {};
    QStringList f = src->fieldNames();
    if (!f.isEmpty())
        return f;
    if (auto *ds = dynamic_cast<DatasetSource *>(src); ds && ds->dataset() && ds->dataset()->connection()) {
        QString sql = ds->dataset()->sql();
        if (sql.trimmed().isEmpty())
            sql = ds->dataset()->designSql();
        static const QRegularExpression from(QStringLiteral("\\bfrom\\s+([A-Za-z_][A-Za-z0-9_]*)"),
                                             QRegularExpression::CaseInsensitiveOption);
        const auto m = from.match(sql);
        // The first identifier after "from" is taken, so "select * from provider p join …" lists
        // only the columns of provider.
        if (m.hasMatch()) {
            try {
                f = ds->dataset()->connection()->columns(m.captured(1));
            } catch (...) {
                // Any failure of the column query leaves the dataset with the "(未连接数据)"
                // placeholder.
                f.clear(); // no list is better than no designer
            }
        }
    }
    return f;
}

// These five names are always offered, even when nothing is bound to them.
const QStringList kStandardSources = {QStringLiteral("RMDBDataSet1"), QStringLiteral("RMDBDataSet2"),
                                      QStringLiteral("RMDBDataSet3"), QStringLiteral("RMDBDataSet4"),
                                      QStringLiteral("RMDBDataSet5")};

} // namespace

ReportDesigner::ReportDesigner(const QString &path, const DataBindings &data, QWidget *parent)
    : QDialog(parent), m_data(data) {
    setObjectName(QStringLiteral("ReportDesigner"));
    setModal(true);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    setSizeGripEnabled(true);

    // The dialog shows its messages, questions, file dialog and preview only through these four
    // function members.
    inform = [](QWidget *parent, const QString &text) {
        QMessageBox::information(parent, QStringLiteral("提示！"), text);
    };
    askSave = [](QWidget *parent, const QString &question) {
        return int(QMessageBox::question(parent, QStringLiteral("提示！"), question,
                                         QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                                         QMessageBox::Save));
    };
    askFileName = [](QWidget *parent, const QString &current) {
        return QFileDialog::getSaveFileName(parent, QStringLiteral("另存为"), current,
                                            QStringLiteral("报表文件 (*.rmf)"));
    };
    showPreview = [](QWidget *parent, const Layout &layout, const DataBindings &data) {
        previewLayout(parent, layout, data);
    };

    m_doc = new DesignerDocument(this);
    QString error;
    // The open error is kept until showEvent, because no window is visible yet to carry a message
    // box.
    if (!m_doc->open(path, &error))
        m_openError = error.isEmpty() ? QStringLiteral("报表文件无法读取。") : error;

    m_canvas = new DesignerCanvas(m_doc);
    m_scroll = new QScrollArea;
    m_scroll->setWidget(m_canvas);
    m_scroll->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);

    m_props = new DesignerProperties(m_doc);
    // The five standard names come first, then any other bound name; duplicates are dropped
    // without regard to case.
    QStringList sources = kStandardSources;
    for (const QString &n : m_data.names())
        if (!sources.contains(n, Qt::CaseInsensitive))
            sources << n;
    m_props->setSourceNames(sources);

    m_dataList = new FieldTree;
    m_dataList->setObjectName(QStringLiteral("dataList"));
    m_dataList->setHeaderLabel(QStringLiteral("数据集与字段"));
    m_dataList->setDragEnabled(true);
    m_dataList->setDragDropMode(QAbstractItemView::DragOnly);
    m_dataList->setToolTip(QStringLiteral("把字段拖到栏目上，或双击字段插入"));
    fillDataList();
    connect(m_dataList, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        const QString expr = item->data(0, kExpressionRole).toString();
        if (!expr.isEmpty())
            insertField(expr);
    });

    auto *left = new QWidget;
    auto *leftL = new QVBoxLayout(left);
    leftL->setContentsMargins(0, 0, 0, 0);
    leftL->addWidget(m_dataList);

    auto *splitter = new QSplitter(Qt::Horizontal);
    splitter->addWidget(left);
    splitter->addWidget(m_scroll);
    splitter->addWidget(m_props);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setStretchFactor(2, 0);
    splitter->setSizes({200, 760, 360});
    splitter->setChildrenCollapsible(false);
    m_props->setMinimumWidth(340);
    left->setMinimumWidth(160);

    // buildActions puts the tool actions into m_tools and creates m_toolbar and m_alignBar, so the
    // group must exist first and the layout must come after.
    m_tools = new QActionGroup(this);
    buildActions();

    m_status = new QLabel;
    m_status->setObjectName(QStringLiteral("status"));
    m_status->setContentsMargins(6, 2, 6, 2);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolbar);
    layout->addWidget(m_alignBar);
    layout->addWidget(splitter, 1);
    layout->addWidget(m_status);

    connect(m_doc, &DesignerDocument::historyChanged, this, [this] {
        updateActions();
        updateCaption();
    });
    connect(m_doc, &DesignerDocument::selectionChanged, this, [this] {
        updateActions();
        updateStatus();
    });
    connect(m_doc, &DesignerDocument::changed, this, &ReportDesigner::updateStatus);
    // After an object is placed, the tool falls back to selection.
    connect(m_canvas, &DesignerCanvas::toolFinished, this, [this] { actSelect->setChecked(true); });
    connect(m_canvas, &DesignerCanvas::objectActivated, this, [this](const QString &name) {
        const ReportObject *o = m_doc->object(name);
        if (!o)
            return;
        QWidget *field = nullptr;
        if (o->kind == ObjectKind::Text || o->kind == ObjectKind::Barcode) {
            // The cursor is moved to the end so that typing adds to the text instead of replacing
            // a selection.
            m_props->objText->moveCursor(QTextCursor::End);
            field = m_props->objText;
        } else if (o->kind == ObjectKind::Picture) {
            field = m_props->picture;
        }
        if (field)
            field->setFocus(Qt::MouseFocusReason);
    });
    connect(m_canvas, &DesignerCanvas::zoomChanged, this, [this](double z) {
        const QString text = QString::number(qRound(z * 100)) + QLatin1Char('%');
        // The blocker keeps the new text from firing currentTextChanged, which would call setZoom
        // again with a rounded value.
        const QSignalBlocker block(zoomBox);
        zoomBox->setCurrentText(text);
    });

    resize(1280, 820);
    updateCaption();
    updateActions();
    updateStatus();
    m_canvas->setFocus();
}

ReportDesigner::~ReportDesigner() = default;

void ReportDesigner::buildActions() {
    // Actions are added to the dialog so their shortcuts work wherever the focus is within the
    // window.
    auto make = [this](const QString &text, const QKeySequence &key = {}) {
        auto *a = new QAction(text, this);
        if (!key.isEmpty()) {
            a->setShortcut(key);
            a->setToolTip(text + QStringLiteral(" (") + key.toString(QKeySequence::NativeText) +
                          QLatin1Char(')'));
        }
        addAction(a);
        return a;
    };
    actSave = make(QStringLiteral("保存"), QKeySequence::Save);
    actSaveAs = make(QStringLiteral("另存为"));
    actPreview = make(QStringLiteral("预览"), QKeySequence(Qt::CTRL | Qt::Key_P));
    actUndo = make(QStringLiteral("撤销"), QKeySequence::Undo);
    actRedo = make(QStringLiteral("重做"), QKeySequence(Qt::CTRL | Qt::Key_Y));
    actCopy = make(QStringLiteral("复制"));
    actPaste = make(QStringLiteral("粘贴"));
    actDelete = make(QStringLiteral("删除"));
    actDelete->setToolTip(QStringLiteral("删除选中的对象或栏目 (Delete)"));
    // copy and paste keys only act on the page, so the property fields keep their own
    for (auto [a, key] : {std::pair{actCopy, QKeySequence(QKeySequence::Copy)},
                          std::pair{actPaste, QKeySequence(QKeySequence::Paste)}}) {
        // The action is taken off the dialog before the canvas gets it, so the key is bound in one
        // place only.
        removeAction(a);
        m_canvas->addAction(a);
        a->setShortcut(key);
        a->setShortcutContext(Qt::WidgetShortcut);
    }

    // the page's context menu: the clipboard, delete and the alignments
    m_canvas->addAction(actDelete);
    connect(actSave, &QAction::triggered, this, [this] { save(); });
    connect(actSaveAs, &QAction::triggered, this, [this] { saveAs(); });
    connect(actPreview, &QAction::triggered, this, [this] { preview(); });
    // Undo and redo go straight to the document. Its historyChanged signal then refreshes the
    // buttons and the caption.
    connect(actUndo, &QAction::triggered, m_doc, &DesignerDocument::undo);
    connect(actRedo, &QAction::triggered, m_doc, &DesignerDocument::redo);
    connect(actCopy, &QAction::triggered, this, [this] {
        m_doc->copySelection();
        updateActions();
    });
    connect(actPaste, &QAction::triggered, m_doc, &DesignerDocument::paste);
    connect(actDelete, &QAction::triggered, m_doc, &DesignerDocument::deleteSelection);

    // tools: the next click on a band places an object of the kind
    auto tool = [this](const QString &text, std::optional<ObjectKind> kind) {
        auto *a = new QAction(text, this);
        a->setCheckable(true);
        m_tools->addAction(a);
        // The group is exclusive, so checking one tool unchecks the rest. Reacting only to "on"
        // calls setTool once per switch; nullopt is plain selection.
        connect(a, &QAction::toggled, this, [this, kind](bool on) {
            if (on)
                m_canvas->setTool(kind);
        });
        return a;
    };
    actSelect = tool(QStringLiteral("选择"), std::nullopt);
    actText = tool(QStringLiteral("文本"), ObjectKind::Text);
    actPicture = tool(QStringLiteral("图片"), ObjectKind::Picture);
    actLine = tool(QStringLiteral("线条"), ObjectKind::Line);
    actRectangle = tool(QStringLiteral("矩形"), ObjectKind::Rectangle);
    actBarcode = tool(QStringLiteral("条码"), ObjectKind::Barcode);
    actSelect->setChecked(true);

    auto align = [this](const QString &text, AlignMode mode, const QString &tip) {
        auto *a = new QAction(text, this);
        a->setToolTip(tip);
        // Every mode except BandCenter takes the first selected object as the reference, as the
        // tooltips say.
        connect(a, &QAction::triggered, this, [this, mode] { m_doc->align(mode); });
        return a;
    };
    actAlignLeft =
        align(QStringLiteral("左对齐"), AlignMode::Left, QStringLiteral("与第一个选中的对象左边对齐"));
    actAlignRight =
        align(QStringLiteral("右对齐"), AlignMode::Right, QStringLiteral("与第一个选中的对象右边对齐"));
    actAlignTop =
        align(QStringLiteral("顶对齐"), AlignMode::Top, QStringLiteral("与第一个选中的对象顶边对齐"));
    actAlignBottom =
        align(QStringLiteral("底对齐"), AlignMode::Bottom, QStringLiteral("与第一个选中的对象底边对齐"));
    actAlignHCenter =
        align(QStringLiteral("水平居中"), AlignMode::HCenter, QStringLiteral("与第一个选中的对象中线对齐"));
    actAlignVCenter =
        align(QStringLiteral("垂直居中"), AlignMode::VCenter, QStringLiteral("与第一个选中的对象中线对齐"));
    actSameWidth =
        align(QStringLiteral("同宽"), AlignMode::SameWidth, QStringLiteral("与第一个选中的对象同宽"));
    actSameHeight =
        align(QStringLiteral("同高"), AlignMode::SameHeight, QStringLiteral("与第一个选中的对象同高"));
    actBandCenter =
        align(QStringLiteral("页面居中"), AlignMode::BandCenter, QStringLiteral("在栏目中水平居中"));

    m_toolbar = new QToolBar(this);
    m_toolbar->setObjectName(QStringLiteral("designerTools"));
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_toolbar->addAction(actSave);
    m_toolbar->addAction(actSaveAs);
    m_toolbar->addAction(actPreview);
    m_toolbar->addSeparator();
    m_toolbar->addAction(actUndo);
    m_toolbar->addAction(actRedo);
    m_toolbar->addSeparator();
    m_toolbar->addAction(actCopy);
    m_toolbar->addAction(actPaste);
    m_toolbar->addAction(actDelete);
    m_toolbar->addSeparator();
    for (QAction *a : m_tools->actions())
        m_toolbar->addAction(a);
    m_toolbar->addSeparator();

    // new bands, in printing order
    bandButton = new QToolButton(m_toolbar);
    bandButton->setText(QStringLiteral("插入栏目"));
    bandButton->setPopupMode(QToolButton::InstantPopup);
    auto *bandMenu = new QMenu(bandButton);
    for (BandKind k : {BandKind::ReportTitle, BandKind::PageHeader, BandKind::ColumnHeader,
                       BandKind::GroupHeader, BandKind::MasterData, BandKind::DetailData,
                       BandKind::GroupFooter, BandKind::Summary, BandKind::PageFooter}) {
        QAction *a = bandMenu->addAction(bandKindCaption(k));
        // Each kind is added through the document, so adding a band is an undoable step like any
        // other edit.
        connect(a, &QAction::triggered, this, [this, k] { m_doc->addBand(k); });
    }
    bandButton->setMenu(bandMenu);
    m_toolbar->addWidget(bandButton);
    m_toolbar->addSeparator();

    zoomBox = new QComboBox(m_toolbar);
    zoomBox->setEditable(true);
    zoomBox->addItems({QStringLiteral("50%"), QStringLiteral("75%"), QStringLiteral("100%"),
                       QStringLiteral("125%"), QStringLiteral("150%"), QStringLiteral("200%")});
    zoomBox->setCurrentText(QStringLiteral("100%"));
    zoomBox->setToolTip(QStringLiteral("显示比例 (Ctrl+滚轮)"));
    connect(zoomBox, &QComboBox::currentTextChanged, this, [this](const QString &t) {
        // "150%" becomes 1.5. Text that is not a number, or lies outside 25–400, is ignored, and
        // the box keeps what was typed.
        QString s = t.trimmed();
        s.remove(QLatin1Char('%'));
        bool ok = false;
        const double v = s.toDouble(&ok);
        if (ok && v >= 25 && v <= 400)
            m_canvas->setZoom(v / 100);
    });
    actZoomIn = make(QStringLiteral("放大"), QKeySequence::ZoomIn);
    actZoomOut = make(QStringLiteral("缩小"), QKeySequence::ZoomOut);
    // Each step multiplies or divides by 1.25, so 100% goes to 125% and then 156.25%.
    connect(actZoomIn, &QAction::triggered, this, [this] { m_canvas->setZoom(m_canvas->zoom() * 1.25); });
    connect(actZoomOut, &QAction::triggered, this, [this] { m_canvas->setZoom(m_canvas->zoom() / 1.25); });
    m_toolbar->addWidget(new QLabel(QStringLiteral(" 比例 "), m_toolbar));
    m_toolbar->addWidget(zoomBox);

    auto *separator = new QAction(this);
    separator->setSeparator(true);
    // In the canvas's context menu this separator splits the clipboard and delete entries from the
    // alignments.
    m_canvas->addAction(separator);
    m_canvas->addActions({actAlignLeft, actAlignRight, actAlignTop, actAlignBottom, actAlignHCenter,
                          actAlignVCenter, actSameWidth, actSameHeight, actBandCenter});

    m_alignBar = new QToolBar(this);
    m_alignBar->setObjectName(QStringLiteral("alignTools"));
    m_alignBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (QAction *a : {actAlignLeft, actAlignRight, actAlignTop, actAlignBottom, actAlignHCenter,
                       actAlignVCenter, actSameWidth, actSameHeight, actBandCenter})
        m_alignBar->addAction(a);
}

void ReportDesigner::fillDataList() {
    m_dataList->clear();
    // The bound names and the five standard names are merged without case duplicates and sorted
    // ignoring case.
    QStringList names = m_data.names();
    for (const QString &n : kStandardSources)
        if (!names.contains(n, Qt::CaseInsensitive))
            names << n;
    names.sort(Qt::CaseInsensitive);
    for (const QString &name : std::as_const(names)) {
        auto *top = new QTreeWidgetItem(m_dataList, {name});
        QFont f = top->font(0);
        f.setBold(true);
        top->setFont(0, f);
        // A dataset heading cannot be dragged, and the placeholder below it is enabled but not
        // selectable.
        top->setFlags(top->flags() & ~Qt::ItemIsDragEnabled);
        const QStringList fields = fieldsOf(m_data.source(name));
        if (fields.isEmpty()) {
            auto *none = new QTreeWidgetItem(top, {QStringLiteral("(未连接数据)")});
            none->setFlags(Qt::ItemIsEnabled);
            none->setForeground(0, QColor(130, 130, 130));
        }
        for (const QString &field : fields) {
            auto *item = new QTreeWidgetItem(top, {field});
            // For example, name RMDBDataSet1 and field amount give [RMDBDataSet1."amount"], the
            // form the layout's expressions read.
            item->setData(0, kExpressionRole, QStringLiteral("[%1.\"%2\"]").arg(name, field));
            item->setToolTip(0, item->data(0, kExpressionRole).toString());
        }
        // the lines are what a layout is mostly made of
        top->setExpanded(!fields.isEmpty() &&
                         name.compare(kStandardSources.first(), Qt::CaseInsensitive) == 0);
    }
    auto *vars = new QTreeWidgetItem(m_dataList, {QStringLiteral("系统变量")});
    QFont f = vars->font(0);
    f.setBold(true);
    vars->setFont(0, f);
    vars->setFlags(vars->flags() & ~Qt::ItemIsDragEnabled);
    const std::pair<const char *, const char *> varList[] = {
        {"页号", "[PAGE#]"}, {"总页数", "[TOTALPAGES]"}, {"日期", "[DATE]"},
        {"时间", "[TIME]"},  {"行号", "[LINE#]"},
    };
    for (const auto &[caption, expr] : varList) {
        auto *item = new QTreeWidgetItem(
            vars, {QString::fromUtf8(caption) + QStringLiteral("  ") + QLatin1String(expr)});
        // Each caption shows its expression, but only the bare expression is inserted.
        item->setData(0, kExpressionRole, QLatin1String(expr));
    }
    vars->setExpanded(true);
}

void ReportDesigner::insertField(const QString &expression) {
    const QStringList sel = m_doc->selectedObjects();
    // A single selected text or barcode gets the expression appended. startNewStep, then
    // beginChange and endChange make it one undo step, and refresh shows the new text in the
    // panel.
    if (sel.size() == 1) {
        const ReportObject *o = m_doc->object(sel.first());
        if (o && (o->kind == ObjectKind::Text || o->kind == ObjectKind::Barcode)) {
            m_doc->startNewStep();
            m_doc->beginChange();
            m_doc->edit().object(sel.first())->text += expression;
            m_doc->endChange();
            m_props->refresh();
            return;
        }
    }
    // with nothing chosen, a field goes to the data band over its own dataset
    QString band;
    if (sel.isEmpty() && m_doc->selectedBand().isEmpty()) {
        // For [RMDBDataSet1."name"] this captures RMDBDataSet1. Only the first data band whose
        // dataset matches, ignoring case, is taken.
        static const QRegularExpression src(QStringLiteral("^\\[([^.\\]]+)\\."));
        const auto m = src.match(expression);
        if (m.hasMatch())
            for (const Band &b : m_doc->layout().bands)
                if ((b.kind == BandKind::MasterData || b.kind == BandKind::DetailData) &&
                    b.dataset.compare(m.captured(1), Qt::CaseInsensitive) == 0) {
                    band = b.name;
                    break;
                }
    }
    // When no band matched, or something was selected, the document's target band receives the
    // field.
    if (band.isEmpty())
        band = m_doc->targetBand();
    const Band *b = m_doc->layout().band(band);
    if (!b)
        return;
    // beside the objects already there
    double x = 0;
    for (const ReportObject &o : b->objects)
        x = std::max(x, o.rect.right());
    const double width = 30;
    // The new text is 30 mm wide beside the rightmost object. With content width 190 and an object
    // ending at 170, 200 > 190 sends it back to x = 0.
    if (x + width > m_doc->layout().page.contentWidth())
        x = 0;
    // The height never exceeds the band, so a band lower than 6 mm still holds the new object.
    const double h = std::min(6.0, b->height);
    m_doc->addObject(ObjectKind::Text, band, QRectF(x, 0, width, h), expression);
    m_canvas->setFocus();
}

bool ReportDesigner::save() {
    // the office's layouts are the administrator's; 另存为 elsewhere stays open to all
    if (const QString refusal = officeLayoutRefusal(m_doc->path()); !refusal.isEmpty()) {
        inform(this, refusal);
        return false;
    }
    QString error;
    if (!m_doc->save(&error)) {
        inform(this, QStringLiteral("报表文件保存失败：") + error);
        return false;
    }
    // m_saved records that any save succeeded during this session, whatever happens afterwards.
    m_saved = true;
    updateStatus();
    return true;
}

bool ReportDesigner::saveAs() {
    QString path = askFileName(this, m_doc->path()).trimmed();
    if (path.isEmpty())
        return false;
    // For example, "D:/forms/list" becomes "D:/forms/list.rmf"; a name that already has an
    // extension is kept as typed.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".rmf");
    QString error;
    if (!m_doc->saveAs(path, &error)) {
        inform(this, QStringLiteral("报表文件保存失败：") + error);
        return false;
    }
    m_saved = true;
    // The document now has a new path, so the caption changes and the save button is checked again
    // for the new folder.
    updateCaption();
    updateStatus();
    return true;
}

void ReportDesigner::preview() {
    // The preview uses the layout as edited, unsaved, with the same bindings as the field list.
    if (showPreview)
        showPreview(this, m_doc->layout(), m_data);
}

void ReportDesigner::updateCaption() {
    QString name = QFileInfo(m_doc->path()).fileName();
    if (name.isEmpty())
        name = QStringLiteral("新报表");
    setWindowTitle(QStringLiteral("报表设计 - ") + name +
                   (m_doc->isModified() ? QStringLiteral(" *") : QString()));
}

void ReportDesigner::updateActions() {
    // Copy needs a selected object, and delete needs an object or a band.
    actUndo->setEnabled(m_doc->canUndo());
    actRedo->setEnabled(m_doc->canRedo());
    const bool any = !m_doc->selectedObjects().isEmpty();
    actCopy->setEnabled(any);
    actPaste->setEnabled(m_doc->canPaste());
    actDelete->setEnabled(any || !m_doc->selectedBand().isEmpty());
    const bool several = m_doc->selectedObjects().size() > 1;
    // Aligning to the first selected object needs at least two objects. Centring in the band works
    // with one.
    for (QAction *a : {actAlignLeft, actAlignRight, actAlignTop, actAlignBottom, actAlignHCenter,
                       actAlignVCenter, actSameWidth, actSameHeight})
        a->setEnabled(several);
    actBandCenter->setEnabled(any);
}

void ReportDesigner::updateStatus() {
    // Save is enabled only where officeLayoutRefusal gives nothing, so an operator can still use
    // 另存为 on an office layout.
    actSave->setEnabled(officeLayoutRefusal(m_doc->path()).isEmpty());
    QString text = m_doc->path();
    if (!m_doc->existedOnOpen())
        text += QStringLiteral("  (新建，保存后生成文件)");
    const QStringList sel = m_doc->selectedObjects();
    if (sel.size() == 1) {
        const ReportObject *o = m_doc->object(sel.first());
        const Band *b = m_doc->bandOf(sel.first());
        // A single object reads, for example, "QRDBText1 [DetailBand1]  X 0.0  Y 0.0  宽 30.0  高
        // 7.0 mm".
        if (o && b)
            text += QStringLiteral("    %1 [%2]  X %3  Y %4  宽 %5  高 %6 mm")
                        .arg(o->name, b->name)
                        .arg(o->rect.x(), 0, 'f', 1)
                        .arg(o->rect.y(), 0, 'f', 1)
                        .arg(o->rect.width(), 0, 'f', 1)
                        .arg(o->rect.height(), 0, 'f', 1);
    } else if (sel.size() > 1) {
        text += QStringLiteral("    已选 %1 个对象").arg(sel.size());
    }
    m_status->setText(text);
}

void ReportDesigner::showEvent(QShowEvent *e) {
    QDialog::showEvent(e);
    if (!m_openError.isEmpty()) {
        const QString error = m_openError;
        m_openError.clear();
        // The message is queued so that it appears over the dialog once the dialog is on screen.
        // Clearing m_openError first shows it only once.
        QMetaObject::invokeMethod(
            this, [this, error] { inform(this, error); }, Qt::QueuedConnection);
    }
}

bool ReportDesigner::confirmClose() {
    if (!m_doc->isModified())
        return true;
    switch (askSave(this, QStringLiteral("报表已修改，是否保存?"))) {
    case QMessageBox::Save:
        // The result of save() is returned, so a refused or failed save keeps the dialog open.
        return save();
    case QMessageBox::Discard:
        return true;
    // Cancel, or a closed question box, keeps the dialog open.
    default:
        return false;
    }
}

void ReportDesigner::closeEvent(QCloseEvent *e) {
    // QDialog turns the close into reject(), which asks about unsaved changes
    QDialog::closeEvent(e);
}

void ReportDesigner::reject() {
    // m_closing makes a later reject close without asking again once the user has already
    // answered.
    if (m_closing || confirmClose()) {
        m_closing = true;
        QDialog::reject();
    }
}

bool designReportFile(const QString &path, QWidget *parent) {
    // The designer reads currentReportDatasets(), so unset report names fall back to the data
    // module's design datasets.
    ReportDesigner designer(path, currentReportDatasets(), parent);
    // the page, the fields and the properties side by side need the whole screen
    designer.setWindowState(designer.windowState() | Qt::WindowMaximized);
    designer.exec();
    // The result is true when any save during the session succeeded, even if later changes were
    // discarded.
    return designer.wasSaved();
}

} // namespace mx::report

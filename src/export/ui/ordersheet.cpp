#include "ordersheet.h"

#include "admin/ui/admindialogs.h"
#include "catalogue/marks.h"
#include "data/connection.h"
#include "data/dataset.h"
#include "data/dm.h"
#include "data/lastfolder.h"
#include "exportdetail.h"
#include "exportprintui.h"
#include "kit/masterrecord.h"
#include "kit/ui/documentwindow.h"
#include "report/engine.h"
#include "report/reportfiles.h"
#include "report/ui/preview.h"
#include "shell/dateformat.h"
#include "shell/session.h"
#include "shell/ui/commands.h"
#include "shell/ui/pickdate.h"
#include "shell/ui/prompts.h"
#include "shell/ui/windowkit.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace mx {

namespace {

QString S(const char *s) { return QString::fromUtf8(s); }
QString num(const QVariant &v, int decimals) { return QString::number(v.toDouble(), 'f', decimals); }

void repoint(Dataset *ds, const QString &table, const QString &key) {
    ds->close();
    ds->clearSql();
    ds->addSql(S("SELECT * from %1").arg(table));
    ds->addSql(S("WHERE (intno=:p1)"));
    ds->setParam(S("p1"), key);
    ds->open();
}

QVariant cell(const report::TableSource &t, int row, const char *f) {
    const int i = t.fieldIndex(QString::fromLatin1(f));
    return row < 0 || i < 0 ? QVariant() : t.value(row, i);
}

// Enter in the mark box moves on to the note, leaving it takes the template
class MarkBoxFilter : public QObject {
public:
    MarkBoxFilter(OrderSheet *s) : QObject(s), m_s(s) {}
    bool eventFilter(QObject *o, QEvent *e) override {
        if (o == m_s->Edit5 && e->type() == QEvent::MouseButtonDblClick) {
            m_s->guarded([this] { m_s->Edit5DblClick(); });
            return true;
        }
        if (o == m_s->Edit4 && e->type() == QEvent::MouseButtonDblClick) {
            m_s->guarded([this] { m_s->Edit4DblClick(); });
            return true;
        }
        if (o == m_s->Edit5 && e->type() == QEvent::KeyPress) {
            auto *k = static_cast<QKeyEvent *>(e);
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                m_s->Memo1->setFocus();
                return true;
            }
        }
        // the box left for another control; not the focus lost when the sheet disables itself
        // under the mark picker, or when another window comes to the front; a name nobody typed
        // takes no template
        if (o == m_s->Edit5 && e->type() == QEvent::FocusOut && m_s->Edit5->isEnabled() && leavesForControl(e) &&
            m_s->Edit5->isModified()) {
            m_s->Edit5->setModified(false);
            m_s->guarded([this] { m_s->Edit5Exit(); });
        }
        return false;
    }
    OrderSheet *m_s;
};

// The options row as this sheet prints it: the stored options with this order's words, and the
// marks and pictures the sheet shows, stored or not (an operator who may not change the order
// stores nothing, and the row holds whatever sheet last wrote it).
std::shared_ptr<report::TableSource> sheetOptions(Connection &c, const QString &docNo, const SheetMarks &m) {
    const std::shared_ptr<report::TableSource> stored = optionsWithWords(c, ExportKind::Order, docNo);
    auto out = std::make_shared<report::TableSource>(stored->fieldNames());
    const std::pair<const char *, QString> shown[] = {
        {"rmark", m.rmark}, {"lmark", m.lmark}, {"nmark", m.nmark}, {"rpicpath", m.rpicpath}, {"npicpath", m.npicpath}};
    for (int r = 0; r < stored->rowCount(); ++r) {
        QVector<QVariant> row;
        for (int f = 0; f < stored->fieldNames().size(); ++f)
            row << stored->value(r, f);
        for (const auto &[name, value] : shown)
            if (const int f = stored->fieldIndex(QString::fromLatin1(name)); f >= 0)
                row[f] = value;
        out->addRow(row);
    }
    return out;
}

// Binds a report dataset for one print and gives back what was bound before.
class PrintBinding {
public:
    PrintBinding(const QString &name, std::shared_ptr<report::DataSource> source)
        : m_name(name), m_before(reportDatasets().sharedSource(name)) {
        reportDatasets().bind(m_name, std::move(source));
    }
    ~PrintBinding() {
        if (m_before)
            reportDatasets().bind(m_name, m_before);
        else
            reportDatasets().unbind(m_name);
    }
    PrintBinding(const PrintBinding &) = delete;
    PrintBinding &operator=(const PrintBinding &) = delete;

private:
    QString m_name;
    std::shared_ptr<report::DataSource> m_before;
};

} // namespace

OrderSheet::OrderSheet(ExportEditor *editor, bool factory, const QString &pvid)
    : QDialog(editor), m_editor(editor), m_factory(factory), m_pvid(pvid) {
    setObjectName(factory ? S("Frplandetail3") : S("Frplandetail2"));
    setWindowTitle(factory ? S("厂家定货单-添加和编辑的图片必须是JPG格式") : S("客户订货单"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto *grid = new QGridLayout;
    int row = 0, col = 0;
    auto box = [&](const QString &label, bool readOnly = false) {
        auto *e = new QLineEdit(this);
        e->setReadOnly(readOnly);
        grid->addWidget(new QLabel(label, this), row, col * 2);
        grid->addWidget(e, row, col * 2 + 1);
        if (++col == 3)
            col = 0, ++row;
        return e;
    };
    Edit18 = box(S("订货单号"), true);
    Edit1 = box(S("定货单号"), true);
    Edit2 = box(factory ? S("厂商名") : S("客户名"), true);
    Edpvtel = box(S("电话"), true);
    Edpvfax = box(factory ? S("手机") : S("传真"), true);
    Edit3 = box(factory ? S("下单日期") : S("订货日期"), true);
    Edit4 = box(S("交货日期"));
    Edit6 = box(S("货号"), true);
    Edit7 = box(S("品名"), true);
    Edit8 = box(S("包装方式"), true);
    Edit9 = box(S("规格"), true);
    Edit10 = box(S("箱数"), true);
    Edit11 = box(S("每箱装量"), true);
    Edit14 = box(S("/"), true);
    Edit12 = box(S("总数量"), true);
    Edit13 = box(S("内盒装量"), true);
    Edit15 = box(S("毛重"), true);
    Edit16 = box(S("净重"), true);
    Edit17 = box(S("负责人"), true);
    Edit5 = box(S("唛头"));
    Edit5->setObjectName(S("Edit5")); // the mark window writes the picked name here
    Edit5->setToolTip(S("双击进入唛头设置选取唛头"));
    // the mark's name takes at most what the line's column holds
    if (const int width = columnWidth(S("plandetail"), S("mark")); width > 0)
        Edit5->setMaxLength(width);
    auto *dots = new QPushButton(S("…"), this);
    dots->setMaximumWidth(28);
    grid->addWidget(dots, row, col * 2);
    Edit4->setToolTip(S("双击选择日期"));

    Memo1 = new QPlainTextEdit(this);
    Memo1->setMaximumHeight(60);
    Memo2 = new QPlainTextEdit(this);
    Memo3 = new QPlainTextEdit(this);
    Memo4 = new QPlainTextEdit(this);
    Image1 = new QLabel(this);
    Image2 = new QLabel(this);
    for (QLabel *l : {Image1, Image2}) {
        l->setFixedSize(160, 110);
        l->setScaledContents(false);
        l->setAlignment(Qt::AlignCenter);
        l->hide();
    }
    auto markColumn = [this](const QString &title, QPlainTextEdit *memo, QLabel *image, bool front, bool pictures) {
        auto *g = new QGroupBox(title, this);
        auto *v = new QVBoxLayout(g);
        v->addWidget(memo);
        auto *buttons = new QHBoxLayout;
        auto *font = new QPushButton(S("设置字体"), g);
        connect(font, &QPushButton::clicked, this, [this, memo] {
            bool ok = false;
            const QFont f = QFontDialog::getFont(&ok, memo->font(), this);
            if (ok)
                memo->setFont(f);
        });
        buttons->addWidget(font);
        if (pictures) {
            auto *add = new QPushButton(S("添加图形"), g);
            auto *clear = new QPushButton(S("清除图片"), g);
            auto *edit = new QPushButton(S("编辑图片"), g);
            connect(add, &QPushButton::clicked, this, [this, front] { guarded([=, this] { addPicture(front); }); });
            connect(clear, &QPushButton::clicked, this, [this, front] { guarded([=, this] { clearPicture(front); }); });
            connect(edit, &QPushButton::clicked, this, [this, front] { guarded([=, this] { editPicture(front); }); });
            buttons->addWidget(add);
            buttons->addWidget(clear);
            buttons->addWidget(edit);
        }
        v->addLayout(buttons);
        if (image)
            v->addWidget(image);
        return g;
    };
    auto *marks = new QHBoxLayout;
    marks->addWidget(markColumn(S("正唛"), Memo2, Image1, true, true));
    marks->addWidget(markColumn(S("侧唛"), Memo3, nullptr, false, false));
    marks->addWidget(markColumn(S("内盒唛"), Memo4, Image2, false, true));

    PrintButton = new QPushButton(factory ? S("打印定单") : S("打印订单"), this);
    Button3 = new QPushButton(S("返回"), this);
    auto *top = new QHBoxLayout;
    top->addStretch();
    top->addWidget(PrintButton);
    top->addWidget(Button3);
    auto *note = new QLabel(S("1.双击唛头输入框可进入唛头资料选择已设置好的唛头相应的正、侧、内盒唛；2.添加的图形要求是BMP格式。"), this);
    note->setWordWrap(true);
    auto *help = new QGroupBox(S("说明"), this);
    (new QVBoxLayout(help))->addWidget(note);

    auto *v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addLayout(grid);
    auto *noteRow = new QHBoxLayout;
    noteRow->addWidget(new QLabel(S("备注"), this));
    noteRow->addWidget(Memo1);
    v->addLayout(noteRow);
    v->addLayout(marks);
    v->addWidget(help);

    m_markFilter = new MarkBoxFilter(this);
    Edit5->installEventFilter(m_markFilter);
    Edit4->installEventFilter(m_markFilter);
    connect(dots, &QPushButton::clicked, this, [this] { guarded([this] { Edit5DblClick(); }); });
    connect(PrintButton, &QPushButton::clicked, this, [this] { guarded([this] { printClick(); }); });
    connect(Button3, &QPushButton::clicked, this, [this] { guarded([this] { returnClick(); }); });
    resize(860, 640);
}

// The boxes' last events (focus going, their destruction) come while the sheet is half gone: the
// filter that would act on them as the operator's goes first.
OrderSheet::~OrderSheet() { delete m_markFilter; }

void OrderSheet::guarded(const std::function<void()> &f) {
    // what the sheet writes is the order's: held as its editor holds it
    if (m_editor)
        m_editor->guarded(f);
    else
        runGuarded(this, m_factory ? "TFrplandetail3" : "TFrplandetail2", f);
}

void OrderSheet::showPicture(QLabel *box, const QString &path) {
    QPixmap p;
    if (!path.isEmpty() && QFileInfo(path).isFile() && p.load(path)) {
        box->setPixmap(p.scaled(box->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
        box->show();
    } else {
        box->clear();
        box->hide();
    }
}

void OrderSheet::FormShow() {
    Connection &c = m_editor->dm().ADOCon;
    const QString docNo = m_editor->docNo();
    m_data = m_factory ? factorySheetData(c, docNo, m_pvid) : customerSheetData(c, docNo);
    const report::TableSource &lines = *m_data.lines;
    const report::TableSource &head = *m_data.header;
    const int last = lines.rowCount() - 1;
    // the sample of the sheet's line
    QSqlQuery q = c.exec(S("SELECT sphh, spmc, spbzxh, l, w, h, spnh, spds, spmz, spzz, pvintno from product "
                           "WHERE (intno=:p1)"),
                         {{S("p1"), cell(lines, last, "spintno")}});
    QString pvintno;
    if (q.next()) {
        Edit6->setText(q.value(0).toString());
        Edit7->setText(q.value(1).toString());
        Edit8->setText(q.value(2).toString());
        Edit9->setText(num(q.value(3), 1) + S("×") + num(q.value(4), 1) + S("×") + num(q.value(5), 1));
        Edit13->setText(q.value(6).toString());
        Edit14->setText(q.value(7).toString());
        Edit15->setText(S("毛:") + num(q.value(8), 2));
        Edit16->setText(S("净:") + num(q.value(9), 2));
        pvintno = q.value(10).toString();
    }
    // the party, in rows of the sheet's own for the print: the customer and manufacturer windows'
    // rows are theirs
    if (!m_party)
        m_party = new Dataset(&c, m_factory ? S("AQprovider") : S("Aqcustomer"), QString(), this);
    if (m_factory) {
        repoint(m_party, S("provider"), pvintno);
        Edit2->setText(m_party->value(S("name")).toString());
        Edpvtel->setText(m_party->value(S("tel")).toString());
        Edpvfax->setText(m_party->value(S("movetel")).toString());
    } else {
        repoint(m_party, S("customer"), cell(head, 0, "customerintno").toString());
        Edit2->setText(m_party->value(S("name")).toString());
        Edpvtel->setText(m_party->value(S("tel")).toString());
        Edpvfax->setText(m_party->value(S("fax")).toString());
    }
    Edit18->setText(cell(head, 0, "intno").toString());
    Edit3->setText(dateToText(cell(head, 0, "billdate").toDate()));
    Edit4->setText(dateToText(cell(head, 0, "outdate").toDate()));
    Edit17->setText(cell(head, 0, "employee").toString());
    Edit1->setText(m_data.lastLine);
    Edit5->setText(cell(lines, last, "mark").toString());
    const double ss = cell(lines, last, "ss").toDouble(), sls = cell(lines, last, "sl_s").toDouble();
    Edit10->setText(QString::number(ss, 'f', 0));
    Edit11->setText(QString::number(sls, 'f', 0));
    Edit12->setText(QString::number(ss * sls, 'f', 0));
    Memo1->setPlainText(m_factory ? cell(lines, last, "remark").toString() : cell(head, 0, "remark1").toString());
    Memo2->setPlainText(cell(lines, last, "rmark").toString());
    Memo3->setPlainText(cell(lines, last, "lmark").toString());
    Memo4->setPlainText(cell(lines, last, "nmark").toString());
    m_rpic = cell(lines, last, "rpicpath").toString().trimmed();
    m_npic = cell(lines, last, "npicpath").toString().trimmed();
    showPicture(Image1, m_rpic);
    showPicture(Image2, m_npic);
    m_shown = collect(false);
    Memo1->setFocus();
}

void OrderSheet::Edit5DblClick() {
    Edit5->setFocus();
    // the mark window as the picker: it writes the name into Edit5, enables the sheet again and
    // goes; the sheet then takes that template's marks
    if (!askMark) {
        setEnabled(false);
        OpenRequest request;
        request.callerCode = m_factory ? CallerCodes::SampleEditor : CallerCodes::CustomerSummary;
        if (CommandTable::instance().run(S("TFrmark"), this, request)) {
            // the template is taken when the picker wrote a name; closed without a pick, the marks
            // typed so far stay
            const QString before = Edit5->text();
            for (QWidget *w : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
                if (w->inherits("mx::TFrmark"))
                    // after the picker is gone, and under the editor's guard: a refusal or a failed
                    // write is said, never thrown out of the picker's destructor
                    connect(
                        w, &QObject::destroyed, this,
                        [this, before] {
                            guarded([this, before] {
                                if (!Edit5->text().isEmpty() && Edit5->text() != before)
                                    Edit5Exit();
                            });
                        },
                        Qt::QueuedConnection);
            return;
        }
        setEnabled(true);
    }
    QString name;
    if (askMark) {
        name = askMark(this);
    } else {
        QStringList names;
        QSqlQuery q = m_editor->dm().ADOCon.exec(S("select mark from mark order by mark"));
        while (q.next())
            names << q.value(0).toString();
        bool ok = false;
        name = QInputDialog::getItem(this, S("唛头资料"), S("唛头"), names, 0, false, &ok);
        if (!ok)
            name.clear();
    }
    if (!name.isEmpty()) {
        Edit5->setText(name);
        Edit5Exit();
    }
}

void OrderSheet::Edit5Exit() {
    if (m_data.lastLine.isEmpty())
        return;
    const SheetMarks m = markTemplate(m_editor->dm().ADOCon, Edit5->text());
    Memo2->setPlainText(m.rmark);
    Memo3->setPlainText(m.lmark);
    Memo4->setPlainText(m.nmark);
    m_rpic = m.rpicpath;
    m_npic = m.npicpath;
    showPicture(Image1, m_rpic);
    showPicture(Image2, m_npic);
    storeLineMarks();
}

// What the sheet stores (marks, pictures, the delivery date, the options' marks) is a change of the
// order: it needs the modify right, as the editor's own writes do.
bool OrderSheet::mayStore() const {
    return m_editor->mayModify();
}

void OrderSheet::storeLineMarks() {
    if (!mayStore())
        return;
    SheetStore s = collect(false);
    s.toHeader = false;
    storeChanged(s);
}

bool OrderSheet::storeChanged(SheetStore s) {
    s.asShown = true;
    s.shownMarks = m_shown.marks;
    s.shownNote = m_shown.note;
    s.shownOutDate = m_shown.outDate;
    if (!storeSheet(m_editor->dm().ADOCon, s)) {
        // another PC stored the sheet meanwhile: its values stay, and this sheet goes
        inform(this, kDocumentChanged);
        reject();
        return false;
    }
    // what is stored now is what the sheet shows
    m_shown.marks = s.marks;
    if (s.toHeader) {
        m_shown.note = s.note;
        m_shown.outDate = s.outDate;
    } else if (s.factory) {
        m_shown.note = s.note;
    }
    return true;
}

SheetStore OrderSheet::collect(bool toOptions) const {
    SheetStore s;
    s.docNo = m_editor->docNo();
    s.lineKey = m_data.lastLine;
    s.factory = m_factory;
    s.marks = {Edit5->text(),
               Memo2->toPlainText(),
               Memo3->toPlainText(),
               Memo4->toPlainText(),
               m_rpic,
               m_npic};
    s.note = Memo1->toPlainText();
    s.outDate = isEmptyDateText(Edit4->text()) ? QDate() : dateFieldStart(Edit4->text());
    s.toOptions = toOptions;
    return s;
}

void OrderSheet::Edit4DblClick() {
    // the delivery date is the order's: changed only with the right to modify it
    if (!mayStore())
        return;
    if (!pickDateInto(Edit4))
        return;
    // the date alone, over the one the sheet showed
    SheetStore s = collect(false);
    s.marks = m_shown.marks;
    s.note = m_shown.note;
    if (!storeChanged(s))
        return;
    if (m_editor && m_editor->outDateEdit)
        m_editor->outDateEdit->setText(Edit4->text());
}

void OrderSheet::addPicture(bool front) {
    QString file;
    if (askPicture)
        file = askPicture(this);
    else
        file = rememberFileChoice(QFileDialog::getOpenFileName(this, QString(), fileDialogFolder(),
                                                               S("*.bmp *.jpg (*.bmp *.jpg);;*.* (*.*)")));
    // Cancel changes nothing
    if (file.isEmpty())
        return;
    if (!acceptableMarkPicture(file)) {
        inform(this, ExportPrintMsg::BadPicture);
        return;
    }
    // the path is stored whole or not at all: a cut one would name another file
    const int width = columnWidth(S("plandetail"), front ? S("rpicpath") : S("npicpath"));
    if (width > 0 && file.size() > width) {
        inform(this, MarkMsg::PathTooLong.arg(width));
        return;
    }
    (front ? m_rpic : m_npic) = file;
    showPicture(front ? Image1 : Image2, file);
}

void OrderSheet::clearPicture(bool front) {
    (front ? m_rpic : m_npic).clear();
    showPicture(front ? Image1 : Image2, QString());
}

void OrderSheet::editPicture(bool front) {
    const QString path = front ? m_rpic : m_npic;
    if (path.isEmpty())
        return;
#ifdef Q_OS_WIN
    const QString program = S("mspaint.exe");
#else
    const QString program = S("xdg-open");
#endif
    // an argument list: the path is never read by a shell
    if (startProgram)
        startProgram(program, {path});
    else
        QProcess::startDetached(program, {path});
}

void OrderSheet::printClick() {
    Connection &c = m_editor->dm().ADOCon;
    const SheetStore shown = collect(true);
    if (mayStore() && !storeChanged(shown))
        return;
    if (m_editor->outDateEdit)
        m_editor->outDateEdit->setText(Edit4->text());
    // the sheet prints what is stored now, the factory sheet at factory figures
    m_data = m_factory ? factorySheetData(c, m_editor->docNo(), m_pvid) : customerSheetData(c, m_editor->docNo());
    reportDatasets().bind(report::reportDatasetName(1), m_data.lines);
    reportDatasets().bind(report::reportDatasetName(2), m_data.header);
    report::pointReportDataset(5, m_party);
    // the marks are read from the options row: the sheet's own, for this print only
    const PrintBinding options(report::reportDatasetName(4), sheetOptions(c, m_editor->docNo(), shown.marks));
    setAmountWords(report::RMReport1(), m_data.totals.amount);
    const QString file = m_factory ? kFactorySheetLayout : kCustomerSheetLayout;
    if (!reportFileExists(file)) {
        inform(this, ExportPrintMsg::MissingLayout);
        return;
    }
    QString error;
    if (!report::loadReportFile(reportFilePath(file), &error)) {
        inform(this, error);
        return;
    }
    if (ExportPrintHooks::preview)
        ExportPrintHooks::preview(this, report::RMReport1());
    else
        report::previewReport(report::RMReport1(), this);
}

void OrderSheet::returnClick() {
    // what was changed is stored, nothing else: a sheet left as shown writes nothing
    if (mayStore() && !storeChanged(collect(false)))
        return;
    if (m_editor->outDateEdit)
        m_editor->outDateEdit->setText(Edit4->text());
    accept();
}

int openOrderSheet(ExportEditor *e, bool factory) {
    Connection &c = e->dm().ADOCon;
    const QString key = e->currentLineKey();
    QString spmc, pvid;
    if (!key.isEmpty()) {
        QSqlQuery q = c.exec(S("select spmc, pvid from plandetail where intno = :p1"), {{S("p1"), key}});
        if (q.next())
            spmc = q.value(0).toString(), pvid = q.value(1).toString();
    }
    if (key.isEmpty() || spmc.isEmpty()) {
        inform(e, factory ? ExportPrintMsg::EmptyLineFactory : ExportPrintMsg::EmptyLineOrder);
        return QDialog::Rejected;
    }
    // what was typed into the order is stored first; a read-only order is worked out for display
    if (e->EditMode == QStringLiteral("F") || e->typedSinceStored())
        e->refreshClick();
    OrderSheet *sheet = factory ? static_cast<OrderSheet *>(new TFrplandetail3(e, pvid)) : new TFrplandetail2(e);
    sheet->FormShow();
    if (onOrderSheetOpen) {
        const QPointer<OrderSheet> open(sheet);
        onOrderSheetOpen(sheet);
        // a sheet left with 返回 at once ends as exec() does: the editor shows what it stored
        if (open && open->result() == QDialog::Accepted)
            e->reloadDocument();
        return QDialog::Accepted;
    }
    // a refusal inside the sheet may close the editor: it is freed only after the sheet's loop
    bool editorClosed = false;
    const int r = execOverWindow(sheet, e, &editorClosed);
    if (!editorClosed)
        e->reloadDocument();
    return r;
}

} // namespace mx

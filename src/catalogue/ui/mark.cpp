/*
 * Window over the mark table's templates: a read-only grid of names, and for the template shown
 * its name, three text memos and two picture paths. FormShow opens AQmark ordered by intno and
 * shows the first template; a row click loads that template whole through loadMark. 保存 either adds
 * a template after 添加 or saves against m_loaded, the copy as read, so a change made elsewhere
 * meanwhile is refused. Pictures are only paths held in m_front and m_inner; the file dialog and
 * the external editor go through replaceable hooks. 保存, 添加 and 删除 depend on the M17 menu right,
 * which each of their handlers checks again. Opened from the customer summary or the sample
 * editor, a double click copies the name into the opener's Edit5 and closes the window.
 */
#include "mark.h"

#include "admin/rights.h"
#include "admin/ui/admindialogs.h"
#include "data/connection.h"
#include "data/dataset.h"
#include "data/datasetmodel.h"
#include "data/dm.h"
#include "data/lastfolder.h"
#include "kit/masterrecord.h"
#include "shell/protocols.h"
#include "shell/session.h"
#include "shell/ui/prompts.h"
#include "shell/ui/windowkit.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>

namespace mx {

namespace {
// The starting text of the side mark memo, kept until a template is loaded.
const QString kSideTemplate =
    QStringLiteral("ITEM NO.:\nQTY :              PCS\nG.W.:              KGS\n"
                   "N.W.:              KGS\nMEAS.:    ×　　×    CM\nMADE  IN  CHINA\n");
const QString kInnerTemplate = QStringLiteral("ITEM NO.:\nQTY :              PCS\n");
} // namespace

// One static set shared by every window, so replacing a member affects them all.
TFrmark::Hooks &TFrmark::hooks() {
    static Hooks h{
        [](QWidget *parent) {
            // The filter offers bmp and jpg files first and any file second; a cancel gives an
            // empty string.
            return rememberFileChoice(QFileDialog::getOpenFileName(
                parent, QString(), fileDialogFolder(),
                QStringLiteral("*.bmp *.jpg (*.bmp *.jpg *.BMP *.JPG);;*.* (*)")));
        },
        [](const QString &path) {
            // the platform's picture editor by name; else whatever the desktop opens the file with
            for (const char *name : {"mspaint.exe", "mspaint"}) {
                const QString program = QStandardPaths::findExecutable(QString::fromLatin1(name));
                // The first name that is found and starts ends the search; only when none starts
                // is the file handed to the desktop.
                if (!program.isEmpty() && QProcess::startDetached(program, {path}))
                    return;
            }
            QDesktopServices::openUrl(QUrl::fromLocalFile(path));
        },
    };
    return h;
}

TFrmark::TFrmark(Tfrdm &dm, QWidget *opener, int callerCode)
    : QWidget(opener, Qt::Window), m_dm(dm), m_opener(opener), m_callerCode(callerCode) {
    setObjectName(QStringLiteral("Frmark"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(MarkMsg::Caption);
    ownWindow(this, opener);

    auto *nameBox = new QGroupBox(QStringLiteral("唛头"), this);
    Edit1 = new QLineEdit(nameBox);
    // The name box takes at most 12 characters.
    Edit1->setMaxLength(12);
    DBGrid1 = new QTableView(nameBox);
    // The grid shows only the mark column of AQmark, read-only.
    m_model = new DatasetModel(m_dm.AQmark, this);
    m_model->setColumns({{QStringLiteral("mark"), QStringLiteral("唛头"), true}});
    m_model->setReadOnly(true);
    DBGrid1->setModel(m_model);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    auto *nl = new QVBoxLayout(nameBox);
    nl->addWidget(Edit1);
    nl->addWidget(DBGrid1, 1);
    connect(DBGrid1, &QTableView::clicked, this,
            [this](const QModelIndex &i) { guarded([this, i] { DBGrid1CellClick(i.row()); }); });
    connect(DBGrid1, &QTableView::doubleClicked, this, [this] { guarded([this] { DBGrid1DblClick(); }); });

    // Fixed 160x120 labels that do not stretch their pixmap; showPicture scales each picture to
    // fit.
    auto pictureBox = [this](QLabel *&image) {
        image = new QLabel(this);
        image->setFixedSize(160, 120);
        image->setFrameShape(QFrame::Box);
        image->setAlignment(Qt::AlignCenter);
        image->setScaledContents(false);
    };
    auto *front = new QGroupBox(QStringLiteral("正唛内容"), this);
    Memo2 = new QPlainTextEdit(QStringLiteral("填写具体内容。"), front);
    pictureBox(Image1);
    Button7 = new QPushButton(QStringLiteral("添加图形"), front);
    Button9 = new QPushButton(QStringLiteral("编辑图片"), front);
    Button6 = new QPushButton(QStringLiteral("清除图片"), front);
    auto *side = new QGroupBox(QStringLiteral("侧唛内容"), this);
    Memo3 = new QPlainTextEdit(kSideTemplate, side);
    auto *inner = new QGroupBox(QStringLiteral("内盒唛内容"), this);
    Memo4 = new QPlainTextEdit(kInnerTemplate, inner);
    pictureBox(Image2);
    Button5 = new QPushButton(QStringLiteral("添加图形"), inner);
    Button10 = new QPushButton(QStringLiteral("编辑图片"), inner);
    Button8 = new QPushButton(QStringLiteral("清除图片"), inner);
    // The memo spans four rows of column 0 and takes any extra width; the picture spans columns 1
    // to 3 with its three buttons below it.
    auto picturePanel = [](QGroupBox *box, QPlainTextEdit *memo, QLabel *image, QPushButton *a,
                           QPushButton *e, QPushButton *c) {
        auto *g = new QGridLayout(box);
        g->addWidget(memo, 0, 0, 4, 1);
        g->addWidget(image, 0, 1, 1, 3);
        g->addWidget(a, 1, 1);
        g->addWidget(e, 1, 2);
        g->addWidget(c, 1, 3);
        g->setColumnStretch(0, 1);
    };
    // a double click on a picture is 编辑图片
    Image1->installEventFilter(this);
    Image2->installEventFilter(this);
    picturePanel(front, Memo2, Image1, Button7, Button9, Button6);
    picturePanel(inner, Memo4, Image2, Button5, Button10, Button8);
    (new QVBoxLayout(side))->addWidget(Memo3);

    Button1 = new QPushButton(QStringLiteral("保存"), this);
    Button2 = new QPushButton(QStringLiteral("添加"), this);
    Button3 = new QPushButton(QStringLiteral("删除"), this);
    Button4 = new QPushButton(QStringLiteral("返回"), this);
    // Every handler runs through guarded, so an exception is reported and does not leave the slot.
    auto click = [this](QPushButton *b, std::function<void()> f) {
        connect(b, &QPushButton::clicked, this, [this, f] { guarded(f); });
    };
    click(Button1, [this] { Button1Click(); });
    click(Button2, [this] { Button2Click(); });
    click(Button3, [this] { Button3Click(); });
    // 返回 only closes; closeEvent releases the opener and closes the datasets.
    connect(Button4, &QPushButton::clicked, this, &QWidget::close);
    click(Button7, [this] { addPicture(true); });
    click(Button5, [this] { addPicture(false); });
    click(Button9, [this] { editPicture(true); });
    click(Button10, [this] { editPicture(false); });
    click(Button6, [this] { clearPicture(true); });
    click(Button8, [this] { clearPicture(false); });

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *b : {Button1, Button2, Button3, Button4})
        buttons->addWidget(b);
    auto *right = new QVBoxLayout;
    right->addWidget(front);
    right->addWidget(side);
    right->addWidget(inner);
    auto *top = new QHBoxLayout;
    top->addWidget(nameBox);
    top->addLayout(right, 1);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(top, 1);
    lay->addLayout(buttons);
    resize(760, 620);
}

void TFrmark::guarded(const std::function<void()> &f) {
    // Passes the window's name along with the handler to runGuarded.
    runGuarded(this, "TFrmark", f);
}

bool TFrmark::eventFilter(QObject *watched, QEvent *event) {
    // A double click on either picture runs 编辑图片 for that picture and is consumed.
    if (event->type() == QEvent::MouseButtonDblClick && (watched == Image1 || watched == Image2)) {
        const bool front = watched == Image1;
        guarded([this, front] { editPicture(front); });
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TFrmark::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    // Only the first show centres the window on its opener and runs FormShow; later shows keep
    // what is on screen.
    if (m_shown)
        return;
    m_shown = true;
    centreFrameOn(this, m_opener);
    guarded([this] { FormShow(); });
}

bool TFrmark::mayWrite() const {
    // the templates have no table right: 唛头设置 (and its top menu) is the right, in a picker too
    return menuAllowed(m_dm.ADOCon, session().OperatorNo, QStringLiteral("M17"));
}

void TFrmark::FormShow() {
    // Buttons follow the right at opening; the handlers check it again on every press.
    const bool write = mayWrite();
    for (QPushButton *b : {Button1, Button2, Button3})
        b->setEnabled(write);
    Dataset *d = m_dm.AQmark;
    // Closing before setSql makes open read the table afresh each time the window is first shown.
    d->close();
    d->setSql(QStringLiteral("SELECT * from mark order by intno"));
    d->open();
    if (!d->isEmpty()) {
        d->first();
        // hideMissing is false here; the picture labels are still empty at this point.
        showTemplate(loadMark(m_dm.ADOCon, d->value(QStringLiteral("intno")).toString()), false);
    }
    Edit1->setFocus();
}

void TFrmark::showPicture(QLabel *box, const QString &path, bool hideMissing) {
    // With no path or no file, the label is cleared only when hideMissing is set; otherwise its
    // last picture stays.
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        if (hideMissing)
            box->clear();
        return;
    }
    QImageReader r(path);
    r.setAutoTransform(true);
    const QImage img = r.read();
    // Scaled to the label keeping aspect ratio, e.g. 800x400 becomes 160x80.
    box->setPixmap(
        QPixmap::fromImage(img.scaled(box->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void TFrmark::showTemplate(const MarkTemplate &m, bool hideMissingPictures) {
    // m_key and m_loaded are set together, so 保存 writes and compares against the template on
    // screen.
    m_key = m.intno;
    m_loaded = m;
    Edit1->setText(m.mark);
    Memo2->setPlainText(m.rmark);
    Memo3->setPlainText(m.lmark);
    Memo4->setPlainText(m.nmark);
    m_front = m.rpicpath;
    m_inner = m.npicpath;
    showPicture(Image1, m_front, hideMissingPictures);
    showPicture(Image2, m_inner, hideMissingPictures);
}

void TFrmark::DBGrid1CellClick(int row) {
    Dataset *d = m_dm.AQmark;
    if (!d->isActive() || d->isEmpty() || !d->moveTo(row))
        return;
    // A row click ends adding mode. hideMissing is true, so no picture of the previous template
    // stays on screen.
    m_adding = false;
    showTemplate(loadMark(m_dm.ADOCon, d->value(QStringLiteral("intno")).toString()), true);
}

void TFrmark::DBGrid1DblClick() {
    const int code = m_callerCode;
    // Opened from the menu, a double click does nothing and the window stays open.
    if (code == CallerCodes::Menu)
        return;
    Dataset *d = m_dm.AQmark;
    // Only these two callers receive the name; any other caller code just closes.
    if ((code == CallerCodes::CustomerSummary || code == CallerCodes::SampleEditor) && d->isActive() &&
        !d->isEmpty() && m_opener) {
        if (auto *box = m_opener->findChild<QLineEdit *>(QStringLiteral("Edit5")))
            box->setText(d->value(QStringLiteral("mark")).toString());
    }
    close();
}

void TFrmark::Button1Click() {
    if (!mayWrite())
        return;
    Connection &c = m_dm.ADOCon;
    MarkTemplate m;
    // The name is stored trimmed.
    m.mark = Edit1->text().trimmed();
    m.rmark = Memo2->toPlainText();
    m.lmark = Memo3->toPlainText();
    m.nmark = Memo4->toPlainText();
    m.rpicpath = m_front;
    m.npicpath = m_inner;
    // with no template shown (none stored yet, or the last deleted) there is nothing to change:
    // said, rather than nothing stored without a word
    if (!m_adding && m_key.isEmpty()) {
        inform(this, MarkMsg::AddFirst);
        Button2->setFocus();
        return;
    }
    if (m_adding) {
        // The key addMark returns becomes the shown template's, so a second 保存 changes it rather
        // than adding again.
        m_key = addMark(c, m);
    } else {
        // the template shown, whichever row the grid stands on
        m.intno = m_key;
        // deleted or saved on another PC meanwhile: nothing is stored, the template as stored now
        // is shown, and the operator is told
        if (!saveMark(c, m, &m_loaded)) {
            const MarkTemplate now = loadMark(c, m_key);
            // A template deleted meanwhile has an empty intno; the fields then keep what was
            // typed.
            if (!now.intno.isEmpty())
                showTemplate(now, true);
            inform(this, QString::fromUtf8(kRowChangedByOthers));
            return;
        }
    }
    // Reread so the next 保存 compares against what is stored now; the grid is refreshed and placed
    // on the saved row when the key is known.
    m_loaded = loadMark(c, m_key);
    m_adding = false;
    Dataset *d = m_dm.AQmark;
    d->refresh();
    if (!m_key.isEmpty())
        d->locate(QStringLiteral("intno"), m_key);
}

void TFrmark::Button2Click() {
    if (!mayWrite())
        return;
    // Memo3 and Memo4 are left as they stand, so their text carries into the new template. m_key
    // is kept; m_adding decides what 保存 does.
    Edit1->clear();
    Memo2->clear();
    m_adding = true;
    clearPicture(true);
    clearPicture(false);
    Edit1->setFocus();
}

void TFrmark::Button3Click() {
    if (!mayWrite())
        return;
    Dataset *d = m_dm.AQmark;
    if (!d->isActive() || d->isEmpty())
        return;
    // The template shown is the one deleted; the grid's current row is used only when none is
    // shown.
    const QString key = m_key.isEmpty() ? d->value(QStringLiteral("intno")).toString() : m_key;
    if (!Prompts::current().confirm(this, MarkMsg::Title, MarkMsg::DeleteConfirm))
        return;
    deleteMark(m_dm.ADOCon, key);
    d->refresh();
    // the next template is shown whole, its pictures included, so nothing of the deleted one is saved into it
    if (d->isEmpty()) {
        showTemplate(MarkTemplate{}, true);
        return;
    }
    showTemplate(loadMark(m_dm.ADOCon, d->value(QStringLiteral("intno")).toString()), true);
}

void TFrmark::addPicture(bool front) {
    // A cancel keeps the previous choice, so that file is checked and used again.
    const QString chosen = hooks().askPicture(this);
    if (!chosen.isEmpty())
        m_lastPicture = chosen;
    if (!isMarkPictureFile(m_lastPicture)) {
        inform(this, MarkMsg::NotPicture);
        return;
    }
    // the path is stored whole or not at all: a cut one would name another file
    const int width =
        columnWidth(QStringLiteral("mark"), front ? QStringLiteral("rpicpath") : QStringLiteral("npicpath"));
    if (width > 0 && m_lastPicture.size() > width) {
        inform(this, MarkMsg::PathTooLong.arg(width));
        return;
    }
    (front ? m_front : m_inner) = m_lastPicture;
    showPicture(front ? Image1 : Image2, m_lastPicture, true);
}

void TFrmark::editPicture(bool front) {
    // Nothing happens when the picture has no path.
    const QString path = front ? m_front : m_inner;
    if (!path.isEmpty())
        hooks().startEditor(path);
}

void TFrmark::clearPicture(bool front) {
    (front ? m_front : m_inner).clear();
    (front ? Image1 : Image2)->clear();
}

void TFrmark::closeEvent(QCloseEvent *e) {
    // The opener is released only if it still exists; AQmark and AQcom are closed so the next
    // opening reads them again.
    if (m_opener)
        releaseOpener(m_opener, this);
    m_dm.AQmark->close();
    m_dm.AQcom->close();
    e->accept();
}

} // namespace mx

/*
 * Shows the catalogue's rows as a wrapping grid of fixed-size cards, each painting five text
 * lines, a 选取 check box and the sample's picture. CardModel only reports the dataset's row count
 * and passes on its reset and row-change signals, while CardDelegate reads every field straight
 * from the dataset by row and asks the browser for the picture. cardPicture turns a row into a
 * local file, copies it once from the host folder when that folder is known, scales it to the
 * card's picture box and keeps it in a cost-bounded cache. Messages raised while loading are
 * queued by noteOnce and shown once the window is visible, each text at most once per browser.
 */
#include "kcspimage.h"

#include "admin/ui/admindialogs.h"
#include "catalogue/cataloguelist.h"
#include "data/connection.h"
#include "data/dataset.h"
#include "data/dm.h"
#include "kcsp.h"
#include "picturefile.h"
#include "report/report.h"
#include "shell/session.h"
#include "shell/ui/commands.h"
#include "shell/ui/prompts.h"
#include "shell/ui/windowkit.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QCloseEvent>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

namespace mx {

namespace {

// One card's size, shared by the delegate's size hint, the view's grid size and the window's
// starting size.
const QSize kCard(262, 144);

// Paint and the click handler both pass the card rect shrunk by 2 on each side, so the hit area is
// the drawn box: for the card at the origin, shrunk to (2,2) with height 140 and bottom 141, this
// gives 60x18 at (10,117).
QRect checkRect(const QRect &card) {
    return QRect(card.left() + 8, card.bottom() - 24, 60, 18);
}
// For the shrunk 258x140 card this is 114x124 starting 140 px in; cardPicture scales pictures to
// this size times the device pixel ratio.
QRect pictureRect(const QRect &card) {
    return QRect(card.left() + 140, card.top() + 8, 114, card.height() - 16);
}

// Rows are the dataset's rows; the model holds no data of its own, so the delegate reads every
// field from the dataset.
class CardModel : public QAbstractListModel {
public:
    CardModel(Dataset *ds, QObject *parent) : QAbstractListModel(parent), m_ds(ds) {
        // A reopened or refreshed dataset resets the view, so the row count is read again.
        connect(ds, &Dataset::reset, this, [this] {
            beginResetModel();
            endResetModel();
        });
        // A single changed row, such as one whose szbj was toggled, repaints only that card.
        connect(ds, &Dataset::rowChanged, this, [this](int r) { emit dataChanged(index(r), index(r)); });
    }
    int rowCount(const QModelIndex &p = {}) const override {
        // Zero rows for any child index, since the list is flat, and while the dataset is closed.
        return p.isValid() || !m_ds->isActive() ? 0 : m_ds->recordCount();
    }
    QVariant data(const QModelIndex &i, int role) const override {
        if (!i.isValid() || role != Qt::DisplayRole)
            return {};
        return i.row();
    }
    Dataset *m_ds;
};

class CardDelegate : public QStyledItemDelegate {
public:
    CardDelegate(Tfrkcspimage *browser, Dataset *ds)
        : QStyledItemDelegate(browser), m_browser(browser), m_ds(ds) {}
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override { return kCard; }
    void paint(QPainter *p, const QStyleOptionViewItem &opt, const QModelIndex &index) const override {
        const int row = index.row();
        const QRect r = opt.rect.adjusted(2, 2, -2, -2);
        p->save();
        // Selected cards get a light blue fill, the others white.
        p->fillRect(r, (opt.state & QStyle::State_Selected) ? QColor(0xdd, 0xe8, 0xff) : QColor(Qt::white));
        p->setPen(QColor(0x99, 0x99, 0x99));
        p->drawRect(r);
        p->setPen(Qt::black);
        // Reads the field's display text at this card's row, not at the dataset's current row.
        auto v = [this, row](const char *f) {
            return m_ds->displayText(row, m_ds->fieldIndex(QString::fromLatin1(f)));
        };
        // 规格 joins l, w and h with x, e.g. 10x20x30.
        const QStringList lines{QStringLiteral("编号 ") + v("gsbh"), QStringLiteral("品名 ") + v("spmc"),
                                QStringLiteral("毛重 ") + v("spmz"), QStringLiteral("净重 ") + v("spzz"),
                                QStringLiteral("规格 ") + v("l") + QLatin1Char('x') + v("w") +
                                    QLatin1Char('x') + v("h")};
        // Lines start 6 px below the top and sit one font height plus 2 apart; each is elided to
        // 128 px so it ends before the picture box at 140.
        int y = r.top() + 6;
        const QFontMetrics fm(opt.font);
        for (const QString &l : lines) {
            p->drawText(QRect(r.left() + 8, y, 128, fm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                        fm.elidedText(l, Qt::ElideRight, 128));
            y += fm.height() + 2;
        }
        // 选取
        QStyleOptionButton box;
        box.rect = checkRect(r);
        box.text = QStringLiteral("选取");
        // The box is checked from this row's szbj.
        box.state = QStyle::State_Enabled |
                    (m_ds->value(row, m_ds->fieldIndex(QStringLiteral("szbj"))).toBool() ? QStyle::State_On
                                                                                         : QStyle::State_Off);
        QApplication::style()->drawControl(QStyle::CE_CheckBox, &box, p);
        // A null picture leaves the box empty.
        const QImage img = m_browser->cardPicture(row);
        if (!img.isNull())
            p->drawImage(pictureRect(r), img);
        p->restore();
    }

private:
    Tfrkcspimage *m_browser;
    Dataset *m_ds;
};

} // namespace

// The cache's capacity is in KB, the same unit as the cost cardPicture gives each entry.
Tfrkcspimage::Tfrkcspimage(Tfrdm &dm, QWidget *catalogue)
    : QWidget(catalogue, Qt::Window), m_dm(dm), m_catalogue(catalogue), m_list(catalogueRowsOf(catalogue, dm)),
      m_cache(int(report::kPictureCacheBytes / 1024)) {
    setObjectName(QStringLiteral("frkcspimage"));
    setAttribute(Qt::WA_DeleteOnClose);
    ownWindow(this, catalogue);
    // the sample editor it opens gives the focus back here when it closes
    WindowRegistry::instance().track(this, QStringLiteral("Tfrkcspimage"));
    setWindowTitle(QStringLiteral("浏览样品图片"));
    DBCtrlGrid1 = new QListView(this);
    DBCtrlGrid1->setObjectName(QStringLiteral("DBCtrlGrid1"));
    DBCtrlGrid1->setToolTip(QStringLiteral("双击显示单条样品"));
    DBCtrlGrid1->setViewMode(QListView::IconMode);
    DBCtrlGrid1->setFlow(QListView::LeftToRight);
    DBCtrlGrid1->setWrapping(true);
    DBCtrlGrid1->setResizeMode(QListView::Adjust);
    DBCtrlGrid1->setMovement(QListView::Static);
    DBCtrlGrid1->setUniformItemSizes(true);
    DBCtrlGrid1->setGridSize(kCard);
    DBCtrlGrid1->setSpacing(0);
    DBCtrlGrid1->setModel(new CardModel(m_list, DBCtrlGrid1));
    DBCtrlGrid1->setItemDelegate(new CardDelegate(this, m_list));
    DBCtrlGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(DBCtrlGrid1);
    // three cards across, four down
    resize(3 * kCard.width() + 30, 4 * kCard.height() + 6);

    // The row becomes current first; the cursor is then mapped into the viewport, because clicked
    // carries no position, and only a click inside that card's check box toggles 选取.
    connect(DBCtrlGrid1, &QListView::clicked, this, [this](const QModelIndex &i) {
        m_list->moveTo(i.row());
        const QPoint pos = DBCtrlGrid1->viewport()->mapFromGlobal(QCursor::pos());
        if (checkRect(DBCtrlGrid1->visualRect(i).adjusted(2, 2, -2, -2)).contains(pos))
            runGuarded(this, "Tfrkcspimage", [this, i] { toggleCard(i.row()); });
    });
    connect(DBCtrlGrid1, &QListView::doubleClicked, this, [this](const QModelIndex &i) {
        m_list->moveTo(i.row());
        // Moving first lets DBCtrlGrid1DblClick read intno from the row that was clicked.
        runGuarded(this, "Tfrkcspimage", [this] { DBCtrlGrid1DblClick(); });
    });

    // the folders are read once for the browser, not for every card painted
    m_local = localPictureFolder();
    // If hostPictureFolder does not return, m_host stays empty and cardPicture tries no host
    // copies.
    runGuarded(this, "Tfrkcspimage", [this] {
        m_host = hostPictureFolder(m_dm.ADOCon);
        // Raised while the window is still hidden, the note waits in m_pending until showEvent.
        if (const QString note = hostPictureFolderNote(m_host); !note.isEmpty())
            noteOnce(note);
    });
    // Read once and returned for every card without a picture of its own.
    m_placeholder = readPicture(placeholderPictureFile());
}

Tfrkcspimage::~Tfrkcspimage() = default;

// m_told stops repeats for the browser's whole life; m_flushQueued keeps at most one flush
// scheduled; while hidden, showEvent schedules it instead.
void Tfrkcspimage::noteOnce(const QString &message) {
    if (m_told.contains(message))
        return;
    m_told.insert(message);
    m_pending << message;
    if (!m_flushQueued && isVisible()) {
        m_flushQueued = true;
        // A zero-delay timer lets the messages appear after the current event, such as a paint
        // that called cardPicture, has finished.
        QTimer::singleShot(0, this, [this] { flushMessages(); });
    }
}

// The flag and the list are cleared before anything is shown, so notes raised while inform runs go
// into a new list and a new flush.
void Tfrkcspimage::flushMessages() {
    m_flushQueued = false;
    const QStringList msgs = m_pending;
    m_pending.clear();
    for (const QString &m : msgs)
        inform(this, m);
}

// Schedules the flush for notes queued while the window was hidden, unless one is already queued.
void Tfrkcspimage::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    if (!m_pending.isEmpty() && !m_flushQueued) {
        m_flushQueued = true;
        QTimer::singleShot(0, this, [this] { flushMessages(); });
    }
}

// Returns a null image for an out-of-range row and the placeholder when samplePictureFile gives no
// path. A cached null entry stands for an unreadable file, so the disk is not read again for it.
QImage Tfrkcspimage::cardPicture(int row) {
    if (row < 0 || row >= m_list->recordCount())
        return {};
    const QString splbh = m_list->value(row, m_list->fieldIndex(QStringLiteral("splbh"))).toString();
    const QString gsbh = m_list->value(row, m_list->fieldIndex(QStringLiteral("gsbh"))).toString();
    const QString local = samplePictureFile(m_local, splbh, gsbh);
    if (local.isEmpty())
        return m_placeholder;
    if (const QImage *cached = m_cache.object(local))
        return cached->isNull() ? m_placeholder : *cached;
    // the category folder is made for the copy, so a first picture of a category arrives too
    if (!m_host.isEmpty() && !m_fetched.contains(local)) {
        // Marked before the copy is tried, so a failure is not retried on every repaint.
        m_fetched.insert(local);
        if (fetchHostPicture(m_local, m_host, splbh, gsbh, true) == HostPicture::CopyFailed)
            noteOnce(CatalogueMsg::HostCopyFailed);
    }
    // a card keeps its picture at the size it is drawn, never the full-size file
    QImage img = readPicture(local);
    if (!img.isNull()) {
        // Only pictures larger than the box are scaled, ignoring aspect ratio to fill it; on a
        // ratio-2 screen the box is 228x248.
        const qreal dpr = DBCtrlGrid1 ? DBCtrlGrid1->devicePixelRatioF() : 1.0;
        const QSize box = pictureRect(QRect(QPoint(0, 0), kCard).adjusted(2, 2, -2, -2)).size() * dpr;
        if (img.width() > box.width() || img.height() > box.height())
            img = img.scaled(box, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    // The cost is in KB plus 1, so even a null entry counts: 228x248 at 4 bytes per pixel is
    // 226176 bytes, giving 220 + 1 = 221.
    m_cache.insert(local, new QImage(img), int(img.sizeInBytes() / 1024) + 1);
    return img.isNull() ? m_placeholder : img;
}

void Tfrkcspimage::toggleCard(int row) {
    // 选取 marks the sample without stamping sptime: only the catalogue's own marking does
    if (!m_list->moveTo(row))
        return;
    // If edit, setValue or post throws, cancel restores the row before the exception goes on to
    // the caller's guard.
    m_list->edit();
    try {
        m_list->setValue(QStringLiteral("szbj"), !m_list->value(QStringLiteral("szbj")).toBool());
        m_list->post();
    } catch (...) {
        m_list->cancel();
        throw;
    }
}

void Tfrkcspimage::DBCtrlGrid1DblClick() {
    // Nothing happens while the list is closed or empty, or when no viewer command is registered.
    if (!m_list->isActive() || m_list->isEmpty())
        return;
    CommandTable &t = CommandTable::instance();
    if (!t.has(kSampleViewerCommand))
        return;
    OpenRequest r;
    r.rowKey = m_list->value(QStringLiteral("intno")).toString();
    // The browser stays disabled while the viewer runs; it is re-enabled here only if run throws.
    setEnabled(false);
    try {
        t.run(kSampleViewerCommand, this, r); // a sample to be looked at: nothing saved from here
    } catch (...) {
        setEnabled(true);
        throw;
    }
}

void Tfrkcspimage::closeEvent(QCloseEvent *e) {
    // A row left in edit is posted before closing. The catalogue is re-enabled only if it still
    // exists, since m_catalogue is a QPointer.
    if (m_list->state() == Dataset::Edit)
        m_list->post();
    if (m_catalogue)
        m_catalogue->setEnabled(true);
    e->accept();
}

} // namespace mx

/*
 * Shows a prepared Report in a modal preview dialog. A toolbar drives page navigation, zoom, find,
 * page setup, printing, layout load and save, and export, while a PreviewPage inside a scroll area
 * paints one page at a computed pixels-per-millimetre scale. The dialog keeps three kinds of
 * state: the current page, the zoom mode with its percent, and the find results. Every change to
 * them ends in updatePage, and rebuild re-prepares the report if needed and clears the find state.
 * All user prompts go through replaceable function members, and the free functions at the end
 * prepare a report (with progress for long ones) before running the dialog maximised at fit-page
 * zoom.
 */
#include "report/ui/preview.h"

#include "data/lastfolder.h"
#include "report/export.h"
#include "report/reportfiles.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <utility>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <cmath>
#include <memory>

namespace mx::report {

namespace {
// who may save layouts: set by the shell
std::function<bool()> &maySaveTest()
{
    // The test lives in a function-local static so every preview shares it. It stays empty until
    // setMaySaveLayouts is called, and maySaveLayouts treats an empty test as a refusal.
    static std::function<bool()> test;
    return test;
}
// Messages passed to inform when saving is refused or when the chosen path is outside the report
// folder.
const QString kNoRight = QStringLiteral("该用户无权使用此功能！");
const QString kOnlyReportFolder = QStringLiteral("报表格式只能以文件名保存在报表文件夹(report)中");
} // namespace

// The page drawn at the preview's zoom, with the found text marked.
class PreviewPage : public QWidget {
public:
    // paintEvent always fills its whole rect first, so the opaque-paint attribute lets Qt skip
    // erasing the background.
    explicit PreviewPage(QWidget *parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

    // The report pointer is only stored, so the report must outlive the widget. The widget is
    // sized to the page rounded up plus a margin on each side: 210 mm at 2 px/mm gives 420 + 24 =
    // 444 px.
    void show(Report *report, int page, double pixelsPerMm, const QRectF &mark)
    {
        m_report = report;
        m_page = page;
        m_pxPerMm = pixelsPerMm;
        m_mark = mark;
        const QSizeF mm = report->pageSize();
        setFixedSize(int(std::ceil(mm.width() * pixelsPerMm)) + 2 * kMargin,
                     int(std::ceil(mm.height() * pixelsPerMm)) + 2 * kMargin);
        update();
    }
    double pixelsPerMm() const { return m_pxPerMm; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // The dark fill covers the margins even when there is nothing else to draw.
        p.fillRect(rect(), palette().color(QPalette::Dark));
        if (!m_report || m_report->pageCount() == 0)
            return;
        const QSizeF mm = m_report->pageSize();
        const QRectF paper(kMargin, kMargin, mm.width() * m_pxPerMm, mm.height() * m_pxPerMm);
        // The shadow is filled before the paper, offset 3 px, so only its right and bottom edges
        // remain visible.
        p.fillRect(paper.translated(3, 3), QColor(0x40, 0x40, 0x40));
        p.fillRect(paper, Qt::white);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // After this translation the report paints with the paper's top-left corner at the origin,
        // in page pixels.
        p.translate(kMargin, kMargin);
        m_report->paintPage(m_page, p, m_pxPerMm);
        // The mark is in millimetres and is scaled like the page; a null rect means no match is
        // highlighted.
        if (!m_mark.isNull()) {
            const QRectF r(m_mark.x() * m_pxPerMm, m_mark.y() * m_pxPerMm, m_mark.width() * m_pxPerMm,
                           m_mark.height() * m_pxPerMm);
            p.fillRect(r, QColor(255, 200, 0, 90));
            p.setPen(QPen(QColor(230, 120, 0), 2));
            p.drawRect(r);
        }
    }

public:
    // ReportPreview also uses this margin to compute the fitting zooms and to offset the scroll
    // target of a found match.
    static constexpr int kMargin = 12;

private:
    Report *m_report = nullptr;
    int m_page = 0;
    double m_pxPerMm = 1;
    QRectF m_mark;
};

namespace {

// The lookup is case-insensitive because the key is upper-cased, so "Letter" and "letter" both
// give QPageSize::Letter. Any other name gives Custom.
QPageSize::PageSizeId paperId(const QString &paper)
{
    static const QHash<QString, QPageSize::PageSizeId> ids{{"A4", QPageSize::A4},         {"A3", QPageSize::A3},
                                                           {"A5", QPageSize::A5},         {"B5", QPageSize::B5},
                                                           {"LETTER", QPageSize::Letter}, {"LEGAL", QPageSize::Legal}};
    return ids.value(paper.toUpper(), QPageSize::Custom);
}

// For a custom paper the size is taken from ps.size in millimetres with ExactMatch, so Qt keeps
// the exact size instead of snapping it to a nearby standard one.
QPageLayout pageLayoutOf(const PageSetup &ps)
{
    const QPageSize::PageSizeId id = paperId(ps.paper);
    const QPageSize size = id != QPageSize::Custom ? QPageSize(id)
                                                   : QPageSize(ps.size, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    return QPageLayout(size, ps.landscape ? QPageLayout::Landscape : QPageLayout::Portrait, ps.margins,
                       QPageLayout::Millimeter);
}

// Converts in the opposite direction from pageLayoutOf. Named Qt sizes become their names and
// everything else becomes "Custom". If setPaper rejects the name, the name and the millimetre size
// are stored directly.
void applyPageLayout(const QPageLayout &pl, PageSetup *ps)
{
    const QPageSize size = pl.pageSize();
    QString name = QStringLiteral("Custom");
    switch (size.id()) {
    case QPageSize::A4:
        name = QStringLiteral("A4");
        break;
    case QPageSize::A3:
        name = QStringLiteral("A3");
        break;
    case QPageSize::A5:
        name = QStringLiteral("A5");
        break;
    case QPageSize::B5:
        name = QStringLiteral("B5");
        break;
    case QPageSize::Letter:
        name = QStringLiteral("Letter");
        break;
    case QPageSize::Legal:
        name = QStringLiteral("Legal");
        break;
    default:
        break;
    }
    if (!ps->setPaper(name)) {
        ps->paper = name;
        ps->size = size.size(QPageSize::Millimeter);
    }
    ps->landscape = pl.orientation() == QPageLayout::Landscape;
    ps->margins = pl.margins(QPageLayout::Millimeter);
}

} // namespace

// Each interaction hook below is a member given a dialog-based default here, so the toolbar logic
// can run without real dialogs. The constructor ends with rebuild, which prepares the report if it
// is not prepared yet.
ReportPreview::ReportPreview(Report &report, QWidget *parent) : QDialog(parent), m_report(report)
{
    setWindowTitle(report.title().isEmpty() ? QStringLiteral("Marvix打印预览") : report.title());
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    setSizeGripEnabled(true);

    askText = [](QWidget *p, const QString &caption) {
        return QInputDialog::getText(p, caption, QStringLiteral("查找内容:"));
    };
    // A save whose filter offers *.rmf starts in the report folder; every other dialog starts in
    // the remembered folder. The chosen path is passed through rememberFileChoice.
    askFileName = [](QWidget *p, const QString &caption, const QString &filter, bool save) {
        // layouts are saved in the report folder only
        const QString dir =
            save && filter.contains(QLatin1String("*.rmf")) ? reportFolder() : fileDialogFolder();
        return rememberFileChoice(save ? QFileDialog::getSaveFileName(p, caption, dir, filter)
                                       : QFileDialog::getOpenFileName(p, caption, dir, filter));
    };
    inform = [](QWidget *p, const QString &text) { QMessageBox::information(p, QStringLiteral("提示"), text); };
    openFile = [](const QString &path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
    askPrinter = [](QWidget *p, QPrinter &printer, int pageCount) {
        QPrintDialog dlg(&printer, p);
        // The lower bound stays 1 even for an empty report, so the page range is never inverted.
        dlg.setMinMax(1, qMax(1, pageCount));
        dlg.setOption(QAbstractPrintDialog::PrintCurrentPage, true);
        return dlg.exec() == QDialog::Accepted;
    };
    askPageSetup = [](QWidget *p, QPrinter &printer) {
        QPageSetupDialog dlg(&printer, p);
        return dlg.exec() == QDialog::Accepted;
    };

    auto *bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    actFitPage = bar->addAction(QStringLiteral("整页"), this, [this] { setZoom(ZoomMode::FitPage); });
    actFitWidth = bar->addAction(QStringLiteral("页宽"), this, [this] { setZoom(ZoomMode::FitWidth); });
    zoomBox = new QComboBox(bar);
    zoomBox->setEditable(true);
    for (int z : {50, 75, 100, 125, 150, 200, 300})
        zoomBox->addItem(QStringLiteral("%1%").arg(z));
    zoomBox->setCurrentText(QStringLiteral("100%"));
    connect(zoomBox, &QComboBox::textActivated, this, [this](const QString &t) {
        bool ok = false;
        // Text such as "150 %" becomes 150. A value that does not parse, or lies outside 10–800,
        // is ignored and the zoom stays as it was.
        const double z = QString(t).remove(QLatin1Char('%')).trimmed().toDouble(&ok);
        if (ok && z >= 10 && z <= 800)
            setZoom(ZoomMode::Percent, z);
    });
    bar->addWidget(zoomBox);
    bar->addSeparator();
    actFirst = bar->addAction(QStringLiteral("首页"), this, [this] { setPage(0); });
    actPrior = bar->addAction(QStringLiteral("上页"), this, [this] { setPage(m_page - 1); });
    pageBox = new QSpinBox(bar);
    pageBox->setMinimum(1);
    // The spin box is 1-based while m_page is 0-based. The comparison skips a redundant setPage
    // when the box already shows the current page.
    connect(pageBox, &QSpinBox::valueChanged, this, [this](int v) {
        if (v - 1 != m_page)
            setPage(v - 1);
    });
    bar->addWidget(pageBox);
    m_pageLabel = new QLabel(bar);
    bar->addWidget(m_pageLabel);
    actNext = bar->addAction(QStringLiteral("下页"), this, [this] { setPage(m_page + 1); });
    actLast = bar->addAction(QStringLiteral("末页"), this, [this] { setPage(pageCount() - 1); });
    bar->addSeparator();
    actPageSetup = bar->addAction(QStringLiteral("页面设置"), this, &ReportPreview::pageSetup);
    actPrint = bar->addAction(QStringLiteral("打印"), this, &ReportPreview::print);
    // The find action clears m_findText so that findText runs a new search from the current page,
    // even when the text is the same as before.
    actFind = bar->addAction(QStringLiteral("查找"), this, [this] {
        const QString t = askText(this, QStringLiteral("查找"));
        if (t.isEmpty())
            return;
        m_findText.clear();
        if (!findText(t))
            inform(this, QStringLiteral("没有找到“%1”").arg(t));
    });
    // This action is not placed on the toolbar. It is added to the dialog itself so its FindNext
    // shortcut works anywhere in the window.
    actFindNext = new QAction(QStringLiteral("查找下一个"), this);
    actFindNext->setShortcut(QKeySequence::FindNext);
    connect(actFindNext, &QAction::triggered, this, [this] {
        if (!m_findText.isEmpty() && !findText(m_findText))
            inform(this, QStringLiteral("没有找到“%1”").arg(m_findText));
    });
    addAction(actFindNext);
    actLoad = bar->addAction(QStringLiteral("打开"), this, [this] {
        const QString f = askFileName(this, QStringLiteral("打开报表"), QStringLiteral("报表文件 (*.rmf)"), false);
        if (!f.isEmpty())
            loadLayout(f);
    });
    actSave = bar->addAction(QStringLiteral("保存"), this, [this] {
        if (!maySaveLayouts()) {
            inform(this, kNoRight);
            return;
        }
        QString f = askFileName(this, QStringLiteral("保存报表"), QStringLiteral("报表文件 (*.rmf)"), true).trimmed();
        if (f.isEmpty())
            return;
        if (QFileInfo(f).suffix().isEmpty()) // layouts are found by their ".rmf" name
            f += QStringLiteral(".rmf");
        saveLayout(f);
    });
    actExport = bar->addAction(QStringLiteral("导出"));
    auto *exportMenu = new QMenu(this);
    exportMenu->addAction(QStringLiteral("Excel文件(*.xlsx)"), this, [this] { exportAsked(ExportKind::Xlsx); });
    exportMenu->addAction(QStringLiteral("HTML文件(*.html)"), this, [this] { exportAsked(ExportKind::Html); });
    exportMenu->addAction(QStringLiteral("JPEG图片(*.jpg)"), this, [this] { exportAsked(ExportKind::Jpeg); });
    exportMenu->addAction(QStringLiteral("BMP图片(*.bmp)"), this, [this] { exportAsked(ExportKind::Bmp); });
    exportMenu->addAction(QStringLiteral("PDF文件(*.pdf)"), this, [this] { exportAsked(ExportKind::Pdf); });
    actExport->setMenu(exportMenu);
    // The export action has no handler of its own, so the button opens its menu as soon as it is
    // clicked.
    if (auto *b = qobject_cast<QToolButton *>(bar->widgetForAction(actExport)))
        b->setPopupMode(QToolButton::InstantPopup);
    bar->addSeparator();
    actExit = bar->addAction(QStringLiteral("退出"), this, &QDialog::accept);

    m_scroll = new QScrollArea(this);
    m_scroll->setAlignment(Qt::AlignCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_pageWidget = new PreviewPage(m_scroll);
    m_scroll->setWidget(m_pageWidget);
    // The filter sees the viewport's resize events; eventFilter uses them to recompute the fitting
    // zooms.
    m_scroll->viewport()->installEventFilter(this);

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addWidget(bar);
    lay->addWidget(m_scroll, 1);

    // The dialog starts at 80% of the primary screen's available area; previewReport then
    // maximises it.
    if (const QScreen *s = QGuiApplication::primaryScreen())
        resize(s->availableGeometry().size() * 0.8);
    rebuild();
}

ReportPreview::~ReportPreview() = default;

QWidget *ReportPreview::pageWidget() const { return m_pageWidget; }

// Preparation runs only when the report is not already prepared. The find results are dropped
// because they may describe old pages, and the current page is clamped to the new count.
void ReportPreview::rebuild()
{
    if (!m_report.isPrepared()) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_report.prepare();
        QApplication::restoreOverrideCursor();
    }
    m_findIndex = -1;
    m_matches.clear();
    pageBox->setMaximum(qMax(1, pageCount()));
    // The qMax keeps the bounds valid when there are no pages, so m_page becomes 0.
    m_page = qBound(0, m_page, qMax(0, pageCount() - 1));
    updatePage();
}

// Clamping lets callers pass m_page ± 1 freely: with 5 pages, 7 becomes 4 and −1 becomes 0.
void ReportPreview::setPage(int page)
{
    m_page = qBound(0, page, qMax(0, pageCount() - 1));
    updatePage();
}

// The percent is stored only in Percent mode; the fitting modes compute their own in zoomPercent.
void ReportPreview::setZoom(ZoomMode mode, double percent)
{
    m_zoomMode = mode;
    if (mode == ZoomMode::Percent)
        m_percent = percent;
    updatePage();
}

// FitPage takes the smaller of the width and height ratios. For an 800×600 viewport, the view is
// 776×576; for A4, 776/210 = 3.70 and 576/297 = 1.94 px/mm, and at 96 dpi (3.78 px/mm) that is
// about 51%. FitWidth subtracts the scroll bar width because a tall page will show one.
double ReportPreview::zoomPercent() const
{
    // 100 % shows the page at its real size on this screen
    const double screenPxPerMm = logicalDpiX() / 25.4;
    const QSizeF mm = m_report.pageSize();
    const QSize view = m_scroll->viewport()->size() - QSize(2 * PreviewPage::kMargin, 2 * PreviewPage::kMargin);
    switch (m_zoomMode) {
    case ZoomMode::FitPage:
        return 100.0 * qMin(view.width() / mm.width(), view.height() / mm.height()) / screenPxPerMm;
    case ZoomMode::FitWidth:
        return 100.0 * (view.width() - m_scroll->verticalScrollBar()->sizeHint().width()) / mm.width() / screenPxPerMm;
    case ZoomMode::Percent:
        break;
    }
    return m_percent;
}

void ReportPreview::updatePage()
{
    // The 5% floor keeps the page size positive when the viewport is tiny or not yet laid out.
    const double percent = qMax(5.0, zoomPercent());
    const double pxPerMm = percent / 100.0 * logicalDpiX() / 25.4;
    QRectF mark;
    // A match is marked only when it lies on the page being shown.
    if (m_findIndex >= 0 && m_findIndex < m_matches.size() && m_matches[m_findIndex].page == m_page)
        mark = m_matches[m_findIndex].rect;
    m_pageWidget->show(&m_report, m_page, pxPerMm, mark);
    {
        // Blocking signals stops the valueChanged handler from calling setPage back while the box
        // is being updated.
        const QSignalBlocker block(pageBox);
        pageBox->setValue(m_page + 1);
    }
    m_pageLabel->setText(QStringLiteral(" / %1 ").arg(pageCount()));
    // In the fitting modes the box shows the computed percent. In Percent mode the user's own text
    // is left as it is.
    if (m_zoomMode != ZoomMode::Percent)
        zoomBox->setCurrentText(QStringLiteral("%1%").arg(qRound(percent)));
    actFirst->setEnabled(m_page > 0);
    actPrior->setEnabled(m_page > 0);
    actNext->setEnabled(m_page + 1 < pageCount());
    actLast->setEnabled(m_page + 1 < pageCount());
}

bool ReportPreview::eventFilter(QObject *watched, QEvent *e)
{
    // the fitting zooms follow the visible area, which is laid out after the window
    if (watched == m_scroll->viewport() && e->type() == QEvent::Resize && m_zoomMode != ZoomMode::Percent)
        updatePage();
    return QDialog::eventFilter(watched, e);
}

// Home and End without Ctrl fall through to QDialog's handling.
void ReportPreview::keyPressEvent(QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_PageDown:
        setPage(m_page + 1);
        return;
    case Qt::Key_PageUp:
        setPage(m_page - 1);
        return;
    case Qt::Key_Home:
        if (e->modifiers() & Qt::ControlModifier) {
            setPage(0);
            return;
        }
        break;
    case Qt::Key_End:
        if (e->modifiers() & Qt::ControlModifier) {
            setPage(pageCount() - 1);
            return;
        }
        break;
    default:
        break;
    }
    QDialog::keyPressEvent(e);
}

// The search is recomputed when the text changes or no match is current. Otherwise the next match
// is taken, wrapping to the first after the last. The result is false only when there are no
// matches at all.
bool ReportPreview::findText(const QString &text)
{
    if (text != m_findText || m_findIndex < 0) {
        m_findText = text;
        m_findIndex = -1;
        m_matches = m_report.find(text);
    }
    const QVector<FindMatch> &matches = m_matches;
    if (matches.isEmpty()) {
        m_findIndex = -1;
        updatePage();
        return false;
    }
    int next = -1;
    if (m_findIndex >= 0) {
        next = m_findIndex + 1 < matches.size() ? m_findIndex + 1 : -1;
    } else {
        // On a new search the first match on or after the current page is chosen. If every match
        // is earlier, next stays −1 and the wrap below picks match 0.
        for (int i = 0; i < matches.size() && next < 0; ++i)
            if (matches[i].page >= m_page)
                next = i;
    }
    if (next < 0) { // past the last match: start again from the top
        m_findIndex = -1;
        next = 0;
    }
    m_findIndex = next;
    m_page = matches[next].page;
    updatePage();
    const QRectF r = matches[next].rect;
    const double px = m_pageWidget->pixelsPerMm();
    // The match centre is converted from millimetres to widget pixels, then offset by the page
    // margin. It is scrolled into view with 50 px to spare on each side.
    m_scroll->ensureVisible(int(r.center().x() * px) + PreviewPage::kMargin, int(r.center().y() * px) + PreviewPage::kMargin,
                            50, 50);
    return true;
}

// On a load failure the report's error text is shown and nothing else changes. On success the
// report is prepared, the view returns to the first page, and rebuild resets the find state.
bool ReportPreview::loadLayout(const QString &path)
{
    QString error;
    if (!m_report.loadFromFile(path, &error)) {
        inform(this, error);
        return false;
    }
    m_report.prepare();
    m_page = 0;
    rebuild();
    return true;
}

// The test is process-wide, so it applies to every preview, including ones created later.
void ReportPreview::setMaySaveLayouts(std::function<bool()> test) { maySaveTest() = std::move(test); }

// Disabling the button here does not remove the check in the save action; saveLayout checks the
// right again.
void ReportPreview::showEvent(QShowEvent *e)
{
    // the layouts are the administrator's: another operator is not offered 保存
    actSave->setEnabled(maySaveLayouts());
    QDialog::showEvent(e);
}

bool ReportPreview::maySaveLayouts()
{
    const auto &test = maySaveTest();
    return test && test();
}

// A bare file name is accepted as it is. A path is accepted only when its folder resolves to the
// report folder. canonicalFilePath is empty for a folder that does not exist, so the comparison
// then falls back to the cleaned absolute path. An empty result from writableReportFilePath also
// refuses the save.
bool ReportPreview::saveLayout(const QString &file)
{
    if (!maySaveLayouts()) {
        inform(this, kNoRight);
        return false;
    }
    const QString f = file.trimmed();
    QString name = f;
    if (f.contains(QLatin1Char('/')) || f.contains(QLatin1Char('\\'))) {
        const QFileInfo fi(f);
        auto real = [](const QString &dir) {
            const QString c = QFileInfo(dir).canonicalFilePath();
            return c.isEmpty() ? QDir::cleanPath(QFileInfo(dir).absoluteFilePath()) : c;
        };
        if (real(fi.absolutePath()) != real(reportFolder())) {
            inform(this, kOnlyReportFolder);
            return false;
        }
        name = fi.fileName();
    }
    const QString target = writableReportFilePath(name);
    if (target.isEmpty()) {
        inform(this, kOnlyReportFolder);
        return false;
    }
    // The report folder is created if needed before writing, because a bare name may point into a
    // folder that does not exist yet.
    QDir().mkpath(reportFolder());
    QString error;
    if (!m_report.saveToFile(target, &error)) {
        inform(this, error);
        return false;
    }
    return true;
}

// The Html, Jpeg and Bmp exporters return a value that is empty on failure, while the Xlsx and Pdf
// exporters return a bool. Only a successful Xlsx export is opened afterwards through openFile.
bool ReportPreview::exportTo(ExportKind kind, const QString &path)
{
    QString error;
    bool ok = false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    switch (kind) {
    case ExportKind::Xlsx:
        ok = exportXlsx(m_report, path, &error);
        break;
    case ExportKind::Html:
        ok = !exportHtml(m_report, path, &error).isEmpty();
        break;
    case ExportKind::Jpeg:
        ok = !exportJpeg(m_report, path, 150, 90, &error).isEmpty();
        break;
    case ExportKind::Bmp:
        ok = !exportBmp(m_report, path, 150, &error).isEmpty();
        break;
    case ExportKind::Pdf:
        ok = exportPdf(m_report, path, &error);
        break;
    }
    // The wait cursor is restored before any message is shown, on both the success and failure
    // paths.
    QApplication::restoreOverrideCursor();
    if (!ok) {
        inform(this, error);
        return false;
    }
    if (kind == ExportKind::Xlsx)
        openFile(path);
    return true;
}

void ReportPreview::exportAsked(ExportKind kind)
{
    struct Kind {
        const char *filter;
        const char *suffix;
    };
    static const Kind kinds[] = {{"Excel文件 (*.xlsx)", "xlsx"},
                                 {"HTML文件 (*.html *.htm)", "html"},
                                 {"JPEG图片 (*.jpg)", "jpg"},
                                 {"BMP图片 (*.bmp)", "bmp"},
                                 {"PDF文件 (*.pdf)", "pdf"}};
    // The table is indexed by the enum value, so its rows must stay in the order Xlsx, Html, Jpeg,
    // Bmp, Pdf of ExportKind.
    const Kind &k = kinds[int(kind)];
    QString f = askFileName(this, QStringLiteral("导出"), QString::fromUtf8(k.filter), true).trimmed();
    if (f.isEmpty())
        return;
    // A suffix from the table is added only when the user typed none, so "out" becomes "out.pdf"
    // but "out.txt" is kept.
    if (QFileInfo(f).suffix().isEmpty())
        f += QLatin1Char('.') + QLatin1String(k.suffix);
    exportTo(kind, f);
}

// The printer dialog edits a copy of the page setup. An invalid result is rejected with a message
// and leaves the layout untouched: zero or negative usable width or height, or either paper side
// above kMaxLayoutLength.
void ReportPreview::pageSetup()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(pageLayoutOf(std::as_const(m_report).layout().page));
    if (!askPageSetup(this, printer))
        return;
    PageSetup ps = std::as_const(m_report).layout().page;
    applyPageLayout(printer.pageLayout(), &ps);
    if (ps.contentWidth() <= 0 || ps.height() - ps.margins.top() - ps.margins.bottom() <= 0) {
        inform(this, QStringLiteral("纸张大小或页边距不正确"));
        return;
    }
    if (ps.width() > kMaxLayoutLength || ps.height() > kMaxLayoutLength) {
        inform(this, QStringLiteral("纸张大小或页边距超出范围(最大%1毫米)").arg(kMaxLayoutLength));
        return;
    }
    // The page setup is written only after both checks pass; rebuild then refreshes the page count
    // and the view.
    m_report.layout().page = ps;
    rebuild();
}

// With full-page mode on, painting starts at the paper's corner, which matches the layout's
// millimetre coordinates including its margins. dotsPerMm scales the page to the printer, for
// example 1200 dpi gives 47.24 dots per millimetre.
void ReportPreview::print()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(m_report.title());
    printer.setFullPage(true);
    printer.setPageLayout(pageLayoutOf(std::as_const(m_report).layout().page));
    if (!askPrinter(this, printer, pageCount()))
        return;
    int from = 0, to = pageCount() - 1;
    // A fromPage of 0 means no range was given, so all pages are printed. toPage is clamped to the
    // last page, and a start past the end leaves the loop empty.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = printer.fromPage() - 1;
        to = qMin(to, printer.toPage() - 1);
    } else if (printer.printRange() == QPrinter::CurrentPage) {
        from = to = m_page;
    }
    QPainter p;
    if (!p.begin(&printer)) {
        inform(this, QStringLiteral("无法打印"));
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const double dotsPerMm = printer.resolution() / 25.4;
    for (int i = from; i <= to; ++i) {
        // newPage is called between pages only, so no blank page is added before the first one or
        // after the last.
        if (i > from)
            printer.newPage();
        m_report.paintPage(i, p, dotsPerMm);
    }
    p.end();
    QApplication::restoreOverrideCursor();
}

// The callback returns true to continue preparing and false to cancel. The progress dialog is
// created only once the row count reaches kLongReportRows. The result reports whether the report
// ended prepared.
bool prepareShowingProgress(Report &report, QWidget *parent)
{
    // a short print is laid out before anyone could read the window
    constexpr int kLongReportRows = 1000;
    std::unique_ptr<QProgressDialog> progress;
    report.prepare([&](int done, int rows) {
        if (rows < kLongReportRows)
            return true;
        if (!progress) {
            progress = std::make_unique<QProgressDialog>(QStringLiteral("正在准备打印页面..."),
                                                         QStringLiteral("取消"), 0, rows, parent);
            progress->setWindowTitle(report.title().isEmpty() ? QStringLiteral("Marvix打印预览") : report.title());
            progress->setWindowModality(Qt::WindowModal);
            progress->setMinimumDuration(0);
            // With auto close and auto reset off, the dialog stays up and keeps its cancel state
            // when done reaches rows.
            progress->setAutoClose(false);
            progress->setAutoReset(false);
            progress->setValue(0);
        }
        // a modal progress window lets its 取消 be clicked while it is set
        progress->setValue(done);
        return !progress->wasCanceled();
    });
    return report.isPrepared();
}

void previewReport(Report &report, QWidget *parent)
{
    // The dialog is not opened when preparation ends with the report unprepared.
    if (!report.isPrepared() && !prepareShowingProgress(report, parent))
        return;
    ReportPreview dlg(report, parent);
    // The dialog is maximised and set to fit-page before exec, so the first page fills the window
    // once it is laid out.
    dlg.setWindowState(dlg.windowState() | Qt::WindowMaximized);
    dlg.setZoom(ReportPreview::ZoomMode::FitPage);
    dlg.exec();
}

// The Report is local to this function; it stays alive until the modal dialog returns, because
// exec blocks.
void previewLayout(QWidget *parent, const Layout &layout, const DataBindings &data)
{
    Report r;
    r.setLayout(layout);
    r.data() = data;
    previewReport(r, parent);
}

} // namespace mx::report

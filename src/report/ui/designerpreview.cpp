/*
 * Shows a prepared report one page at a time in a modal dialog, with zoom and printing. The
 * constructor takes ownership of the Report and prepares it. It then builds a toolbar above a
 * scroll area that holds a label, and shows page 0. showPage() clamps the page number, updates the
 * page label and which navigation buttons are enabled, then calls render(). render() turns the
 * zoom choice and the viewport size into a resolution and rasterises that page into the label.
 * Printing paints every page straight to the printer instead. The two free functions build a
 * Report from a layout plus data, or from a file, and run the dialog.
 */
#include "report/ui/designerpreview.h"

#include "report/report.h"
#include "report/reportfiles.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace mx::report {

LayoutPreview::LayoutPreview(std::unique_ptr<Report> report, QWidget *parent)
    : QDialog(parent), m_report(std::move(report)) {
    setObjectName(QStringLiteral("LayoutPreview"));
    const QString title = m_report->title();
    setWindowTitle(title.isEmpty() ? QStringLiteral("打印预览") : title);
    // Preparing has to come before showPage(0) at the end of the constructor, because page counts
    // and rendering read the prepared pages.
    m_report->prepare();

    auto button = [this](const QString &text) {
        auto *b = new QToolButton(this);
        b->setText(text);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        return b;
    };
    btnFirst = button(QStringLiteral("第一页"));
    btnPrior = button(QStringLiteral("上一页"));
    btnNext = button(QStringLiteral("下一页"));
    btnLast = button(QStringLiteral("最后页"));
    btnPrint = button(QStringLiteral("打印"));
    pageLabel = new QLabel(this);
    zoomBox = new QComboBox(this);
    zoomBox->addItems({QStringLiteral("整页"), QStringLiteral("页宽"), QStringLiteral("50%"), QStringLiteral("75%"),
                       QStringLiteral("100%"), QStringLiteral("150%"), QStringLiteral("200%")});
    // Index 1 is the page-width zoom, so a new preview fits the page to the viewport's width.
    zoomBox->setCurrentIndex(1);
    auto *close = button(QStringLiteral("退出"));

    auto *bar = new QHBoxLayout;
    for (QWidget *w : {static_cast<QWidget *>(btnFirst), static_cast<QWidget *>(btnPrior),
                       static_cast<QWidget *>(pageLabel), static_cast<QWidget *>(btnNext),
                       static_cast<QWidget *>(btnLast), static_cast<QWidget *>(zoomBox),
                       static_cast<QWidget *>(btnPrint)})
        bar->addWidget(w);
    bar->addStretch(1);
    bar->addWidget(close);

    // The label gets no parent here; setWidget() makes it a child of the scroll area, which then
    // owns it.
    m_image = new QLabel;
    m_image->setAlignment(Qt::AlignCenter);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidget(m_image);
    // A resizable widget fills the viewport, so the centre alignment keeps a page that is smaller
    // than the view in the middle.
    m_scroll->setWidgetResizable(true);
    m_scroll->setBackgroundRole(QPalette::Dark);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_scroll, 1);
    resize(900, 700);

    connect(btnFirst, &QToolButton::clicked, this, [this] { showPage(0); });
    connect(btnPrior, &QToolButton::clicked, this, [this] { showPage(m_page - 1); });
    connect(btnNext, &QToolButton::clicked, this, [this] { showPage(m_page + 1); });
    connect(btnLast, &QToolButton::clicked, this, [this] { showPage(m_report->pageCount() - 1); });
    // A new zoom re-renders the current page and keeps the page number.
    connect(zoomBox, &QComboBox::currentIndexChanged, this, [this] { render(); });
    connect(close, &QToolButton::clicked, this, &QDialog::accept);
    connect(btnPrint, &QToolButton::clicked, this, [this] {
        // Full-page mode puts the painter's origin at the paper corner. With dots per mm equal to
        // the resolution divided by 25.4 (1200 dpi gives about 47.2), the report can be painted in
        // millimetres at printer resolution.
        QPrinter printer(QPrinter::HighResolution);
        printer.setPageSize(QPageSize(m_report->pageSize(), QPageSize::Millimeter));
        printer.setFullPage(true);
        QPrintDialog dlg(&printer, this);
        if (dlg.exec() != QDialog::Accepted)
            return;
        QPainter p(&printer);
        const double dotsPerMm = printer.resolution() / 25.4;
        // newPage() is called only between pages, so no blank sheet is fed before the first page
        // or after the last.
        for (int i = 0; i < m_report->pageCount(); ++i) {
            if (i > 0)
                printer.newPage();
            m_report->paintPage(i, p, dotsPerMm);
        }
    });
    showPage(0);
}

LayoutPreview::~LayoutPreview() = default;

void LayoutPreview::showPage(int page) {
    // The upper bound is never below 0, so with 0 pages m_page stays 0. With 5 pages, a request
    // for 7 shows page 4 and a request for -1 shows page 0.
    m_page = std::clamp(page, 0, std::max(0, m_report->pageCount() - 1));
    pageLabel->setText(QStringLiteral("第 %1 页 / 共 %2 页").arg(m_page + 1).arg(m_report->pageCount()));
    btnFirst->setEnabled(m_page > 0);
    btnPrior->setEnabled(m_page > 0);
    btnNext->setEnabled(m_page + 1 < m_report->pageCount());
    btnLast->setEnabled(m_page + 1 < m_report->pageCount());
    render();
}

void LayoutPreview::render() {
    const QSizeF mm = m_report->pageSize();
    // The 24 px reserve keeps a fitted page clear of the viewport edges and its scrollbars.
    const QSize view = m_scroll->viewport()->size() - QSize(24, 24);
    double dpi = 96;
    const QString z = zoomBox->currentText();
    // Whole page takes the smaller of the two ratios. With an 852 x 652 px view and a 210 x 297 mm
    // page, 852/210 = 4.06 and 652/297 = 2.20, which gives 2.20 * 25.4 = 55.8 dpi. Page width uses
    // only the width ratio, here 103 dpi. Any other entry is a percentage of 96 dpi, so "150%"
    // gives 144.
    if (zoomBox->currentIndex() == 0)
        dpi = std::min(view.width() / mm.width(), view.height() / mm.height()) * 25.4;
    else if (zoomBox->currentIndex() == 1)
        dpi = view.width() / mm.width() * 25.4;
    else
        dpi = 96 * QStringView(z).chopped(1).toDouble() / 100;
    // The clamp keeps a tiny viewport or a large zoom from asking the report for an unusably small
    // or very large image.
    dpi = std::clamp(dpi, 20.0, 400.0);
    m_image->setPixmap(QPixmap::fromImage(m_report->renderPage(m_page, dpi)));
}

void showLayoutPreview(QWidget *parent, const Layout &layout, const DataBindings &data) {
    auto report = std::make_unique<Report>();
    report->setLayout(layout);
    // The data bindings are copied into the report after the layout is set.
    report->data() = data;
    LayoutPreview dlg(std::move(report), parent);
    dlg.exec();
}

bool previewLayoutFile(const QString &path, QWidget *parent) {
    auto report = std::make_unique<Report>();
    if (!report->loadFromFile(path))
        return false;
    // The report uses the datasets as the caller last set them, so the preview shows the same data
    // the running report would.
    report->data() = currentReportDatasets();
    LayoutPreview dlg(std::move(report), parent);
    dlg.exec();
    return true;
}

} // namespace mx::report

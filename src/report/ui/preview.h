#pragma once
// The print preview of every report (caption "Marvix打印预览" for the fixed forms): one page at
// a time at a zoom (fit page, fit width, percent), page navigation, page setup, print through
// the printer dialog, find, load and save a layout, and the exports.
#include "report/report.h"

#include <QDialog>
#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QPrinter;
class QScrollArea;
class QSpinBox;

namespace mx::report {

class PreviewPage;

class ReportPreview : public QDialog {
    Q_OBJECT
public:
    // Prepares the report when it is not prepared yet. The report must outlive the window.
    explicit ReportPreview(Report &report, QWidget *parent = nullptr);
    ~ReportPreview() override;

    Report &report() const { return m_report; }
    int currentPage() const { return m_page; }
    int pageCount() const { return m_report.pageCount(); }
    void setPage(int page);
    // Zoom in per cent of the page's real size; fitPage/fitWidth follow the window's size.
    enum class ZoomMode { FitPage, FitWidth, Percent };
    void setZoom(ZoomMode mode, double percent = 100);
    ZoomMode zoomMode() const { return m_zoomMode; }
    double zoomPercent() const; // the zoom in effect
    QWidget *pageWidget() const; // the page as drawn

    // Actions (the tool bar's buttons).
    bool findText(const QString &text); // goes to the next match after the current one
    bool loadLayout(const QString &path);
    // Saves the layout into the report folder under a bare file name (a path is accepted only
    // when it names that folder). Only where maySaveLayouts() says so.
    bool saveLayout(const QString &file);
    enum class ExportKind { Xlsx, Html, Jpeg, Bmp, Pdf };
    // Writes the export; the workbook is opened afterwards through the desktop.
    bool exportTo(ExportKind kind, const QString &path);
    void pageSetup();
    void print();

    // Saving layouts is for the administrator; the preview cannot see the session, so the shell
    // sets the test once at start. Unset, no one may save.
    static void setMaySaveLayouts(std::function<bool()> test);
    static bool maySaveLayouts();

    // Dialog hooks (tests replace them).
    std::function<QString(QWidget *parent, const QString &caption)> askText;
    std::function<QString(QWidget *parent, const QString &caption, const QString &filter, bool save)> askFileName;
    std::function<void(QWidget *parent, const QString &text)> inform;
    std::function<void(const QString &path)> openFile;
    // the printer dialog (printer, copies, page range) and the page setup dialog; true on OK
    std::function<bool(QWidget *parent, QPrinter &printer, int pageCount)> askPrinter;
    std::function<bool(QWidget *parent, QPrinter &printer)> askPageSetup;

    QAction *actFitPage, *actFitWidth, *actFirst, *actPrior, *actNext, *actLast, *actPageSetup, *actPrint, *actFind,
        *actFindNext, *actLoad, *actSave, *actExport, *actExit;
    QComboBox *zoomBox;
    QSpinBox *pageBox;

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    void rebuild();
    void updatePage();
    void exportAsked(ExportKind kind);

    Report &m_report;
    int m_page = 0;
    ZoomMode m_zoomMode = ZoomMode::FitPage;
    double m_percent = 100;
    QString m_findText;
    int m_findIndex = -1;
    QVector<FindMatch> m_matches; // of m_findText
    QScrollArea *m_scroll;
    PreviewPage *m_pageWidget;
    QLabel *m_pageLabel;
};

// Prepares the report; a long one shows a progress window with 取消 while its pages are laid
// out. False when the operator cancelled (nothing is prepared then).
bool prepareShowingProgress(Report &report, QWidget *parent = nullptr);
// Shows a report modally and maximised, zoomed to the page, once it is prepared; nothing when
// the operator cancelled the preparation.
void previewReport(Report &report, QWidget *parent = nullptr);
// Shows a layout with the given sources (the designer's preview).
void previewLayout(QWidget *parent, const Layout &layout, const DataBindings &data);

} // namespace mx::report

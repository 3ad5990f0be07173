#pragma once
#include "report/datasource.h"
#include "report/layout.h"

#include <QDialog>
#include <memory>

class QComboBox;
class QLabel;
class QScrollArea;
class QToolButton;

namespace mx::report {

class Report;

// A modal page viewer of a prepared report: page by page, zoom, print. The designer and the
// report-file list preview through it.
class LayoutPreview : public QDialog {
    Q_OBJECT
public:
    // Takes the report over and prepares it.
    LayoutPreview(std::unique_ptr<Report> report, QWidget *parent = nullptr);
    ~LayoutPreview() override;

    Report &report() const { return *m_report; }
    int page() const { return m_page; }
    void showPage(int page);

    QToolButton *btnFirst, *btnPrior, *btnNext, *btnLast, *btnPrint;
    QComboBox *zoomBox;
    QLabel *pageLabel;

private:
    void render();

    std::unique_ptr<Report> m_report;
    QScrollArea *m_scroll;
    QLabel *m_image;
    int m_page = 0;
};

// Previews a layout over the given data (modal).
void showLayoutPreview(QWidget *parent, const Layout &layout, const DataBindings &data);
// Loads a layout file and previews it over the report datasets as the caller set them. False,
// without a message, when the file is missing or cannot be read.
bool previewLayoutFile(const QString &path, QWidget *parent = nullptr);

} // namespace mx::report

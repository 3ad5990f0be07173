#pragma once
#include "report/datasource.h"

#include <QDialog>
#include <functional>

class QAction;
class QActionGroup;
class QComboBox;
class QLabel;
class QScrollArea;
class QTreeWidget;
class QTreeWidgetItem;
class QToolBar;
class QToolButton;

namespace mx::report {

class DesignerCanvas;
class DesignerDocument;
class DesignerProperties;
struct Layout;

// The layout designer (modal): the page with its bands to scale in the middle, the bound
// datasets and their fields on the left (drag a field onto a band, or double-click it), the
// property panel of the chosen object, band or page on the right. Saves back to its file.
class ReportDesigner : public QDialog {
    Q_OBJECT
public:
    // Opens the file, or a blank layout to be saved under that name when it is missing.
    // `data` are the sources bound at this moment: their fields are offered, and the preview
    // prints with them.
    ReportDesigner(const QString &path, const DataBindings &data, QWidget *parent = nullptr);
    ~ReportDesigner() override;

    DesignerDocument *document() const { return m_doc; }
    DesignerCanvas *canvas() const { return m_canvas; }
    DesignerProperties *properties() const { return m_props; }
    QTreeWidget *dataList() const { return m_dataList; }

    bool save();
    bool saveAs();
    // True once the layout was written to a file in this session.
    bool wasSaved() const { return m_saved; }
    void preview();
    // Puts a field (or a variable) into the layout: into the chosen text object, else as a new
    // text object in the target band.
    void insertField(const QString &expression);

    // Dialog hooks (tests replace them).
    std::function<void(QWidget *parent, const QString &text)> inform;
    // Asked when closing with unsaved changes: QMessageBox::Save, Discard or Cancel.
    std::function<int(QWidget *parent, const QString &question)> askSave;
    // The file name for 另存为; empty = cancelled.
    std::function<QString(QWidget *parent, const QString &current)> askFileName;
    // Shows the preview of a layout with the bound data; by default the report preview.
    std::function<void(QWidget *parent, const Layout &layout, const DataBindings &data)> showPreview;

    QAction *actSave, *actSaveAs, *actPreview, *actUndo, *actRedo, *actCopy, *actPaste, *actDelete;
    QAction *actSelect, *actText, *actPicture, *actLine, *actRectangle, *actBarcode;
    QAction *actAlignLeft, *actAlignRight, *actAlignTop, *actAlignBottom, *actAlignHCenter, *actAlignVCenter,
        *actSameWidth, *actSameHeight, *actBandCenter;
    QAction *actZoomIn, *actZoomOut;
    QComboBox *zoomBox;
    QToolButton *bandButton; // 插入栏目

protected:
    void closeEvent(QCloseEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void reject() override;

private:
    void buildActions();
    void fillDataList();
    void updateCaption();
    void updateActions();
    void updateStatus();
    bool confirmClose();

    DataBindings m_data;
    DesignerDocument *m_doc;
    DesignerCanvas *m_canvas;
    DesignerProperties *m_props;
    QTreeWidget *m_dataList;
    QScrollArea *m_scroll;
    QLabel *m_status;
    QToolBar *m_toolbar, *m_alignBar;
    QString m_openError; // shown once the designer is on screen
    bool m_saved = false;
    QActionGroup *m_tools;
    bool m_closing = false;
};

// "设计": opens the designer on a layout file with the report datasets as bound now
// (modal). Returns true when the file was saved.
bool designReportFile(const QString &path, QWidget *parent = nullptr);

} // namespace mx::report

namespace mx {
using report::designReportFile;
} // namespace mx

/*
 * Lets the operator browse drives and folders, list JPG and BMP files, preview one, and attach the
 * selected files to the samples of the opening catalogue's list. The grid shows those rows
 * read-only. On first show the list is opened on the marked samples. importClick pairs the
 * selected files, in list order, with the list's rows through pairPictures and stores each pair.
 * Closing enables the catalogue again.
 */
#include "input.h"

#include "admin/ui/admindialogs.h"
#include "catalogue/batchactions.h"
#include "catalogue/cataloguelist.h"
#include "catalogue/picturebatch.h"
#include "data/dataset.h"
#include "data/datasetmodel.h"
#include "data/dm.h"
#include "kcsp.h"
#include "shell/ui/prompts.h"
#include "shell/ui/windowkit.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTreeView>
#include <QVBoxLayout>
#include <cmath>

namespace mx {

// m_list comes from catalogueRowsOf, so the grid and the import use the rows of the window that
// opened this one, or the shared rows otherwise. The window is deleted when closed.
TFrinput::TFrinput(Tfrdm &dm, QWidget *catalogue)
    : QWidget(catalogue, Qt::Window | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint), m_dm(dm),
      m_catalogue(catalogue), m_list(catalogueRowsOf(catalogue, dm)) {
    setObjectName(QStringLiteral("TFRINPUT"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(PictureMsg::ImportCaption);
    ownWindow(this, catalogue);

    DriveComboBox1 = new QComboBox(this);
    for (const QFileInfo &d : QDir::drives())
        DriveComboBox1->addItem(d.absoluteFilePath());
    m_dirs = new QFileSystemModel(this);
    // The tree shows folders only, never files and never the "." and ".." entries.
    m_dirs->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    // An empty root path lets the model reach every drive, so each drive's index can become the
    // tree's root.
    m_dirs->setRootPath(QString());
    DirectoryListBox1 = new QTreeView(this);
    DirectoryListBox1->setModel(m_dirs);
    // Every column but the name (size, type, date) is hidden.
    for (int c = 1; c < m_dirs->columnCount(); ++c)
        DirectoryListBox1->hideColumn(c);
    DirectoryListBox1->header()->hide();
    FileListBox1 = new QListWidget(this);
    // In MultiSelection each click toggles one file, so several files can be picked without a
    // modifier key.
    FileListBox1->setSelectionMode(QAbstractItemView::MultiSelection);
    Image1 = new QLabel(this);
    Image1->setFixedSize(180, 150);
    // The picture is stretched to the label; showPreview sets the label's size to keep the
    // picture's proportions.
    Image1->setScaledContents(true);
    Image1->hide();
    // Choosing a drive moves the tree's root there and lists that drive's own files.
    connect(DriveComboBox1, &QComboBox::currentTextChanged, this, [this](const QString &d) {
        DirectoryListBox1->setRootIndex(m_dirs->index(d));
        setFolder(d);
    });
    // The drives were added before the connection above existed, so the first drive's root is set
    // here directly. Its file list stays empty until a drive or folder is chosen.
    DirectoryListBox1->setRootIndex(m_dirs->index(DriveComboBox1->currentText()));
    connect(DirectoryListBox1, &QTreeView::clicked, this,
            [this](const QModelIndex &i) { guarded([this, i] { setFolder(m_dirs->filePath(i)); }); });
    connect(FileListBox1, &QListWidget::itemClicked, this, [this](QListWidgetItem *it) {
        guarded([this, it] { FileListBox1Click(FileListBox1->row(it)); });
    });

    DBGrid1 = new QTableView(this);
    m_model = new DatasetModel(m_list, this);
    m_model->setReadOnly(true);
    m_model->setColumns({{QStringLiteral("gsbh"), QStringLiteral("公司编号"), true},
                         {QStringLiteral("sphh"), QStringLiteral("货号"), true},
                         {QStringLiteral("spmc"), QStringLiteral("品名"), true},
                         {QStringLiteral("spbzxh"), QStringLiteral("包装方式"), true},
                         {QStringLiteral("splbh"), QStringLiteral("英文类别名"), true},
                         {QStringLiteral("splb"), QStringLiteral("产品类别"), true}});
    DBGrid1->setModel(m_model);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The widths follow the order of the columns given to setColumns above.
    const int widths[] = {84, 75, 117, 54, 71, 53};
    for (int i = 0; i < 6; ++i)
        DBGrid1->setColumnWidth(i, widths[i]);

    Button1 = new QPushButton(QStringLiteral("全选"), this);
    Button2 = new QPushButton(QStringLiteral("浏览图片"), this);
    Button2->setToolTip(QStringLiteral("循环显示选中图片"));
    Button3 = new QPushButton(QStringLiteral("导入图片"), this);
    Button4 = new QPushButton(QStringLiteral("返回"), this);
    connect(Button1, &QPushButton::clicked, this, [this] { selectAllClick(); });
    connect(Button2, &QPushButton::clicked, this, [this] { guarded([this] { browseClick(); }); });
    connect(Button3, &QPushButton::clicked, this, [this] { guarded([this] { importClick(); }); });
    connect(Button4, &QPushButton::clicked, this, &QWidget::close);
    StatusBar1 = new QLabel(PictureMsg::ImportStatus, this);
    StatusBar1->setWordWrap(true);

    auto *left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("选择图片所在盘"), this));
    left->addWidget(DriveComboBox1);
    left->addWidget(new QLabel(QStringLiteral("选择图片所在文件夹"), this));
    left->addWidget(DirectoryListBox1, 1);
    left->addWidget(new QLabel(QStringLiteral("选择导入图片文件"), this));
    left->addWidget(FileListBox1, 1);
    left->addWidget(Image1);
    auto *right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("导入图片对应样品"), this));
    right->addWidget(DBGrid1, 1);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {Button1, Button2, Button3, Button4})
        buttons->addWidget(b);
    right->addLayout(buttons);
    auto *top = new QHBoxLayout;
    top->addLayout(left, 2);
    top->addLayout(right, 3);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(top, 1);
    lay->addWidget(StatusBar1);
    resize(769, 612);
}

void TFrinput::guarded(const std::function<void()> &f) {
    runGuarded(this, "TFrinput", f);
}

void TFrinput::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    // Only the first show opens the list. Showing the window again keeps the rows, marks and
    // cursor as they are.
    if (m_shown)
        return;
    m_shown = true;
    centreFrameOn(this, nullptr);
    guarded([this] {
        // The grid shows the marked samples from their first row, the rows the pictures will go
        // to.
        openMarkedList(*m_list);
        m_list->first();
    });
}

void TFrinput::setFolder(const QString &folder) {
    m_folder = folder;
    FileListBox1->clear();
    QDir d(folder);
    // The filter has no QDir::CaseSensitive flag, so lower-case .jpg and .bmp files are listed
    // too.
    d.setNameFilters({QStringLiteral("*.JPG"), QStringLiteral("*.BMP")});
    d.setFilter(QDir::Files);
    d.setSorting(QDir::Name | QDir::IgnoreCase);
    FileListBox1->addItems(d.entryList());
}

QString TFrinput::filePath(int row) const {
    const QListWidgetItem *it = FileListBox1->item(row);
    // A row outside the list gives an empty path, which FileListBox1Click treats as nothing to do.
    return it ? QDir(m_folder).filePath(it->text()) : QString();
}

// A picture that cannot be read leaves the previous preview in place. With resize, a width/height
// ratio under 1.2 fixes the height at 150, otherwise the width at 180. An 800×600 picture (ratio
// 1.333) gets 180×135; a 600×800 one (0.75) gets 113×150, from 112.5 rounded.
void TFrinput::showPreview(const QString &path, bool resize) {
    QImageReader r(path);
    const QImage img = r.read();
    if (img.isNull())
        return;
    if (resize && img.height() > 0) {
        const double ratio = double(img.width()) / img.height();
        if (ratio < 1.2)
            Image1->setFixedSize(int(std::lround(150 * ratio)), 150);
        else
            Image1->setFixedSize(180, int(std::lround(180 / ratio)));
    }
    Image1->setPixmap(QPixmap::fromImage(img));
    Image1->show();
}

void TFrinput::FileListBox1Click(int row) {
    const QString path = filePath(row);
    if (path.isEmpty())
        return;
    if (!isImportablePicture(path)) {
        // The message names the last three characters of the path, normally the file's extension.
        inform(this, path.right(3) + PictureMsg::NotPictureSuffix);
        return;
    }
    showPreview(path, true);
}

void TFrinput::selectAllClick() {
    FileListBox1->selectAll();
}

// The loop moves the current row without touching the selection. For each selected file it shows
// the path, then previews it in the label's current size, so the selected pictures appear one
// after another.
void TFrinput::browseClick() {
    for (int i = 0; i < FileListBox1->count(); ++i) {
        FileListBox1->setCurrentRow(i, QItemSelectionModel::NoUpdate);
        if (!FileListBox1->item(i)->isSelected())
            continue;
        inform(this, filePath(i));
        showPreview(filePath(i), false);
    }
}

// Files are taken in list order, the order pairPictures matches against the list's rows. A failed
// store reports SaveFailed for that pair and the remaining pairs are still stored.
void TFrinput::importClick() {
    QStringList selected;
    for (int i = 0; i < FileListBox1->count(); ++i)
        if (FileListBox1->item(i)->isSelected())
            selected << filePath(i);
    for (const auto &[file, target] : pairPictures(selected, listRows(*m_list), localPictureFolder()))
        if (!storeSamplePicture(file, target))
            inform(this, PictureMsg::SaveFailed);
}

void TFrinput::closeEvent(QCloseEvent *e) {
    // The catalogue disabled itself when it opened this window; enabling it here hands control
    // back, and the null check covers a missing catalogue.
    if (m_catalogue)
        m_catalogue->setEnabled(true);
    e->accept();
}

} // namespace mx

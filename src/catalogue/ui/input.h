#pragma once
#include <QWidget>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTableView;
class QTreeView;
class QFileSystemModel;

namespace mx {

class Dataset;
class DatasetModel;
class Tfrdm;

// "批量导入图片": picture files chosen on disk onto the marked samples, one file per sample in
// the order of the grid. Opened by the catalogue, which has disabled itself.
class TFrinput : public QWidget {
    Q_OBJECT
public:
    TFrinput(Tfrdm &dm, QWidget *catalogue);

    // The folder whose JPG and BMP files the file list shows, sorted by name.
    void setFolder(const QString &folder);
    QString folder() const { return m_folder; }
    void FileListBox1Click(int row); // the preview of a file
    void selectAllClick();           // 全选
    void browseClick();              // 浏览图片
    void importClick();              // 导入图片
    // the full path of a file of the list
    QString filePath(int row) const;

    QComboBox *DriveComboBox1;
    QTreeView *DirectoryListBox1;
    QListWidget *FileListBox1;
    QLabel *Image1;
    QTableView *DBGrid1;
    QPushButton *Button1, *Button2, *Button3, *Button4; // 全选, 浏览图片, 导入图片, 返回
    QLabel *StatusBar1;

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void guarded(const std::function<void()> &f);
    void showPreview(const QString &path, bool resize);

    Tfrdm &m_dm;
    QWidget *m_catalogue;
    Dataset *m_list; // the rows of the catalogue that opened it
    QFileSystemModel *m_dirs;
    DatasetModel *m_model;
    QString m_folder;
    bool m_shown = false;
};

} // namespace mx

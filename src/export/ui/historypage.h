#pragma once
// The page 客户历史报价 of the export editors: the document customer's kept samples for the sample of
// the current line (all of them when the line has no sample yet); 选取历史价 copies one into the line.
#include <QWidget>

class QPushButton;
class QTableView;

namespace mx {

class Dataset;
class DatasetModel;
class ExportEditor;

class CustomerHistoryPage : public QWidget {
    Q_OBJECT
public:
    explicit CustomerHistoryPage(ExportEditor *editor);

    // Showing the page: the customer's rows for the current line's sample.
    void showPage();
    // Leaving the page closes the history dataset.
    void leavePage();
    // 选取历史价 (also the grid's double click).
    void pickClick();

    QTableView *DBGrid2;
    QPushButton *Button1;
    DatasetModel *model() const { return m_model; }
    // the page's own rows (read as Aqcproduct): another editor's page never re-points or closes them
    Dataset *rows() const { return m_rows; }

private:
    ExportEditor *m_editor;
    Dataset *m_rows;
    DatasetModel *m_model;
};

} // namespace mx

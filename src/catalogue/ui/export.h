#pragma once
#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;
class QTableView;

namespace mx {

class DatasetModel;
class Tfrdm;

// "导出Excel": the column chooser over the table export and the export of the marked samples.
// Opened by the catalogue's 导出, which has disabled itself; closing enables it again.
class Tfrexport : public QWidget {
    Q_OBJECT
public:
    Tfrexport(Tfrdm &dm, QWidget *catalogue);

    void FormShow();
    void CheckBox1Click(); // 全选
    void exportClick();    // 导出
    // Toggles the chosen mark of a row (a click or Space on the check column).
    void ToggleBoolCell(int row);

    QLabel *Label1;
    QTableView *DBGrid1;
    QCheckBox *CheckBox1;
    QPushButton *Button1, *Button2; // 导出, 关闭

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    Tfrdm &m_dm;
    QWidget *m_catalogue;
    DatasetModel *m_model;
    bool m_shown = false;
};

} // namespace mx

#pragma once
#include "admin/lookups.h"

#include <QHash>
#include <QList>
#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace mx {

class Dataset;
class DatasetModel;

// One lookup page of the options window: a row editor of text boxes above a read-only grid.
// The six pages share this design; LookupKind carries their differences.
class LookupPage : public QWidget {
    Q_OBJECT
public:
    LookupPage(LookupKind kind, Dataset &ds, QWidget *parent = nullptr);

    LookupKind kind() const { return m_kind; }
    Dataset &dataset() const { return m_ds; }

    void showPage();           // the page's show
    void rowClicked(int row);  // a click on a grid row
    void priorClick();         // 上移
    void nextClick();          // 下移
    void addClick();           // 添加
    void saveClick();          // 保存
    void deleteClick();        // 删除
    void backClick();          // 退回

    // The box of a column ("allname", "hbhl" ...), or null.
    QLineEdit *box(const QString &column) const;
    bool addMode() const;

    // Asks the options window to close ("退回").
    std::function<void()> onBack;

    QTableView *DBGrid1;
    QPushButton *BtnPrior, *BtnNext, *BtnAdd, *BtnSave, *BtnDelete, *BtnBack;

private:
    struct Box {
        QString column;
        QString caption;
        QLineEdit *edit = nullptr;
    };
    void showCurrentRow();
    void clearBoxes(bool defaults);
    void setAddMode(bool on);
    void pickDate(QLineEdit *edit);
    LookupTexts texts() const;
    bool usesDefaults() const { return m_kind == LookupKind::Currency || m_kind == LookupKind::Freight; }
    QLineEdit *firstBox() const;

    LookupKind m_kind;
    Dataset &m_ds;
    DatasetModel *m_model;
    QList<Box> m_boxes;
    LookupRead m_read; // the row the boxes show, as read, which 保存 compares
    // the numbers of the row shown, by column: the text the box showed and the value stored
    QHash<QString, QPair<QString, double>> m_shownNumbers;
};

} // namespace mx

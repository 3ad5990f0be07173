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

class Connection;
class Dataset;
class DatasetModel;

// One lookup page of the options window: a row editor of text boxes above a read-only grid.
// The six pages share this design; LookupKind carries their differences. Each page reads its
// table into a dataset of its own and keeps its own row and mode: what another page or window
// does never moves them. The boxes show the row a 保存 writes.
class LookupPage : public QWidget {
    Q_OBJECT
public:
    // name: the page's dataset ("AQhbzl" ...), over the table's design SQL
    LookupPage(LookupKind kind, Connection &c, const QString &name, QWidget *parent = nullptr);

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
    // Adding a row ("T" of the page's add flag) rather than changing the row shown.
    bool addMode() const { return m_addMode; }
    // The key of the row the boxes show, which a 保存 in change mode writes.
    QString rowKey() const { return m_rowKey; }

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
    void setAddMode(bool on) { m_addMode = on; }
    // A row moved to by the grid's keys: shown as a click shows it.
    void gridRowChanged(int row);
    // Runs a handler of the page, guarded; the grid's moves meanwhile are the handler's own.
    void acting(const std::function<void()> &f);
    void pickDate(QLineEdit *edit);
    LookupTexts texts() const;
    bool usesDefaults() const { return m_kind == LookupKind::Currency || m_kind == LookupKind::Freight; }
    QLineEdit *firstBox() const;

    LookupKind m_kind;
    Dataset &m_ds;
    QString m_rowKey;     // the row shown in the boxes
    bool m_addMode = false;
    int m_acting = 0;
    DatasetModel *m_model;
    QList<Box> m_boxes;
    LookupRead m_read; // the row the boxes show, as read, which 保存 compares
    // the numbers of the row shown, by column: the text the box showed and the value stored
    QHash<QString, QPair<QString, double>> m_shownNumbers;
};

} // namespace mx

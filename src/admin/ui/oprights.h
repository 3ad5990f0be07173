#pragma once
#include <QString>
#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTreeWidget;

namespace mx {

class Connection;

// The administrator's rights of one operator: table rights (oprhto), menu rights (configo) and
// the customers he may see (customer.oprht). Saved together by "保存".
class Tfroprights : public QWidget {
    Q_OBJECT
public:
    Tfroprights(Connection &c, const QString &operatorNo, QWidget *owner = nullptr);

    void saveClick();   // 保存
    void cancelClick(); // 取消

    // Called on every close, by a button or the close box.
    std::function<void()> onClosed;

    QString operatorNo() const { return m_op; }

    QLabel *Label1;
    QTabWidget *PageControl1;
    QTableWidget *TableGrid;    // 表权限: one row per rights key, six flags
    QTreeWidget *MenuTree;      // 菜单权限: top menus with their items
    QTableWidget *CustomerGrid; // 客户权限: one row per customer
    QPushButton *BitBtn1, *BitBtn2;

    // Columns of TableGrid after the caption, in the order of the flags.
    static constexpr const char *kFlagColumns = "rawdzh";

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    void load();

    Connection &m_c;
    QString m_op;
};

} // namespace mx

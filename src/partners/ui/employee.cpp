/*
 * Defines the staff list window over the data module's AQemployee dataset and its editor dialog.
 * The list gives MasterListWindow its grid columns, find options and hints, and createEditor hands
 * that base a Tfremployeeedit whose seven edits each bind one field of the row.
 */
#include "employee.h"

#include "data/dm.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>

namespace mx {

TFremployee::TFremployee(Tfrdm &dm, QWidget *owner, int callerCode)
    : MasterListWindow(dm, dm.AQemployee, employeeKind(), QStringLiteral("TFremployee"), owner, callerCode) {
    setObjectName(QStringLiteral("Fremployee"));
    setWindowTitle(QStringLiteral("员工资料"));
    // no row rights: the menu item's right is the only one, in a picker too
    setMenuKey(QStringLiteral("M25"));
    setGridColumns({{QStringLiteral("id"), QStringLiteral("编号")},
                    {QStringLiteral("name"), QStringLiteral("姓名")},
                    {QStringLiteral("tel"), QStringLiteral("电话")},
                    {QStringLiteral("movetel"), QStringLiteral("手机")},
                    {QStringLiteral("fax"), QStringLiteral("传真")},
                    {QStringLiteral("email"), QStringLiteral("email")},
                    {QStringLiteral("addr"), QStringLiteral("地址")}});
    // The last find option is an empty string; 编号 is the option chosen at start.
    setFindOptions({QStringLiteral("编号"), QStringLiteral("姓名"), QStringLiteral("电话"), QStringLiteral("传真"),
                    QStringLiteral("手机"), QString()},
                   QStringLiteral("编号"));
    StatusBar1->showMessage(QStringLiteral("若要选取员工资料到某单据，单击“选中”或双击某行即可。"));
    DBGrid1->setToolTip(QStringLiteral("双击选择员工名到明细单"));
    Edit1->setToolTip(QStringLiteral("输入查找内容"));
    ComboBox1->setToolTip(QStringLiteral("选定列名"));
    ToolButton6->setToolTip(QStringLiteral("按选定列进行模糊查找"));
    // no find at show: the list keeps the query it last had
}

// Each call builds a new editor owned by this list.
MasterEditDialog *TFremployee::createEditor() { return new Tfremployeeedit(this); }

void TFremployee::closeEvent(QCloseEvent *e) {
    // AQcom is closed before the base close handling runs.
    dm().AQcom->close();
    MasterListWindow::closeEvent(e);
}

Tfremployeeedit::Tfremployeeedit(MasterListWindow *list)
    : MasterEditDialog(list, QStringLiteral("员工资料录入修改"), true) {
    setObjectName(QStringLiteral("fremployeeedit"));
    // Keys limits what each edit accepts: digits for the id, phone characters for the three
    // numbers, anything for name, email and address.
    Edit2 = addEdit(QStringLiteral("Edit2"), QStringLiteral("编号"), QStringLiteral("id"), Keys::Digits);
    Edit3 = addEdit(QStringLiteral("Edit3"), QStringLiteral("名称"), QStringLiteral("name"), Keys::Any);
    Edit1 = addEdit(QStringLiteral("Edit1"), QStringLiteral("电话"), QStringLiteral("tel"), Keys::Phone);
    Edit5 = addEdit(QStringLiteral("Edit5"), QStringLiteral("传真"), QStringLiteral("fax"), Keys::Phone);
    Edit4 = addEdit(QStringLiteral("Edit4"), QStringLiteral("手机"), QStringLiteral("movetel"), Keys::Phone);
    Edit6 = addEdit(QStringLiteral("Edit6"), QStringLiteral("E-mail"), QStringLiteral("email"), Keys::Any);
    Edit7 = addEdit(QStringLiteral("Edit7"), QStringLiteral("地址"), QStringLiteral("addr"), Keys::Any);
    // Focus moves in this chain's order, ending on Button1, not in the order of the edits' names.
    setChain({Edit2, Edit3, Edit1, Edit5, Edit4, Edit6, Edit7, Button1});
}

} // namespace mx

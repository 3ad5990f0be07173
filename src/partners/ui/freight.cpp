/*
 * Defines the freight station list window over Aqfreight and its editor, and adds a print action
 * that previews a report of every station. Unlike the staff list, it runs a find each time the
 * program shows it. fallbackColumns returns the seven fields the grid lists. The editor binds
 * eight fields, and its 客户名称 edit writes the email field.
 */
#include "freight.h"

#include "data/dm.h"
#include "partners/masterprint.h"
#include "report/ui/preview.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>

namespace mx {

TFrfreight::TFrfreight(Tfrdm &dm, QWidget *owner, int callerCode)
    : MasterListWindow(dm, dm.Aqfreight, freightKind(), QStringLiteral("TFrfreight"), owner, callerCode) {
    setObjectName(QStringLiteral("Frfreight"));
    setWindowTitle(QStringLiteral("货运站资料"));
    // no row rights: the menu item's right is the only one, in a picker too
    setMenuKey(QStringLiteral("M26"));
    // The email field is shown under the header 托运客户名称, and the editor labels the same field 客户名称.
    setGridColumns({{QStringLiteral("id"), QStringLiteral("编号")},
                    {QStringLiteral("name"), QStringLiteral("货运站名称")},
                    {QStringLiteral("tel"), QStringLiteral("电话")},
                    {QStringLiteral("movetel"), QStringLiteral("手机")},
                    {QStringLiteral("persondeal"), QStringLiteral("联系人")},
                    {QStringLiteral("addr"), QStringLiteral("地址")},
                    {QStringLiteral("email"), QStringLiteral("托运客户名称")}});
    setFindOptions({QStringLiteral("编号"), QStringLiteral("名称"), QStringLiteral("电话"), QStringLiteral("传真"),
                    QStringLiteral("手机"), QStringLiteral("联系人")},
                   QStringLiteral("编号"));
    StatusBar1->showMessage(QStringLiteral("若要选取资料到某单据，单击“选中”或双击某行即可。"));
    DBGrid1->setToolTip(QStringLiteral("双击可选取供应商到明细单"));
    Edit1->setToolTip(QStringLiteral("选项为空,输入内容模糊查找"));
    ComboBox1->setToolTip(QStringLiteral("选项"));
    // 打印 is placed just before ToolButton15 on the base toolbar.
    ToolButton5 = new QAction(QStringLiteral("打印"), this);
    ToolBar1->insertAction(ToolButton15, ToolButton5);
    connect(ToolButton5, &QAction::triggered, this, [this] { printClick(); });
    // a new option puts the cursor into the find edit
    connect(ComboBox1, &QComboBox::activated, this, [this] { Edit1->setFocus(); });
    // The default preview shows the report through previewReport; replacing preview changes only
    // how the prepared report is shown.
    preview = [](report::Report &r, QWidget *parent) { report::previewReport(r, parent); };
}

QStringList TFrfreight::fallbackColumns() const {
    return {QStringLiteral("id"),         QStringLiteral("name"), QStringLiteral("tel"), QStringLiteral("movetel"),
            QStringLiteral("persondeal"), QStringLiteral("addr"), QStringLiteral("email")};
}

void TFrfreight::showEvent(QShowEvent *e) {
    MasterListWindow::showEvent(e);
    // Only a show the program requests runs a find; one from the window system, such as restoring
    // a minimised window, does not.
    if (!e->spontaneous())
        findClick();
}

MasterEditDialog *TFrfreight::createEditor() { return new Tfrfreightedit(this); }

void TFrfreight::printClick() {
    guarded([this] {
        Dataset &ds = *dataset();
        // The list's own dataset is reopened on all freight rows with no parameters, so after
        // printing the grid shows every station, whatever the last find was.
        ds.close();
        ds.clearParams();
        ds.setSql(QStringLiteral("SELECT * from freight"));
        ds.open();
        // The cursor moves to the first row before the report form is built on the data module.
        ds.first();
        Tfrrfreight form(dm());
        // The company table is opened only if it is closed, before the preview runs.
        if (!dm().ATcompany->isActive())
            dm().ATcompany->open();
        preview(form.Qreport, this);
    });
}

Tfrfreightedit::Tfrfreightedit(MasterListWindow *list)
    : MasterEditDialog(list, QStringLiteral("货运站资料录入修改"), true) {
    setObjectName(QStringLiteral("frfreightedit"));
    Edit2 = addEdit(QStringLiteral("Edit2"), QStringLiteral("编号"), QStringLiteral("id"), Keys::Digits);
    Edit3 = addEdit(QStringLiteral("Edit3"), QStringLiteral("名称"), QStringLiteral("name"), Keys::Any);
    Edit1 = addEdit(QStringLiteral("Edit1"), QStringLiteral("电话"), QStringLiteral("tel"), Keys::Phone);
    Edit5 = addEdit(QStringLiteral("Edit5"), QStringLiteral("传真"), QStringLiteral("fax"), Keys::Phone);
    Edit4 = addEdit(QStringLiteral("Edit4"), QStringLiteral("手机"), QStringLiteral("movetel"), Keys::Phone);
    Edit6 = addEdit(QStringLiteral("Edit6"), QStringLiteral("客户名称"), QStringLiteral("email"), Keys::Any);
    Edit7 = addEdit(QStringLiteral("Edit7"), QStringLiteral("地址"), QStringLiteral("addr"), Keys::Any);
    Edit8 = addEdit(QStringLiteral("Edit8"), QStringLiteral("联系人"), QStringLiteral("persondeal"), Keys::Any);
    // Edit8 (联系人) comes last before Button1 in the focus order.
    setChain({Edit2, Edit3, Edit1, Edit5, Edit4, Edit6, Edit7, Edit8, Button1});
}

} // namespace mx

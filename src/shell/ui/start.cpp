/*
 * Shows a quick-start dialog: a fixed-size window with the read-only guide text, a checkbox for
 * the "startbj" setting and an exit button. Each time the dialog shows, the checkbox is reloaded
 * from the configuration. Each click writes it back at once, so the choice is kept even if the
 * dialog is closed another way. On show the dialog is also centred over its parent when that
 * parent is visible.
 */
#include "start.h"

#include "shell/startup.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace mx {

QString TFrstart::guideText() {
    return QStringLiteral(
        "                              《快 速 入 门》\n"
        "\n"
        "第一步:录入基本资料\n"
        "    点击工具栏上的“样品资料”、“客户资料”、“厂家资料”按钮，分别打开样品、客户和厂家窗口。"
        "新建的数据库是空的，请先录入几条您自己的资料，再在这些资料上试一试新增、修改、删除、打印和查找等功能，"
        "熟悉各窗口的用法。\n"
        "    样品属于生产它的厂家，所以请先录入厂家资料，再录入该厂家的样品。\n"
        "\n"
        "第二步:制作业务单据(以报价单为例)\n"
        "    1. 点击工具栏上的“报价单”按钮，打开报价单列表。\n"
        "    2. 在列表中双击一张报价单可以打开它；点击“新开单”开始一张新的报价单。\n"
        "    3. 在报价单中双击客户编号，可从客户资料中选择客户。\n"
        "    4. 双击明细行可从样品库中选择样品；也可以在左下角输入公司编号或条形码后按回车键，直接加入一个样品。\n"
        "    5. “添加”增加一个空白明细行，“删除”删除当前明细行。\n"
        "    6. “打印”显示打印预览，可在预览中打印或导出。\n"
        "\n"
        "    订货单、出口单证、进货单和销售单等其他单据的用法与报价单基本相同。\n"
        "\n"
        "    各窗口中的按钮和输入框大多有提示信息，将鼠标停在上面即可看到。"
        "更详细的说明请查阅帮助文件(菜单“帮  助”→“使用说明”)。\n");
}

TFrstart::TFrstart(Tfrdm &dm, QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_dm(dm) {
    setObjectName(QStringLiteral("Frstart"));
    setWindowTitle(QStringLiteral("如何开始?如果您第一次使用本系统，请阅读如下《快速入门》。"));
    // The size is fixed, so the operator cannot resize the dialog; the guide scrolls inside it
    // instead.
    setFixedSize(630, 489);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setPlainText(guideText());
    QFont f = Memo1->font();
    // Enlarges the guide's font by 10 percent, for example 9 pt becomes 9.9 pt.
    f.setPointSizeF(f.pointSizeF() * 1.1);
    Memo1->setFont(f);

    CheckBox1 = new QCheckBox(QStringLiteral("以后启动本系统时不要显示“如何开始”"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    Button1 = new QPushButton(QStringLiteral("退出"), this);
    Button1->setObjectName(QStringLiteral("Button1"));

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(CheckBox1);
    bottom->addStretch(1);
    bottom->addWidget(Button1);
    auto *v = new QVBoxLayout(this);
    v->addWidget(Memo1, 1);
    v->addLayout(bottom);

    // clicked is emitted only by the operator, not by setChecked, so loading the setting in
    // showEvent does not write it back.
    connect(CheckBox1, &QCheckBox::clicked, this, &TFrstart::CheckBox1Click);
    connect(Button1, &QPushButton::clicked, this, &TFrstart::Button1Click);
}

void TFrstart::showEvent(QShowEvent *e) {
    QDialog::showEvent(e);
    // Reloaded on every show, so a value changed elsewhere since the last showing is picked up.
    CheckBox1->setChecked(readConfig(m_dm, QStringLiteral("startbj")).toBool());
    // The top-left is the parent frame's centre minus the dialog's own centre. For example, a
    // centre of (500,400) and the 630×489 rect's centre of (314,244) give (186,156). With no
    // visible parent the default placement stays.
    if (QWidget *w = parentWidget(); w && w->isVisible())
        move(w->frameGeometry().center() - rect().center());
}

void TFrstart::CheckBox1Click() { writeConfig(m_dm, QStringLiteral("startbj"), CheckBox1->isChecked()); }

// Closes the dialog with the Accepted result.
void TFrstart::Button1Click() { accept(); }

} // namespace mx

/*
 * A non-modal dialog that adds an operator to the dataset it is given. The constructor lays out
 * number, name and two password boxes plus a hidden Edit5, and every show clears them all. 保存
 * passes the five texts to checkNewOperator and appends only when the check passes; otherwise its
 * message is shown and the focus goes to the box it names. Every close, by 保存, 取消 or the window,
 * cancels a pending edit or insert and then calls onClosed.
 */
#include "opadd.h"

#include "admin/operators.h"
#include "admindialogs.h"
#include "data/dataset.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace mx {

namespace {
const char *kClass = "TFropadd";
}

// The dialog keeps a reference to the dataset, which must outlive it.
TFropadd::TFropadd(Dataset &opcrl, QWidget *owner) : QDialog(owner), m_opcrl(opcrl) {
    setObjectName(QStringLiteral("Fropadd"));
    setWindowTitle(QStringLiteral("新增操作员"));
    setModal(false);

    // Digits only, shared by the number box and both password boxes.
    auto *digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this);
    Edit1 = new QLineEdit(this);
    Edit1->setValidator(digits);
    Edit2 = new QLineEdit(this);
    Edit3 = new QLineEdit(this);
    Edit4 = new QLineEdit(this);
    for (QLineEdit *e : {Edit3, Edit4})
        makePasswordEdit(e, digits);
    Edit3->setToolTip(QStringLiteral("密码不能为空"));
    // Hidden, yet its text is passed as the fifth input and cleared on each show.
    Edit5 = new QLineEdit(this);
    Edit5->setVisible(false);

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("编号"), this), 0, 0);
    grid->addWidget(Edit1, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("姓名"), this), 1, 0);
    grid->addWidget(Edit2, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("密码"), this), 2, 0);
    grid->addWidget(Edit3, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("重输密码"), this), 3, 0);
    grid->addWidget(Edit4, 3, 1);

    auto *buttons = saveCancelButtons(this, BitBtn1, BitBtn2, [this] { saveClick(); }, [this] { cancelClick(); });

    auto *lay = new QVBoxLayout(this);
    lay->addLayout(grid);
    lay->addWidget(Edit5);
    lay->addLayout(buttons);

    // Enter runs from the number through the two passwords to 保存.
    KeyChain::install(this, {{Edit1}, {Edit2}, {Edit3}, {Edit4}, {BitBtn1}});
}

// Clearing on every show makes a reopened dialog start blank.
void TFropadd::showEvent(QShowEvent *e) {
    QDialog::showEvent(e);
    for (QLineEdit *ed : {Edit1, Edit2, Edit3, Edit4, Edit5})
        ed->clear();
    Edit1->setFocus();
}

void TFropadd::closeEvent(QCloseEvent *e) {
    // an abandoned dialog leaves the table as it was
    if (m_opcrl.state() == Dataset::Edit || m_opcrl.state() == Dataset::Insert)
        m_opcrl.cancel();
    QWidget::closeEvent(e); // QDialog's would go through reject(), which closes
    if (onClosed)
        onClosed();
}

void TFropadd::saveClick() {
    runGuarded(this, kClass, [this] {
        const OperatorInput in{Edit1->text(), Edit2->text(), Edit3->text(), Edit4->text(), Edit5->text()};
        const OperatorCheck check = checkNewOperator(*m_opcrl.connection(), in);
        if (!check.ok()) {
            AdminDialogs::current().message(this, check.message);
            // Password maps to the first password box, Name to the name box, and any other field
            // to the number box.
            QLineEdit *field = check.field == OperatorField::Password ? Edit3
                               : check.field == OperatorField::Name   ? Edit2
                                                                      : Edit1;
            // A box is cleared only when the check asks for it.
            if (check.clear)
                field->clear();
            field->setFocus();
            return;
        }
        appendOperator(m_opcrl, in);
        // Closing runs closeEvent, which cancels only if the dataset is still editing or
        // inserting.
        close();
    });
}

void TFropadd::cancelClick() { close(); }

} // namespace mx

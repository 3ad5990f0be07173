/*
 * Tfropedit is a non-modal dialog that stays on top and edits the name and password of the
 * operator row that is current in the shared dataset when the dialog is shown. showEvent clears
 * the password fields and records the row's number, name and rights label. saveClick validates the
 * input with checkPasswordChange, writes with writePasswordChange over the dataset's connection
 * for the recorded number, refreshes the dataset and closes. Every close cancels a pending edit or
 * insert and then calls onClosed.
 */
#include "opedit.h"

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
const char *kClass = "Tfropedit";
}

Tfropedit::Tfropedit(Dataset &opcrl, QWidget *owner) : QDialog(owner), m_opcrl(opcrl) {
    setObjectName(QStringLiteral("fropedit"));
    setWindowTitle(QStringLiteral("修改操作员密码"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setModal(false);

    // A single digits-only validator serves both password fields; it also accepts the empty
    // string, so the empty password is rejected only on save.
    auto *digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this);
    Edit1 = new QLineEdit(this);
    Edit2 = new QLineEdit(this);
    Edit3 = new QLineEdit(this);
    for (QLineEdit *e : {Edit2, Edit3})
        makePasswordEdit(e, digits);
    Edit2->setToolTip(QStringLiteral("密码不能为空"));
    Edit4 = new QLineEdit(this);
    // The field is hidden but still carries the row's rh value into the OperatorInput on save.
    Edit4->setVisible(false);

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("操作员:"), this), 0, 0);
    grid->addWidget(Edit1, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("密码:"), this), 1, 0);
    grid->addWidget(Edit2, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("重输密码:"), this), 2, 0);
    grid->addWidget(Edit3, 2, 1);

    auto *buttons = saveCancelButtons(this, BitBtn1, BitBtn2, [this] { saveClick(); }, [this] { cancelClick(); });

    auto *lay = new QVBoxLayout(this);
    lay->addLayout(grid);
    lay->addWidget(Edit4);
    lay->addLayout(buttons);

    KeyChain::install(this, {{Edit1}, {Edit2}, {Edit3}, {BitBtn1}});
    KeyChain::install(this, {{Edit4}, {BitBtn1}});
}

void Tfropedit::showEvent(QShowEvent *e) {
    QDialog::showEvent(e);
    Edit2->clear();
    Edit3->clear();
    // An empty dataset gives an empty number and empty fields.
    m_rowNumber = m_opcrl.isEmpty() ? QString() : m_opcrl.value(QStringLiteral("bh")).toString();
    // The name is trimmed, so spaces stored around it do not reach the edit field.
    Edit1->setText(m_opcrl.isEmpty() ? QString() : m_opcrl.value(QStringLiteral("xm")).toString().trimmed());
    Edit4->setText(m_opcrl.isEmpty() ? QString() : m_opcrl.value(QStringLiteral("rh")).toString());
    Edit2->setFocus();
}

void Tfropedit::closeEvent(QCloseEvent *e) {
    // Cancels only when the dataset is editing or inserting; in any other state it is left alone.
    if (m_opcrl.state() == Dataset::Edit || m_opcrl.state() == Dataset::Insert)
        m_opcrl.cancel();
    QWidget::closeEvent(e); // QDialog's would go through reject(), which closes
    // Runs after the close, whether it came from a button or the close box.
    if (onClosed)
        onClosed();
}

void Tfropedit::saveClick() {
    runGuarded(this, kClass, [this] {
        // The number slot is left empty; the row written is the one in m_rowNumber, not any field
        // of the dialog.
        const OperatorInput in{QString(), Edit1->text(), Edit2->text(), Edit3->text(), Edit4->text()};
        const OperatorCheck check = checkPasswordChange(in);
        if (!check.ok()) {
            AdminDialogs::current().message(this, check.message);
            // A failure on the password field focuses the first password edit; any other field
            // focuses the name.
            QLineEdit *field = check.field == OperatorField::Password ? Edit2 : Edit1;
            if (check.clear)
                field->clear();
            field->setFocus();
            return;
        }
        // If the write throws, refresh and close are skipped and the dialog stays open with what
        // was typed.
        writePasswordChange(*m_opcrl.connection(), m_rowNumber, in);
        m_opcrl.refresh();
        close();
    });
}

void Tfropedit::cancelClick() { close(); }

} // namespace mx

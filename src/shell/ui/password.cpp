/*
 * Builds the login dialog, fills the number box with the operator numbers read through the data
 * module's connection, and checks a number and password pair with checkLogin. A successful check
 * starts the session with enterSession, records success and accepts the dialog. A failed check
 * shows the warning and rejects the dialog, so there is one attempt per showing. Every way of
 * closing goes through done, which refreshes the connection before the dialog actually closes.
 */
#include "password.h"

#include "mainwidgets.h"
#include "prompts.h"

#include "data/dm.h"
#include "data/errors.h"
#include "shell/login.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace mx {

// The custom window hint keeps only the title and minimize button, so the dialog is closed through
// its own buttons, Enter or Escape rather than a title-bar close button.
TFrpassword::TFrpassword(Tfrdm &dm, QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint),
      m_dm(dm) {
    setObjectName(QStringLiteral("Frpassword"));
    setWindowTitle(QStringLiteral("登录验证"));
    setModal(true);

    auto *picture = new QLabel(this);
    picture->setPixmap(mainPicture(QStringLiteral("app"), 72));
    picture->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    Label2 = new QLabel(QStringLiteral("请输入编号："), this);
    Label1 = new QLabel(QStringLiteral("请输入密码："), this);
    for (QLabel *l : {Label2, Label1})
        l->setStyleSheet(QStringLiteral("color: red;"));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setEchoMode(QLineEdit::Password);
    // Text longer than 6 characters cannot be typed into the password field.
    Edit1->setMaxLength(6);
    Edit1->setToolTip(QStringLiteral("初始密码与操作号相同"));
    Label3 = new QLabel(QStringLiteral("预设密码为473"), this);
    Label3->setStyleSheet(QStringLiteral("color: #555;"));
    Bok = new QPushButton(QStringLiteral("确定"), this);
    Button2 = new QPushButton(QStringLiteral("取消"), this);
    // Enter moves along the fields; only the password field's Enter logs in
    for (QPushButton *b : {Bok, Button2}) {
        // With no default button, Enter does not trigger a button press. It reaches the
        // returnPressed connections below instead, so Enter in the number box only moves the
        // focus.
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(12);
    grid->addWidget(Label2, 0, 0);
    grid->addWidget(ComboBox1, 0, 1);
    grid->addWidget(Label1, 1, 0);
    grid->addWidget(Edit1, 1, 1);
    grid->addWidget(Label3, 2, 1);
    grid->setColumnMinimumWidth(1, 170);

    auto *top = new QHBoxLayout;
    top->addWidget(picture);
    top->addSpacing(12);
    top->addLayout(grid, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Bok);
    buttons->addWidget(Button2);

    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(22, 20, 22, 16);
    v->addLayout(top);
    v->addSpacing(8);
    v->addLayout(buttons);

    // FormCreate: every operator number, in table order; the number may be offered, the password never
    ComboBox1->addItems(operatorNumbers(m_dm.ADOCon));
    ComboBox1->setEditText(QStringLiteral("473"));

    connect(ComboBox1->lineEdit(), &QLineEdit::returnPressed, Edit1, [this] { Edit1->setFocus(); });
    connect(Edit1, &QLineEdit::returnPressed, this, &TFrpassword::BokClick);
    connect(Bok, &QPushButton::clicked, this, &TFrpassword::BokClick);
    connect(Button2, &QPushButton::clicked, this, &TFrpassword::Button2Click);

    Edit1->setFocus();
    adjustSize();
    // The dialog is at least 400 pixels wide and otherwise keeps its natural size. For example, a
    // natural size of 360x180 becomes 400x180, and it cannot then be resized.
    setFixedSize(sizeHint().expandedTo(QSize(400, 0)));
}

void TFrpassword::BokClick() {
    // The number is passed on exactly as typed, so it need not be one of the listed numbers.
    const QString number = ComboBox1->currentText(); // exactly as typed
    const LoginCheck check = checkLogin(m_dm.ADOCon, number, Edit1->text());
    if (!check.ok) {
        Prompts::current().message(this, Prompts::Warning, QStringLiteral("警告"), wrongPasswordText());
        // A failed check rejects the dialog immediately, so the caller sees the same result as 取消
        // and the operator has no second try in this showing.
        reject();
        return;
    }
    // The session is entered before m_ok and accept, so by the time the caller sees an accepted
    // dialog the operator is already in place.
    enterSession(number, check);
    m_ok = true;
    accept();
}

void TFrpassword::Button2Click() { reject(); }

void TFrpassword::done(int r) {
    // every close refreshes the connection, the failing one included
    try {
        // The refresh runs for accept, reject and Escape alike. A thrown error is only reported,
        // so the dialog still closes with its result.
        m_dm.refreshConnection();
    } catch (const std::exception &e) {
        reportError(e, QStringLiteral("TFrpassword"));
    }
    QDialog::done(r);
}

} // namespace mx

/*
 * Offers a password dialog whose entry is masked and checks the typed password for the logged-in
 * operator. GetAveCharSize measures the dialog's font, and InputQueryps lays out the label, edit
 * and buttons from that measure before running the dialog modally. InputBoxps wraps InputQueryps
 * with a default value. The two askOperatorPassword overloads take the typed text through
 * verifyOperatorPassword and show a warning on a refusal.
 */
#include "inputbox.h"

#include "data/dm.h"
#include "shell/session.h"

#include <QDialog>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

#include <cmath>

namespace mx {

// The 26 capitals and 26 small letters are measured as one string, and the width is the integer
// quotient of that total. Example: 52 letters that advance 380 px in all give 380 / 52 = 7 px
// wide, with the font's full line height.
QSize GetAveCharSize(const QFontMetrics &fm) {
    QString letters;
    for (char c = 'A'; c <= 'Z'; ++c)
        letters += QLatin1Char(c);
    for (char c = 'a'; c <= 'z'; ++c)
        letters += QLatin1Char(c);
    return QSize(fm.horizontalAdvance(letters) / 52, fm.height());
}

// a * b / c rounded to the nearest whole number
static int mulDiv(int a, int b, int c) {
    // The product is taken in double, so a * b cannot overflow int before the division.
    return static_cast<int>(std::lround(double(a) * b / c));
}

bool InputQueryps(const QString &caption, const QString &prompt, QString &value, QWidget *parent) {
    QDialog dlg(parent);
    dlg.setObjectName(QStringLiteral("InputQueryps"));
    dlg.setWindowTitle(caption);
    dlg.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                       Qt::WindowCloseButtonHint);
    // Every position and size below scales with this measure: horizontal ones in quarters of the
    // average width, vertical ones in eighths of the line height. Example: w = 7 gives left =
    // 8*7/4 = 14 px and wide = 164*7/4 = 287 px.
    const QSize ave = GetAveCharSize(QFontMetrics(dlg.font()));
    const int w = ave.width(), h = ave.height();

    auto *label = new QLabel(prompt, &dlg);
    label->setObjectName(QStringLiteral("Prompt"));
    label->setWordWrap(true);
    const int left = mulDiv(8, w, 4);
    const int wide = mulDiv(164, w, 4);
    // The label's height comes from heightForWidth at the fixed width, so a long prompt wraps onto
    // more lines and pushes everything below it down.
    label->setGeometry(left, mulDiv(8, h, 8), wide, label->heightForWidth(wide));

    auto *edit = new QLineEdit(&dlg);
    edit->setObjectName(QStringLiteral("Edit"));
    edit->setMaxLength(255);
    edit->setEchoMode(QLineEdit::Password);
    // A mask delay of 0 hides each character as soon as it is typed, instead of briefly showing
    // it.
    edit->setStyleSheet(QStringLiteral("lineedit-password-character: 42; lineedit-password-mask-delay: 0"));
    edit->setText(value);
    edit->selectAll();
    // The edit starts 5 px under the label's last row, because bottom() + 1 is the label's y plus
    // its height.
    edit->setGeometry(left, label->geometry().bottom() + 1 + 5, wide, edit->sizeHint().height());

    const int top = edit->geometry().bottom() + 1 + 15;
    auto *ok = new QPushButton(QStringLiteral("确定"), &dlg);
    ok->setObjectName(QStringLiteral("OkButton"));
    ok->setDefault(true);
    // Both buttons share the same top and size, so they sit side by side 15 px under the edit,
    // with the OK button's left edge at 38/4 of the average width.
    ok->setGeometry(mulDiv(38, w, 4), top, mulDiv(50, w, 4), mulDiv(14, h, 8));
    auto *cancel = new QPushButton(QStringLiteral("取消"), &dlg);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    cancel->setGeometry(mulDiv(92, w, 4), top, mulDiv(50, w, 4), mulDiv(14, h, 8));
    QObject::connect(ok, &QPushButton::clicked, &dlg, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &dlg, &QDialog::reject);

    // The height is fixed just after the layout is done, so the dialog ends 13 px under the
    // buttons and cannot be resized.
    dlg.setFixedSize(mulDiv(180, w, 4), ok->geometry().bottom() + 1 + 13);
    // centred on the screen, not over the window that asks
    if (QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        dlg.move(screen->availableGeometry().center() - dlg.rect().center());
    edit->setFocus();
    if (dlg.exec() != QDialog::Accepted)
        return false;
    // value is written only on accept, so a cancelled dialog leaves the caller's text as it was.
    value = edit->text();
    return true;
}

QString InputBoxps(const QString &caption, const QString &prompt, const QString &def, QWidget *parent) {
    QString value = def;
    if (InputQueryps(caption, prompt, value, parent))
        return value;
    // A cancel returns def unchanged, even when the edit had been cleared or changed.
    return def;
}

bool askOperatorPassword(QWidget *parent, Connection &c, const QString &operatorNo, const QString &prompt,
                         const QString &wrongMessage) {
    // The default is empty, so a cancel hands an empty string to the same check as a typed entry.
    const QString typed = InputBoxps(kPasswordCaption, prompt, QString(), parent);
    if (verifyOperatorPassword(c, operatorNo, typed))
        return true;
    QMessageBox::warning(parent, kWarningTitle, wrongMessage, QMessageBox::Ok);
    return false;
}

bool askOperatorPassword(QWidget *parent, const QString &prompt, const QString &wrongMessage) {
    Tfrdm *dm = frdm();
    // With no data module there is nothing to check against, so the request is refused with the
    // same warning as a wrong password.
    if (!dm) {
        QMessageBox::warning(parent, kWarningTitle, wrongMessage, QMessageBox::Ok);
        return false;
    }
    return askOperatorPassword(parent, dm->ADOCon, session().OperatorNo, prompt, wrongMessage);
}

} // namespace mx

#pragma once
#include <QSize>
#include <QString>

class QFontMetrics;
class QWidget;

namespace mx {

class Connection;

// The average character size of a font: the width of "A".."Z" "a".."z" divided by 52, and the line height.
// The masked dialog's sizes are derived from it.
QSize GetAveCharSize(const QFontMetrics &fm);

// The masked input dialog: every typed character shows as "*" (at most 255). True and value := the typed
// text on 确定; false and value unchanged on 取消 or Esc.
bool InputQueryps(const QString &caption, const QString &prompt, QString &value, QWidget *parent = nullptr);
// The typed text on 确定, else def.
QString InputBoxps(const QString &caption, const QString &prompt, const QString &def,
                   QWidget *parent = nullptr);

// Texts of the password re-entries.
inline const QString kPasswordCaption = QStringLiteral("提示信息");
inline const QString kPasswordPrompt = QStringLiteral("请输入操作员密码:          ");
inline const QString kPasswordPromptGuard = QStringLiteral("为避免误操作,请输入操作员密码:          ");
inline const QString kPasswordPromptDelete = QStringLiteral("请输入您的操作员密码,以防误操作...........");
inline const QString kPasswordWrong = QStringLiteral("输入操作员密码错误,请重新操作！");
inline const QString kPasswordWrongShort = QStringLiteral("输入操作员密码错误！");
inline const QString kWarningTitle = QStringLiteral("警告");

// Re-asks the logged-in operator's password in the masked box (caption "提示信息", empty default) and
// checks it against the stored hash. A wrong or empty entry (取消 included) shows wrongMessage in a
// warning box and returns false. Deletes of master rows pass kPasswordPromptDelete and kPasswordWrongShort.
bool askOperatorPassword(QWidget *parent, const QString &prompt = kPasswordPrompt,
                         const QString &wrongMessage = kPasswordWrong);
// The same on a given connection and operator.
bool askOperatorPassword(QWidget *parent, Connection &c, const QString &operatorNo, const QString &prompt,
                         const QString &wrongMessage);

} // namespace mx

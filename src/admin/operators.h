#pragma once
#include <QString>

namespace mx {

class Connection;
class Dataset;

// Messages of the operator windows.
namespace OperatorMsg {
inline const QString NoRightToAdd = QStringLiteral("该用户无权增加操作员！");
inline const QString NoRightToDelete = QStringLiteral("该用户无权删除操作员！");
inline const QString CannotDeleteAdmin = QStringLiteral("不能删除管理员用户！");
inline const QString ConfirmDelete = QStringLiteral("确实要删除该操作员吗?");
inline const QString ConfirmTitle = QStringLiteral("提示！");
inline const QString NotOwnPassword = QStringLiteral("不能修改他人密码！");
inline const QString BadPassword = QStringLiteral("密码输入不合法!");
inline const QString NumberOrNameEmpty = QStringLiteral("编号或姓名为空,请重新输入!");
inline const QString NumberExists = QStringLiteral("该编号已存在,请重新输入编号!");
inline const QString NameEmpty = QStringLiteral("操作员姓名不能为空!");
// the number and name columns hold 3 and 10 characters
inline const QString NumberTooLong = QStringLiteral("编号不能超过3位,请重新输入!");
inline const QString NameTooLong = QStringLiteral("姓名不能超过10个字符,请重新输入!");
} // namespace OperatorMsg

constexpr int kOperatorNumberWidth = 3;
constexpr int kOperatorNameWidth = 10;
constexpr int kOperatorPasswordMax = 6;

// Refusals of the operator list, thrown as Refusal with the message to show.
void checkMayAddOperator(const QString &sessionOperator);
void checkMayDeleteOperator(const QString &sessionOperator, const QString &rowNumber);
void checkMayChangePassword(const QString &sessionOperator, const QString &rowNumber);

// What the add and password dialogs hold.
struct OperatorInput {
    QString number;
    QString name;
    QString password;
    QString password2;
    QString label; // the hidden rights label
};

// Which edit a refusal empties and focuses.
enum class OperatorField { None, Number, Name, Password };

struct OperatorCheck {
    QString message;
    OperatorField field = OperatorField::None;
    bool clear = false; // the edit is emptied as well as focused
    bool ok() const { return message.isEmpty(); }
};

// The add dialog's checks in their order: passwords, number and name, widths, duplicate
// (on the trimmed number, as it will be stored).
OperatorCheck checkNewOperator(Connection &c, const OperatorInput &in);
// Appends the operator to the open opcrl dataset and posts it; the password is kept as a hash. A
// number another PC stored since checkNewOperator is refused (NumberExists) in the insert's own
// transaction.
void appendOperator(Dataset &opcrl, const OperatorInput &in);

// The password dialog's checks: name, passwords, name width.
OperatorCheck checkPasswordChange(const OperatorInput &in);
// Writes password, name and label into the operator's row by its number: refused unless the row
// is the logged-in operator's own. The session's name follows.
void writePasswordChange(Connection &c, const QString &rowNumber, const OperatorInput &in);

// Deletes the current opcrl row with its menu rights (configo) in one transaction; table rights,
// customer rights and customer visibility stay for a later operator of the same number.
void deleteOperator(Dataset &opcrl);

} // namespace mx

#pragma once
#include <QString>
#include <QStringList>

namespace mx {

class Connection;

// A sample category (ptype): its code names the picture subfolder; the sample keeps copies of
// code and names, so a renamed category leaves the samples filed under it as they were.
struct Category {
    QString intno, id, name, name1;
};

namespace CategoryMsg {
inline const QString NoSuchCode = QStringLiteral("查无此类别号,请重新录入！");
inline const QString NoSuchName = QStringLiteral("查无此类别名,请重新录入！");
} // namespace CategoryMsg

// Every category's Chinese name (name) or English name (name1), in table order.
QStringList categoryNames(Connection &c, bool trimmed = false);
QStringList categoryEnglishNames(Connection &c, bool trimmed = false);

// The category with the trimmed code; Refusal NoSuchCode when none.
Category categoryByCode(Connection &c, const QString &code);
// The category with that Chinese name; Refusal NoSuchName when none.
Category categoryByName(Connection &c, const QString &name);
// The category with that English name; Refusal NoSuchName when none.
Category categoryByEnglishName(Connection &c, const QString &name1);

// Every sub-category name, trimmed, in table order (the search dialogs' category box).
QStringList subCategoryNames(Connection &c);

} // namespace mx

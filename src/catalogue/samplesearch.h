#pragma once
// The searches of the catalogue: the catalogue window's own 查找 by one chosen field, and the two
// search dialogs that search by several fields at once. Each gives condition lines and bound
// parameters; nothing typed is ever put into the statement text.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <array>

namespace mx {

namespace SearchMsg {
inline const QString InvalidDateSuffix = QStringLiteral("是无效日期!");
inline const QString FoundCount = QStringLiteral("查找到记录数:");
inline const QString FoundCountRow = QStringLiteral("查找到的记录数:");
inline const QString GroupCount = QStringLiteral("记录数:");
inline const QString SampleCount = QStringLiteral("样品记录数:");
} // namespace SearchMsg

// A typed date (and time) as the searches read it; invalid when the text is no date.
QDateTime readSearchDate(const QString &text);

// ---- the catalogue's 查找

// The field chooser's items, in their order.
QStringList catalogueFindChoices();
inline const QString kChoiceCategory = QStringLiteral("类别");
inline const QString kChoiceDate = QStringLiteral("登录日期");
inline const QString kChoiceCode = QStringLiteral("公司编号");
inline const QString kChoiceMakerCode = QStringLiteral("厂号");

struct CatalogueFind {
    enum Outcome {
        Run,     // re-point the list to the conditions
        Keep,    // a chooser text that is no item: the list stays as it is
        BadDate, // 登录日期 with a text that is no date: message, nothing runs
    };
    Outcome outcome = Keep;
    QStringList conditions;
    QVariantMap params;
    QString message; // BadDate: the text followed by "是无效日期!"
};
// choice: the field chooser's text; text: the search text; category: the category chooser's text.
CatalogueFind catalogueFind(const QString &choice, const QString &text, const QString &category);
// The catalogue list of a group click: the samples of the group with this path and its subgroups,
// in SQL both engines run.
CatalogueFind catalogueGroupFind(const QString &groupPath);

// ---- the search dialogs

// One criterion row: its box and its edit (the category box for 产品类别).
struct SearchRow {
    bool checked = false;
    QString text;
};
// Rows 1 ... 14 as the dialogs number them (index 0 unused).
struct SearchInput {
    bool exact = false; // 精确查找; else 模糊查找
    std::array<SearchRow, 15> rows{};
    SearchRow &row(int n) { return rows[size_t(n)]; }
    const SearchRow &row(int n) const { return rows[size_t(n)]; }
};

struct SearchBuild {
    enum Outcome {
        Run,
        BadDate,  // a ticked date row without a date: message, focus to that row's edit
        BadPrice, // a ticked price row without a number: the conversion message
    };
    Outcome outcome = Run;
    int badRow = 0;
    QString message;
    QString sql;            // the whole statement (the dialogs for one owner)
    QStringList conditions; // the condition lines (the catalogue's list)
    QVariantMap params;
};

// 多功能查找: conditions for the catalogue list (samples joined with their manufacturers).
SearchBuild buildCatalogueSearch(const SearchInput &in);

// 查找样品: one manufacturer's samples (product, by pvintno) or one customer's samples (cproduct,
// by cuintno); rows 1-4 are 客户货号/产品货号/品名/产品类别.
enum class SampleOwner { Manufacturer, Customer };
SearchBuild buildOwnerSearch(const SearchInput &in, SampleOwner owner, const QString &ownerKey);

} // namespace mx

#pragma once
#include "exportdocs.h"

#include <QDateTime>
#include <optional>

namespace mx {

// A date box's text as the terms page saves it: none for an empty box (or an untouched mask), an
// invalid date for text that is no date.
std::optional<QDate> dateBox(const QString &text);

// The trade terms of a shipping document as its terms page edits them; the window converts the
// texts. A date is none while its box is empty (a new or converted document has no delivery or
// validity date yet), an invalid date when the box holds text that is no date.
struct ShippingTermsValues {
    QString hbzl;
    double hbhl = 0;
    QString trademeans, paymeans, hph, zsh, hjh, hjtype, cph, loadport, destport, bgport, custtake, contract;
    std::optional<QDate> billdate, outdate;
    std::optional<QDateTime> inviddate;
    QString tcport;
    double yjl = 0, preamount = 0, bgh = 0, tch = 0, hyh = 0, zjh = 0, orch = 0, fetchh = 0, cofoh = 0, bsh = 0;
    QString hth, yhh, remark;
};

ShippingTermsValues readShippingTerms(Connection &c, const QString &docNo);

// 确定 of the terms page: every value into the header at once; an empty date stays empty, a date
// that is no date stops it before anything is written.
void saveShippingTerms(Connection &c, const QString &docNo, const ShippingTermsValues &t);

inline const QString kNoSuchCurrency = QStringLiteral("查无此货币名,请重新录入！");

// The rate of the currency named exactly by the trimmed text, none when there is no such currency.
std::optional<double> currencyRate(Connection &c, const QString &name);

} // namespace mx

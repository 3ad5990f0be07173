// A number or key that is none is said in Chinese, as every other conversion the operator meets:
// the next key of a damaged table, and a value that is no finite number.
#include "data/dm.h"
#include "data/errors.h"
#include "data/format.h"
#include "kit/grouptree.h"
#include "kit/masterrecord.h"
#include "support/englishtext.h"
#include "support/testhome.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>

using namespace mx;

namespace {

QString S(const char *s) { return QString::fromUtf8(s); }

QString said(const std::function<void()> &f) {
    try {
        f();
    } catch (const ConvertError &e) {
        return e.message();
    }
    return S("(nothing thrown)");
}

} // namespace

TEST(ConversionWords, KeysAndNumbersThatAreNoneAreSaidInChinese) {
    test::TestHome home;
    Connection &c = home.dm().ADOCon;
    c.exec(S("insert into freight (intno, id, name) values ('00000000x1', '1', 'A')"));
    const struct {
        const char *what;
        std::function<void()> run;
        QString expected;
    } cases[] = {
        {"the code a new list row proposes", [&] { codeProposal(c, freightKind()); }, S("'00000000x1' 不是有效的整数")},
        {"a number that is no finite one", [] { checkFinite(std::nan("")); }, S("'nan' 不是有效的数字")},
    };
    for (const auto &k : cases) {
        const QString text = said(k.run);
        EXPECT_EQ(text.toStdString(), k.expected.toStdString()) << k.what;
        EXPECT_EQ(test::engineEnglish(text).toStdString(), "") << k.what << ": " << text.toStdString();
    }
}

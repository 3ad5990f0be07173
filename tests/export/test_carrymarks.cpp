// 转抄出货 and the copy of a shipping document carry the shipping marks, which no window of the
// shipping document can type: each kind of mark the order's lines hold, a text several lines
// share once, in the order the editor shows the lines.
#include "shell/session.h"
#include "fixture.h"

using namespace mx;
using namespace mx::test;

namespace {

class CarryMarks : public ExportFixture {};

ExLine ln(const char *gsbh, double ss, double dj) {
    ExLine l;
    l.spintno = "0000000001";
    l.gsbh = gsbh;
    l.sphh = gsbh;
    l.ss = ss;
    l.sl_s = 2;
    l.dj = dj;
    return l;
}

} // namespace

TEST_F(CarryMarks, OrderLinesMarksGoToTheShippingDocument) {
    const QString src = header(ExportKind::Order, "2601020001");
    const QString a = line(ExportKind::Order, src, ln("A", 7, 3));
    const QString b = line(ExportKind::Order, src, ln("B", 2, 4));
    const QString d = line(ExportKind::Order, src, ln("C", 5, 1));
    struct Marks {
        const QString &key;
        const char *rmark, *lmark, *nmark;
    };
    // two lines with one front mark, a third with its own; a side mark on one line only
    for (const Marks &m : {Marks{a, "ACME\nNEW YORK", "MADE IN CHINA", ""}, Marks{b, "ACME\nNEW YORK", "", ""},
                           Marks{d, " BETA ", "", "INNER"}})
        c.exec("update plandetail set rmark = :p2, lmark = :p3, nmark = :p4 where intno = :p1",
               {{"p1", m.key}, {"p2", m.rmark}, {"p3", m.lmark}, {"p4", m.nmark}});
    const QString no = copyOrderToShipping(c, src, boxes(), QDate::currentDate(), kAdministratorNo);
    EXPECT_EQ(text("outwlist", "rmark", no), QStringLiteral("ACME\nNEW YORK\n\nBETA"));
    EXPECT_EQ(text("outwlist", "lmark", no), QStringLiteral("MADE IN CHINA"));
    EXPECT_EQ(text("outwlist", "nmark", no), QStringLiteral("INNER"));

    // a copy of that document keeps them
    const QString copy = copyExportDoc(c, ExportKind::Shipping, no, boxes(), QDate::currentDate(), kAdministratorNo);
    EXPECT_EQ(text("outwlist", "rmark", copy), QStringLiteral("ACME\nNEW YORK\n\nBETA"));
    EXPECT_EQ(text("outwlist", "nmark", copy), QStringLiteral("INNER"));
}

TEST_F(CarryMarks, AnOrderWithoutMarksGivesNone) {
    const QString src = header(ExportKind::Order, "2601020001");
    line(ExportKind::Order, src, ln("A", 7, 3));
    const QString no = copyOrderToShipping(c, src, boxes(), QDate::currentDate(), kAdministratorNo);
    for (const char *col : {"rmark", "lmark", "nmark"})
        EXPECT_TRUE(text("outwlist", col, no).isEmpty()) << col;
}

// The text of a printed PDF reads back as it was drawn, in every font family the layouts name.
#include "pdftext.h"
#include "report/fonts.h"
#include "support/testhome.h"

#include <QFontInfo>
#include <QGuiApplication>
#include <gtest/gtest.h>

using namespace mx;
using namespace mx::report;

namespace {

// Decodes the UTF-8 literals so that the CJK family names and sample texts reach Qt intact.
QString S(const char *s) { return QString::fromUtf8(s); }

// Returns a heap Report that the caller owns; the test frees it through unique_ptr. Each text gets
// its own 12-point object, 190 wide and 10 high, stacked 12 units below the previous one, and the
// band is 12 units per text. With the five texts used below, the objects sit at 0, 12, 24, 36 and
// 48, and the band is 60 high.
Report *textReport(const QString &family, const QStringList &texts) {
    auto *r = new Report;
    Layout l;
    Band b;
    b.name = QStringLiteral("ReportTitle1");
    b.kind = BandKind::ReportTitle;
    b.height = 12.0 * texts.size();
    for (int i = 0; i < texts.size(); ++i) {
        ReportObject o;
        o.name = QStringLiteral("Memo%1").arg(i + 1);
        o.rect = QRectF(0, 12.0 * i, 190, 10);
        o.text = texts[i];
        o.font.family = family;
        o.font.pointSize = 12;
        b.objects << o;
    }
    l.bands << b;
    r->setLayout(l);
    return r;
}

// Removes only spaces, newlines and form feeds, the separators pdftotext writes between words,
// lines and pages. Tabs and other whitespace are kept.
QString squeezed(QString s) {
    s.remove(QLatin1Char(' '));
    s.remove(QLatin1Char('\n'));
    s.remove(QLatin1Char('\f'));
    return s;
}

} // namespace

TEST(PdfFonts, LayoutFamiliesMapToFontsWhoseTextReadsBack) {
    struct Case {
        const char *family;
        const char *installed;
    } cases[] = {
        {"宋体", "AR PL UMing CN"},  {"新宋体", "AR PL UMing CN"},  {"楷体_GB2312", "AR PL UKai CN"},
        {"楷体", "AR PL UKai CN"},   {"黑体", "WenQuanYi Zen Hei"}, {"Arial", "WenQuanYi Zen Hei"},
        {"", "AR PL UMing CN"},
    };
    // Each family is checked twice: once that it maps to the expected installed name, and once
    // that Qt resolves a font built from it to that same family. The empty family must fall back
    // to the same font as the first case.
    for (const Case &c : cases) {
        EXPECT_EQ(mapFontFamily(S(c.family)).toStdString(), std::string(c.installed)) << c.family;
        // the font must be there, or the PDF would fall back to another one
        FontStyle fs;
        fs.family = S(c.family);
        const QFontInfo info(makeFont(fs));
        EXPECT_EQ(info.family().toStdString(), std::string(c.installed)) << c.family;
    }
}

TEST(PdfFonts, PrintedTextReadsBackExactly) {
    test::TestHome home;
    const QStringList texts{S("第1页 共3页"), S("ABC123 样品9 合计"), S("行 户 门 页码 INVOICE NO.: E-2026-001"),
                            S("SAY U.S. DOLLARS ONE HUNDRED TWENTY ONLY"), S("客户 甲公司 金额 240.00")};
    // Every family prints to the same PDF path and overwrites the previous file. A missing
    // pdftotext skips the whole test at the first family.
    for (const char *family : {"宋体", "楷体_GB2312", "黑体"}) {
        std::unique_ptr<Report> r(textReport(S(family), texts));
        r->prepare();
        bool missing = false;
        const QString text = test::printedPdfText(*r, home.folder() + QStringLiteral("/fonts.pdf"), &missing);
        if (missing)
            GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
        const QString got = squeezed(text);
        for (const QString &t : texts)
            EXPECT_TRUE(got.contains(squeezed(t))) << family << ": " << t.toStdString() << " not in\n"
                                                   << text.toStdString();
        // no radical forms where the ideograph was drawn
        EXPECT_FALSE(text.contains(QChar(0x2EDA))) << family;
        EXPECT_FALSE(text.contains(QChar(0x2F8F))) << family;
    }
}

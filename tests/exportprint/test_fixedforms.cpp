// The fixed domestic forms, printed to PDF: every text the engine drew reads back from the PDF.
#include "../report/fixture.h"
#include "domestic/rroutdetail.h"
#include "pdftext.h"
#include "support/testhome.h"

#include <gtest/gtest.h>

using namespace mx;
using namespace mx::report;

namespace {

// Removes every run of whitespace, so that spacing and line breaks which pdftotext adds between
// glyphs or at wrap points cannot stop a drawn text from matching. For example, "A B\nC" becomes
// "ABC".
QString squeezed(QString s) {
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return s.remove(blanks);
}

} // namespace

TEST(FixedFormsPdf, EveryDrawnTextReadsBack) {
    test::TestHome home;
    const struct {
        DomesticKind kind;
        double taxrate;
    } cases[] = {{DomesticKind::Sales, 0},         {DomesticKind::Sales, 17},   {DomesticKind::SalesReturn, 0},
                 {DomesticKind::DomesticOrder, 0}, {DomesticKind::Purchase, 0}, {DomesticKind::PurchaseReturn, 0}};
    // Each case builds a fresh fixture of 30 lines at that case's tax rate. The Sales kind runs
    // twice, at rates 0 and 17, so that both of its forms are printed.
    for (const auto &k : cases) {
        const test::SalesFixture f = test::salesFixture(30, k.taxrate);
        auto form = createDomesticForm(k.kind, k.taxrate);
        prepareDomesticForm(*form, k.kind, f.header, f.lines, f.company, QStringLiteral("张三"));
        Report &r = form->Qreport;
        r.prepare();
        bool missing = false;
        const QString text =
            test::printedPdfText(r, home.folder() + QStringLiteral("/form.pdf"), &missing);
        if (missing)
            GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
        const QString got = squeezed(text);
        int checked = 0;
        for (int p = 0; p < r.pageCount(); ++p)
            for (const PageItem &it : r.pageItems(p)) {
                // Non-text objects are skipped, and so are texts that are blank once squeezed,
                // because an empty string would match any output.
                if (it.kind != ObjectKind::Text || squeezed(it.text).isEmpty())
                    continue;
                ++checked;
                EXPECT_TRUE(got.contains(squeezed(it.text)))
                    << int(k.kind) << "/" << k.taxrate << ": \"" << it.text.toStdString() << "\" ("
                    << it.object.toStdString() << ") not read back";
            }
        // Requiring more than 20 checked texts stops the case from passing when the form drew few
        // or none.
        EXPECT_GT(checked, 20);
    }
}

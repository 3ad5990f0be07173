#include "generator.h"
#include "officeload.h"

#include "data/dm.h"
#include "support/testhome.h"

#include <gtest/gtest.h>

using namespace mx;

// An office of eight PCs selling at once on one database: each PC a connection of its own going
// through the sales editor's steps, then every figure, line and number held against the documents.
// On PostgreSQL the PCs work for 30 seconds; on one SQLite file (eight connections, the embedded
// case) for a few. MARVIX_LOAD_SECONDS sets another time.

namespace {

double loadSeconds(bool postgres) {
    bool ok = false;
    const double s = qEnvironmentVariable("MARVIX_LOAD_SECONDS").toDouble(&ok);
    if (ok && s > 0)
        return s;
    return postgres ? 30 : 5;
}

// A history small enough to make in a few seconds, large enough that the PCs' work sits among
// other documents, lines and customer samples.
bench::Scale smallHistory() {
    bench::Scale s = bench::Scale::small();
    s.samples = 2000;
    s.providers = 50;
    s.customers = 200;
    s.customerSamples = 1000;
    s.domesticDocs = 2000;
    s.domesticLines = 10000;
    s.exportDocs = 50;
    s.exportLines = 300;
    s.months = 3;
    return s;
}

} // namespace

TEST(OfficeLoad, EightPcsSellingKeepEveryFigureLineAndNumber) {
    test::TestHome home;
    Connection &c = home.dm().ADOCon;
    bench::generate(c, smallHistory());

    load::Options o;
    o.clients = 8;
    o.seconds = loadSeconds(home.isPostgres());
    // few customers and samples, so that the PCs meet on the same rows
    o.customers = 20;
    o.samples = 60;
    load::OfficeLoad office(c, home.settings(), o);
    office.prepare();
    const load::Figures f = office.run();
    std::printf("%s, %d PCs, %.1f s: %d posted (%.1f/s), %d reversed, %d voided; posting p50 %.1f ms, p95 %.1f ms, "
                "max %.1f ms; %d stale-row refusals, %d failures\n",
                home.isPostgres() ? "PostgreSQL" : "SQLite", f.clients, f.seconds, f.posted, f.docsPerSecond,
                f.reversed, f.voided, f.postP50, f.postP95, f.postMax, f.refusals, f.failures);

    for (const load::ClientResult &r : office.results())
        for (const QString &refusal : r.refusals) {
            // allowed, but told with every PC that held the document's number: a number voided
            // and given back may be drawn again while the voiding editor is still closing
            std::printf("  refused: %s\n", qPrintable(refusal));
            for (const load::ClientResult &other : office.results())
                for (const load::DocRecord &d : other.docs)
                    if (!d.number.isEmpty() && refusal.contains(d.number))
                        std::printf("    %s held by PC %d, %s\n", qPrintable(d.number), d.client,
                                    d.state == load::DocRecord::Voided ? "voided" : "kept");
        }
    EXPECT_GT(f.posted, o.clients); // every PC got documents through
    EXPECT_GT(f.reversed, 0);
    EXPECT_GT(f.voided, 0);
    const QMap<QString, QStringList> broken = office.check();
    for (const char *invariant : {"failures", "deadlocks", "balances", "stock", "customer samples", "documents", "numbers"}) {
        const QStringList what = broken.value(QString::fromLatin1(invariant));
        EXPECT_TRUE(what.isEmpty()) << invariant << ":\n  " << what.join(QStringLiteral("\n  ")).toStdString();
    }
}

// Benchmark of the goods editor on a generated database: one line entry in the sales editor, as
// the operator makes it (a number typed into 箱数 and Enter, which commits the cell, moves on and
// recalculates the document), through the window's own handlers on the offscreen platform.
// Measured side by side with the bare rules of the same work (the line's UPDATE and the
// recalculation called directly), and printed as a ratio.
//
// usage: editor_bench [--small] [--repeat N] [folder]
// Without a folder a temporary program folder is used and removed. With one, its database is
// generated when it holds no samples yet, else reused.

#include "benchcommon.h"
#include "generator.h"
#include "schemaindexes.h"

#include "data/dataset.h"
#include "data/datasetmodel.h"
#include "data/dm.h"
#include "domestic/billkinds.h"
#include "domestic/recalc.h"
#include "domestic/ui/outdetail.h"
#include "domestic/ui/outlist.h"
#include "shell/session.h"
#include "shell/ui/prompts.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
// Milliseconds since t0 as a fraction, read on the steady clock so that changes to the wall clock
// cannot distort a figure.
double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

using mx::bench::median;

// Answers every box without showing it.
struct QuietPrompts : mx::Prompts {
    // Messages are dropped, and questions and confirmations are answered yes, so a box raised by
    // the list or the editor never waits for a click during the rounds.
    void message(QWidget *, Kind, const QString &, const QString &) override {}
    bool question(QWidget *, const QString &, const QString &) override { return true; }
    bool confirm(QWidget *, const QString &, const QString &) override { return true; }
};

// The lookups of an editor's commands, all the schema's own indexes.
void checkIndexes(mx::Connection &c) {
    // Each pair names a table and the column or columns a lookup goes by: the detail tables by
    // their header key, the parties by code, and the samples by gsbh and by barcode.
    mx::bench::checkSchemaIndexes(c, {{"indetail", "mainintno"},
                                      {"inbackdetail", "mainintno"},
                                      {"dhdetail", "mainintno"},
                                      {"outdetail", "mainintno"},
                                      {"outbackdetail", "mainintno"},
                                      {"getdetail", "mainintno"},
                                      {"putdetail", "mainintno"},
                                      {"trandetail", "mainintno"},
                                      {"customer", "id"},
                                      {"provider", "id"},
                                      {"bank", "id"},
                                      {"product", "gsbh"},
                                      {"product", "barcode"}});
}

// A press and a release of one unmodified key, delivered with sendEvent, so each is handled before
// send returns; text is the character the press types, left empty for keys such as Return.
void send(QWidget *w, int key, const QString &text = {}) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &down);
    QApplication::sendEvent(w, &up);
}

// Exit code 2 marks bad arguments, apart from 1, which marks a run that failed.
int usage() {
    std::fprintf(stderr, "usage: editor_bench [--small] [--repeat N] [folder]\n");
    return 2;
}

} // namespace

int main(int argc, char **argv) {
    // The offscreen platform is used unless the caller chose one, so the windows need no display;
    // it has to be in the environment before QApplication is constructed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    mx::bench::Scale scale = mx::bench::Scale::forRun(false);
    // The default number of rounds comes from tinyOr; --repeat replaces it.
    int repeat = mx::bench::tinyOr(50, 2);
    QString folder;
    const QStringList args = app.arguments();
    // The arguments allowed are --small, --repeat N with N of at least 1, and at most one folder;
    // any other option, or a second folder, gives the usage line. For example, "--repeat 0", or
    // --repeat as the last argument, leaves ok false or repeat below 1.
    for (int i = 1; i < args.size(); ++i) {
        const QString a = args[i];
        if (a == QLatin1String("--small")) {
            scale = mx::bench::Scale::small();
        } else if (a == QLatin1String("--repeat")) {
            bool ok = false;
            if (i + 1 < args.size())
                repeat = args[++i].toInt(&ok);
            if (!ok || repeat < 1)
                return usage();
        } else if (a.startsWith(QLatin1String("--")) || !folder.isEmpty()) {
            return usage();
        } else {
            folder = a;
        }
    }
    // The temporary folder lives until main returns, so a database generated in it outlasts every
    // use; it is created even when a folder was given, but then goes unused.
    QTemporaryDir temp;
    if (folder.isEmpty())
        folder = temp.path();
    QDir().mkpath(folder);
    // The program folder is pointed at the chosen folder, as an absolute path, before the data
    // module loads its settings or connects.
    qputenv("MARVIX_HOME", QDir(folder).absolutePath().toLocal8Bit());

    QuietPrompts quiet;
    // Installed before any window exists; it is removed again at the end of a run that succeeds.
    mx::Prompts::install(&quiet);
    try {
        mx::Tfrdm dm;
        const mx::DbSettings settings = mx::loadDbSettings(mx::programFolder());
        dm.connectDatabase(settings);
        mx::Connection &conn = dm.ADOCon;
        // An empty product table marks a fresh database, which is generated at the chosen scale; a
        // filled one is used as it is.
        if (conn.scalar(QStringLiteral("select count(*) from product")).toLongLong() == 0) {
            std::printf("generating: %d samples, %d customers, %d domestic documents with %d lines ...\n",
                        scale.samples, scale.customers, scale.domesticDocs, scale.domesticLines);
            std::fflush(stdout);
            mx::bench::generate(conn, scale).print(stdout);
        }
        checkIndexes(conn);

        // an unposted sales document with a few lines
        const QString docNo = conn.scalar(QStringLiteral(
            "select h.intno from outlist h where h.pass = :f and (select count(*) from outdetail d "
            "where d.mainintno = h.intno) between 3 and 12 order by h.intno desc"),
            {{QStringLiteral("f"), false}}).toString();
        // The query takes the unposted sales document with the highest intno among those with 3 to
        // 12 lines; when there is none, the run ends with code 1.
        if (docNo.isEmpty()) {
            std::fprintf(stderr, "no unposted sales document with lines\n");
            return 1;
        }
        // Both counts serve only the printed line.
        const qint64 headers = conn.scalar(QStringLiteral("select count(*) from outlist")).toLongLong();
        const qint64 lines = conn.scalar(QStringLiteral("select count(*) from outdetail where mainintno = :p"),
                                         {{QStringLiteral("p"), docNo}}).toLongLong();
        std::printf("sales headers: %lld; document %s with %lld lines\n", headers, qPrintable(docNo), lines);

        mx::Session &s = mx::session();
        // The rounds run as the administrator, set on the shared session before the windows are
        // made.
        s.OperatorNo = mx::kAdministratorNo;
        // The list's dataset is reopened over every sales header, so locate can find docNo
        // whatever the list would otherwise show.
        dm.AQoutlist->close();
        dm.AQoutlist->setSql(QStringLiteral("SELECT * from outlist"));
        dm.AQoutlist->open();
        QWidget main;
        mx::DomesticListWindow *list = mx::createDomesticList(dm, mx::DocKind::Sales, &main);
        list->show();
        list->dataset()->locate(QStringLiteral("intno"), docNo);
        // The opening time covers detailClick and the lookup of the editor it creates under the
        // list.
        auto t0 = Clock::now();
        list->detailClick();
        auto *e = list->findChild<mx::DomesticEditor *>();
        const double openMs = msSince(t0);
        // The editor is made the active window and its pending events are handled, so the grid can
        // take keyboard focus in each round.
        e->activateWindow();
        QApplication::setActiveWindow(e);
        QApplication::processEvents();

        std::vector<double> window, bare;
        // Every round edits the last line. Its intno is read once, so the stored value can be
        // checked by key after each entry.
        const int row = e->lineModel()->rowCount() - 1;
        const QString lineKey = e->lines()->value(row, e->lines()->fieldIndex(QStringLiteral("intno"))).toString();
        for (int i = 0; i < repeat; ++i) {
            // The cartons cycle through 1 to 9 (i = 10 gives 2), so each round types a single
            // digit and the value changes from one round to the next.
            const int cartons = 1 + i % 9;
            e->DBGrid1->setFocus();
            // Column 3 of the last row becomes the grid's current cell before the timing starts.
            e->DBGrid1->setCurrentIndex(e->lineModel()->index(row, 3));
            QApplication::processEvents();
            t0 = Clock::now();
            // The timing covers only the two keys: the digit goes to the grid, and Return goes to
            // whichever widget holds focus after it.
            send(e->DBGrid1, Qt::Key_0 + cartons, QString::number(cartons));
            send(QApplication::focusWidget(), Qt::Key_Return);
            window.push_back(msSince(t0));
            // Events still queued after the timing are handled before the check, outside the
            // measurement.
            QApplication::processEvents();
            const double stored = conn.scalar(QStringLiteral("select ss from outdetail where intno = :p"),
                                              {{QStringLiteral("p"), lineKey}}).toDouble();
            // An exact comparison holds for small whole numbers stored as doubles; a mismatch
            // means the typed value did not reach the line, and the run ends with code 1.
            if (stored != cartons) {
                std::fprintf(stderr, "typed %d, stored %g\n", cartons, stored);
                return 1;
            }

            // the same work through the rules alone
            mx::EditorState st;
            st.currentLineKey = lineKey;
            st.boxes.partyCode = e->Edit2->text();
            st.boxes.billDate = QDate::currentDate();
            st.boxes.bankId = e->Edit10->text();
            t0 = Clock::now();
            // The bare side writes the same value straight into the line and recalculates the
            // document. The line already holds that value from the window's entry.
            conn.exec(QStringLiteral("update outdetail set ss = :v where intno = :p"),
                      {{QStringLiteral("v"), cartons}, {QStringLiteral("p"), lineKey}});
            mx::recalculate(conn, mx::DocKind::Sales, docNo, st);
            bare.push_back(msSince(t0));
        }
        // Medians keep a single slow round from moving the figures; the ratio is printed as 0 when
        // the bare median is 0.
        const double w = median(window), b = median(bare);
        std::printf("open the editor:                  %8.2f ms\n", openMs);
        std::printf("one line entry (window, median):  %8.2f ms   target under 20 ms\n", w);
        std::printf("same work, bare rules (median):   %8.2f ms\n", b);
        std::printf("ratio window / bare:              %8.2f\n", b > 0 ? w / b : 0.0);
        // The editor and the list are closed inside the try block, while the data module they use
        // still exists.
        e->quitClick();
        list->close();
    } catch (const std::exception &ex) {
        std::fprintf(stderr, "error: %s\n", ex.what());
        return 1;
    }
    // The quiet prompts are uninstalled while quiet is still alive.
    mx::Prompts::install(nullptr);
    return 0;
}

#pragma once
#include "report/datasource.h"

#include <QString>
#include <QStringList>

namespace mx {

// The layout files in use live in "report" under the program folder; their factory copies in
// "report0" beside it. File names come from reportlst.reportfile, typed by the administrator,
// so they are resolved here and nowhere else.

QString reportFolder();        // <program folder>/report
QString factoryReportFolder(); // <program folder>/report0

// The trimmed name when it is a bare file name that stays inside its folder; an empty string
// for anything else ("../x.rmf", "a/b.rmf", "c:x.rmf", "", ".."). A name without an extension
// gets ".rmf", as the engine adds its default extension on load.
QString safeReportFileName(const QString &reportfile);

// Full path of the layout in use / of its factory copy; empty when the name is refused.
// The path is returned whether the file exists or not.
QString reportFilePath(const QString &reportfile);
QString factoryReportFilePath(const QString &reportfile);

// True when the name is accepted and the file is there (a symbolic link that leads out of the
// folder does not count).
bool reportFileExists(const QString &reportfile);

// Why nothing of a print (a layout, an export page or picture) may be written to path, or ""
// when it may: the database file, the files SQLite and the restore keep beside it (-wal, -shm,
// -journal, .restore ...), anything else in the database's folder, and the backup copies (the
// "BAK*" folders, and any file named like the database under the program folder). A path through
// a symbolic link is judged by where it leads.
QString protectedPathRefusal(const QString &path);

// Why the logged-in operator may not write path, or "" when he may: the layouts in report and
// report0 are the office's, which the administrator alone changes.
QString officeLayoutRefusal(const QString &path);

// The layout file in use for a bare name that may be written: inside the report folder, and not
// a symbolic link leading out of it. Empty when refused.
QString writableReportFilePath(const QString &reportfile);

enum class RestoreResult {
    Restored,
    Refused,       // the name is not a bare file name
    NoFactoryCopy, // nothing in report0 under that name
    CopyFailed,    // the file in use is left as it was
};

// Copies the factory copy over the layout in use of the same name, replacing it; throws Refusal
// unless the logged-in operator is the administrator. The file in
// use is only touched once the new copy is complete.
RestoreResult restoreFactoryLayout(const QString &reportfile);

// Brings the factory layouts shipped with the program (by default the "report0" folder beside
// the executable) into report0 of the program folder, and into report where a layout of that
// name is missing. Layouts the administrator changed in report are never overwritten.
// Returns the names copied into report.
QStringList installFactoryLayouts(const QString &shippedFolder = {});

// The report datasets of the run (RMDBDataSet1 … RMDBDataSet5): a print or design command points
// them at its own datasets first, and nothing points them back.
report::DataBindings &reportDatasets();
// What a layout reads now: the bindings set, and for any of the five names never set, its design
// dataset of the data module (AQoutwdetail, AQoutwlist, ATcompany, Atconfig, AQprovider).
report::DataBindings currentReportDatasets();

} // namespace mx

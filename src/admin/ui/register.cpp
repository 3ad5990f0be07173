#include "register.h"

namespace mx {
void registerOperatorCommands();    // operators, rights, options, lookups
void registerMaintenanceCommands(); // period work, backup, compaction
void registerReportListCommands();  // report-file list

void registerAdminCommands() {
    registerOperatorCommands();
    registerMaintenanceCommands();
    registerReportListCommands();
}
} // namespace mx

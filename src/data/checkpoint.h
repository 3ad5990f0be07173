#pragma once
// Checkpoints of large writes on SQLite. A commit in WAL mode that leaves more than the automatic
// checkpoint's threshold in the log copies every page back into the database file and syncs it,
// before the commit returns. For a write of thousands of pages that copy is as long as the write
// itself; the operator need not wait for it, since every connection reads the committed rows from
// the log until the copy is done.
#include <QString>

namespace mx {

class Connection;

// While it lives, commits on the connection leave the log to be copied back later; when it ends,
// the automatic checkpoint is back at its threshold and a passive checkpoint on a thread of its
// own copies the log back and syncs it. Nothing on PostgreSQL.
class DeferredCheckpoint {
public:
    explicit DeferredCheckpoint(Connection &c);
    ~DeferredCheckpoint();
    DeferredCheckpoint(const DeferredCheckpoint &) = delete;
    DeferredCheckpoint &operator=(const DeferredCheckpoint &) = delete;

private:
    Connection &m_c;
    bool m_active = false;
};

// Waits until the background checkpoint of the database file, if any, has finished.
void waitForCheckpoint(const QString &path);

} // namespace mx

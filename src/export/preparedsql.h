#pragma once
#include "data/connection.h"
#include "data/errors.h"

#include <QSqlError>
#include <QSqlQuery>
#include <optional>

namespace mx {

// A statement prepared on first use and run again with new values for every row of a posting.
// Keep it outside the transaction that runs it: a statement that failed inside an aborted
// PostgreSQL transaction can be freed only after the rollback.
class PreparedSql {
public:
    PreparedSql(const Connection &c, QString sql) : m_c(c), m_sql(std::move(sql)) {}
    PreparedSql(const PreparedSql &) = delete;
    PreparedSql &operator=(const PreparedSql &) = delete;

    QSqlQuery &run(const QVariantMap &params) {
        if (!m_prepared) {
            if (!m_q) {
                m_q.emplace(m_c.db());
                m_q->setForwardOnly(true);
            }
            if (!m_q->prepare(m_sql))
                fail();
            m_prepared = true;
        }
        m_c.guardWrite(m_sql);
        m_c.bind(*m_q, m_sql, params);
        if (!m_q->exec())
            fail();
        if (!m_q->isSelect())
            m_c.noteWritten(m_q->numRowsAffected());
        return *m_q;
    }

    // Whether the read finds a row; the read is finished at once, so it holds nothing meanwhile.
    bool exists(const QVariantMap &params) {
        QSqlQuery &q = run(params);
        const bool found = q.next();
        q.finish();
        return found;
    }

private:
    [[noreturn]] void fail() {
        const QSqlError e = m_q->lastError();
        throw DatabaseError(e.text() + QStringLiteral("\n") + m_sql, e.nativeErrorCode());
    }

    const Connection &m_c;
    QString m_sql;
    std::optional<QSqlQuery> m_q;
    bool m_prepared = false;
};

} // namespace mx

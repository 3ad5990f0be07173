/*
 * Builds the find query for a customer's contact log in relationjs and carries out the log's row
 * actions: turning a reminder on or off, deleting, reading and saving an entry. contactListQuery
 * only returns SQL and named parameters in a FindQuery for a caller to run, while the other
 * functions run their statements through a Connection. The editor is expected to call readContact
 * when it shows an entry and pass that RowRead to saveContact, which then refuses the save if the
 * stored columns differ. Both reminder functions first read the awake flag through reminderOn and
 * refuse when it is already in the wanted state.
 */
#include "customercontacts.h"

#include "data/connection.h"
#include "data/dataset.h"
#include "data/errors.h"

#include <QSqlQuery>

namespace mx {

// Tries each format in turn on the trimmed text and returns the first valid date, so a text with
// slashes and single-digit month and day fails the first three formats and parses with yyyy/M/d.
// Empty or unparsable text yields an invalid QDate.
QDate contactDate(const QString &text) {
    const QString t = text.trimmed();
    for (const char *f : {"yyyy-MM-dd", "yyyy/MM/dd", "yyyy-M-d", "yyyy/M/d"}) {
        const QDate d = QDate::fromString(t, QString::fromLatin1(f));
        if (d.isValid())
            return d;
    }
    return {};
}

// Starts from every row whose pvintno is the customer key, then appends at most one condition
// chosen by item. An unknown item, or a date or subject item with empty text, leaves just the
// customer filter. "未反馈记录" ignores the text.
FindQuery contactListQuery(const QString &customerKey, const QString &item, const QString &text) {
    FindQuery q;
    q.run = true;
    q.sql = QStringLiteral("select * from relationjs where (pvintno=:p1)");
    q.params.insert(QStringLiteral("p1"), customerKey);
    const QString typed = text.trimmed();
    // Maps the three date search items to their columns. Any other item gives an empty column and
    // falls through to the later branches.
    const QString dateColumn = item == QStringLiteral("联系日期")       ? QStringLiteral("jsdate")
                               : item == QStringLiteral("反馈日期")     ? QStringLiteral("feeddate")
                               : item == QStringLiteral("下次联系日期") ? QStringLiteral("nextdate")
                                                                        : QString();
    if (!dateColumn.isEmpty() && !typed.isEmpty()) {
        const QDate d = contactDate(typed);
        if (!d.isValid())
            throw Refusal(typed + ContactMsg::BadDate);
        // the stored value may carry a time of day: the whole day matches
        q.sql += QStringLiteral(" and (%1>=:p2 and %1<:p3)").arg(dateColumn);
        // p3 is midnight of the following day and is compared with <, so a value late on d is
        // found but one at the following midnight is not.
        q.params.insert(QStringLiteral("p2"), QDateTime(d, QTime(0, 0)));
        q.params.insert(QStringLiteral("p3"), QDateTime(d.addDays(1), QTime(0, 0)));
    } else if (item == QStringLiteral("未反馈记录")) {
        q.sql += QStringLiteral(" and (feeddate IS NULL)");
    } else if (item == QStringLiteral("主题") && !typed.isEmpty()) {
        q.sql += QStringLiteral(" and (title like :p2)");
        q.params.insert(QStringLiteral("p2"), QStringLiteral("%") + typed + QStringLiteral("%"));
    }
    // The order and the 500-row cap are appended after whichever condition was added, so they
    // always close the statement.
    q.sql += QStringLiteral(" order by intid limit 500");
    return q;
}

namespace {
// True only when the entry exists and its awake value converts to true. A missing row reads as
// off, so cancelReminder refuses it and addReminder goes on to an update that touches no row.
bool reminderOn(Connection &c, const QVariant &intid) {
    QSqlQuery q = c.exec(QStringLiteral("select awake from relationjs where intid=:k"), {{QStringLiteral("k"), intid}});
    return q.next() && q.value(0).toBool();
}
} // namespace

// The on-state is checked before the days are parsed, so an entry whose reminder is on reports
// that even when the days are bad too. " 7 " is trimmed and stored in terms as 7.0; "7.5" or empty
// text fails toInt and is refused.
void addReminder(Connection &c, const QVariant &intid, const QString &days) {
    if (reminderOn(c, intid))
        throw Refusal(ContactMsg::AlreadyOn);
    bool ok = false;
    const int n = days.trimmed().toInt(&ok);
    if (!ok)
        throw Refusal(days + ContactMsg::NotInteger);
    c.exec(QStringLiteral("update relationjs set awake=:a, terms=:t where intid=:k"),
           {{QStringLiteral("a"), true}, {QStringLiteral("t"), static_cast<double>(n)}, {QStringLiteral("k"), intid}});
}

// Only awake is cleared; terms keeps the earlier lead time.
void cancelReminder(Connection &c, const QVariant &intid) {
    if (!reminderOn(c, intid))
        throw Refusal(ContactMsg::NotOn);
    c.exec(QStringLiteral("update relationjs set awake=:a where intid=:k"),
           {{QStringLiteral("a"), false}, {QStringLiteral("k"), intid}});
}

// Deletes by intid with no check that a row existed or was removed.
void deleteContact(Connection &c, const QVariant &intid) {
    c.exec(QStringLiteral("delete from relationjs where intid=:k"), {{QStringLiteral("k"), intid}});
}

namespace {
// what the editor's save writes, and so compares
const QStringList kSavedColumns{QStringLiteral("title"),    QStringLiteral("jsmemo"),  QStringLiteral("feedmemo"),
                                QStringLiteral("nextmemo"), QStringLiteral("custid"),  QStringLiteral("jsdate"),
                                QStringLiteral("nextdate"), QStringLiteral("feeddate"), QStringLiteral("awake")};
} // namespace

// An invalid or null intid means a new entry, so there is nothing to compare and an empty RowRead
// is returned. Otherwise the saved columns are read, keyed by intid.
RowRead readContact(Connection &c, const QVariant &intid) {
    if (!intid.isValid() || intid.isNull())
        return {};
    return readRow(c, QStringLiteral("relationjs"), intid.toString(), kSavedColumns, QStringLiteral("intid"));
}

// Builds one named parameter per saved column, then inserts or updates inside a single
// transaction, so a Refusal thrown inside leaves nothing written.
QVariant saveContact(Connection &c, const QString &customerKey, const QVariant &intid, const ContactEntry &e,
                     const RowRead *read) {
    QVariantMap p{{QStringLiteral("title"), e.title},       {QStringLiteral("jsmemo"), e.jsmemo},
                  {QStringLiteral("feedmemo"), e.feedmemo}, {QStringLiteral("nextmemo"), e.nextmemo},
                  {QStringLiteral("custid"), e.custid},     {QStringLiteral("jsdate"), QDateTime(e.jsdate, QTime(0, 0))},
                  {QStringLiteral("nextdate"), e.nextdate.isValid() ? QVariant(QDateTime(e.nextdate, QTime(0, 0)))
                                                                    : QVariant(QMetaType::fromType<QDateTime>())},
                  {QStringLiteral("awake"), e.awake}};
    // cols is taken before feeddate is added, so an invalid feed date is left out of both the
    // insert and the update.
    QStringList cols = p.keys();
    if (e.feeddate.isValid()) {
        p.insert(QStringLiteral("feeddate"), QDateTime(e.feeddate, QTime(0, 0)));
        cols << QStringLiteral("feeddate");
    }
    QVariant out = intid;
    c.runTransaction([&] {
        // This is the same test readContact uses: no usable key means the entry is inserted.
        if (!intid.isValid() || intid.isNull()) {
            QStringList holders;
            for (const QString &col : cols)
                holders << QLatin1Char(':') + col;
            // pv feeds the pvintno column, which is written ahead of cols in the statement.
            p.insert(QStringLiteral("pv"), customerKey);
            // the lead time is 加入提醒's alone: a new entry has none, so its ticked box alone never
            // makes it due (the column's own default, 0, would make it due at once and for ever)
            cols << QStringLiteral("terms");
            holders << QStringLiteral(":terms");
            p.insert(QStringLiteral("terms"), QVariant(QMetaType::fromType<double>()));
            // the key this insert drew, never a max() read after it: another PC's entry of the
            // same moment could be taken for it
            out = c.exec(QStringLiteral("insert into relationjs (pvintno,%1) values (:pv,%2)")
                             .arg(cols.join(','), holders.join(',')),
                         p)
                      .lastInsertId();
        } else {
            QStringList sets;
            for (const QString &col : cols)
                sets << col + QStringLiteral("=:") + col;
            p.insert(QStringLiteral("k"), intid);
            // another PC's save since the editor showed the entry is not written over
            if (read) {
                // A RowRead taken for a different entry counts as a conflict rather than being
                // compared against this one.
                if (read->key != intid.toString())
                    throw Refusal(QString::fromUtf8(kRowChangedByOthers));
                checkRowUnchanged(c, *read);
            }
            // an entry deleted on another PC is said, never silently left unwritten
            if (c.exec(QStringLiteral("update relationjs set %1 where intid=:k").arg(sets.join(',')), p)
                    .numRowsAffected() < 1)
                throw Refusal(QString::fromUtf8(kRowChangedByOthers));
        }
    });
    // For an update this is the intid passed in; for an insert it is whatever lastInsertId
    // reported.
    return out;
}

} // namespace mx

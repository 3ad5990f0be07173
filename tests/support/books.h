#pragma once
// The books of an office, as the tests of posting, reversal, voiding, copying, conversion and
// money check them after each action: every customer and supplier ledger and statement and every
// cash/bank journal, as the program fills them, closes on the stored balance exactly (to the last
// of the four decimals every amount is kept to), and the stock of every sample is what the posted
// documents moved it to. Parties are read by key; two rows sharing a code, whose ledgers would
// merge, are a fault. Header only: a test that uses it links the accounts rules.
#include "accounts/journal.h"
#include "accounts/ledgers.h"
#include "accounts/statements.h"
#include "data/connection.h"
#include "data/format.h"
#include "domestic/billkinds.h"
#include "shell/session.h"

#include <QMap>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

#include <cmath>
#include <tuple>

namespace mx::test {

class Books {
public:
    // The office as it stands: a fixture may store balances and stock without the documents that
    // made them, so what each figure is off by now is its starting point.
    explicit Books(Connection &c) : m_c(c) { m_start = gaps(); }

    // What no longer closes since the start, one line each; empty when the books close. A balance
    // written since the start is also kept to four decimals, so that a settled party is exactly 0.
    QStringList faults() {
        QStringList out = sharedCodes();
        const QMap<QString, Gap> now = gaps();
        for (auto it = now.cbegin(); it != now.cend(); ++it) {
            const Gap start = m_start.value(it.key());
            const double was = start.off();
            // money closes exactly on the figures as kept; stock within what a quantity computed
            // from cartons may carry
            const bool off = it->money ? it->off() != was : std::abs(it->off() - was) > 1e-6;
            if (off && !it->counted)
                out << QStringLiteral("%1 closes at %2, stored %3%4")
                           .arg(it.key())
                           .arg(it->books, 0, 'f', it->money ? 6 : 4)
                           .arg(it->stored, 0, 'f', it->money ? 6 : 4)
                           .arg(was == 0 ? QString()
                                         : QStringLiteral(" (off by %1 at the start: %2, stored %3)")
                                               .arg(was)
                                               .arg(start.books, 0, 'f', 4)
                                               .arg(start.stored, 0, 'f', 4));
            if (it->balance && it->stored != start.stored && it->stored != roundAmount(it->stored))
                out << QStringLiteral("%1 stored %2, not kept to four decimals")
                           .arg(it.key())
                           .arg(it->stored, 0, 'g', 17);
        }
        return out;
    }
    QString report() { return faults().join(QLatin1Char('\n')); }

private:
    struct Gap {
        double books = 0, stored = 0;
        bool balance = false; // a party's or an account's balance, which postings keep to four decimals
        bool counted = false; // cartons as the catalogue counts them again from the quantity (sl / sl_s)
        bool money = false;   // a ledger, statement or journal: compared on the figures as kept
        // money: what the report closes at, as kept, against what is stored, as kept
        double off() const { return money ? roundAmount(roundAmount(books) - roundAmount(stored)) : books - stored; }
    };

    // Codes held by more than one row of a party table: their ledgers and statements would add
    // up the documents of both.
    QStringList sharedCodes() {
        QStringList out;
        for (const char *table : {"customer", "provider", "bank"})
            for (const QStringList &r : rowsOf(QStringLiteral("select id, count(*) from %1 group by id having "
                                                               "count(*) > 1 order by id")
                                                   .arg(QLatin1String(table))))
                out << QStringLiteral("%1 code %2 is held by %3 rows").arg(QLatin1String(table), r[0], r[1]);
        return out;
    }

    // The reports run as the office's administrator, who sees every party, whoever is logged in.
    struct AsAdministrator {
        QString was = session().OperatorNo;
        AsAdministrator() { session().OperatorNo = kAdministratorNo; }
        ~AsAdministrator() { session().OperatorNo = was; }
    };

    static ReportPeriod always() { return {QDate(1900, 1, 1), QDate(2999, 12, 31)}; }

    double closing(const ReportView &v) {
        const QVector<QVariantMap> rows = readRows(m_c, v);
        return rows.isEmpty() ? 0.0 : num(rows.last().value(QStringLiteral("rest")));
    }

    QList<QStringList> rowsOf(const QString &sql) {
        QList<QStringList> out;
        QSqlQuery q = m_c.exec(sql);
        while (q.next()) {
            QStringList row;
            for (int i = 0; i < q.record().count(); ++i)
                row << q.value(i).toString();
            out << row;
        }
        return out;
    }

    QMap<QString, Gap> gaps() {
        const AsAdministrator admin;
        QMap<QString, Gap> g;
        // the parties by key: the memo passed is the one stored, so the reports change nothing of theirs
        for (const auto &[table, side, what] :
             {std::tuple{QStringLiteral("customer"), PartySide::Customer, QStringLiteral("customer")},
              std::tuple{QStringLiteral("provider"), PartySide::Supplier, QStringLiteral("supplier")}}) {
            for (const QStringList &p : rowsOf(
                     QStringLiteral("select intno, id, balance, remark1 from %1 order by intno").arg(table))) {
                const double stored = p[2].toDouble();
                const QString name = QStringLiteral("%1 %2 (%3)").arg(what, p[0], p[1]);
                Gap &ledger = g[name + QStringLiteral(" ledger")];
                ledger = {closing(refreshLedger(m_c, side, always(), {p[1], p[3]}).rows), stored, true};
                ledger.money = true;
                Gap &statement = g[name + QStringLiteral(" statement")];
                statement = {closing(refreshStatement(m_c, side, always(), {p[1], p[3]}).rows), stored};
                statement.money = true;
            }
        }
        for (const QStringList &b : rowsOf(QStringLiteral("select intno, id, balance from bank order by intno"))) {
            Gap &journal = g[QStringLiteral("account %1 (%2) journal").arg(b[0], b[1])];
            journal = {closing(refreshJournal(m_c, always(), b[1]).rows), b[2].toDouble(), true};
            journal.money = true;
        }
        // the stock: the quantities and the cartons the posted, not reversed, goods documents and
        // shipping documents moved
        QMap<QString, std::pair<double, double>> moved; // sample -> quantity, cartons
        const QVariantMap flags{{QStringLiteral("t"), true}, {QStringLiteral("f"), false}};
        auto add = [&](const QString &header, const QString &lines, double sign, const QString &extra) {
            QSqlQuery q = m_c.exec(
                QStringLiteral("select l.spintno, sum(coalesce(l.sl, 0)), sum(coalesce(l.ss, 0)) from %1 l "
                               "join %2 h on h.intno = l.mainintno where h.pass = :t and (h.cancel is null or "
                               "h.cancel = :f) and l.spintno <> ''%3 group by l.spintno")
                    .arg(lines, header, extra),
                flags);
            while (q.next()) {
                auto &m = moved[q.value(0).toString()];
                m.first += sign * q.value(1).toDouble();
                m.second += sign * q.value(2).toDouble();
            }
        };
        for (const auto &[kind, sign] :
             {std::pair{DocKind::Purchase, 1.0}, std::pair{DocKind::SalesReturn, 1.0},
              std::pair{DocKind::Sales, -1.0}, std::pair{DocKind::PurchaseReturn, -1.0}})
            add(docKind(kind).headerTable, docKind(kind).lineTable, sign, QString());
        // a shipping line never filled moves nothing
        add(QStringLiteral("outwlist"), QStringLiteral("outwdetail"), -1.0,
            QStringLiteral(" and not (trim(coalesce(l.spmc, '')) = '' and l.spmc is not null)"));
        for (const QStringList &p :
             rowsOf(QStringLiteral("select intno, sl, ss, sl_s from product order by intno"))) {
            g[QStringLiteral("sample %1 stock").arg(p[0])] = {moved.value(p[0]).first, p[1].toDouble()};
            // the catalogue may count the cartons again from the quantity (ss = sl / sl_s): cartons
            // that stand so close whatever the documents say
            const double perCarton = p[3].toDouble();
            Gap &cartons = g[QStringLiteral("sample %1 cartons").arg(p[0])];
            cartons = {moved.value(p[0]).second, p[2].toDouble()};
            cartons.counted = perCarton != 0 && std::abs(p[2].toDouble() - p[1].toDouble() / perCarton) < 1e-6;
        }
        return g;
    }

    Connection &m_c;
    QMap<QString, Gap> m_start;
};

} // namespace mx::test

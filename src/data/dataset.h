#pragma once
#include <QDateTime>
#include <QHash>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <QVector>

#include <functional>
#include <memory>

struct sqlite3;

namespace mx {

class Connection;
class Dataset;
class RowStore;
class WriteHold;

// The refusal of a write that reached no row: another PC deleted the row or changed its key.
extern const char *const kRowChangedByOthers;

// A field of the current row, reached by name: ds.field("spmc").asString().
class Field {
public:
    Field(Dataset *ds, int index) : m_ds(ds), m_index(index) {}
    QString name() const;
    QVariant value() const;
    QString asString() const;
    double asFloat() const;
    int asInteger() const;
    bool asBoolean() const;
    QDateTime asDateTime() const;
    bool isNull() const;
    void setValue(const QVariant &v) const;
    // The numeric-cell rule for numeric fields: empty -> 0, other text converted or ConvertError.
    void setText(const QString &text) const;
    QString displayText() const;
    QMetaType::Type type() const;
    int index() const { return m_index; }

private:
    Dataset *m_ds;
    int m_index;
};

// A query over one connection with a client-side copy of its rows: open/first/next/eof,
// fields by name, edit/append/post/delete written back by key, refresh keeping the current row,
// and a master it can follow.
class Dataset : public QObject {
    Q_OBJECT
public:
    enum State { Inactive, Browse, Edit, Insert };

    Dataset(Connection *conn, QString name = {}, QString designSql = {}, QObject *parent = nullptr);
    ~Dataset() override;

    QString name() const { return m_name; }
    Connection *connection() const { return m_conn; }

    // SQL text, built line by line as the scratch-query protocol does.
    void clearSql();
    void addSql(const QString &line);
    void setSql(const QString &sql);
    QString sql() const { return m_sql.join(QLatin1Char('\n')); }
    QString designSql() const { return m_designSql; }
    void restoreDesignSql() { setSql(m_designSql); }
    void setParam(const QString &name, const QVariant &value);
    QVariant param(const QString &name) const { return m_params.value(name); }
    void clearParams() { m_params.clear(); }

    void open();
    void close();
    bool isActive() const { return m_state != Inactive; }
    // Runs the SQL as a statement (UPDATE, DELETE, INSERT ... SELECT); returns rows affected.
    int execSql();

    // Rows written back go to this table by this key (defaults: the single table after FROM, its
    // primary key from the schema).
    void setUpdateTable(const QString &table, const QString &keyField = {});
    QString updateTable() const { return m_updateTable; }
    QString keyField() const { return m_keyField; }
    void setReadOnly(bool ro) { m_readOnly = ro; }
    bool isReadOnly() const { return m_readOnly; }

    // Fetch on demand: open reads the first page of rows only, and the rest comes as a grid
    // scrolls (fetchMore) or as code walks past the rows held. Each page is a statement of its
    // own, finished before it returns, so no read stays open on the connection.
    void setFetchOnDemand(bool on, int firstPageRows = 100);
    bool fetchOnDemand() const { return m_onDemand; }
    int fetchedCount() const; // rows held now
    bool canFetchMore() const;
    void fetchMore();         // the next page
    void fetchAll();

    // Columns that must still hold the values read for a write-back to reach the row (a line's
    // mainintno): a row another PC moved elsewhere is refused like a deleted one.
    void setCheckFields(const QStringList &fields) { m_checkFields = fields; }
    // Each write-back (post, delete) runs in a transaction of its own that this hold checks first
    // (an editor's hold on its document); null for none.
    void setWriteHold(WriteHold *hold) { m_writeHold = hold; }
    WriteHold *writeHold() const { return m_writeHold; }
    QStringList checkFields() const { return m_checkFields; }

    // The width of a text field's column in the table written to (0 when not a text column there).
    int fieldWidth(int col) const;
    int fieldWidth(const QString &name) const { return fieldWidth(fieldIndex(name)); }

    // navigation
    int recordCount() const; // every row the query yields, counted on the server when not all are held
    bool isEmpty() const;
    int recNo() const { return m_cur; } // 0-based, -1 when empty
    void first();
    void last();
    void next();
    void prior();
    bool moveTo(int row);
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    bool locate(const QString &field, const QVariant &value, bool caseInsensitive = false);

    // fields
    int fieldCount() const { return m_fieldNames.size(); }
    QStringList fieldNames() const { return m_fieldNames; }
    int fieldIndex(const QString &name) const;
    bool hasField(const QString &name) const { return fieldIndex(name) >= 0; }
    Field field(const QString &name); // throws DatabaseError for an unknown field
    Field field(int index) { return Field(this, index); }
    QVariant value(const QString &name) const;
    QVariant value(int row, int col) const;
    QMetaType::Type fieldType(int col) const;
    bool isNumericField(int col) const;
    bool isBooleanField(int col) const;
    void setValue(const QString &name, const QVariant &v);
    void setValueAt(int col, const QVariant &v);
    void setText(int col, const QString &text);

    // display formats per field in format-string syntax ("0.00", "#.##", "0,.00")
    void setDisplayFormat(const QString &field, const QString &format);
    QString displayFormat(int col) const { return m_formats.value(col); }
    QString displayFormat(const QString &field) const { return m_formatByName.value(field.toLower()); }
    QString displayText(int row, int col) const;

    // editing
    State state() const { return m_state; }
    void edit();
    void append();
    void post();
    void cancel();
    void deleteRecord();
    // re-runs the query and goes back to the row with the same key (or the same position)
    void refresh();
    // Re-reads one row of the update table by its key, without the rest of the query: the row held
    // is replaced, a row not held yet is added at the end, a row gone from the table is dropped.
    // The row becomes the current one; false when the table no longer has it.
    bool refreshRow(const QVariant &key);

    // detail follow: on each move of master, re-open with param = master's masterField
    void setMaster(Dataset *master, const QString &param, const QString &masterField);

    // fired on each change of current row, and after open/refresh
    std::function<void(Dataset &)> beforePost;

signals:
    void opened();
    void closed();
    void scrolled(int row);
    void rowChanged(int row);         // values of one row changed (post or setValue)
    void rowInserted(int row);
    void rowRemoved(int row);
    void reset();                     // rows replaced (open, refresh, close)
    void stateChanged();
    void rowsAboutToBeFetched(int first, int last); // a page is about to be added at the end
    void rowsFetched(int first, int last);

private:
    friend class Field;
    void setCurrent(int row);
    // declared: the engine gave the column's type from its definition, not from a value
    void addField(const QString &fname, QMetaType::Type driverType, bool declared);
    void clearFields();
    void readSqlite(sqlite3 *h, const QString &text, RowStore &into, bool defineFields);
    void readQt(const QString &text, RowStore &into, bool defineFields);
    void readInto(const QString &text, RowStore &into, bool defineFields);
    QString pageSql(qint64 offset, qint64 limit) const;
    // reads up to limit more rows (all when negative); false when no more came
    bool fetchRows(qint64 limit);
    void fetchUpTo(int row) const;
    int rowCount() const;
    void followMaster();
    void resolveUpdateTarget();
    QVariantMap boundParams() const;
    int checkField(const QString &name) const;

    Connection *m_conn;
    QString m_name;
    QString m_designSql;
    QStringList m_sql;
    QVariantMap m_params;
    QStringList m_fieldNames;
    QHash<QString, int> m_fieldIndex; // lower-case name -> index
    QVector<QMetaType::Type> m_types;
    std::unique_ptr<RowStore> m_rows;
    QHash<int, QString> m_formats;
    QHash<QString, QString> m_formatByName; // kept across opens, set before or after
    int m_cur = -1;
    bool m_eof = true;
    bool m_bof = true;
    State m_state = Inactive;
    QVector<QVariant> m_editBuffer; // copy of the row before edit
    QStringList m_checkFields;
    WriteHold *m_writeHold = nullptr;
    // fetch on demand
    bool m_onDemand = false;
    int m_firstPage = 100;
    bool m_complete = true;     // every row of the query is held
    qint64 m_dbRows = 0;        // rows of the query read so far (the next page's offset)
    mutable qint64 m_count = -1; // the query's rows, counted once while not all are held
    QString m_openSql;
    QString m_fieldsFor; // the table and text the fields were defined for
    QVariantMap m_openParams;
    QVector<bool> m_modified;
    QString m_updateTable;
    QString m_keyField;
    bool m_updateResolved = false;
    bool m_readOnly = false;
    QPointer<Dataset> m_master;
    QString m_masterParam;
    QString m_masterField;
};

// Gives a box bound to a text field (a QLineEdit, through its maxLength property) the width of
// the field's column, so that no edit takes more than the column holds on either engine.
void limitToField(QObject *edit, const Dataset &ds, const QString &field);

} // namespace mx

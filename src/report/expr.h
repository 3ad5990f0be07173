#pragma once
// Expressions inside the [brackets] of a layout's texts.
//
//   fields      RMDBDataSet1."spmc"   RMDBDataSet1.spmc   spmc (the band's own dataset)
//   variables   PAGE# (PAGE)  TOTALPAGES  DATE  TIME  LINE#  and the print's own variables
//   literals    12  3.5  'text'
//   operators   + - * /  = <> < > <= >=  and or not  ( )   ('+' joins texts)
//   functions   IIF(c,a,b) FORMATFLOAT('0.00',x) FORMATDATETIME('yyyy-mm-dd',d) TRIM(s)
//               UPPERCASE(s) LOWERCASE(s) COPY(s,start,count) LENGTH(s) STR(x) INT(x)
//               ROUND(x[,decimals]) ABS(x)
//   aggregates  SUM(x[,'band'])  COUNT(['band'])  AVG(x[,'band'])  MIN(x[,'band'])  MAX(x[,'band'])
//               over the rows of the enclosing range: a group's rows in its header and footer,
//               the page's rows in page bands, all rows in the title and summary, the rows up to
//               the current one in a data band; 'band' names a detail band to sum its rows instead.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <memory>
#include <vector>

namespace mx::report {

class DataSource;

enum class Aggregate { Sum, Count, Avg, Min, Max };

// The deepest nesting of brackets, signs, "not" and function calls an expression may have.
inline constexpr int kMaxExprDepth = 100;

class Expr;
using ExprPtr = std::shared_ptr<const Expr>;

// What an expression reads while it is evaluated.
class EvalEnv {
public:
    virtual ~EvalEnv() = default;
    // A source by name; an empty name is the current band's dataset. Null when unknown.
    virtual const DataSource *source(const QString &name) const = 0;
    // The row of a source to read now (-1: no row).
    virtual int row(const DataSource *src) const = 0;
    // A variable by upper-case name; ok=false when there is none.
    virtual QVariant variable(const QString &name, bool *ok) const = 0;
    virtual QVariant aggregate(Aggregate kind, const Expr *arg, const QString &band) const = 0;
};

class Expr {
public:
    enum Kind { Literal, Field, Name, Unary, Binary, Call, Agg };

    // Parses one expression; null with *error set when it is malformed.
    static ExprPtr parse(const QString &text, QString *error = nullptr);

    QVariant eval(const EvalEnv &env) const;

    Kind kind() const { return m_kind; }
    // Field (and a bare Name read as a field): dataset name (empty = the band's) and field.
    QString dataset() const { return m_dataset; }
    QString field() const { return m_name; }
    // Field references anywhere in the expression, as "dataset.field" (dataset may be empty).
    void collectFields(QStringList *out) const;
    bool hasAggregate() const;

    // Internals, public for the parser.
    Kind m_kind = Literal;
    QVariant m_value;
    QString m_dataset;
    QString m_name; // field, variable, function or operator (a Binary's first operator)
    // Binary: a run of one level's operators, m_ops[i] joining m_args[i] and m_args[i + 1],
    // applied left to right.
    QStringList m_ops;
    Aggregate m_agg = Aggregate::Sum;
    std::vector<ExprPtr> m_args;
    // A field's resolved source and index, cached per source pointer.
    mutable const DataSource *m_cachedSource = nullptr;
    mutable int m_cachedIndex = -1;
};

// A text of a layout split into static text and expressions.
struct TextPart {
    QString text;     // static text, or the expression's source text
    ExprPtr expr;     // null for static text or an expression that failed to parse
    QString error;    // parse error of a bracketed part (the part prints as written)
};
QVector<TextPart> splitTemplate(const QString &text);

// Number of a value (texts are parsed; empty -> 0).
double toNumber(const QVariant &v);
bool isNumeric(const QVariant &v);
// Formats a value with a format string: numbers with formatFloat ("0.00", "#.##"), dates with
// the options' date tokens (yyyy mm dd hh nn ss).
QString formatValue(const QString &format, const QVariant &v);
QString formatDateTime(const QString &format, const QDateTime &dt);

} // namespace mx::report

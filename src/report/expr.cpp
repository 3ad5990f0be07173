/*
 * Parses and evaluates the bracketed expressions of layout texts, and formats the results for
 * print. A Lexer hands out tokens on demand to a recursive-descent Parser. The Parser holds one
 * token of lookahead in m_tok and builds a tree of shared Expr nodes, where each run of operators
 * of one level becomes a single wide Binary node. The Parser counts nesting depth against
 * kMaxExprDepth. Expr::eval walks the tree and pulls fields, variables and aggregates from an
 * EvalEnv, caching each field's column index per source. splitTemplate cuts a text into static
 * pieces and parsed expressions, and formatDateTime and formatValue render values.
 */
#include "report/expr.h"

#include "data/format.h"
#include "report/datasource.h"

#include <cmath>

namespace mx::report {

namespace {

// One lexical unit: number is set only for Number, text holds the literal, the quoted name, the
// identifier or the operator spelling, and End marks exhausted input.
struct Token {
    enum Type { End, Number, String, Quoted, Ident, Op } type = End;
    QString text;
    double number = 0;
};

bool isIdentStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
// After the first character an identifier may also hold digits and '#', so PAGE# and LINE# lex as
// one Ident.
bool isIdentChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('#'); }

// Produces tokens one at a time; m_pos only moves forward.
class Lexer {
public:
    explicit Lexer(const QString &s) : m_s(s) {}

    // Fills *t and returns true, or returns false with *error set; at the end of input it keeps
    // returning true with an End token, so callers may call it again.
    bool next(Token *t, QString *error)
    {
        while (m_pos < m_s.size() && m_s[m_pos].isSpace())
            ++m_pos;
        *t = Token();
        if (m_pos >= m_s.size())
            return true;
        const QChar c = m_s[m_pos];
        // A number starts with a digit, or with '.' followed by a digit, so ".5" is a number while
        // a lone '.' stays the dataset/field separator.
        if (c.isDigit() || (c == QLatin1Char('.') && m_pos + 1 < m_s.size() && m_s[m_pos + 1].isDigit())) {
            int start = m_pos;
            while (m_pos < m_s.size() && (m_s[m_pos].isDigit() || m_s[m_pos] == QLatin1Char('.')))
                ++m_pos;
            bool ok = false;
            t->type = Token::Number;
            t->text = m_s.mid(start, m_pos - start);
            t->number = t->text.toDouble(&ok);
            if (!ok) {
                *error = QStringLiteral("数字格式错误: %1").arg(t->text);
                return false;
            }
            return true;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // 'text' is a literal, "name" a quoted field name; a doubled quote stands for itself
            const QChar q = c;
            ++m_pos;
            QString v;
            for (;;) {
                if (m_pos >= m_s.size()) {
                    *error = QStringLiteral("缺少结束引号");
                    return false;
                }
                if (m_s[m_pos] == q) {
                    // A doubled quote inside the same kind of quote adds one quote character, e.g.
                    // 'it''s' yields it's.
                    if (m_pos + 1 < m_s.size() && m_s[m_pos + 1] == q) {
                        v += q;
                        m_pos += 2;
                        continue;
                    }
                    ++m_pos;
                    break;
                }
                v += m_s[m_pos++];
            }
            // Single quotes give a String literal, double quotes a Quoted field name that primary
            // and identifier turn into a Field.
            t->type = q == QLatin1Char('\'') ? Token::String : Token::Quoted;
            t->text = v;
            return true;
        }
        if (isIdentStart(c)) {
            int start = m_pos;
            while (m_pos < m_s.size() && isIdentChar(m_s[m_pos]))
                ++m_pos;
            t->type = Token::Ident;
            t->text = m_s.mid(start, m_pos - start);
            return true;
        }
        // Two-character operators are tried before single ones, so "<=" is not read as '<'
        // followed by '='.
        static const char *const two[] = {"<>", "<=", ">="};
        for (const char *op : two) {
            if (m_s.mid(m_pos, 2) == QLatin1String(op)) {
                t->type = Token::Op;
                t->text = QLatin1String(op);
                m_pos += 2;
                return true;
            }
        }
        // A '.' reaching this point is the dataset/field separator, because a '.' before a digit
        // was already read as a number.
        if (QStringLiteral("+-*/=<>(),.").contains(c)) {
            t->type = Token::Op;
            t->text = c;
            ++m_pos;
            return true;
        }
        *error = QStringLiteral("无法识别的字符: %1").arg(c);
        return false;
    }

private:
    // Only a reference is kept, so the lexed string must outlive the Lexer; Expr::parse keeps its
    // argument alive for the whole temporary Parser.
    const QString &m_s;
    int m_pos = 0;
};

// Builds a mutable node that the parser fills in before it is stored as a const ExprPtr.
std::shared_ptr<Expr> node(Expr::Kind k)
{
    auto e = std::make_shared<Expr>();
    e->m_kind = k;
    return e;
}

// Precedence from lowest to highest: or, and, not, one comparison, + and -, * and /, signs, then
// primaries. Each rule starts with m_tok on its first token and returns with m_tok on the first
// token it did not consume. A rule that fails returns null and leaves its message in m_error,
// which parse reports.
class Parser {
public:
    explicit Parser(const QString &s) : m_lex(s) {}

    // After the whole expression the next token must be End, so "1 2" fails with a
    // trailing-content message naming "2".
    ExprPtr parse(QString *error)
    {
        if (!advance())
            return fail(error);
        ExprPtr e = orExpr();
        if (!e)
            return fail(error);
        if (m_tok.type != Token::End) {
            m_error = QStringLiteral("多余的内容: %1").arg(m_tok.text);
            return fail(error);
        }
        return e;
    }

private:
    ExprPtr fail(QString *error)
    {
        // A generic message is used when no rule left one.
        if (error)
            *error = m_error.isEmpty() ? QStringLiteral("表达式错误") : m_error;
        return nullptr;
    }
    bool advance() { return m_lex.next(&m_tok, &m_error); }
    bool isOp(const char *op) const { return m_tok.type == Token::Op && m_tok.text == QLatin1String(op); }
    bool isWord(const char *w) const
    {
        // Keywords match case-insensitively and only as Ident tokens, so a quoted "and" stays a
        // field name.
        return m_tok.type == Token::Ident && m_tok.text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
    }

    // Builds the two-operand node of a comparison; m_ops is filled too, so eval's chain loop
    // handles it like a one-operator chain.
    ExprPtr binary(const QString &op, ExprPtr l, ExprPtr r)
    {
        auto e = node(Expr::Binary);
        e->m_name = op;
        e->m_args = {std::move(l), std::move(r)};
        e->m_ops = {op};
        return e;
    }

    // Nesting (brackets, signs, not, function arguments) is limited, so that a layout cannot
    // exhaust the stack of the parser, of the evaluation or of the tree's destruction.
    bool enter()
    {
        // The counter is raised even when the limit is exceeded, because the matching decrement in
        // Nest's destructor or in unary always runs.
        if (++m_depth > kMaxExprDepth) {
            m_error = QStringLiteral("表达式嵌套过深(最多%1层)").arg(kMaxExprDepth);
            return false;
        }
        return true;
    }
    // Scope guard: raises the depth on construction and always lowers it again on destruction,
    // whether ok is true or false.
    struct Nest {
        Parser &p;
        bool ok;
        explicit Nest(Parser &p) : p(p), ok(p.enter()) {}
        ~Nest() { --p.m_depth; }
    };

    // A run of operators of one level (a + b - c + ...) is read in a loop into one node whose
    // operands are applied left to right: a sum of many terms is a wide node, never a deep one.
    template <typename Next, typename IsOp>
    ExprPtr chain(Next next, IsOp isChainOp)
    {
        // next is a pointer to the rule of the next-higher precedence, called on this parser.
        ExprPtr first = (this->*next)();
        // A lone operand with no operator of this level after it is returned unwrapped.
        if (!first || !isChainOp())
            return first;
        std::vector<ExprPtr> args{first};
        QStringList ops;
        while (isChainOp()) {
            // Word operators are lower-cased so that "AND" and "and" match the strings eval
            // compares against; symbols are kept as they are.
            const QString o = m_tok.type == Token::Ident ? m_tok.text.toLower() : m_tok.text;
            if (!advance())
                return nullptr;
            ExprPtr r = (this->*next)();
            if (!r)
                return nullptr;
            args.push_back(std::move(r));
            ops << o;
        }
        // For "a - b + c" this gives args {a, b, c} and ops {"-", "+"}, evaluated as (a - b) + c;
        // m_name holds the first operator, "-".
        auto e = node(Expr::Binary);
        e->m_name = ops.first();
        e->m_ops = ops;
        e->m_args = std::move(args);
        return e;
    }

    ExprPtr orExpr()
    {
        return chain(&Parser::andExpr, [this] { return isWord("or"); });
    }
    ExprPtr andExpr()
    {
        return chain(&Parser::notExpr, [this] { return isWord("and"); });
    }
    // Each "not" recurses and counts as one nesting level, so a long run of "not not ..." stops at
    // kMaxExprDepth.
    ExprPtr notExpr()
    {
        if (isWord("not")) {
            Nest nest(*this);
            if (!nest.ok || !advance())
                return nullptr;
            ExprPtr a = notExpr();
            if (!a)
                return nullptr;
            auto e = node(Expr::Unary);
            e->m_name = QStringLiteral("not");
            e->m_args = {a};
            return e;
        }
        return cmpExpr();
    }
    // Reads at most one comparison: in "a < b < c" the second '<' is left unconsumed, and the
    // expression is then rejected.
    ExprPtr cmpExpr()
    {
        ExprPtr l = addExpr();
        if (!l)
            return nullptr;
        // The lexer already produced whole two-character operators, so each exact match here is
        // unambiguous and the order does not matter.
        for (const char *op : {"=", "<>", "<", ">", "<=", ">="}) {
            if (isOp(op)) {
                const QString o = m_tok.text;
                if (!advance())
                    return nullptr;
                ExprPtr r = addExpr();
                return r ? binary(o, l, r) : nullptr;
            }
        }
        return l;
    }
    ExprPtr addExpr()
    {
        return chain(&Parser::mulExpr, [this] { return isOp("+") || isOp("-"); });
    }
    ExprPtr mulExpr()
    {
        return chain(&Parser::unary, [this] { return isOp("*") || isOp("/"); });
    }
    ExprPtr unary()
    {
        // the signs are read in a loop; each still counts as one level of nesting
        QStringList signs;
        // Counts the levels this call added, so every exit path gives back exactly that many.
        int entered = 0;
        while (isOp("-") || isOp("+")) {
            if (!enter()) {
                // The failed enter() had already raised the counter for this sign, hence the extra
                // one.
                m_depth -= entered + 1;
                return nullptr;
            }
            ++entered;
            signs << m_tok.text;
            if (!advance()) {
                m_depth -= entered;
                return nullptr;
            }
        }
        ExprPtr a = primary();
        // The signs' levels are released once the operand is read; primary balances its own
        // nesting.
        m_depth -= entered;
        if (!a)
            return nullptr;
        // Iterating in reverse wraps the sign nearest the operand first: "-+x" becomes Unary "-"
        // over Unary "+" over x.
        for (auto it = signs.crbegin(); it != signs.crend(); ++it) {
            auto e = node(Expr::Unary);
            e->m_name = *it;
            e->m_args = {a};
            a = e;
        }
        return a;
    }
    ExprPtr primary()
    {
        switch (m_tok.type) {
        case Token::Number: {
            auto e = node(Expr::Literal);
            e->m_value = m_tok.number;
            // A literal is complete only once the next token lexes, so a lexing error just after a
            // literal fails the whole parse.
            return advance() ? e : nullptr;
        }
        case Token::String: {
            auto e = node(Expr::Literal);
            e->m_value = m_tok.text;
            return advance() ? e : nullptr;
        }
        case Token::Quoted: { // "field" of the band's dataset
            auto e = node(Expr::Field);
            e->m_name = m_tok.text;
            return advance() ? e : nullptr;
        }
        case Token::Ident:
            return identifier();
        case Token::Op:
            // Parentheses add no node; the inner tree is returned as it is, and only the depth
            // counts them.
            if (isOp("(")) {
                Nest nest(*this);
                if (!nest.ok || !advance())
                    return nullptr;
                ExprPtr e = orExpr();
                if (!e)
                    return nullptr;
                if (!isOp(")")) {
                    m_error = QStringLiteral("缺少右括号");
                    return nullptr;
                }
                return advance() ? e : nullptr;
            }
            m_error = QStringLiteral("意外的符号: %1").arg(m_tok.text);
            return nullptr;
        case Token::End:
            m_error = QStringLiteral("表达式不完整");
            return nullptr;
        }
        return nullptr;
    }
    // An identifier takes one of three shapes: name(args) is a function or aggregate call,
    // name.field or name."field" is a field of that dataset, and anything else is a bare Name. At
    // evaluation a bare Name is tried as a variable first and then as a field of the band's
    // dataset.
    ExprPtr identifier()
    {
        const QString name = m_tok.text;
        if (!advance())
            return nullptr;
        if (isOp("(")) {
            Nest nest(*this);
            if (!nest.ok || !advance())
                return nullptr;
            std::vector<ExprPtr> args;
            // An empty argument list is accepted here; call() decides whether the function allows
            // it.
            if (!isOp(")")) {
                for (;;) {
                    ExprPtr a = orExpr();
                    if (!a)
                        return nullptr;
                    args.push_back(a);
                    if (isOp(","))  {
                        if (!advance())
                            return nullptr;
                        continue;
                    }
                    break;
                }
            }
            if (!isOp(")")) {
                m_error = QStringLiteral("缺少右括号");
                return nullptr;
            }
            if (!advance())
                return nullptr;
            return call(name, std::move(args));
        }
        if (isOp(".")) {
            if (!advance())
                return nullptr;
            if (m_tok.type != Token::Ident && m_tok.type != Token::Quoted) {
                m_error = QStringLiteral("缺少字段名");
                return nullptr;
            }
            auto e = node(Expr::Field);
            e->m_dataset = name;
            e->m_name = m_tok.text;
            return advance() ? e : nullptr;
        }
        auto e = node(Expr::Name);
        e->m_name = name;
        return e;
    }
    // Function names are upper-cased, so matching is case-insensitive. Aggregates become Agg
    // nodes, and only the non-COUNT ones require at least one argument. Every other function must
    // appear in the arity table with an argument count in its range.
    ExprPtr call(const QString &name, std::vector<ExprPtr> args)
    {
        const QString up = name.toUpper();
        static const QHash<QString, Aggregate> aggs{{"SUM", Aggregate::Sum},
                                                    {"COUNT", Aggregate::Count},
                                                    {"AVG", Aggregate::Avg},
                                                    {"MIN", Aggregate::Min},
                                                    {"MAX", Aggregate::Max}};
        auto e = node(Expr::Call);
        e->m_name = up;
        if (aggs.contains(up)) {
            e->m_kind = Expr::Agg;
            e->m_agg = aggs.value(up);
            // COUNT('band') names the band only; the others take the value first
            if (e->m_agg != Aggregate::Count && args.empty()) {
                m_error = QStringLiteral("%1缺少参数").arg(up);
                return nullptr;
            }
            e->m_args = std::move(args);
            return e;
        }
        // Each entry gives the minimum and maximum argument count, e.g. COPY takes 2 or 3 and
        // ROUND 1 or 2.
        static const QHash<QString, QPair<int, int>> arity{
            {"IIF", {3, 3}},      {"FORMATFLOAT", {2, 2}}, {"FORMATDATETIME", {2, 2}}, {"TRIM", {1, 1}},
            {"UPPERCASE", {1, 1}}, {"LOWERCASE", {1, 1}},   {"COPY", {2, 3}},           {"LENGTH", {1, 1}},
            {"STR", {1, 1}},       {"INT", {1, 1}},         {"ROUND", {1, 2}},          {"ABS", {1, 1}}};
        if (!arity.contains(up)) {
            m_error = QStringLiteral("未知的函数: %1").arg(name);
            return nullptr;
        }
        const auto [lo, hi] = arity.value(up);
        if (int(args.size()) < lo || int(args.size()) > hi) {
            m_error = QStringLiteral("%1的参数个数不对").arg(up);
            return nullptr;
        }
        e->m_args = std::move(args);
        return e;
    }

    Lexer m_lex;
    Token m_tok;
    QString m_error;
    int m_depth = 0;
};

QString text(const QVariant &v) { return defaultText(v); }

// Two numeric values, with bool counting as numeric, compare by value, and two date-times compare
// chronologically. Any other pair, including a number against a text, compares the two text forms.
int compare(const QVariant &a, const QVariant &b)
{
    if (isNumeric(a) && isNumeric(b)) {
        const double x = toNumber(a), y = toNumber(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (a.typeId() == QMetaType::QDateTime && b.typeId() == QMetaType::QDateTime) {
        const QDateTime x = a.toDateTime(), y = b.toDateTime();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // QString::compare here is case-sensitive and orders by UTF-16 code units.
    return text(a).compare(text(b));
}

// Handles the four arithmetic operators; any other name is treated as a comparison, and a name
// that matches none of the listed comparisons is handled as ">=".
QVariant applyBinary(const QString &name, const QVariant &a, const QVariant &b)
{
    const QChar op = name[0];
    if (name.size() == 1 && QStringLiteral("+-*/").contains(op)) {
        // A null counts as a number here, so null + 5 gives 5, while 'a' + 5 joins the two texts.
        const bool numA = isNumeric(a) || a.isNull(), numB = isNumeric(b) || b.isNull();
        // Only '+' joins texts; '-', '*' and '/' always convert through toNumber, so '7' - 2 gives
        // 5.
        if (op == QLatin1Char('+') && !(numA && numB))
            return text(a) + text(b);
        const double x = toNumber(a), y = toNumber(b);
        switch (op.unicode()) {
        case '+':
            return x + y;
        case '-':
            return x - y;
        case '*':
            return x * y;
        default:
            return y == 0 ? 0.0 : x / y; // a print shows 0 rather than failing on an empty divisor
        }
    }
    const int c = compare(a, b);
    if (name == QLatin1String("="))
        return c == 0;
    if (name == QLatin1String("<>"))
        return c != 0;
    if (name == QLatin1String("<"))
        return c < 0;
    if (name == QLatin1String(">"))
        return c > 0;
    if (name == QLatin1String("<="))
        return c <= 0;
    return c >= 0;
}

} // namespace

// Decided by the stored type only: a text holding "12" is not numeric, which matters for '+' and
// for compare.
bool isNumeric(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

// Invalid and null values give 0, and numeric types convert directly. Anything else is parsed from
// its trimmed text, and unparsable text gives 0; e.g. " 3.5 " gives 3.5 and "abc" gives 0.
double toNumber(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return 0;
    if (isNumeric(v))
        return v.toDouble();
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    return ok ? d : 0;
}

ExprPtr Expr::parse(const QString &text, QString *error) { return Parser(text).parse(error); }

QVariant Expr::eval(const EvalEnv &env) const
{
    switch (m_kind) {
    case Literal:
        return m_value;
    case Name: {
        bool ok = false;
        // Variables are looked up by upper-case name, so "page#" and "PAGE#" find the same
        // variable.
        QVariant v = env.variable(m_name.toUpper(), &ok);
        if (ok)
            return v;
        // A bare name that is not a variable falls through and is read as a field; its m_dataset
        // is empty, which selects the current band's dataset.
        [[fallthrough]];
    }
    case Field: {
        const DataSource *src = env.source(m_dataset);
        if (!src)
            return {};
        // The node is shared and const, so the mutable cache holds the index resolved for the last
        // source seen, and fieldIndex runs again only when the source pointer changes.
        if (src != m_cachedSource) {
            m_cachedSource = src;
            m_cachedIndex = src->fieldIndex(m_name);
        }
        if (m_cachedIndex < 0)
            return {};
        return src->value(env.row(src), m_cachedIndex);
    }
    case Unary: {
        const QVariant a = m_args[0]->eval(env);
        if (m_name == QLatin1String("not"))
            return !(isNumeric(a) ? toNumber(a) != 0 : !text(a).isEmpty());
        // A '+' sign still converts to a number, so +'3' gives 3.
        return m_name == QLatin1String("-") ? -toNumber(a) : toNumber(a);
    }
    case Binary: {
        QVariant acc = m_args[0]->eval(env);
        const int n = int(m_args.size());
        for (int i = 1; i < n; ++i) {
            // Takes the operator joining this operand to the one before it, and falls back to
            // m_name when m_ops has no entry for that position.
            const QString &op = i - 1 < m_ops.size() ? m_ops[i - 1] : m_name;
            if (op == QLatin1String("and") || op == QLatin1String("or")) {
                // Short-circuits: once the accumulated value decides the result, the right operand
                // is not evaluated. Otherwise the result is the truth of the right operand. Truth
                // here is toNumber(...) != 0, so a non-numeric text counts as false.
                const bool x = toNumber(acc) != 0;
                if (op == QLatin1String("and") && !x)
                    acc = false;
                else if (op == QLatin1String("or") && x)
                    acc = true;
                else
                    acc = toNumber(m_args[i]->eval(env)) != 0;
                continue;
            }
            acc = applyBinary(op, acc, m_args[i]->eval(env));
        }
        return acc;
    }
    case Call: {
        // Each arg() call evaluates its argument again, so IIF evaluates only the branch it
        // returns.
        auto arg = [&](int i) { return m_args[i]->eval(env); };
        if (m_name == QLatin1String("IIF"))
            return toNumber(arg(0)) != 0 ? arg(1) : arg(2);
        if (m_name == QLatin1String("FORMATFLOAT"))
            return formatFloat(text(arg(0)), toNumber(arg(1)));
        if (m_name == QLatin1String("FORMATDATETIME"))
            return formatDateTime(text(arg(0)), arg(1).toDateTime());
        if (m_name == QLatin1String("TRIM"))
            return text(arg(0)).trimmed();
        if (m_name == QLatin1String("UPPERCASE"))
            return text(arg(0)).toUpper();
        if (m_name == QLatin1String("LOWERCASE"))
            return text(arg(0)).toLower();
        if (m_name == QLatin1String("COPY")) {
            const QString s = text(arg(0));
            // COPY's start is 1-based and raised to at least 1, and a negative count becomes 0;
            // e.g. COPY('abcdef', 2, 3) takes mid(1, 3), giving "bcd".
            const int start = qMax(1, int(toNumber(arg(1))));
            return m_args.size() > 2 ? s.mid(start - 1, qMax(0, int(toNumber(arg(2))))) : s.mid(start - 1);
        }
        // The length is returned as a double, so it takes part in arithmetic as a number.
        if (m_name == QLatin1String("LENGTH"))
            return double(text(arg(0)).size());
        if (m_name == QLatin1String("STR"))
            return text(arg(0));
        // Truncates toward zero: INT(-2.7) gives -2.
        if (m_name == QLatin1String("INT"))
            return std::trunc(toNumber(arg(0)));
        if (m_name == QLatin1String("ABS"))
            return std::fabs(toNumber(arg(0)));
        if (m_name == QLatin1String("ROUND")) {
            // The second argument is a count of decimals, and a negative count rounds to tens,
            // hundreds and so on. Halves round away from zero, so ROUND(-2.5) gives -3.
            const double p = std::pow(10.0, m_args.size() > 1 ? int(toNumber(arg(1))) : 0);
            return std::round(toNumber(arg(0)) * p) / p;
        }
        // Reached only for a Call name without a branch above, which the parser's arity table
        // already rejects.
        return {};
    }
    case Agg: {
        // the band argument is the last text literal: SUM(x,'band') or COUNT('band')
        const Expr *value = nullptr;
        QString band;
        // COUNT takes its band from its only argument and passes no value expression. The other
        // aggregates pass their first argument unevaluated, and the environment evaluates it once
        // per row.
        if (m_agg == Aggregate::Count) {
            if (!m_args.empty())
                band = text(m_args[0]->eval(env));
        } else {
            // call() guarantees that a non-COUNT aggregate has at least one argument.
            value = m_args[0].get();
            if (m_args.size() > 1)
                band = text(m_args[1]->eval(env));
        }
        return env.aggregate(m_agg, value, band);
    }
    }
    return {};
}

// Name nodes are included because they may resolve to fields, so a variable such as PAGE# also
// appears, as ".PAGE#". Entries are appended in tree order with duplicates kept.
void Expr::collectFields(QStringList *out) const
{
    if (m_kind == Field || m_kind == Name)
        out->append(m_dataset + QLatin1Char('.') + m_name);
    for (const auto &a : m_args)
        a->collectFields(out);
}

// Searches depth-first and stops at the first Agg node found.
bool Expr::hasAggregate() const
{
    if (m_kind == Agg)
        return true;
    for (const auto &a : m_args)
        if (a->hasAggregate())
            return true;
    return false;
}

// Splits a text at its top-level brackets, e.g. "a[1+2]b" gives the static "a", the expression
// part "1+2" and the static "b". Adjacent plain characters merge into one static part.
QVector<TextPart> splitTemplate(const QString &s)
{
    QVector<TextPart> parts;
    QString literal;
    int i = 0;
    while (i < s.size()) {
        if (s[i] != QLatin1Char('[')) {
            literal += s[i++];
            continue;
        }
        // find the matching ']' (nested brackets and quoted texts skipped)
        int depth = 0, j = i;
        QChar quote;
        for (; j < s.size(); ++j) {
            const QChar c = s[j];
            // Inside quotes, brackets are ignored, so "['a]b']" is one expression. A doubled quote
            // closes and reopens the quote, which keeps the scan in step with the lexer.
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
                continue;
            }
            if (c == QLatin1Char('\'') || c == QLatin1Char('"'))
                quote = c;
            else if (c == QLatin1Char('['))
                ++depth;
            else if (c == QLatin1Char(']') && --depth == 0)
                break;
        }
        // E.g. "a[b" has no closing bracket and stays the single static part "a[b".
        if (j >= s.size()) { // no closing bracket: the rest is plain text
            literal += s.mid(i);
            break;
        }
        if (!literal.isEmpty()) {
            parts.append({literal, nullptr, {}});
            literal.clear();
        }
        const QString inner = s.mid(i + 1, j - i - 1);
        TextPart p;
        p.text = inner;
        p.expr = Expr::parse(inner, &p.error);
        // A part that fails to parse keeps its error and its full bracketed source, brackets
        // included, so it prints as written.
        if (!p.expr)
            p.text = s.mid(i, j - i + 1);
        parts.append(p);
        i = j + 1;
    }
    if (!literal.isEmpty())
        parts.append({literal, nullptr, {}});
    return parts;
}

// Tokens are matched case-insensitively, and the length of each run of letters picks the width.
// Quoted text is copied without its quotes, and any other character is copied as it is. An invalid
// date-time gives an empty text.
QString formatDateTime(const QString &format, const QDateTime &dt)
{
    if (!dt.isValid())
        return {};
    QString out;
    bool afterHour = false;
    int i = 0;
    // Counts the consecutive characters from i that equal c case-insensitively; the loop then
    // skips that many.
    auto run = [&](QChar c) {
        int n = 0;
        while (i + n < format.size() && format[i + n].toLower() == c)
            ++n;
        return n;
    };
    while (i < format.size()) {
        const QChar c = format[i].toLower();
        if (format[i] == QLatin1Char('\'') || format[i] == QLatin1Char('"')) {
            const QChar q = format[i];
            int j = format.indexOf(q, i + 1);
            // An unterminated quote copies the rest of the format.
            if (j < 0)
                j = format.size();
            out += format.mid(i + 1, j - i - 1);
            i = j + 1;
            continue;
        }
        int n = 0;
        switch (c.unicode()) {
        case 'y':
            n = run(c);
            // Three or more y's print the full year; one or two print the last two digits
            // zero-padded, so a year ending in 07 prints as 07.
            out += n >= 3 ? QString::number(dt.date().year())
                          : QStringLiteral("%1").arg(dt.date().year() % 100, 2, 10, QLatin1Char('0'));
            afterHour = false;
            break;
        case 'm':
            n = run(c);
            // Up to two m's right after an hour token, with only ':' or spaces in between, print
            // minutes. Otherwise the m's print the month, padded to at most two digits, so "m"
            // gives an unpadded month and "mm" a two-digit one.
            if (afterHour && n <= 2) // "hh:mm" means minutes, as the options' formats use it
                out += QStringLiteral("%1").arg(dt.time().minute(), n, 10, QLatin1Char('0'));
            else
                out += QStringLiteral("%1").arg(dt.date().month(), qMin(n, 2), 10, QLatin1Char('0'));
            afterHour = false;
            break;
        case 'd':
            n = run(c);
            // The run length, capped at 2, is the field width: "d" prints the day unpadded, while
            // "dd" and longer runs print two digits.
            out += QStringLiteral("%1").arg(dt.date().day(), qMin(n, 2), 10, QLatin1Char('0'));
            afterHour = false;
            break;
        case 'h':
            n = run(c);
            out += QStringLiteral("%1").arg(dt.time().hour(), qMin(n, 2), 10, QLatin1Char('0'));
            // The flag set here survives ':' and whitespace, and n and s leave it unchanged. It is
            // cleared by y, m, d and any other character.
            afterHour = true;
            break;
        case 'n':
            n = run(c);
            out += QStringLiteral("%1").arg(dt.time().minute(), qMin(n, 2), 10, QLatin1Char('0'));
            break;
        case 's':
            n = run(c);
            out += QStringLiteral("%1").arg(dt.time().second(), qMin(n, 2), 10, QLatin1Char('0'));
            break;
        default:
            out += format[i];
            n = 1;
            if (c != QLatin1Char(':') && !c.isSpace())
                afterHour = false;
        }
        i += n;
    }
    return out;
}

// Invalid or null values give an empty text, and an empty format gives the default text. Bools are
// kept out of number formatting, and a QDate is formatted through its conversion to a date-time.
QString formatValue(const QString &format, const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return {};
    if (format.isEmpty())
        return defaultText(v);
    if (isNumeric(v) && v.typeId() != QMetaType::Bool)
        return formatFloat(format, v.toDouble());
    if (v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate)
        return formatDateTime(format, v.toDateTime());
    return defaultText(v);
}

} // namespace mx::report

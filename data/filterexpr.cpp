/*
 * Turns a filter text into a FilterNode tree, and such a tree into an SQL condition. ParseFilter
 * lets tokenize split the whole text, then Parser walks the tokens by recursive descent, looks the
 * fields up in the TableDef and gives each value its field's type. FilterToSql works from the tree
 * alone, since a compare node carries its field, type and link names, and hands compares to
 * compareSql or linkedCompareSql. Values join params in the same walk that writes the question
 * marks, so the two must keep one order.
 */
#include "filterexpr.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTime>

namespace {

// Deep enough for any real filter, shallow enough that a hostile text of brackets cannot
// exhaust the stack.
constexpr int MaxDepth = 64;

enum class Tok { End, Name, Number, Text, LParen, RParen, Op, And, Or, Not, True, False };

struct Token {
    Tok kind = Tok::End;
    QString text;        // name, number as written, text without quotes, operator
    int pos = 0;         // 1-based character position, for the error text
};

bool isNameStart(QChar c) { return c.isLetter() || c == u'_'; }
bool isNamePart(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

bool tokenize(const QString &s, std::vector<Token> &out, QString &error)
{
    int i = 0;
    const int n = int(s.size());
    while (i < n) {
        const QChar c = s[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        Token t;
        t.pos = i + 1;
        if (c == u'(' || c == u')') {
            t.kind = c == u'(' ? Tok::LParen : Tok::RParen;
            ++i;
        } else if (c == u'=' || c == u'<' || c == u'>') {
            t.kind = Tok::Op;
            t.text = c;
            ++i;
            // The longer operator wins, so '<=' is one token. '=<' becomes '=' and '<', which
            // compare then refuses because it wants a value after the first.
            if (i < n && c == u'<' && (s[i] == u'>' || s[i] == u'='))
                t.text += s[i++];
            else if (i < n && c == u'>' && s[i] == u'=')
                t.text += s[i++];
        } else if (c == u'\'') {
            t.kind = Tok::Text;
            ++i;
            bool closed = false;
            // A doubled quote stands for one quote and does not end the text: 'Per''s' gives
            // Per's, while '' on its own gives an empty text.
            while (i < n) {
                if (s[i] == u'\'') {
                    if (i + 1 < n && s[i + 1] == u'\'') {
                        t.text += u'\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                t.text += s[i++];
            }
            if (!closed) {
                error = QStringLiteral("Tekst uten avsluttende ' fra posisjon %1").arg(t.pos);
                return false;
            }
        } else if (c == u'[') {
            // Keywords are not looked for between brackets, so [AND] is a field name and not the
            // joiner.
            t.kind = Tok::Name;
            ++i;
            const int close = int(s.indexOf(u']', i));
            if (close < 0) {
                error = QStringLiteral("Feltnavn uten avsluttende ] fra posisjon %1").arg(t.pos);
                return false;
            }
            t.text = s.mid(i, close - i).trimmed();
            i = close + 1;
            if (t.text.isEmpty()) {
                error = QStringLiteral("Tomt feltnavn i posisjon %1").arg(t.pos);
                return false;
            }
        } else if (c.isDigit() || ((c == u'-' || c == u'+' || c == u'.') && i + 1 < n
                                   && (s[i + 1].isDigit() || (s[i + 1] == u'.' && c != u'.')))) {
            // A number: optional sign, digits, optional fraction and exponent.
            static const QRegularExpression number(
                QStringLiteral("[-+]?(\\d+\\.?\\d*|\\.\\d+)([eE][-+]?\\d+)?"));
            // Anchored at i, so that the match starts here and not at some later number. A sign
            // followed by a dot gets this far before a digit has been seen, so '-.x' fails here.
            const auto m = number.match(s, i, QRegularExpression::NormalMatch,
                                        QRegularExpression::AnchorAtOffsetMatchOption);
            if (!m.hasMatch()) {
                error = QStringLiteral("Ugyldig tall i posisjon %1").arg(t.pos);
                return false;
            }
            t.kind = Tok::Number;
            t.text = m.captured(0);
            i += int(m.capturedLength());
            // '12abc' is refused as a whole instead of becoming 12 and a name. '1e' ends here too:
            // an exponent needs a digit, so only the 1 matches and the e is left over.
            if (i < n && isNamePart(s[i])) {
                error = QStringLiteral("Ugyldig tall i posisjon %1").arg(t.pos);
                return false;
            }
        } else if (isNameStart(c)) {
            const int start = i;
            while (i < n && isNamePart(s[i]))
                ++i;
            t.text = s.mid(start, i - start);
            const QString up = t.text.toUpper();
            if (up == u"AND")
                t.kind = Tok::And;
            else if (up == u"OR")
                t.kind = Tok::Or;
            else if (up == u"NOT")
                t.kind = Tok::Not;
            else if (up == u"TRUE")
                t.kind = Tok::True;
            else if (up == u"FALSE")
                t.kind = Tok::False;
            else
                t.kind = Tok::Name;
        } else {
            error = QStringLiteral("Ugyldig tegn '%1' i posisjon %2").arg(c).arg(t.pos);
            return false;
        }
        out.push_back(t);
    }
    // Parser stops at this token rather than at the vector's end. Its position is one past the
    // text: 'A=' reports the missing value at position 3.
    Token end;
    end.pos = n + 1;
    out.push_back(end);
    return true;
}

// literal sends these types to parseNumber. A new field type has to be added here or to the switch
// in literal, or the default case there refuses its values.
bool isNumeric(FieldType t)
{
    switch (t) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::Word:
    case FieldType::AutoInc:
    case FieldType::Float:
    case FieldType::Currency:
        return true;
    default:
        return false;
    }
}

// dd.mm.yyyy with an optional time of day; one-digit day and month are accepted as typed.
bool parseDateTime(const QString &text, QDateTime &out, bool &hasTime)
{
    static const QRegularExpression re(QStringLiteral(
        "^\\s*(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4})(?:\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?\\s*$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return false;
    // The pattern checks only the digits. The calendar check comes here, so 31.02.2011 matches and
    // is still refused.
    const QDate d(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    if (!d.isValid())
        return false;
    hasTime = m.hasCaptured(4) && !m.captured(4).isEmpty();
    QTime t(0, 0);
    if (hasTime) {
        t = QTime(m.captured(4).toInt(), m.captured(5).toInt(),
                  m.captured(6).isEmpty() ? 0 : m.captured(6).toInt());
        if (!t.isValid())
            return false;
    }
    out = QDateTime(d, t);
    return true;
}

bool parseTime(const QString &text, QTime &out)
{
    static const QRegularExpression re(
        QStringLiteral("^\\s*(\\d{1,2}):(\\d{2})(?::(\\d{2}))?\\s*$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return false;
    out = QTime(m.captured(1).toInt(), m.captured(2).toInt(),
                m.captured(3).isEmpty() ? 0 : m.captured(3).toInt());
    return out.isValid();
}

bool parseNumber(const QString &text, QVariant &out)
{
    bool ok = false;
    const QString t = text.trimmed();
    // Whole numbers stay qlonglong, which keeps digits that a double would lose above 2^53. One
    // too large for 64 bits fails here and is tried as a double below.
    if (!t.contains(u'.') && !t.contains(u'e') && !t.contains(u'E')) {
        const qlonglong v = t.toLongLong(&ok);
        if (ok) {
            out = v;
            return true;
        }
    }
    const double d = t.toDouble(&ok);
    if (!ok || !qIsFinite(d))
        return false;
    out = d;
    return true;
}

// The grammar methods take the tokens they understand and leave m_at on the next one. A method
// that fails sets m_error and returns false, and its callers return at once, so the first error is
// the one reported.
class Parser {
public:
    Parser(const std::vector<Token> &toks, const TableDef &def) : m_toks(toks), m_def(def) {}

    bool parse(FilterNode &out, QString &error)
    {
        if (!expr(out, 0))
            return fail(error);
        // A complete expression may still leave tokens behind: 'A=1 B=2' stops at B, which is an
        // error and not a second condition.
        if (peek().kind != Tok::End) {
            m_error = QStringLiteral("Uventet '%1' i posisjon %2").arg(describe(peek())).arg(peek().pos);
            return fail(error);
        }
        return true;
    }

private:
    const Token &peek() const { return m_toks[m_at]; }
    // Must not be called on End, or the next peek would read past the vector. The callers keep to
    // this by testing the token's kind first.
    const Token &take() { return m_toks[m_at++]; }

    bool fail(QString &error)
    {
        error = m_error;
        return false;
    }

    static QString describe(const Token &t)
    {
        switch (t.kind) {
        case Tok::End: return QStringLiteral("slutt");
        case Tok::LParen: return QStringLiteral("(");
        case Tok::RParen: return QStringLiteral(")");
        case Tok::Text: return QStringLiteral("'") + t.text + QStringLiteral("'");
        default: return t.text;
        }
    }

    // Names the token at m_at as the one found, so it has to be called before that token is taken.
    bool unexpected(const QString &wanted)
    {
        m_error = QStringLiteral("Ventet %1, fant '%2' i posisjon %3")
                      .arg(wanted, describe(peek()))
                      .arg(peek().pos);
        return false;
    }

    // One level of precedence: reads operands through the next level down for as long as joiner
    // stands between them. A single operand is passed up without a wrapper, so parsed And and Or
    // nodes have at least two children. 'A=1 OR B=2 AND C=3' gives an Or of A and an And of B and
    // C.
    bool chain(FilterNode &out, int depth, Tok joiner, FilterNode::Kind kind,
               bool (Parser::*operand)(FilterNode &, int))
    {
        FilterNode first;
        if (!(this->*operand)(first, depth))
            return false;
        if (peek().kind != joiner) {
            out = std::move(first);
            return true;
        }
        FilterNode node;
        node.kind = kind;
        node.children.push_back(std::move(first));
        while (peek().kind == joiner) {
            take();
            FilterNode next;
            if (!(this->*operand)(next, depth))
                return false;
            node.children.push_back(std::move(next));
        }
        out = std::move(node);
        return true;
    }

    bool expr(FilterNode &out, int depth)
    {
        // Brackets and NOTs count together, operands in a row do not: 64 brackets inside one
        // another pass and the 65th is refused. This limits the depth of the tree, and with it the
        // recursion in FilterToSql.
        if (depth > MaxDepth) {
            m_error = QStringLiteral("Filteret er nestet for dypt");
            return false;
        }
        return chain(out, depth, Tok::Or, FilterNode::Kind::Or, &Parser::conjunction);
    }

    bool conjunction(FilterNode &out, int depth)
    {
        return chain(out, depth, Tok::And, FilterNode::Kind::And, &Parser::unary);
    }

    bool unary(FilterNode &out, int depth)
    {
        // expr tests the depth for brackets, but a row of NOTs calls only unary, so the test is
        // needed here as well.
        if (depth > MaxDepth) {
            m_error = QStringLiteral("Filteret er nestet for dypt");
            return false;
        }
        if (peek().kind == Tok::Not) {
            take();
            FilterNode inner;
            if (!unary(inner, depth + 1))
                return false;
            out = FilterNode{};
            out.kind = FilterNode::Kind::Not;
            out.children.push_back(std::move(inner));
            return true;
        }
        // Brackets leave no node of their own. FilterToSql puts its own around And, Or and Not, so
        // the grouping still reaches the SQL.
        if (peek().kind == Tok::LParen) {
            take();
            if (!expr(out, depth + 1))
                return false;
            if (peek().kind != Tok::RParen)
                return unexpected(QStringLiteral(")"));
            take();
            return true;
        }
        return compare(out);
    }

    bool compare(FilterNode &out)
    {
        if (peek().kind != Tok::Name)
            return unexpected(QStringLiteral("feltnavn"));
        const Token name = take();
        const FieldDef *f = m_def.field(name.text);
        // The table's own field wins over a linked field of the same name.
        const LinkedFieldDef *linked = f ? nullptr : m_def.linkedField(name.text);
        if (linked)
            f = &linked->field;
        if (!f) {
            m_error = QStringLiteral("Ukjent felt '%1' i posisjon %2").arg(name.text).arg(name.pos);
            return false;
        }
        // A calculated field passes only when it names a linked table; Graphic and Blob fields are
        // refused either way.
        if ((f->calculated && f->linkedTable.isEmpty()) || f->type == FieldType::Graphic || f->type == FieldType::Blob) {
            m_error = QStringLiteral("Kan ikke filtrere på feltet '%1'").arg(f->name);
            return false;
        }
        if (peek().kind != Tok::Op)
            return unexpected(QStringLiteral("sammenligning (= <> < <= > >=)"));
        const Token op = take();
        FilterNode node;
        node.kind = FilterNode::Kind::Compare;
        node.field = f->name;
        node.fieldType = f->type;
        if (linked) {
            node.linkedTable = linked->table;
            node.linkKey = linked->key;
        }
        // Must stand in the order of FilterNode::Op, because the index is cast to it: '<=' is at
        // 3, which is Le. tokenize makes no other operator texts, so the search below finds one.
        static const QStringList ops = {QStringLiteral("="), QStringLiteral("<>"),
                                        QStringLiteral("<"), QStringLiteral("<="),
                                        QStringLiteral(">"), QStringLiteral(">=")};
        // Set before literal runs, which reads it to refuse TRUE and FALSE with anything but = and
        // <>.
        node.op = FilterNode::Op(ops.indexOf(op.text));
        const Token v = peek();
        if (v.kind != Tok::Number && v.kind != Tok::Text && v.kind != Tok::True
            && v.kind != Tok::False)
            return unexpected(QStringLiteral("verdi"));
        take();
        if (!literal(*f, v, node))
            return false;
        out = std::move(node);
        return true;
    }

    bool badValue(const FieldDef &f, const Token &v)
    {
        m_error = QStringLiteral("Verdien %1 i posisjon %2 passer ikke til feltet '%3'")
                      .arg(describe(v))
                      .arg(v.pos)
                      .arg(f.name);
        return false;
    }

    // Gives the literal the type of the field it is compared with.
    bool literal(const FieldDef &f, const Token &v, FilterNode &node)
    {
        if (f.type == FieldType::Boolean) {
            if (v.kind == Tok::True || v.kind == Tok::False) {
                if (node.op != FilterNode::Op::Eq && node.op != FilterNode::Op::Ne)
                    return badValue(f, v);
                node.value = v.kind == Tok::True;
                return true;
            }
            return badValue(f, v);
        }
        if (v.kind == Tok::True || v.kind == Tok::False)
            return badValue(f, v);
        // The token's kind is not tested beyond TRUE and FALSE, so a quoted number works as well:
        // '12' and 12 give the same value.
        if (isNumeric(f.type)) {
            if (!parseNumber(v.text, node.value))
                return badValue(f, v);
            return true;
        }
        switch (f.type) {
        case FieldType::String:
        case FieldType::Memo:
            // An unquoted number is text here, with its digits as typed: 007 stays 007.
            node.value = v.text;
            return true;
        case FieldType::Time: {
            QTime t;
            if (v.kind != Tok::Text || !parseTime(v.text, t))
                return badValue(f, v);
            node.value = t;
            return true;
        }
        case FieldType::Date:
        case FieldType::DateTime: {
            QDateTime dt;
            bool hasTime = false;
            if (v.kind != Tok::Text || !parseDateTime(v.text, dt, hasTime))
                return badValue(f, v);
            // A Date field refuses a time of day. A DateTime field given none is marked wholeDay,
            // which compareSql turns into a range.
            if (f.type == FieldType::Date) {
                if (hasTime)
                    return badValue(f, v);
                node.value = dt.date();
            } else {
                node.value = dt;
                node.wholeDay = !hasTime;
            }
            return true;
        }
        default:
            return badValue(f, v);
        }
    }

    // Held by reference, so the token list and the layout have to outlive the parser.
    const std::vector<Token> &m_toks;
    const TableDef &m_def;
    size_t m_at = 0;
    QString m_error;
};

const char *sqlOp(FilterNode::Op op)
{
    switch (op) {
    case FilterNode::Op::Eq: return " = ";
    case FilterNode::Op::Ne: return " <> ";
    case FilterNode::Op::Lt: return " < ";
    case FilterNode::Op::Le: return " <= ";
    case FilterNode::Op::Gt: return " > ";
    case FilterNode::Op::Ge: return " >= ";
    }
    return " = ";
}

// col is placed as it comes, so the caller must have quoted it. A branch has to append as many
// values as its text has question marks, in the same order.
QString compareSql(const FilterNode &n, const QString &col, QVariantList &params)
{
    if (n.wholeDay) {
        // A date without a time means the whole day: "DATO<='31.12.2011'" keeps entries made
        // in the course of that day, and "DATO='01.02.2011'" finds them.
        const QDateTime day = n.value.toDateTime();
        // The day runs from its midnight up to, but not including, the next: 01.02.2011 becomes >=
        // 01.02 00:00 and < 02.02 00:00. The brackets around the OR form hold it together when it
        // is joined with AND.
        const QDateTime next = day.addDays(1);
        switch (n.op) {
        case FilterNode::Op::Eq:
            params << day << next;
            return QStringLiteral("(%1 >= ? AND %1 < ?)").arg(col);
        case FilterNode::Op::Ne:
            params << day << next;
            return QStringLiteral("(%1 < ? OR %1 >= ?)").arg(col);
        case FilterNode::Op::Lt:
            params << day;
            return QStringLiteral("%1 < ?").arg(col);
        case FilterNode::Op::Le:
            params << next;
            return QStringLiteral("%1 < ?").arg(col);
        case FilterNode::Op::Gt:
            params << next;
            return QStringLiteral("%1 >= ?").arg(col);
        case FilterNode::Op::Ge:
            params << day;
            return QStringLiteral("%1 >= ?").arg(col);
        }
    }
    if ((n.fieldType == FieldType::String || n.fieldType == FieldType::Memo)
        && n.value.toString().isEmpty()
        && (n.op == FilterNode::Op::Eq || n.op == FilterNode::Op::Ne)) {
        // An empty field may be stored as NULL or as ''; to the user both are blank.
        params << QString();
        return n.op == FilterNode::Op::Eq ? QStringLiteral("(%1 IS NULL OR %1 = ?)").arg(col)
                                          : QStringLiteral("(%1 IS NOT NULL AND %1 <> ?)").arg(col);
    }
    // A NULL field meets none of these comparisons, <> included, because SQL gives NULL for them.
    params << n.value;
    return col + QLatin1String(sqlOp(n.op)) + QStringLiteral("?");
}

} // namespace

bool ParseFilter(const QString &text, const TableDef &def, FilterNode &out, QString *error)
{
    QString err;
    std::vector<Token> toks;
    if (!tokenize(text, toks, err)) {
        if (error)
            *error = err;
        return false;
    }
    if (toks.size() == 1) {
        if (error)
            *error = QStringLiteral("Tomt filter");
        return false;
    }
    // Parsed into a local node because a failure can come after the tree is filled, as with
    // leftover tokens.
    FilterNode node;
    Parser p(toks, def);
    if (!p.parse(node, err)) {
        if (error)
            *error = err;
        return false;
    }
    out = std::move(node);
    return true;
}

namespace {

// Doubles a quote inside the name so that it cannot end the identifier early: A"B becomes "A""B".
QString quoteIdentifier(const QString &name)
{
    QString q = name;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// A field of a linked table: the records whose key is among the linked rows that match. A
// blank field there also holds for a record without a linked row.
QString linkedCompareSql(const FilterNode &n, const QString &keyColumn, QVariantList &params)
{
    // These names are quoted here, as the caller's column function is asked only for the record's
    // own key. linkKey therefore names the key column in both tables.
    const QString table = quoteIdentifier(n.linkedTable);
    const QString key = quoteIdentifier(n.linkKey);
    const QString col = quoteIdentifier(n.field);
    const bool blank = (n.fieldType == FieldType::String || n.fieldType == FieldType::Memo)
                       && n.value.toString().isEmpty() && n.op == FilterNode::Op::Eq;
    // The search is turned round: it leaves out the keys whose linked row has the field filled, so
    // a record with no linked row stays in. The IS NOT NULL on the key matters, as one NULL in the
    // list would keep NOT IN from ever being true.
    if (blank) {
        FilterNode filled = n;
        filled.op = FilterNode::Op::Ne;
        return QStringLiteral("%1 NOT IN (SELECT %2 FROM %3 WHERE %2 IS NOT NULL AND %4)")
            .arg(keyColumn, key, table, compareSql(filled, col, params));
    }
    // These comparisons need a linked row, <> included, so a record without one is not found. The
    // four arguments go in at once, so a percent sign in a name is not taken for a placeholder.
    return QStringLiteral("%1 IN (SELECT %2 FROM %3 WHERE %4)").arg(keyColumn, key, table, compareSql(n, col, params));
}

} // namespace

QString FilterToSql(const FilterNode &n, const std::function<QString(const QString &field)> &column,
                    QVariantList &params)
{
    switch (n.kind) {
    case FilterNode::Kind::Compare:
        if (!n.linkedTable.isEmpty())
            return linkedCompareSql(n, column(n.linkKey), params);
        return compareSql(n, column(n.field), params);
    case FilterNode::Kind::Not:
        if (n.children.empty())
            return QString();
        return QStringLiteral("(NOT ") + FilterToSql(n.children.front(), column, params)
               + QStringLiteral(")");
    case FilterNode::Kind::And:
    case FilterNode::Kind::Or: {
        const QString joiner = n.kind == FilterNode::Kind::And ? QStringLiteral(" AND ")
                                                               : QStringLiteral(" OR ");
        QStringList parts;
        // Children are visited from left to right, so params fills in the order of the question
        // marks in the joined text.
        for (const FilterNode &c : n.children)
            parts << FilterToSql(c, column, params);
        return QStringLiteral("(") + parts.join(joiner) + QStringLiteral(")");
    }
    }
    return QString();
}

/*
 * Reads a formula's text into a flat vector of nodes, then works out its value, looking variables
 * up through a caller-given function. Reader turns characters into tokens one at a time and parses
 * them by recursive descent, from the loosest binding to the tightest: or, and, comparisons, + and
 * -, * / %, a sign, ^, then single values. Each parse step returns a node index, or -1 once an
 * error is recorded, and only the first error is kept. Formula::parse keeps the nodes, the
 * variable names and the deepest nesting. Evaluator later walks the nodes from the root. Letter
 * values, Roman numerals and rot13 are helpers for the formula functions.
 */
#include "core/solver/Formula.h"

#include <QCoreApplication>
#include <QHash>
#include <QLocale>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <vector>

// One entry of the parsed tree. A node is added only after its operands, so each child index is
// lower than its parent's.
struct Formula::Node {
    enum Kind { Number, Text, Variable, Negate, Binary, Call } kind = Number;
    QString op;              // Binary: the operator as read ("+", "*", "/", "%", "^", "<=", "and" ...); Call: the function
    ExactNumber number;
    QString text;            // Text: the word; Variable: the name
    // Indexes into the same vector: two for Binary (left, right), one for Negate, any number for
    // Call.
    std::vector<int> args;   // children
    // The column from 1, the reader's offset included, that errors about this node point at.
    int column = 0;
};

namespace {

using Node = Formula::Node;

// Appends the " at column N" phrase that columnSaid builds.
QString atColumn(const QString &what, int column) { return what + columnSaid(column); }

// ---------------------------------------------------------------- reading

struct Token {
    // End also stands for a token that could not be read, so that parsing stops there.
    enum Kind { End, Number, Text, Name, Op, Open, Close, Comma } kind = End;
    QString text;
    // The reader's column offset is already added in.
    int column = 0;   // from 1
};

// Splits the text into tokens and parses them in one pass, with one token of lookahead in m_token.
// Every parse method returns the index of the node it built, or -1 after a failure.
class Reader {
public:
    // The first token is read at once, so m_token always holds the current one. Whether a decimal
    // comma may appear is fixed by the default QLocale at construction.
    Reader(const QString &text, int offset)
        : m_text(text), m_offset(offset), m_decimalComma(QLocale().decimalPoint() == QLatin1String(","))
    {
        advance();
    }

    std::vector<Node> nodes;
    // The variable names in order of first appearance, each only once.
    QStringList names;
    // Only the first failure is kept, so a message always describes the earliest problem found.
    SolverError error;
    int deepest = 0;   // the most levels open at once

    // Parses the whole text and returns the root index or -1. Any token left over is an error. For
    // "1 2", parseOr stops after 1 and "unexpected 2" is reported at the second token's column.
    int parseAll()
    {
        const int root = parseOr();
        if (error.message.isEmpty() && m_token.kind != Token::End)
            fail(atColumn(QCoreApplication::translate("Formula", "unexpected %1").arg(quotedPart(m_token.text)), m_token.column), m_token.column);
        return root;
    }

private:
    // A reference only, so the text must outlive the Reader. Formula::parse uses the Reader only
    // within its own scope.
    const QString &m_text;
    int m_offset;
    // The index of the next character not yet read.
    int m_pos = 0;
    Token m_token;
    QSet<QString> m_seen;   // the names already in `names`
    // True when the last token could end an operand. This lets "x" between operands be read as
    // multiplication.
    bool m_afterOperand = false;
    // In a language that writes "1,5", a number may take a decimal comma where
    // the comma cannot part the values of a function: outside the parentheses
    // of a call ("max(1,5)" stays two values, "(1,5) * 2" is 3).
    bool m_decimalComma;
    // Pushed at each open bracket and popped at each close. The innermost entry decides whether a
    // comma may be a decimal comma.
    std::vector<bool> m_opens;   // for each parenthesis open: whether it holds a call's values
    int m_depth = 0;   // parentheses, calls and signs open
    // Bounds the recursion of parseUnary and parsePrimary. Each of them counts one level, so
    // deeply nested brackets or long runs of signs fail with a message instead of exhausting the
    // stack.
    static constexpr int kMostDepth = 200;

    // Counts one more level open while it lives; false beyond the limit (said).
    struct Level {
        Reader &r;
        bool ok;
        // The count goes up even past the limit, so the destructor's decrement always balances it.
        explicit Level(Reader &reader) : r(reader), ok(++reader.m_depth <= kMostDepth)
        {
            // The deepest level is recorded even for a level that fails.
            r.deepest = std::max(r.deepest, r.m_depth);
            if (!ok)
                r.fail(atColumn(QCoreApplication::translate("Formula", "the formula nests too deeply"), r.m_token.column), r.m_token.column);
        }
        ~Level() { --r.m_depth; }
    };

    // Returns -1, so parse methods can return its result directly.
    int fail(const QString &message, int column)
    {
        if (error.message.isEmpty())
            error = {message, column};
        return -1;
    }

    static bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

    // Reads the next token into m_token, skipping whitespace. On an unknown character or an
    // unclosed quote it records the error, gives an End token and moves to the end of the text, so
    // reading stops.
    void advance()
    {
        while (m_pos < m_text.size() && m_text[m_pos].isSpace())
            ++m_pos;
        Token t;
        // For example, with an offset of 10 the first character is at column 11.
        t.column = m_pos + 1 + m_offset;
        if (m_pos >= m_text.size()) {
            t.kind = Token::End;
            t.text = QStringLiteral("end");
            m_token = t;
            return;
        }
        const QChar c = m_text[m_pos];
        // Gives a null QChar past the end, so every test of the next character is false there.
        const auto next = [&](int k) { return m_pos + k < m_text.size() ? m_text[m_pos + k] : QChar(); };
        // A number starts with a digit, or with a point followed by a digit, so ".5" is a number.
        // No exponent is read: "1e3" comes out as the number 1 followed by the name "e3".
        if (c.isDigit() || (c == u'.' && next(1).isDigit())) {
            int end = m_pos;
            bool point = false;
            // At most one point is taken. "1.2.3" reads "1.2", then ".3" becomes a second number,
            // which parseAll reports as unexpected.
            while (end < m_text.size() && (m_text[end].isDigit() || (m_text[end] == u'.' && !point))) {
                point = point || m_text[end] == u'.';
                ++end;
            }
            t.kind = Token::Number;
            t.text = m_text.mid(m_pos, end - m_pos);
            // The decimal comma is tried only when no point was read. In such a locale, "1,5"
            // outside a call's brackets reads as the text "1.5".
            if (!point && takesDecimalComma(end)) {
                int after = end + 1;
                while (after < m_text.size() && m_text[after].isDigit())
                    ++after;
                // The comma is written as a point, so ExactNumber::parse reads the number the
                // usual way.
                t.text += QLatin1Char('.') + m_text.mid(end + 1, after - end - 1);
                end = after;
            }
            m_pos = end;
        } else if (c == u'"' || c == u'\'' || c == u'\u201C' || c == u'\u201E') {
            const QChar close = (c == u'\u201C' || c == u'\u201E') ? QChar(u'\u201D') : c;
            int end = m_pos + 1;
            // For a typographic opening, a further “ also ends the word. This lets „abc“ read as
            // abc, and the closing mark is skipped either way.
            while (end < m_text.size() && m_text[end] != close && !(close == u'\u201D' && m_text[end] == u'\u201C'))
                ++end;
            if (end >= m_text.size()) {
                fail(atColumn(QCoreApplication::translate("Formula", "a word without its closing quote"), t.column), t.column);
                t.kind = Token::End;
                m_pos = m_text.size();
            } else {
                t.kind = Token::Text;
                t.text = m_text.mid(m_pos + 1, end - m_pos - 1);
                m_pos = end + 1;
            }
        } else if (c == u'x' && m_afterOperand && !next(1).isLetter() && next(1) != u'_') {
            t.kind = Token::Op;
            t.text = QStringLiteral("*");
            ++m_pos;
        } else if (c.isLetter() || c == u'_') {
            int end = m_pos;
            while (end < m_text.size() && isNameChar(m_text[end]))
                ++end;
            t.kind = Token::Name;
            t.text = m_text.mid(m_pos, end - m_pos);
            m_pos = end;
        } else if (c == u'(' || c == u'[') {
            t.kind = Token::Open;
            t.text = c;
            // m_token still holds the previous token here, so this tests whether a name comes
            // directly before the bracket.
            m_opens.push_back(m_token.kind == Token::Name);   // a name before it calls a function
            ++m_pos;
        } else if (c == u')' || c == u']') {
            t.kind = Token::Close;
            t.text = c;
            // The check keeps a stray close bracket from popping an empty stack.
            if (!m_opens.empty())
                m_opens.pop_back();
            ++m_pos;
        } else if (c == u',' || c == u';') {
            t.kind = Token::Comma;
            t.text = c;
            ++m_pos;
        } else {
            // Two-character operators are tried first, so that "<=" is not read as "<" followed by
            // "=".
            static const char *const twoChar[] = {"==", "!=", "<>", "<=", ">=", "&&", "||", "**"};
            t.kind = Token::Op;
            t.text.clear();
            for (const char *op : twoChar)
                if (m_text.mid(m_pos, 2) == QLatin1String(op))
                    t.text = QLatin1String(op);
            if (!t.text.isEmpty()) {
                m_pos += 2;
            } else {
                switch (c.unicode()) {
                case u'+': case u'-': case u'*': case u'/': case u'%': case u'^': case u'<': case u'>': case u'=':
                    t.text = c;
                    break;
                // The typographic minus, times and division signs are mapped to their ASCII forms,
                // and ":" reads as division.
                case u'\u2212': t.text = QStringLiteral("-"); break;
                case u'\u00D7': case u'\u22C5': case u'\u00B7': t.text = QStringLiteral("*"); break;
                case u'\u00F7': case u':': t.text = QStringLiteral("/"); break;
                default:
                    fail(atColumn(QCoreApplication::translate("Formula", "unexpected %1").arg(c), t.column), t.column);
                    t.kind = Token::End;
                    t.text = c;
                    m_pos = m_text.size();
                    m_token = t;
                    return;
                }
                ++m_pos;
            }
            // Aliases are reduced to one spelling, so the parser and the evaluator each compare
            // against a single form.
            if (t.text == QLatin1String("**"))
                t.text = QStringLiteral("^");
            if (t.text == QLatin1String("=="))
                t.text = QStringLiteral("=");
            if (t.text == QLatin1String("<>"))
                t.text = QStringLiteral("!=");
            if (t.text == QLatin1String("&&"))
                t.text = QStringLiteral("and");
            if (t.text == QLatin1String("||"))
                t.text = QStringLiteral("or");
        }
        m_afterOperand = t.kind == Token::Number || t.kind == Token::Text || t.kind == Token::Name
                         || t.kind == Token::Close;
        m_token = t;
    }

    // Whether the comma at `at`, right after a number's digits, is its decimal comma.
    bool takesDecimalComma(int at) const
    {
        // The innermost bracket must not belong to a call. "max(1,5)" keeps two values, while
        // "(1,5) * 2" reads 1.5 and gives 3. "max((1,5))" also reads 1.5, because the innermost
        // bracket is a plain one.
        return m_decimalComma && at + 1 < m_text.size() && m_text[at] == u',' && m_text[at + 1].isDigit()
               && (m_opens.empty() || !m_opens.back());
    }

    // Matches an operator token against the list. The names "and" and "or" also match in any case,
    // so "a AND b" works.
    bool isOp(std::initializer_list<const char *> ops) const
    {
        if (m_token.kind == Token::Op) {
            for (const char *op : ops)
                if (m_token.text == QLatin1String(op))
                    return true;
        }
        // Words for the logical operators.
        if (m_token.kind == Token::Name)
            for (const char *op : ops)
                if ((qstrcmp(op, "and") == 0 || qstrcmp(op, "or") == 0)
                    && m_token.text.compare(QLatin1String(op), Qt::CaseInsensitive) == 0)
                    return true;
        return false;
    }

    int add(Node n)
    {
        nodes.push_back(std::move(n));
        return int(nodes.size()) - 1;
    }

    // If either operand failed, no node is made and -1 passes upward, so one failure ends the
    // whole chain.
    int binary(const QString &op, int column, int left, int right)
    {
        if (left < 0 || right < 0)
            return -1;
        Node n;
        n.kind = Node::Binary;
        n.op = op;
        n.column = column;
        n.args = {left, right};
        return add(std::move(n));
    }

    // The loosest level. Each level loops left to right, so "1-2-3" groups as (1-2)-3.
    int parseOr()
    {
        int left = parseAnd();
        while (left >= 0 && isOp({"or"})) {
            const int column = m_token.column;
            advance();
            left = binary(QStringLiteral("or"), column, left, parseAnd());
        }
        return left;
    }

    int parseAnd()
    {
        int left = parseCompare();
        while (left >= 0 && isOp({"and"})) {
            const int column = m_token.column;
            advance();
            left = binary(QStringLiteral("and"), column, left, parseCompare());
        }
        return left;
    }

    // Comparisons chain from the left. "1<2<3" compares the 1 that 1<2 gives with 3, which gives
    // 1.
    int parseCompare()
    {
        int left = parseSum();
        while (left >= 0 && isOp({"=", "!=", "<", "<=", ">", ">="})) {
            const QString op = m_token.text;
            const int column = m_token.column;
            advance();
            left = binary(op, column, left, parseSum());
        }
        return left;
    }

    int parseSum()
    {
        int left = parseProduct();
        while (left >= 0 && isOp({"+", "-"})) {
            const QString op = m_token.text;
            const int column = m_token.column;
            advance();
            left = binary(op, column, left, parseProduct());
        }
        return left;
    }

    int parseProduct()
    {
        int left = parseUnary();
        while (left >= 0 && isOp({"*", "/", "%"})) {
            const QString op = m_token.text;
            const int column = m_token.column;
            advance();
            left = binary(op, column, left, parseUnary());
        }
        return left;
    }

    // A sign binds more loosely than ^. "-2^2" is -(2^2) = -4, because the operand is read by
    // parseUnary and then parsePower. A plus sign makes no node.
    int parseUnary()
    {
        const Level level(*this);
        if (!level.ok)
            return -1;
        if (isOp({"-", "+"})) {
            const bool negate = m_token.text == QLatin1String("-");
            const int column = m_token.column;
            advance();
            const int operand = parseUnary();
            if (operand < 0 || !negate)
                return operand;
            Node n;
            n.kind = Node::Negate;
            n.column = column;
            n.args = {operand};
            return add(std::move(n));
        }
        return parsePower();
    }

    int parsePower()
    {
        const int base = parsePrimary();
        if (base >= 0 && isOp({"^"})) {
            const int column = m_token.column;
            advance();
            // The exponent is read by parseUnary, so ^ groups from the right and takes a sign.
            // "2^3^2" is 2^9 = 512, and "2^-1" is 0.5.
            return binary(QStringLiteral("^"), column, base, parseUnary());
        }
        return base;
    }

    int parsePrimary()
    {
        const Level level(*this);
        if (!level.ok)
            return -1;
        const Token t = m_token;
        switch (t.kind) {
        case Token::Number: {
            advance();
            Node n;
            n.kind = Node::Number;
            n.number = *ExactNumber::parse(t.text);
            n.column = t.column;
            return add(std::move(n));
        }
        case Token::Text: {
            advance();
            Node n;
            n.kind = Node::Text;
            n.text = t.text;
            n.column = t.column;
            return add(std::move(n));
        }
        // A bracketed group makes no node of its own; its inner index is returned. "(" and "[" are
        // both open tokens and either close token ends them.
        case Token::Open: {
            advance();
            const int inner = parseOr();
            if (inner < 0)
                return -1;
            if (m_token.kind != Token::Close)
                return fail(atColumn(QCoreApplication::translate("Formula", "missing )"), m_token.column), m_token.column);
            advance();
            return inner;
        }
        // A name followed by an open bracket is a call, and the function name is lower-cased, so
        // "SQRT(4)" calls sqrt. Any other name is a variable, kept as written.
        case Token::Name: {
            advance();
            Node n;
            n.column = t.column;
            if (m_token.kind == Token::Open) {
                advance();
                n.kind = Node::Call;
                n.op = t.text.toLower();
                if (m_token.kind != Token::Close) {
                    for (;;) {
                        const int arg = parseOr();
                        if (arg < 0)
                            return -1;
                        n.args.push_back(arg);
                        // A trailing comma, as in "max(1,)", leaves a close bracket where a value
                        // should be, and this is reported as unexpected.
                        if (m_token.kind == Token::Comma) {
                            advance();
                            continue;
                        }
                        break;
                    }
                }
                if (m_token.kind != Token::Close)
                    return fail(atColumn(QCoreApplication::translate("Formula", "missing )"), m_token.column), m_token.column);
                advance();
                return add(std::move(n));
            }
            n.kind = Node::Variable;
            n.text = t.text;
            if (!m_seen.contains(t.text)) {
                m_seen.insert(t.text);
                names << t.text;
            }
            return add(std::move(n));
        }
        // When reading already failed, End adds no second message.
        case Token::End:
            if (!error.message.isEmpty())
                return -1;
            return fail(atColumn(QCoreApplication::translate("Formula", "a value is missing"), t.column), t.column);
        default:
            return fail(atColumn(QCoreApplication::translate("Formula", "unexpected %1").arg(quotedPart(t.text)), t.column), t.column);
        }
    }
};

// ---------------------------------------------------------------- working out

constexpr double kDegree = 3.14159265358979323846 / 180.0;

// Works out node values recursively from the root. lookup gives a variable's value or null. error
// is shared with the caller, and only its first message is kept.
struct Evaluator {
    const std::vector<Node> &nodes;
    const Formula::Lookup &lookup;
    SolverError &error;

    std::optional<SolverValue> fail(const QString &message, int column)
    {
        if (error.message.isEmpty())
            error = {message, column};
        return std::nullopt;
    }

    // A text operand is used as a number when it reads as one. The text "12" works in arithmetic;
    // "abc" fails with a message.
    std::optional<ExactNumber> numberOf(const SolverValue &v, int column)
    {
        if (!v.isText)
            return v.number;
        if (auto n = ExactNumber::parse(v.text))
            return n;
        fail(atColumn(QCoreApplication::translate("Formula", "\"%1\" is not a number").arg(quotedPart(v.text)), column), column);
        return std::nullopt;
    }

    // Empty text and zero are false; everything else is true.
    static bool truth(const SolverValue &v) { return v.isText ? !v.text.isEmpty() : !v.number.isZero(); }

    // Turns a double result into a number. Trig results keep 13 significant digits, and values
    // below 1e-13 become 0: sin(180) gives 0 rather than about 1.2e-16. An infinity or
    // not-a-number fails.
    std::optional<SolverValue> real(double v, int column, bool trig)
    {
        if (trig && std::fabs(v) < 1e-13)
            v = 0;
        if (auto n = ExactNumber::fromDouble(v, trig ? 13 : 15))
            return SolverValue::of(*n);
        return fail(atColumn(QCoreApplication::translate("Formula", "no number comes out"), column), column);
    }

    std::optional<SolverValue> eval(int i)
    {
        const Node &n = nodes[std::size_t(i)];
        switch (n.kind) {
        case Node::Number: return SolverValue::of(n.number);
        case Node::Text: return SolverValue::ofText(n.text);
        // The lookup comes first, so a variable named pi takes precedence over the constant. The
        // constant matches pi in any case.
        case Node::Variable: {
            if (const SolverValue *v = lookup(n.text))
                return *v;
            if (n.text.compare(QLatin1String("pi"), Qt::CaseInsensitive) == 0)
                return SolverValue::of(*ExactNumber::parse(QStringLiteral("3.141592653589793238462643383280")));
            // A name of several letters is often a word meant as text.
            if (n.text.size() > 1)
                return fail(QCoreApplication::translate(
                                "Formula", "%1 is not set: no variable has that name (a word goes in quotes: \"%1\")")
                                .arg(quotedPart(n.text)),
                            n.column);
            return fail(QCoreApplication::translate("Formula", "%1 is not set").arg(quotedPart(n.text)), n.column);
        }
        case Node::Negate: {
            auto v = eval(n.args[0]);
            if (!v)
                return v;
            auto x = numberOf(*v, n.column);
            if (!x)
                return std::nullopt;
            return SolverValue::of(-*x);
        }
        case Node::Binary: return binary(n);
        case Node::Call: return call(n);
        }
        return std::nullopt;
    }

    // An operator's left operand is often another operator's node: a chain
    // read left to right (1+2+3+...) hangs down the left operands. It is
    // walked in a loop, the leftmost operand first, so a chain of any length
    // takes no deeper stack than one operator does.
    std::optional<SolverValue> binary(const Node &top)
    {
        if (nodes[std::size_t(top.args[0])].kind != Node::Binary) {
            const auto left = eval(top.args[0]);
            return left ? apply(top, *left) : left;
        }
        // For 1+2+3 the top node is (1+2)+3. The chain holds the top node and then 1+2. 1 is
        // evaluated first, then applied through 1+2 to give 3, then through the top node to give
        // 6. Right operands are still evaluated recursively.
        std::vector<const Node *> chain{&top};
        while (nodes[std::size_t(chain.back()->args[0])].kind == Node::Binary)
            chain.push_back(&nodes[std::size_t(chain.back()->args[0])]);
        auto value = eval(chain.back()->args[0]);
        for (auto it = chain.crbegin(); value && it != chain.crend(); ++it)
            value = apply(**it, *value);
        return value;
    }

    // One operator on its left operand's value and its right operand.
    std::optional<SolverValue> apply(const Node &n, const SolverValue &left)
    {
        if (n.op == QLatin1String("and") || n.op == QLatin1String("or")) {
            const bool isAnd = n.op == QLatin1String("and");
            if (truth(left) != isAnd)
                return SolverValue::of(isAnd ? 0 : 1);
            auto b = eval(n.args[1]);
            if (!b)
                return b;
            return SolverValue::of(truth(*b) ? 1 : 0);
        }
        auto b = eval(n.args[1]);
        if (!b)
            return b;
        const QString &op = n.op;
        // Text is compared as text only when both sides are text, and case counts. Otherwise both
        // sides must read as numbers: "5" = 5 gives 1.
        if (op == QLatin1String("=") || op == QLatin1String("!=")) {
            bool same;
            if (left.isText && b->isText)
                same = left.text == b->text;
            else {
                auto x = numberOf(left, n.column), y = numberOf(*b, n.column);
                if (!x || !y)
                    return std::nullopt;
                same = *x == *y;
            }
            return SolverValue::of((op == QLatin1String("=")) == same ? 1 : 0);
        }
        auto x = numberOf(left, n.column);
        if (!x)
            return std::nullopt;
        auto y = numberOf(*b, n.column);
        if (!y)
            return std::nullopt;
        if (op == QLatin1String("+") || op == QLatin1String("-") || op == QLatin1String("*")) {
            const ExactNumber r = op == QLatin1String("+") ? *x + *y : op == QLatin1String("-") ? *x - *y : *x * *y;
            // digitCount counts in blocks of 9 digits, so the limit allows up to 9 digits beyond
            // kMostDigits.
            if (r.digitCount() > ExactNumber::kMostDigits + 9)
                return fail(atColumn(QCoreApplication::translate("Formula", "a number of more than %1 digits").arg(ExactNumber::kMostDigits),
                                     n.column),
                            n.column);
            return SolverValue::of(r);
        }
        if (op == QLatin1String("/") || op == QLatin1String("%")) {
            auto r = op == QLatin1String("/") ? ExactNumber::divide(*x, *y) : ExactNumber::remainder(*x, *y);
            if (!r)
                return fail(atColumn(QCoreApplication::translate("Formula", "division by zero"), n.column), n.column);
            return SolverValue::of(*r);
        }
        if (op == QLatin1String("^")) {
            // A whole exponent gives an exact power. An exponent too big for long long, or a
            // result with too many digits, is too large. 0 to a negative power is reported as
            // division by zero.
            if (y->isInteger()) {
                const auto e = y->toInteger();
                auto r = e ? ExactNumber::power(*x, *e) : std::nullopt;
                if (!r) {
                    if (x->isZero())
                        return fail(atColumn(QCoreApplication::translate("Formula", "division by zero"), n.column), n.column);
                    return fail(atColumn(QCoreApplication::translate("Formula", "the power is too large"), n.column), n.column);
                }
                return SolverValue::of(*r);
            }
            if (x->isNegative())
                return fail(atColumn(QCoreApplication::translate("Formula", "a negative number has no such power"), n.column), n.column);
            // A fractional exponent goes through doubles to 15 significant digits. 2^0.5 gives
            // 1.41421356237310.
            return real(std::pow(x->toDouble(), y->toDouble()), n.column, false);
        }
        // Only the ordering comparisons remain here, each giving 1 or 0.
        const int c = ExactNumber::compare(*x, *y);
        bool r = false;
        if (op == QLatin1String("<"))
            r = c < 0;
        else if (op == QLatin1String("<="))
            r = c <= 0;
        else if (op == QLatin1String(">"))
            r = c > 0;
        else if (op == QLatin1String(">="))
            r = c >= 0;
        return SolverValue::of(r ? 1 : 0);
    }

    std::optional<SolverValue> call(const Node &n)
    {
        const QString &f = n.op;
        const int count = int(n.args.size());
        // Checks the argument count and, if it is wrong, reports "f takes N values" or "f takes N
        // to M values".
        const auto takes = [&](int least, int most) {
            if (count >= least && count <= most)
                return true;
            const QString want = least == most
                                     ? QString::number(least)
                                     : QCoreApplication::translate("Formula", "%1 to %2").arg(least).arg(most);
            const QString takesSaid = most == 1 ? QCoreApplication::translate("Formula", "%1 takes %2 value")
                                                : QCoreApplication::translate("Formula", "%1 takes %2 values");
            fail(atColumn(takesSaid.arg(f, want), n.column), n.column);
            return false;
        };
        // if evaluates only the chosen branch. if(x = 0, 0, 1/x) with x = 0 gives 0 without a
        // division error.
        if (f == QLatin1String("if")) {
            if (!takes(3, 3))
                return std::nullopt;
            auto c = eval(n.args[0]);
            if (!c)
                return c;
            return eval(n.args[truth(*c) ? 1 : 2]);
        }
        if (f == QLatin1String("pi")) {
            if (!takes(0, 0))
                return std::nullopt;
            return SolverValue::of(*ExactNumber::parse(QStringLiteral("3.141592653589793238462643383280")));
        }
        static const QStringList known{QStringLiteral("sqrt"), QStringLiteral("abs"),   QStringLiteral("round"),
                                       QStringLiteral("floor"), QStringLiteral("ceil"), QStringLiteral("trunc"),
                                       QStringLiteral("min"),  QStringLiteral("max"),   QStringLiteral("sin"),
                                       QStringLiteral("cos"),  QStringLiteral("tan"),   QStringLiteral("asin"),
                                       QStringLiteral("acos"), QStringLiteral("atan"),  QStringLiteral("cs"),
                                       QStringLiteral("ics"),  QStringLiteral("lv"),    QStringLiteral("len"),
                                       QStringLiteral("rev"),  QStringLiteral("rot13"), QStringLiteral("rom")};
        // An unknown function is reported before any of its arguments are evaluated.
        if (!known.contains(f))
            return fail(atColumn(QCoreApplication::translate("Formula", "unknown function %1").arg(quotedPart(f)), n.column), n.column);
        // The arguments are evaluated in order, and the first failure ends the call.
        std::vector<SolverValue> args;
        for (int a : n.args) {
            auto v = eval(a);
            if (!v)
                return v;
            args.push_back(std::move(*v));
        }
        const int column = n.column;
        // Every value must read as a number. On a tie, the first value found is kept.
        if (f == QLatin1String("min") || f == QLatin1String("max")) {
            if (count < 1)
                return fail(atColumn(QCoreApplication::translate("Formula", "%1 takes 1 or more values").arg(f), column), column);
            std::optional<ExactNumber> best;
            for (const SolverValue &v : args) {
                auto x = numberOf(v, column);
                if (!x)
                    return std::nullopt;
                if (!best || (f == QLatin1String("min") ? *x < *best : *best < *x))
                    best = x;
            }
            return SolverValue::of(*best);
        }
        if (f == QLatin1String("round")) {
            if (!takes(1, 2))
                return std::nullopt;
            auto x = numberOf(args[0], column);
            if (!x)
                return std::nullopt;
            long long decimals = 0;
            if (count == 2) {
                auto d = numberOf(args[1], column);
                if (!d)
                    return std::nullopt;
                const auto whole = d->toInteger();
                // The number of decimals must be a whole number from 0 to kQuotientDecimals (30).
                if (!whole || *whole < 0 || *whole > ExactNumber::kQuotientDecimals)
                    return fail(atColumn(QCoreApplication::translate("Formula", "round takes 0 to 30 decimals"), column), column);
                decimals = *whole;
            }
            return SolverValue::of(x->rounded(int(decimals)));
        }
        // Every remaining function takes exactly one value.
        if (!takes(1, 1))
            return std::nullopt;
        const SolverValue &v = args[0];
        const QString word = v.toString();
        if (f == QLatin1String("lv"))
            return SolverValue::of(letterValue(word));
        if (f == QLatin1String("len"))
            return SolverValue::of(word.size());
        if (f == QLatin1String("rot13"))
            return SolverValue::ofText(rot13(word));
        // Text is reversed character by character. A whole number has its digits reversed and read
        // back, keeping its sign: rev(-123) is -321.
        if (f == QLatin1String("rev")) {
            QString r;
            for (auto it = word.crbegin(); it != word.crend(); ++it)
                r += *it;
            if (!v.isText && v.number.isInteger()) {
                const bool negative = v.number.isNegative();
                r = v.number.digits();
                std::reverse(r.begin(), r.end());
                auto n2 = ExactNumber::parse(r);
                return SolverValue::of(negative ? -*n2 : *n2);
            }
            return SolverValue::ofText(r);
        }
        // Text that does not read as a number is taken as a Roman numeral: rom("XIV") is 14. A
        // number from 1 to 3999 goes the other way: rom(14) is "XIV".
        if (f == QLatin1String("rom")) {
            if (v.isText && !ExactNumber::parse(v.text)) {
                if (auto n2 = fromRoman(v.text))
                    return SolverValue::of(*n2);
                return fail(atColumn(QCoreApplication::translate("Formula", "\"%1\" is no Roman numeral").arg(quotedPart(v.text)), column), column);
            }
            auto x = numberOf(v, column);
            if (!x)
                return std::nullopt;
            const auto whole = x->toInteger();
            if (!whole || *whole < 1 || *whole > 3999)
                return fail(atColumn(QCoreApplication::translate("Formula", "rom takes a whole number from 1 to 3999"), column), column);
            return SolverValue::ofText(toRoman(*whole));
        }
        // cs adds up the digit characters: cs(9875) is 29. ics repeats the sum until one digit is
        // left: 9875 gives 29, then 11, then 2. For a number, digits() is used.
        if (f == QLatin1String("cs") || f == QLatin1String("ics")) {
            const QString text = v.isText ? v.text : v.number.digits();
            ExactNumber sum;
            long long small = 0;
            for (QChar c : text)
                if (c.isDigit())
                    small += c.digitValue();
            sum = small;
            while (f == QLatin1String("ics") && small > 9) {
                long long next = 0;
                for (long long k = small; k > 0; k /= 10)
                    next += k % 10;
                small = next;
                sum = small;
            }
            return SolverValue::of(sum);
        }
        auto x = numberOf(v, column);
        if (!x)
            return std::nullopt;
        if (f == QLatin1String("abs"))
            return SolverValue::of(x->isNegative() ? -*x : *x);
        if (f == QLatin1String("floor"))
            return SolverValue::of(x->rounded(0, ExactNumber::Rounding::Floor));
        if (f == QLatin1String("ceil"))
            return SolverValue::of(x->rounded(0, ExactNumber::Rounding::Ceiling));
        if (f == QLatin1String("trunc"))
            return SolverValue::of(x->rounded(0, ExactNumber::Rounding::Toward0));
        if (f == QLatin1String("sqrt")) {
            if (x->isNegative())
                return fail(atColumn(QCoreApplication::translate("Formula", "the root of a negative number"), column), column);
            const double root = std::sqrt(x->toDouble());
            // A whole root of a whole number is given exactly, whatever its size.
            if (x->isInteger()) {
                if (auto r = ExactNumber::fromDouble(std::round(root), 17)) {
                    for (const long long d : {-1LL, 0LL, 1LL}) {
                        const ExactNumber c = *r + ExactNumber(d);
                        if (c * c == *x)
                            return SolverValue::of(c);
                    }
                }
            }
            return real(root, column, false);
        }
        // Angles are in degrees. kDegree converts them to radians for the library and back again
        // for the inverse functions.
        const double d = x->toDouble();
        if (f == QLatin1String("sin"))
            return real(std::sin(d * kDegree), column, true);
        if (f == QLatin1String("cos"))
            return real(std::cos(d * kDegree), column, true);
        if (f == QLatin1String("tan")) {
            // The remainder keeps the dividend's sign, so -270 gives -90. The check is done
            // exactly, before the double, which would give a huge finite value instead of failing.
            if (auto r = ExactNumber::remainder(*x, 180); r && (*r == 90 || *r == -90))
                return fail(atColumn(QCoreApplication::translate("Formula", "tan of %1 has no value").arg(quotedPart(x->toString())), column), column);
            return real(std::tan(d * kDegree), column, true);
        }
        // asin and acos need a value from -1 to 1; atan takes any value.
        if ((f == QLatin1String("asin") || f == QLatin1String("acos")) && std::fabs(d) > 1)
            return fail(atColumn(QCoreApplication::translate("Formula", "%1 takes -1 to 1").arg(f), column), column);
        const double angle = f == QLatin1String("asin")   ? std::asin(d)
                             : f == QLatin1String("acos") ? std::acos(d)
                                                          : std::atan(d);
        return real(angle / kDegree, column, true);
    }
};

} // namespace

// The length limit is checked before reading. Errors with no better place point at the first
// column, offset+1.
Formula Formula::parse(const QString &text, int columnOffset)
{
    Formula f;
    if (text.size() > kMostCharacters) {
        f.m_error = {QCoreApplication::translate("Formula", "a formula of more than %1 characters").arg(kMostCharacters), columnOffset + 1};
        return f;
    }
    Reader reader(text, columnOffset);
    f.m_root = reader.parseAll();
    f.m_error = reader.error;
    if (f.m_error.message.isEmpty() && f.m_root < 0)
        f.m_error = {QCoreApplication::translate("Formula", "a value is missing"), columnOffset + 1};
    f.m_names = reader.names;
    f.m_depth = reader.deepest;
    // The nodes are moved into a shared pointer to const, so they are not changed after reading.
    f.m_nodes = std::make_shared<const std::vector<Node>>(std::move(reader.nodes));
    return f;
}

// True for a lone number or word, or a negated number such as "-5". "2+3" is not constant, even
// though its value never changes.
bool Formula::isConstant() const
{
    if (!isValid())
        return false;
    const Node &n = (*m_nodes)[std::size_t(m_root)];
    return n.kind == Node::Number || n.kind == Node::Text
           || (n.kind == Node::Negate && (*m_nodes)[std::size_t(n.args[0])].kind == Node::Number);
}

// For a formula that failed to read, the reading error is copied into error.
std::optional<SolverValue> Formula::evaluate(const Lookup &lookup, SolverError &error) const
{
    if (!isValid()) {
        error = m_error;
        return std::nullopt;
    }
    Evaluator e{*m_nodes, lookup, error};
    return e.eval(m_root);
}

QString columnSaid(int column) { return QCoreApplication::translate("Formula", " at column %1").arg(column); }

// Text longer than kMostQuoted is cut and given an ellipsis. The cut steps back one unit when it
// would split a surrogate pair.
QString quotedPart(const QString &text)
{
    if (text.size() <= kMostQuoted)
        return text;
    int end = kMostQuoted;
    if (text[end - 1].isHighSurrogate())
        --end;
    return text.left(end) + QChar(u'\u2026');
}

// A is 1 up to Z as 26, in either case, and digits count at their value. Ä, Ö and Ü count as their
// vowel plus E (Ä is 1+5 = 6). ß counts as SS, 38. Other letters count as their base letter after
// decomposition, so é counts as E = 5. Everything else counts 0.
long long letterValue(const QString &text)
{
    long long sum = 0;
    for (const QChar c : text) {
        const QChar u = c.toUpper();
        if (u >= u'A' && u <= u'Z') {
            sum += u.unicode() - u'A' + 1;
        } else if (c.isDigit()) {
            sum += c.digitValue();
        } else if (u == u'\u00C4' || u == u'\u00D6' || u == u'\u00DC') {   // Ä Ö Ü: the vowel and E
            sum += (u == u'\u00C4' ? 1 : u == u'\u00D6' ? 15 : 21) + 5;
        } else if (c == u'\u00DF') {   // ß: SS
            sum += 2 * 19;
        } else if (c.isLetter()) {
            const QString base = QString(c).normalized(QString::NormalizationForm_D);
            const QChar b = base.isEmpty() ? QChar() : base.at(0).toUpper();
            if (b >= u'A' && b <= u'Z')
                sum += b.unicode() - u'A' + 1;
        }
    }
    return sum;
}

namespace {
// Values in descending order, with the subtractive pairs among them, for greedy writing and
// reading.
const struct {
    int value;
    const char *numeral;
} kRoman[] = {{1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"}, {100, "C"}, {90, "XC"}, {50, "L"},
              {40, "XL"},  {10, "X"},   {9, "IX"},  {5, "V"},    {4, "IV"},   {1, "I"}};
} // namespace

// Takes the largest value that still fits each time: 1994 gives M, CM, XC and IV, which is
// MCMXCIV. Outside 1 to 3999 the result is empty.
QString toRoman(long long n)
{
    QString out;
    if (n < 1 || n > 3999)
        return out;
    for (const auto &r : kRoman)
        while (n >= r.value) {
            out += QLatin1String(r.numeral);
            n -= r.value;
        }
    return out;
}

// Matches the numerals greedily in table order, then requires the whole text to be used and to
// write back the same way. "IIII" sums to 4 but writes as "IV", so it is refused. In "VX" the X
// cannot match after V, so the text is not used up.
std::optional<long long> fromRoman(const QString &text)
{
    const QString t = text.trimmed().toUpper();
    if (t.isEmpty())
        return std::nullopt;
    long long total = 0;
    int i = 0;
    for (const auto &r : kRoman) {
        const QLatin1String numeral(r.numeral);
        while (t.mid(i, numeral.size()) == numeral) {
            total += r.value;
            i += numeral.size();
        }
    }
    // Only the usual way of writing it is read: what it gives back written out again.
    if (i != t.size() || toRoman(total) != t)
        return std::nullopt;
    return total;
}

// Only ASCII letters are shifted 13 places, wrapping inside their case; everything else stays.
// Applying it twice restores the text.
QString rot13(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        const ushort u = c.unicode();
        if (u >= 'a' && u <= 'z')
            c = QChar(ushort('a' + (u - 'a' + 13) % 26));
        else if (u >= 'A' && u <= 'Z')
            c = QChar(ushort('A' + (u - 'A' + 13) % 26));
    }
    return out;
}

#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "core/solver/ExactNumber.h"

// The value of a formula or a variable: a number, or a word for the letter
// functions (lv, len, rot13 ...).
struct SolverValue {
    bool isText = false;
    ExactNumber number;
    QString text;

    static SolverValue of(const ExactNumber &n) { return {false, n, QString()}; }
    static SolverValue ofText(const QString &t) { return {true, ExactNumber(), t}; }
    // The number written out, or the word.
    QString toString() const { return isText ? text : number.toString(); }
};

// Why a formula cannot be read or worked out: the whole sentence the user is
// shown ("C is not set", "division by zero at column 14") and the column
// (from 1) it points at, 0 where it points at none.
struct SolverError {
    QString message;
    int column = 0;
};

// A formula of the geocacher's arithmetic, read once and worked out as often
// as the variables it reads change. The operators + - * / (also x, :, the
// multiplication and division signs and the minus sign), % (remainder), ^
// (power, right to left, before a sign: -2^2 is -4), comparisons (= == != <>
// < <= > >=) giving 1 or 0, and, or (also && ||), parentheses and brackets.
// Numbers are exact decimals; where the language shown writes a decimal comma
// (German) a number may also take one, wherever the comma cannot part a
// function's values: "1,5 * 2" and "(1,5)" are 1.5, "max(1,5)" is two values
// (a variable's value that is numbers and commas alone stays a list of values,
// see SolverRange). Words are written in quotes. The functions:
// sqrt abs round(x[,decimals]) floor ceil trunc min(...) max(...); sin cos tan
// asin acos atan in degrees; pi; cs (digit sum) ics (digit sum until one
// digit) lv (letter value, A=1 ... Z=26, an umlaut as its two letters: Ä = A+E)
// len rev rot13 rom (Roman numerals either way) if(condition, then, else).
// Variables are read by name, case counting; function names ignore it.
class Formula {
public:
    // A longer text is refused unread: far beyond what anyone writes, and
    // each character may cost a node of the formula's tree.
    static constexpr int kMostCharacters = 100000;

    // `columnOffset` is added to every column given (the formula sits inside a longer text).
    static Formula parse(const QString &text, int columnOffset = 0);

    bool isValid() const { return m_error.message.isEmpty() && m_nodes; }
    const SolverError &error() const { return m_error; }
    // The variables it reads, each once, in order of appearance.
    const QStringList &names() const { return m_names; }
    // A bare number or word, with no operator or variable.
    bool isConstant() const;
    // How deeply it nests: the most parentheses, calls and signs open at once,
    // each open parenthesis or call counting two. Working it out takes stack
    // in proportion.
    int depth() const { return m_depth; }

    // The value of a variable; nullptr for a name that is not set.
    using Lookup = std::function<const SolverValue *(const QString &name)>;
    std::optional<SolverValue> evaluate(const Lookup &lookup, SolverError &error) const;

    struct Node;

private:
    std::shared_ptr<const std::vector<Node>> m_nodes;
    int m_root = -1;
    QStringList m_names;
    SolverError m_error;
    int m_depth = 0;
};

// A text a message quotes (a word, a name, a formula, as the user gave it):
// the first kMostQuoted characters and an ellipsis where it is longer.
inline constexpr int kMostQuoted = 40;
QString quotedPart(const QString &text);

// Where in its text a message points: " at column 7" (in the program's language,
// as every message of the solver is; English where no translation is installed).
QString columnSaid(int column);

// The letter value of a text: A=1 ... Z=26 either case, a digit its value,
// Ä Ö Ü as AE OE UE, ß as SS, other accented letters as their base letter.
long long letterValue(const QString &text);
// Roman numerals of 1 ... 3999, and back (nothing when the text is none).
QString toRoman(long long n);
std::optional<long long> fromRoman(const QString &text);
QString rot13(const QString &text);

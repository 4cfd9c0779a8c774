#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

// A decimal number held exactly: an integer of any size and the count of its
// digits after the point. Sums, differences and products are exact; a
// quotient that does not end is cut to kQuotientDecimals, rounded half away
// from zero, which is far beyond what a coordinate shows. 0.1 + 0.2 is 0.3.
class ExactNumber {
public:
    static constexpr int kQuotientDecimals = 30;
    static constexpr int kMostDecimals = 40;
    // The decimals a number is written out with unless asked for others.
    static constexpr int kShownDecimals = 20;
    // The digits a number a formula works with may have, far beyond any
    // coordinate's (the work on larger ones grows with their square).
    static constexpr int kMostDigits = 1000;

    ExactNumber() = default;
    ExactNumber(long long v);   // NOLINT: a whole number is a number

    // "12", "-3.25", ".5", "1e-3"; nothing for anything else.
    static std::optional<ExactNumber> parse(const QString &text);
    // A double to `digits` significant digits (what the functions of real
    // numbers give); an infinity or not-a-number gives nothing.
    static std::optional<ExactNumber> fromDouble(double v, int digits = 15);

    bool isZero() const { return m_limbs.empty(); }
    bool isNegative() const { return m_negative; }
    bool isInteger() const { return m_scale == 0; }
    // Its digits before and after the point, at most (within 9).
    int digitCount() const { return int(m_limbs.size()) * 9; }
    // The whole number, when it is one and fits.
    std::optional<long long> toInteger() const;
    double toDouble() const;
    // Written out with at most `decimals` digits after the point (rounded half
    // away from zero), no trailing zeros, no exponent.
    QString toString(int decimals = kShownDecimals) const;
    // The digits alone (no sign, no point), for digit sums.
    QString digits() const;

    ExactNumber operator-() const;
    friend ExactNumber operator+(const ExactNumber &a, const ExactNumber &b);
    friend ExactNumber operator-(const ExactNumber &a, const ExactNumber &b);
    friend ExactNumber operator*(const ExactNumber &a, const ExactNumber &b);
    // Nothing for a zero divisor.
    static std::optional<ExactNumber> divide(const ExactNumber &a, const ExactNumber &b);
    // The remainder of the quotient cut to a whole number (its sign the
    // dividend's); nothing for a zero divisor.
    static std::optional<ExactNumber> remainder(const ExactNumber &a, const ExactNumber &b);
    // A whole power, exactly (a negative one by division); nothing for 0 to a
    // negative power or a result beyond `maxDigits` digits.
    static std::optional<ExactNumber> power(const ExactNumber &a, long long exponent, int maxDigits = kMostDigits);

    static int compare(const ExactNumber &a, const ExactNumber &b);
    friend bool operator==(const ExactNumber &a, const ExactNumber &b) { return compare(a, b) == 0; }
    friend bool operator!=(const ExactNumber &a, const ExactNumber &b) { return compare(a, b) != 0; }
    friend bool operator<(const ExactNumber &a, const ExactNumber &b) { return compare(a, b) < 0; }

    enum class Rounding { HalfAway, Floor, Ceiling, Toward0 };
    ExactNumber rounded(int decimals, Rounding how = Rounding::HalfAway) const;

private:
    using Limbs = std::vector<uint32_t>;   // base 1e9, lowest first
    bool m_negative = false;
    int m_scale = 0;
    Limbs m_limbs;

    void normalize();
    static ExactNumber make(bool negative, Limbs limbs, int scale);
    static Limbs scaledUp(const Limbs &v, int digits);
};

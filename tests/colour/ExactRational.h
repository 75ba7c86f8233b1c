#pragma once

// Exact rational arithmetic on 128-bit integers, for computing what a formula's exact value rounds
// to, independently of the floating-point operations of the code under test.

#include <cmath>
#include <cstdint>

__extension__ using TInt128 = __int128;
__extension__ using TUInt128 = unsigned __int128;

struct TRational {
    TInt128 Num;
    TInt128 Den;  // > 0
};

inline TRational operator+(TRational A, TRational B) { return {A.Num * B.Den + B.Num * A.Den, A.Den * B.Den}; }
inline TRational operator*(TRational A, TRational B) { return {A.Num * B.Num, A.Den * B.Den}; }
inline TRational operator/(TRational A, TRational B) {
    return B.Num < 0 ? TRational{-A.Num * B.Den, A.Den * -B.Num} : TRational{A.Num * B.Den, A.Den * B.Num};
}
inline TRational Exact(std::int64_t N) { return {N, 1}; }

// A finite double as the exact rational that it stands for.
inline TRational Exact(double X) {
    int Exponent;
    const double Fraction = std::frexp(X, &Exponent);  // X = Fraction * 2^Exponent, |Fraction| in [0.5, 1)
    const auto Significand = static_cast<std::int64_t>(std::ldexp(Fraction, 53));
    Exponent -= 53;
    if (Exponent >= 0) return {static_cast<TInt128>(Significand) << Exponent, 1};
    return {Significand, static_cast<TInt128>(1) << -Exponent};
}

// The double nearest to the rational, ties to even, found by long division of integers.
// Enough for the magnitudes of colour arithmetic: no overflow, no subnormal results.
inline double RoundToNearestDouble(TRational X) {
    if (X.Num == 0) return 0.0;
    const bool Negative = X.Num < 0;
    auto N = static_cast<TUInt128>(Negative ? -X.Num : X.Num);
    auto D = static_cast<TUInt128>(X.Den);
    int Exponent = 0;
    // Scale until the quotient N / D lies in [2^52, 2^53): a 53-bit significand.
    while (N < (D << 52)) {
        N <<= 1;
        --Exponent;
    }
    while (N >= (D << 53)) {
        D <<= 1;
        ++Exponent;
    }
    TUInt128 Q = N / D;
    const TUInt128 R = N % D;
    if (2 * R > D || (2 * R == D && (Q & 1) != 0)) ++Q;  // Q may reach 2^53, still exact
    const double Magnitude = std::ldexp(static_cast<double>(static_cast<std::uint64_t>(Q)), Exponent);
    return Negative ? -Magnitude : Magnitude;
}

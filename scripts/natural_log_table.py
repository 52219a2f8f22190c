#!/usr/bin/env python3
"""Prints the constants of stats/natural_log.cpp's fast path, from mpmath at
300 bits, each rounded to nearest: ln(i/128) for i = 91 to 181 as high and
low doubles, and ln 2 in three parts, the first with 42 significant bits so
that an exponent times it is exact."""
import mpmath

mpmath.mp.prec = 300


def nearest_double(value):
    with mpmath.workprec(53):
        return float(+value)


def double_double(value):
    high = nearest_double(value)
    return high, nearest_double(value - high)


def main():
    ln2 = mpmath.log(2)
    significand, exponent = mpmath.frexp(ln2)
    ln2_high = float(mpmath.floor(significand * 2**42) / 2**42 * mpmath.mpf(2) ** exponent)
    ln2_middle = nearest_double(ln2 - ln2_high)
    ln2_low = nearest_double(ln2 - ln2_high - ln2_middle)
    print(f"constexpr double ln2_high = {ln2_high.hex()};")
    print(f"constexpr double ln2_middle = {ln2_middle.hex()};")
    print(f"constexpr double ln2_low = {ln2_low.hex()};")
    print("constexpr std::array<double_double, 91> log_of_centre{{")
    for index in range(91, 182):
        high, low = double_double(mpmath.log(mpmath.mpf(index) / 128))
        print(f"    {{{high.hex()}, {low.hex()}}},  // ln({index}/128)")
    print("}};")


if __name__ == "__main__":
    main()

"""The tests' independent reference for the estimate: the natural logarithm
from mpmath, correctly rounded to double, and the entropy summed from it in
the program's defined order, every other step in double."""
import struct

import mpmath

mpmath.mp.prec = 300

# The most a byte value may occur: one below the largest 32-bit value.
COUNTER_CEILING = 4294967294


def bits_of(value):
    return struct.unpack("<Q", struct.pack("<d", value))[0]


def correctly_rounded_log(value):
    """ln(value) rounded to the nearest double: 300 bits lie far beyond the
    hardest case, so rounding that once more to 53 bits is exact."""
    logarithm = mpmath.log(mpmath.mpf(value))
    with mpmath.workprec(53):
        return float(+logarithm)


def entropy_of_counts(counts, total):
    """Counts in ascending byte value; those of 0 add nothing."""
    ln2 = correctly_rounded_log(2.0)
    entropy = 0.0
    for count in counts:
        if count:
            probability = count / total
            entropy = entropy - correctly_rounded_log(probability) / ln2 * probability
    return entropy

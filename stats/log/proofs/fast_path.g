# The rounding errors of natural_log's fast path (stats/log/fast_path.cpp),
# operation by operation as the code performs them, in IEEE double with
# rounding to nearest. Each name below is the code's own, or names a step of
# it in the code's comments ("proof: NAME"); the test
# stats.log_fast_path_proved evaluates these definitions and holds the
# code's steps to them, bit for bit. Run by prove.py, which
# gives Gappa the definitions and hints with one of the cases at a time:
#   python3 prove.py fast_path.g
#
# The error-free steps are written as what they compute exactly: Knuth's
# two_sum and Dekker's two_product give the rounded result and the exact
# error x - rnd(x), which the variables ending in _se, _le, _h_lo, _p_lo and
# _lo hold. two_sum and two_product hold for any operands here (no product
# comes near underflow: the smallest, w_hi * T5_hi, is about 2^-110.3).
# fast_two_sum(a, b) needs |b| <= |a| (or a = 0): each case proves that as
# a bound |b / a| <= 2^-40 (conditions marked "fast_two_sum" below).
#
# Every hint that divides states the divisors it needs nonzero ({ X <> 0 }),
# so that Gappa applies it only where it proves them so; prove.py fails a
# case on any other warning than the harmless ones it names.
#
# The exact values: Z = (m - c) / (m + c), W = Z^2, P the polynomial the
# code evaluates (series_error.sollya), AT = atanh(Z), LNC = ln c, LN2 = ln 2,
# R = e ln 2 + ln m = ln x. x = 2^e * m exactly, after the exact scaling of
# a subnormal x by 2^54 and the exact halving of m above sqrt(2).
# Gappa knows nothing of atanh: the case atanh takes the range of AT and
# the series' truncation error (series_error.sollya: 2^-105.44, rounded up)
# as hypotheses.

@rnd = float<ieee_64, ne>;

# The constants as the code builds them (double-doubles of 1/3 and 1/5, the
# doubles nearest 1/7 and 1/9, ln 2 in three parts), exactly: the test
# proof.inputs holds them to what the code prints.
T3_hi = 6004799503160661b-54;   T3_lo = 6004799503160661b-108;
T5_hi = 3602879701896397b-54;   T5_lo = -3602879701896397b-108;
C7 = 2573485501354569b-54;      C9 = 2001599834386887b-54;
LN2_HI = 3048493539143b-42;     LN2_REST_HI = 544487923021427b-93;
LN2_REST_LO = 8892529970223641b-155;

# ---- z = divide(m - centre, two_sum(m, centre)): m and the centre c are doubles.
m = rnd(m_);
c = rnd(c_);
d rnd= m - c;                    # exact (Sterbenz): proved
S_hi rnd= m + c;                 # two_sum
S_lo = m + c - S_hi;
q rnd= d / S_hi;                 # divide: quotient
p rnd= q * S_hi;                 # two_product(quotient, b.first)
p_lo = q * S_hi - p;
e1 rnd= d - p;                   # remainder = ((a - product) - product_error) - quotient * b.second
e2 rnd= e1 - p_lo;
e3 rnd= q * S_lo;
e4 rnd= e2 - e3;
t rnd= e4 / S_hi;                # remainder / b.first
z_hi rnd= q + t;                 # fast_two_sum(quotient, t)
z_lo = q + t - z_hi;

# ---- w = multiply(z, z)
w_p rnd= z_hi * z_hi;            # two_product(a.first, b.first)
w_p_lo = z_hi * z_hi - w_p;
w_x1 rnd= z_hi * z_lo;           # a.first * b.second + a.second * b.first
w_x2 rnd= z_lo * z_hi;
w_x rnd= w_x1 + w_x2;
w_y rnd= w_p_lo + w_x;
w_hi rnd= w_p + w_y;             # fast_two_sum
w_lo = w_p + w_y - w_hi;

# ---- tail = w_high * w_high * (1.0 / 7 + w_high * (1.0 / 9 + w_high / 11))
k1 rnd= w_hi / 11;
k2 rnd= C9 + k1;
k3 rnd= w_hi * k2;
k4 rnd= C7 + k3;
k5 rnd= w_hi * w_hi;
tail rnd= k5 * k4;

# ---- series = add({1, 0}, multiply(w, add(one_third, add(multiply(w, one_fifth), {tail, 0}))))
A_p rnd= w_hi * T5_hi;           # A = multiply(w, one_fifth)
A_p_lo = w_hi * T5_hi - A_p;
A_x1 rnd= w_hi * T5_lo;
A_x2 rnd= w_lo * T5_hi;
A_x rnd= A_x1 + A_x2;
A_y rnd= A_p_lo + A_x;
A_hi rnd= A_p + A_y;             # fast_two_sum
A_lo = A_p + A_y - A_hi;
B_s rnd= A_hi + tail;            # B = add(A, {tail, 0}); two_sum(A_lo, 0) is (A_lo, 0)
B_se = A_hi + tail - B_s;
B_v rnd= B_se + A_lo;
B_h rnd= B_s + B_v;              # fast_two_sum
B_h_lo = B_s + B_v - B_h;
B_hi rnd= B_h + B_h_lo;          # fast_two_sum(high, low + 0)
B_lo = B_h + B_h_lo - B_hi;
C_s rnd= T3_hi + B_hi;           # Cc = add(one_third, B)
C_se = T3_hi + B_hi - C_s;
C_l rnd= T3_lo + B_lo;
C_le = T3_lo + B_lo - C_l;
C_v rnd= C_se + C_l;
C_h rnd= C_s + C_v;              # fast_two_sum
C_h_lo = C_s + C_v - C_h;
C_u rnd= C_h_lo + C_le;
C_hi rnd= C_h + C_u;             # fast_two_sum
C_lo = C_h + C_u - C_hi;
D_p rnd= w_hi * C_hi;            # D = multiply(w, Cc)
D_p_lo = w_hi * C_hi - D_p;
D_x1 rnd= w_hi * C_lo;
D_x2 rnd= w_lo * C_hi;
D_x rnd= D_x1 + D_x2;
D_y rnd= D_p_lo + D_x;
D_hi rnd= D_p + D_y;             # fast_two_sum
D_lo = D_p + D_y - D_hi;
F_s rnd= 1 + D_hi;               # series = add({1, 0}, D); two_sum(0, D_lo) is (D_lo, 0)
F_se = 1 + D_hi - F_s;
F_v rnd= F_se + D_lo;
F_h rnd= F_s + F_v;              # fast_two_sum
F_h_lo = F_s + F_v - F_h;
F_hi rnd= F_h + F_h_lo;          # fast_two_sum(high, low + 0)
F_lo = F_h + F_h_lo - F_hi;

# ---- atanh = multiply(z, series)
G_p rnd= z_hi * F_hi;
G_p_lo = z_hi * F_hi - G_p;
G_x1 rnd= z_hi * F_lo;
G_x2 rnd= z_lo * F_hi;
G_x rnd= G_x1 + G_x2;
G_y rnd= G_p_lo + G_x;
G_hi rnd= G_p + G_y;             # fast_two_sum
G_lo = G_p + G_y - G_hi;

# ---- The sum, from the exponent e, the centre's table entry (L_hi, L_lo)
# and atanh as (a_hi, a_lo): doubles whose properties the atanh case proves
# of (G_hi, G_lo).
e = int<dn>(e_);
L_hi = rnd(L_hi_);
L_lo = rnd(L_lo_);
a_hi = rnd(a_hi_);
a_lo = rnd(a_lo_);
s0 rnd= e * LN2_HI;              # sum = {scale * ln2_high, 0}: exact, proved
tp_hi rnd= e * LN2_REST_HI;      # two_product(scale, ln2_rest.first)
tp_lo = e * LN2_REST_HI - tp_hi;
K_s rnd= s0 + tp_hi;             # K = add(sum, two_product(...))
K_se = s0 + tp_hi - K_s;
K_le = 0;                        # two_sum(0, tp_lo) is (tp_lo, 0)
K_v rnd= K_se + tp_lo;
K_h rnd= K_s + K_v;              # fast_two_sum
K_h_lo = K_s + K_v - K_h;
K_u rnd= K_h_lo + K_le;
K_hi rnd= K_h + K_u;             # fast_two_sum
K_lo = K_h + K_u - K_hi;
M_s rnd= K_hi + L_hi;            # M = add(K, log_of_centre[index])
M_se = K_hi + L_hi - M_s;
M_l rnd= K_lo + L_lo;
M_le = K_lo + L_lo - M_l;
M_v rnd= M_se + M_l;
M_h rnd= M_s + M_v;              # fast_two_sum
M_h_lo = M_s + M_v - M_h;
M_u rnd= M_h_lo + M_le;
M_hi rnd= M_h + M_u;             # fast_two_sum
M_lo = M_h + M_u - M_hi;
N_s rnd= M_hi + 2 * a_hi;        # N = add(M, {2.0 * atanh_high, 2.0 * atanh_low})
N_se = M_hi + 2 * a_hi - N_s;
N_l rnd= M_lo + 2 * a_lo;
N_le = M_lo + 2 * a_lo - N_l;
N_v rnd= N_se + N_l;
N_h rnd= N_s + N_v;              # fast_two_sum
N_h_lo = N_s + N_v - N_h;
N_u rnd= N_h_lo + N_le;
N_hi rnd= N_h + N_u;             # fast_two_sum
N_lo = N_h + N_u - N_hi;
f1 rnd= e * LN2_REST_LO;         # high, low = fast_two_sum(sum.first, sum.second + scale * ln2_rest.second)
f2 rnd= N_lo + f1;
high rnd= N_hi + f2;
low = N_hi + f2 - high;

# ---- Exact values and sums of parts.
S = m + c;
Z = d / S;
E = d - q * S;
z = z_hi + z_lo;
W = Z * Z;
w = w_hi + w_lo;
T3 = T3_hi + T3_lo;
T5 = T5_hi + T5_lo;
Aa = A_hi + A_lo;
Bb = B_hi + B_lo;
Cc = C_hi + C_lo;
D = D_hi + D_lo;
series = F_hi + F_lo;
G = G_hi + G_lo;
TAILh = w_hi * w_hi * (C7 + w_hi * (C9 + w_hi / 11));
TAILw = w * w * (C7 + w * (C9 + w / 11));
Pw = 1 + w * (T3 + w * (T5 + w * (C7 + w * (C9 + w / 11))));
P = 1 + W * (T3 + W * (T5 + W * (C7 + W * (C9 + W / 11))));
ZP = Z * P;
LN2x = LN2_HI + LN2_REST_HI + LN2_REST_LO;
L = L_hi + L_lo;
a = a_hi + a_lo;
R = e * LN2 + LNC + 2 * AT;
result = high + low;

#@case atanh: every m and centre c with 2^-53 <= m - c <= 1/256. m - c is a
# multiple of 2^-53, so this is every m > c; m < c follows by symmetry:
# swapping m and c keeps two_sum(m, c) and negates every later step, since
# rounding to nearest is odd, so the errors are the same. The ranges hold
# m in [sqrt(1/2), sqrt(2)] or the double just above sqrt(2), where the
# reduction switches, and every centre i/128, i = 91 to 181, with
# |m - c| <= 1/256 (reduction.hpp); so 2^-55 < atanh(z) <= atanh(1/363).
{ m in [0.7071, 1.4143] /\ c in [0.7071, 1.4143] /\ m - c in [1b-53, 1b-8] /\ AT in [1b-55, 0.00276]
  /\ |(ZP - AT) / AT| <= 1b-105
   -> d - (m - c) in [0, 0] /\ |(G - AT) / AT| <= 1b-99 /\ (G - ZP) / ZP in ? /\ (G - AT) / AT in ?
      /\ |G_lo / G_hi| <= 1b-50 /\ G_hi in [1b-56, 0.0028] /\ |G_lo| <= 1b-58
      /\ |t / q| <= 1b-40 /\ |w_y / w_p| <= 1b-40 /\ |A_y / A_p| <= 1b-40 /\ |B_v / B_s| <= 1b-40
      /\ |C_v / C_s| <= 1b-40 /\ |C_u / C_h| <= 1b-40 /\ |D_y / D_p| <= 1b-40 /\ |F_v / F_s| <= 1b-40
      /\ |G_y / G_p| <= 1b-40 }
#@split atanh: the binades of m - c, within each of which absolute errors bound relative ones.
(G - ZP) / ZP, (G - AT) / AT, G_lo / G_hi $ m - c in (1b-52, 1b-51, 1b-50, 1b-49, 1b-48, 1b-47, 1b-46, 1b-45, 1b-44, 1b-43, 1b-42, 1b-41, 1b-40, 1b-39, 1b-38, 1b-37, 1b-36, 1b-35, 1b-34, 1b-33, 1b-32, 1b-31, 1b-30, 1b-29, 1b-28, 1b-27, 1b-26, 1b-25, 1b-24, 1b-23, 1b-22, 1b-21, 1b-20, 1b-19, 1b-18, 1b-17, 1b-16, 1b-15, 1b-14, 1b-13, 1b-12, 1b-11, 1b-10, 1b-9);

#@case atanh at a centre: m = c, every x = 2^e i/128, powers of two among them.
{ m in [0.7071, 1.4143] /\ c in [0.7071, 1.4143] /\ m - c in [0, 0]
   -> G_hi in [0, 0] /\ G_lo in [0, 0] }

# The sum's hypotheses. ATANH: what the case atanh proves of (G_hi, G_lo)
# for m other than c, truncation included; AT_CENTRE: what the case "atanh
# at a centre" proves for m = c. LN2_SPLIT: ln 2 in three parts from its
# construction to 192 fraction bits (2^-157.3 off).
# TABLE: each table entry, the double-double of ln c to 192 fraction bits:
# off by at most 2^-106 |ln c| + 2^-170, less than 2^-106 for |ln c| < 0.35.
# The construction errors and ranges are measured with mpmath by
# check_proof_inputs.py.
#@define ATANH: |AT| in [1b-55, 0.00276] /\ |(a - AT) / AT| <= 1b-99 /\ |a_lo / a_hi| <= 1b-50 /\ |a_lo| <= 1b-58
  /\ |a_hi| in [1b-56, 0.0028]
#@define AT_CENTRE: AT in [0, 0] /\ a_hi in [0, 0] /\ a_lo in [0, 0]
#@define LN2_SPLIT: LN2x - LN2 in [-1b-156, 1b-156]
#@define TABLE: L - LNC in [-1b-106, 1b-106] /\ |L_lo| <= 1b-55
#@define EXPONENT_GOAL: s0 - e * LN2_HI in [0, 0] /\ |(result - R) / high| <= 1b-95 /\ (result - R) / R in ?
      /\ |K_v / K_s| <= 1b-40 /\ |K_u / K_h| <= 1b-40 /\ |M_v / M_s| <= 1b-40 /\ |M_u / M_h| <= 1b-40
      /\ |N_v / N_s| <= 1b-40 /\ |N_u / N_h| <= 1b-40 /\ |f2 / N_hi| <= 1b-40
#@define CENTRE_GOAL: |(result - R) / high| <= 1b-95 /\ (result - R) / R in ?
      /\ |M_v / M_s| <= 1b-40 /\ |M_u / M_h| <= 1b-40 /\ |N_v / N_s| <= 1b-40 /\ |N_u / N_h| <= 1b-40 /\ |f2 / N_hi| <= 1b-40

#@case exponent above 0: every centre.
{ e in [1, 1024] /\ LNC in [-0.3413, 0.3466] /\ L_hi in [-0.3413, 0.3466] /\ TABLE /\ LN2_SPLIT /\ ATANH -> EXPONENT_GOAL }
#@split exponent above 0: the binades of e.
(result - R) / high, (result - R) / R $ e in (2, 4, 8, 16, 32, 64, 128, 256, 512);

#@case exponent above 0 at a centre: m = c.
{ e in [1, 1024] /\ LNC in [-0.3413, 0.3466] /\ L_hi in [-0.3413, 0.3466] /\ TABLE /\ LN2_SPLIT /\ AT_CENTRE -> EXPONENT_GOAL }
#@split exponent above 0 at a centre: the binades of e.
(result - R) / high, (result - R) / R $ e in (2, 4, 8, 16, 32, 64, 128, 256, 512);

#@case exponent below 0: every centre; subnormal x reach e = -1074.
{ e in [-1074, -1] /\ LNC in [-0.3413, 0.3466] /\ L_hi in [-0.3413, 0.3466] /\ TABLE /\ LN2_SPLIT /\ ATANH -> EXPONENT_GOAL }
#@split exponent below 0: the binades of e.
(result - R) / high, (result - R) / R $ e in (-512, -256, -128, -64, -32, -16, -8, -4, -2);

#@case exponent below 0 at a centre: m = c.
{ e in [-1074, -1] /\ LNC in [-0.3413, 0.3466] /\ L_hi in [-0.3413, 0.3466] /\ TABLE /\ LN2_SPLIT /\ AT_CENTRE -> EXPONENT_GOAL }
#@split exponent below 0 at a centre: the binades of e.
(result - R) / high, (result - R) / R $ e in (-512, -256, -128, -64, -32, -16, -8, -4, -2);

#@case centre below 1: exponent 0, ln c <= ln(127/128); K is 0 + 0, exactly.
{ e in [0, 0] /\ LNC in [-0.3413, -0.0078] /\ L_hi in [-0.3413, -0.0078] /\ TABLE /\ LN2_SPLIT /\ ATANH -> CENTRE_GOAL }

#@case centre below 1 at a centre: m = c.
{ e in [0, 0] /\ LNC in [-0.3413, -0.0078] /\ L_hi in [-0.3413, -0.0078] /\ TABLE /\ LN2_SPLIT /\ AT_CENTRE -> CENTRE_GOAL }

#@case centre above 1: exponent 0, ln c >= ln(129/128); K is 0 + 0, exactly.
{ e in [0, 0] /\ LNC in [0.0077, 0.3466] /\ L_hi in [0.0077, 0.3466] /\ TABLE /\ LN2_SPLIT /\ ATANH -> CENTRE_GOAL }

#@case centre above 1 at a centre: m = c.
{ e in [0, 0] /\ LNC in [0.0077, 0.3466] /\ L_hi in [0.0077, 0.3466] /\ TABLE /\ LN2_SPLIT /\ AT_CENTRE -> CENTRE_GOAL }

#@case m above 1 near 1: exponent 0 and centre 1, whose table entry is 0, so that
# K and M are 0 + 0 exactly and the result keeps its relative accuracy however
# small: |z| >= 2^-53 / (2 sqrt 2) > 2^-55.
{ e in [0, 0] /\ LNC in [0, 0] /\ L_hi in [0, 0] /\ L_lo in [0, 0] /\ AT in [1b-55, 0.00276] /\ LN2_SPLIT /\ ATANH
   -> |(result - R) / high| <= 1b-95 /\ (result - R) / R in ? /\ |N_v / N_s| <= 1b-40 /\ |N_u / N_h| <= 1b-40 /\ |f2 / N_hi| <= 1b-40 }
#@split m above 1 near 1: the binades of atanh.
(result - R) / high, (result - R) / R, N_v / N_s, N_u / N_h, f2 / N_hi $ AT in (1b-54, 1b-53, 1b-52, 1b-51, 1b-50, 1b-49, 1b-48, 1b-47, 1b-46, 1b-45, 1b-44, 1b-43, 1b-42, 1b-41, 1b-40, 1b-39, 1b-38, 1b-37, 1b-36, 1b-35, 1b-34, 1b-33, 1b-32, 1b-31, 1b-30, 1b-29, 1b-28, 1b-27, 1b-26, 1b-25, 1b-24, 1b-23, 1b-22, 1b-21, 1b-20, 1b-19, 1b-18, 1b-17, 1b-16, 1b-15, 1b-14, 1b-13, 1b-12, 1b-11, 1b-10, 1b-9);

#@case m below 1 near 1: the same below 1.
{ e in [0, 0] /\ LNC in [0, 0] /\ L_hi in [0, 0] /\ L_lo in [0, 0] /\ AT in [-0.00276, -1b-55] /\ LN2_SPLIT /\ ATANH
   -> |(result - R) / high| <= 1b-95 /\ (result - R) / R in ? /\ |N_v / N_s| <= 1b-40 /\ |N_u / N_h| <= 1b-40 /\ |f2 / N_hi| <= 1b-40 }
#@split m below 1 near 1: the binades of atanh.
(result - R) / high, (result - R) / R, N_v / N_s, N_u / N_h, f2 / N_hi $ AT in (-1b-9, -1b-10, -1b-11, -1b-12, -1b-13, -1b-14, -1b-15, -1b-16, -1b-17, -1b-18, -1b-19, -1b-20, -1b-21, -1b-22, -1b-23, -1b-24, -1b-25, -1b-26, -1b-27, -1b-28, -1b-29, -1b-30, -1b-31, -1b-32, -1b-33, -1b-34, -1b-35, -1b-36, -1b-37, -1b-38, -1b-39, -1b-40, -1b-41, -1b-42, -1b-43, -1b-44, -1b-45, -1b-46, -1b-47, -1b-48, -1b-49, -1b-50, -1b-51, -1b-52, -1b-53, -1b-54);

#@hints: the identities that relate each error to the steps' own rounding
# errors; Gappa checks each.
E -> -((q - Z) / Z) * d { Z <> 0, S <> 0 };
E / d -> -((q - Z) / Z) { d <> 0, Z <> 0, S <> 0 };
d - p -> E + p_lo + q * S_lo;
e2 - e3 -> E + (e2 - (e1 - p_lo)) + (e1 - (d - p)) - (e3 - q * S_lo);
e4 - E -> (e4 - (e2 - e3)) + (e2 - (e1 - p_lo)) + (e1 - (d - p)) - (e3 - q * S_lo);
e4 / d -> (e4 - E) / d + E / d { d <> 0 };
z - Z -> (t - e4 / S_hi) + (e4 - E) / S_hi + E * (1 / S_hi - 1 / S) { S_hi <> 0, S <> 0 };
(z - Z) / Z -> (t - e4 / S_hi) / Z + (e4 - E) / d * (S / S_hi) + E / d * (S / S_hi - 1)
               { Z <> 0, S_hi <> 0, d <> 0, S <> 0 };
t / q -> (t - e4 / S_hi) / q + (e4 / d) * ((d / S_hi) / q) { q <> 0, S_hi <> 0, d <> 0 };
w_x - 2 * z_hi * z_lo -> (w_x - (w_x1 + w_x2)) + (w_x1 - z_hi * z_lo) + (w_x2 - z_lo * z_hi);
(w_x - 2 * z_hi * z_lo) / W -> ((w_x - (w_x1 + w_x2)) + (w_x1 - z_hi * z_lo) + (w_x2 - z_lo * z_hi)) / W { W <> 0, S <> 0 };
(w - W) / W -> ((z - Z) / Z) * (2 + (z - Z) / Z) - (z_lo / Z) * (z_lo / Z) + (w_x - 2 * z_hi * z_lo) / W
               + (w_y - (w_p_lo + w_x)) / W { W <> 0, Z <> 0, S <> 0 };
w_y / w_p -> (w_y - (w_p_lo + w_x)) / w_p + (w_p_lo + w_x) / w_p { w_p <> 0 };
series - P -> (series - (1 + D)) + (D - w * Cc) + w * (Cc - (T3 + Bb)) + w * (Bb - (Aa + tail)) + w * (Aa - w * T5)
              + w * (tail - TAILh) + w * (TAILh - TAILw) + (Pw - P) { S <> 0 };
series - (1 + D) -> F_v - (F_se + D_lo);
D - w * Cc -> (D_y - (D_p_lo + D_x)) + (D_x - (D_x1 + D_x2)) + (D_x1 - w_hi * C_lo) + (D_x2 - w_lo * C_hi) - w_lo * C_lo;
Cc - (T3 + Bb) -> (C_u - (C_h_lo + C_le)) + (C_v - (C_se + C_l));
Bb - (Aa + tail) -> B_v - (B_se + A_lo);
Aa - w * T5 -> (A_y - (A_p_lo + A_x)) + (A_x - (A_x1 + A_x2)) + (A_x1 - w_hi * T5_lo) + (A_x2 - w_lo * T5_hi) - w_lo * T5_lo;
tail - TAILh -> (tail - k5 * k4) + (k5 - w_hi * w_hi) * k4
                + w_hi * w_hi * ((k4 - (C7 + k3)) + (k3 - w_hi * k2) + w_hi * ((k2 - (C9 + k1)) + (k1 - w_hi / 11)));
TAILh - TAILw -> -w_lo * (C7 * (w_hi + w) + C9 * (w_hi * w_hi + w_hi * w + w * w) + (w_hi + w) * (w_hi * w_hi + w * w) / 11);
Pw - P -> (w - W) * (T3 + T5 * (w + W) + C7 * (w * w + w * W + W * W) + C9 * (w + W) * (w * w + W * W)
                     + (w * w * w * w + w * w * w * W + w * w * W * W + w * W * W * W + W * W * W * W) / 11) { S <> 0 };
G - z * series -> (G_y - (G_p_lo + G_x)) + (G_x - (G_x1 + G_x2)) + (G_x1 - z_hi * F_lo) + (G_x2 - z_lo * F_hi) - z_lo * F_lo;
(G - ZP) / ZP -> (G - z * series) / ZP + ((z - Z) / Z) * (series / P) + (series - P) / P { ZP <> 0, Z <> 0, P <> 0, S <> 0 };
A_y / A_p -> (A_y - (A_p_lo + A_x)) / A_p + (A_p_lo + A_x) / A_p { A_p <> 0 };
D_y / D_p -> (D_y - (D_p_lo + D_x)) / D_p + (D_p_lo + D_x) / D_p { D_p <> 0 };
G_y / G_p -> (G_y - (G_p_lo + G_x)) / G_p + (G_p_lo + G_x) / G_p { G_p <> 0 };
result - R -> (s0 - e * LN2_HI) + (K_v - (K_se + tp_lo)) + (K_u - (K_h_lo + K_le)) + (M_v - (M_se + M_l)) + (M_u - (M_h_lo + M_le))
              + (N_v - (N_se + N_l)) + (N_u - (N_h_lo + N_le)) + (f2 - (N_lo + f1)) + (f1 - e * LN2_REST_LO)
              + e * (LN2x - LN2) + (L - LNC) + 2 * (a - AT);
(G - AT) / AT -> ((G - ZP) / ZP) * (ZP / AT) + (ZP - AT) / AT { ZP <> 0, AT <> 0, S <> 0 };
ZP / AT -> 1 + (ZP - AT) / AT { AT <> 0 };
a - AT -> ((a - AT) / AT) * AT { AT <> 0 };
a_lo -> (a_lo / a_hi) * a_hi { a_hi <> 0 };
(result - R) / high -> ((result - R) / R) / (high / R) { high <> 0, R <> 0, high / R <> 0 };
high / R -> 1 + ((result - R) - low) / R { R <> 0 };

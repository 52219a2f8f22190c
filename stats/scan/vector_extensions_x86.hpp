// The x86 extensions that the vector kernel's instructions need, once for
// the kernel's attribute, the processor's check and the tests: byte masks
// and adds (BW), compress (VBMI2), byte permute (VBMI), the bit transpose
// (GFNI) and byte popcount (BITALG). VECTOR_EXTENSIONS(FIRST, NEXT) applies
// FIRST to the first name and NEXT to each other one.
#pragma once

// The attribute and the processor's check take string literals alone, which
// only the preprocessor makes from one list.
// NOLINTBEGIN(cppcoreguidelines-macro-usage)

#define VECTOR_EXTENSIONS(FIRST, NEXT) \
    FIRST(popcnt) NEXT(avx512f) NEXT(avx512bw) NEXT(avx512vbmi) NEXT(avx512vbmi2) NEXT(gfni) NEXT(avx512bitalg)

// The list as one target attribute's string, "popcnt,avx512f,...".
#define VECTOR_EXTENSION_FIRST(name) #name
#define VECTOR_EXTENSION_NEXT(name) "," #name
#define VECTOR_EXTENSIONS_TARGET __attribute__((target(VECTOR_EXTENSIONS(VECTOR_EXTENSION_FIRST, VECTOR_EXTENSION_NEXT))))
// NOLINTEND(cppcoreguidelines-macro-usage)

#include <gtest/gtest.h>

#include <cpuid.h>

#include <cstdint>
#include <optional>

#include "stats/scan/layout_choice.hpp"
#include "stats/scan/tally.hpp"

namespace {

// The vector layout's extensions as the processor reports them, and the
// vector and mask state as the operating system saves it, read here from
// cpuid and xgetbv rather than through the compiler's feature checks.
bool processor_has_vector_layout() {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) {
        return false;
    }
    const bool popcnt = (ecx >> 23 & 1U) != 0;
    const bool os_saves_state = (ecx >> 27 & 1U) != 0;
    if (!popcnt || !os_saves_state) {
        return false;
    }
    std::uint32_t saved_low = 0, saved_high = 0;
    __asm__("xgetbv" : "=a"(saved_low), "=d"(saved_high) : "c"(0));
    // SSE, AVX, the mask registers and both halves of the upper vector state.
    if ((saved_low & 0xe6U) != 0xe6U) {
        return false;
    }
    if (__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) == 0) {
        return false;
    }
    const bool f = (ebx >> 16 & 1U) != 0, bw = (ebx >> 30 & 1U) != 0;
    const bool vbmi = (ecx >> 1 & 1U) != 0, vbmi2 = (ecx >> 6 & 1U) != 0;
    const bool gfni = (ecx >> 8 & 1U) != 0, bitalg = (ecx >> 12 & 1U) != 0;
    return f && bw && vbmi && vbmi2 && gfni && bitalg;
}

// The vector layout runs on every processor that has it, and on no other:
// a program that never found it, or that took it where the system does not
// save its registers, fails here.
TEST(VectorLayout, RunsExactlyWhereTheProcessorHasIt) {
    EXPECT_EQ(vector_layout_runs(), processor_has_vector_layout());
}

// The scan starts in it on every processor that has it, and on no other,
// as first_choice says for this program.
TEST(VectorLayout, TheScanStartsInItExactlyWhereTheProcessorHasIt) {
    const layout_choice choice = first_choice({}, vector_layout_runs(), sizeof(void*), std::nullopt);
    const layout_choice expected = first_choice({}, processor_has_vector_layout(), sizeof(void*), std::nullopt);
    EXPECT_EQ(choice.layout, expected.layout);
    EXPECT_EQ(choice.other, expected.other);
    EXPECT_EQ(choice.layout == tally_layout::vector, processor_has_vector_layout());
}

}  // namespace

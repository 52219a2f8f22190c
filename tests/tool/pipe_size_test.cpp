#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "tool/pipe_size.hpp"

namespace {

constexpr int kib = 1024;

// The sizes tried, in turn, and the size the pipe is left with, where the
// system takes sizes up to `allowed` (0: none), for a pipe of `current`
// bytes and a largest size of `largest`.
TEST(PipeSize, RaisedToTheLargestHalvedOnRefusalNeverLowered) {
    const std::vector<std::tuple<std::string, int, int, int, std::vector<int>, int>> cases = {
        {"raised to the largest", 64 * kib, 1024 * kib, 1024 * kib, {1024 * kib}, 1024 * kib},
        {"halved twice, to a quarter", 64 * kib, 1024 * kib, 256 * kib, {1024 * kib, 512 * kib, 256 * kib},
         256 * kib},
        {"every size refused: left as it was, never tried at or below it", 64 * kib, 1024 * kib, 0,
         {1024 * kib, 512 * kib, 256 * kib, 128 * kib}, 64 * kib},
        {"halving stops above the pipe's size", 300 * kib, 1024 * kib, 0, {1024 * kib, 512 * kib}, 300 * kib},
        {"a largest size below the pipe's: never lowered", 1024 * kib, 512 * kib, 1024 * kib, {}, 1024 * kib},
        {"a largest size equal to the pipe's", 1024 * kib, 1024 * kib, 1024 * kib, {}, 1024 * kib},
        {"no largest size known", 64 * kib, 0, 1024 * kib, {}, 64 * kib},
        {"no size known: left alone", 0, 1024 * kib, 1024 * kib, {}, 0},
        {"the size not read: left alone", -1, 1024 * kib, 1024 * kib, {}, -1},
    };
    for (const auto& [name, current, largest, allowed, tries, left] : cases) {
        std::vector<int> tried;
        const int size = raised_pipe_size(current, largest, [&, most = allowed](int asked) {
            tried.push_back(asked);
            return asked <= most;
        });
        EXPECT_EQ(tried, tries) << name;
        EXPECT_EQ(size, left) << name;
    }
}

}  // namespace

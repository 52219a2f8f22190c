/*
 * Runs scripted stream operations over a standard_input_buffer and compares a one-line transcript
 * with the expected text, so no real standard input is needed. Each row of the table is copied
 * into one shared input, then transcript builds a new buffer and stream whose reads end in
 * scripted_read, which advances that input. The input must therefore be set before transcript
 * runs. The rows vary how the bytes arrive and how single reads, block reads and putbacks follow
 * each other.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <istream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tool/input_buffer.hpp"

namespace {

// The input behind the buffer: `data`, handed out at most `most_per_read`
// bytes a read, with a read error once `fail_at` bytes have gone.
struct scripted_input {
    explicit scripted_input(std::string bytes = "", std::size_t most = std::string::npos,
                            std::size_t failure = std::string::npos)
        : data(std::move(bytes)), most_per_read(most), fail_at(failure) {}

    std::string data;
    std::size_t most_per_read;
    std::size_t fail_at;
    std::size_t at = 0;
};

// At namespace scope because read_function is a plain function pointer with no argument that could
// carry the script.
scripted_input input;

std::ptrdiff_t scripted_read(char* buffer, std::size_t size) {
    // Tested first, so that the unsigned `fail_at - at` below cannot wrap.
    if (input.at >= input.fail_at) {
        return -1;
    }
    // The result is 0 once the data is used up, which the buffer takes as the end. With 1000 bytes
    // a read and a failure at 5000, five reads give 1000 each and the sixth gives -1.
    const std::size_t length =
        std::min({size, input.most_per_read, input.data.size() - input.at, input.fail_at - input.at});
    std::copy_n(input.data.begin() + static_cast<std::ptrdiff_t>(input.at), length, buffer);
    input.at += length;
    return static_cast<std::ptrdiff_t>(length);
}

// Runs `operations` on a stream over the buffer and returns what each gave,
// then the stream's state: "get" and "peek" give the byte or "eof", "read N"
// the count and the last byte, "unget" "ok" or "failed", "clear" nothing.
std::string transcript(const std::vector<std::string>& operations, bool bad_in_mask = false) {
    standard_input_buffer buffer(scripted_read);
    std::istream stream(&buffer);
    if (bad_in_mask) {
        // With bad in the mask the stream rethrows the buffer's exception; otherwise it swallows
        // it and only sets bad.
        stream.exceptions(std::ios_base::badbit);
    }
    std::ostringstream out;
    const auto byte = [&out](std::istream::int_type value) {
        if (value == std::istream::traits_type::eof()) {
            out << "eof ";
        } else {
            out << static_cast<char>(value) << ' ';
        }
    };
    try {
        for (const std::string& operation : operations) {
            if (operation == "get") {
                byte(stream.get());
            } else if (operation == "peek") {
                byte(stream.peek());
            } else if (operation == "unget") {
                // A refused putback sets bad, so such a transcript ends in "failed bad".
                out << (stream.unget() ? "ok " : "failed ");
            } else if (operation == "clear") {
                stream.clear();
            } else {
                // Any other operation is taken as "read N": the number starts after the five
                // characters of "read ".
                std::string block(std::stoul(operation.substr(5)), '\0');
                stream.read(block.data(), static_cast<std::streamsize>(block.size()));
                const auto count = static_cast<std::size_t>(stream.gcount());
                out << count << ':' << (count > 0 ? block[count - 1] : '-') << ' ';
            }
        }
    } catch (const std::ios_base::failure&) {
        out << "thrown ";
    }
    // The order matters: a short block read sets both eof and fail and must show as "eof", and
    // fail() is also true for a bad stream.
    out << (stream.bad() ? "bad" : stream.eof() ? "eof" : stream.fail() ? "fail" : "good");
    return out.str();
}

TEST(StandardInputBuffer, ServesEveryUseOfAStream) {
    struct buffer_case {
        std::string name;
        scripted_input input;
        std::vector<std::string> operations;
        std::string expected;
        bool bad_in_mask = false;
    };
    const std::string letters = "abcdefghij";
    // A character buffer's worth of A, then B up to a 10000-byte block read that ends in Z.
    const std::string stale = std::string(4096, 'A') + std::string(10000 - 4096, 'B') + "Z";
    // "read 4094" bypasses the character buffer, so the next get fills it from offset 4094: the
    // last x, then y, z and w.
    const std::string long_text = std::string(4095, 'x') + "yz" + std::string(100, 'w');
    const buffer_case cases[] = {
        {"single reads", scripted_input(letters), {"get", "get", "get"}, "a b c good"},
        {"single reads that refill the character buffer", scripted_input(letters, 2), {"get", "get", "get", "get", "get"},
         "a b c d e good"},
        {"single reads after a block read", scripted_input(long_text), {"read 4094", "get", "get", "get", "get"},
         "4094:x x y z w good"},
        {"peek does not take the byte", scripted_input(letters), {"peek", "peek", "get", "get"}, "a a a b good"},
        {"a put back byte comes again", scripted_input(letters), {"get", "get", "unget", "get", "get"},
         "a b ok b c good"},
        {"a block read within the character buffer", scripted_input(letters), {"get", "read 4", "unget", "get", "get"},
         "a 4:e ok e f good"},
        {"a block read from the start", scripted_input(letters), {"read 10", "get"}, "10:j eof eof"},
        {"no stale byte after a block read past the character buffer", scripted_input(stale),
         {"get", "read 10000", "unget"},
         "A 10000:Z failed bad"},
        {"short reads fill a block", scripted_input(letters, 3), {"read 8", "get", "get", "get"}, "8:h i j eof eof"},
        {"a block read past the end", scripted_input(letters), {"read 64", "clear", "read 64", "clear", "get"},
         "10:j 0:- eof eof"},
        {"an empty input", scripted_input(""), {"peek", "clear", "read 4096"}, "eof 0:- eof"},
        {"a read error in a single read", scripted_input(letters, std::string::npos, 0), {"get"}, "eof bad"},
        {"a read error in mid-block", scripted_input(stale, 1000, 5000), {"read 8192"}, "0:- bad"},
        {"a read error in mid-block, thrown", scripted_input(stale, 1000, 5000), {"read 8192"}, "thrown bad",
         true},
        {"a read error after the character buffer", scripted_input(letters, std::string::npos, 10), {"get", "read 9", "get"},
         "a 9:j eof bad"},
    };
    for (const auto& [name, script, operations, expected, bad_in_mask] : cases) {
        // The copy also puts `at` back to 0, so no row starts where the one before it stopped.
        input = script;
        EXPECT_EQ(transcript(operations, bad_in_mask), expected) << name;
    }
}

}  // namespace

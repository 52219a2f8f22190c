/*
 * Drives measure_stream, write_report and write_error through streams whose buffers can be made to
 * fail. The reading tests use a chunked_source that breaks at a chosen byte, and the writing tests
 * use the two output buffers defined here, one that fills up and one that cannot flush. Failures
 * are compared by message through failure_message, which marks a stream's own exception with a
 * prefix, so a test that expects a plain message also shows that no such exception got out.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>

#include "fake_sources.hpp"
#include "failure_message.hpp"
#include "tool/driver.hpp"

namespace {

// An output buffer that accepts `capacity` characters and then fails, the
// way a full device does.
class full_device : public std::streambuf {
public:
    explicit full_device(std::size_t capacity) : capacity_(capacity) {}
    std::string written;

protected:
    // The buffer sets no put area, so every character comes through here and the limit holds to
    // the character. Returning eof makes the stream set its bad flag.
    int_type overflow(int_type character) override {
        if (written.size() >= capacity_) {
            return traits_type::eof();
        }
        written += traits_type::to_char_type(character);
        return character;
    }

private:
    std::size_t capacity_;
};

// Accepts everything but cannot flush it.
class unflushable : public std::stringbuf {
protected:
    // The characters themselves are all accepted, so the failure appears only when the stream is
    // flushed.
    int sync() override { return -1; }
};

TEST(MeasureStream, StoresTheSizeAndReturnsTheEntropy) {
    chunked_source source("aab");
    std::istream input(&source);
    stream_size size = 0;
    // Two thirds a and one third b give about 0.390 + 0.528 = 0.918 bits. The tolerance is smaller
    // than the gap between neighbouring doubles here, about 1.1e-16, so only this exact value
    // passes.
    EXPECT_NEAR(measure_stream(input, size), 0.9182958340544896, 1e-16);
    EXPECT_EQ(size, 3);
}

TEST(MeasureStream, FailuresLeaveTheSizeAlone) {
    struct failure_case {
        std::string name;
        std::ios_base::iostate mask;
        std::string data;
        std::optional<std::size_t> fail_at;
        std::string message;
    };
    // An istream catches what its source throws and sets badbit. It rethrows the source's
    // exception only if badbit is in the mask, hence the two messages for the same broken source.
    const failure_case cases[] = {
        {"empty", std::ios_base::badbit, "", std::nullopt, "Stream is empty"},
        {"source throws, bad not in mask", std::ios_base::goodbit, "abcdef", 2, "Cannot read stream"},
        {"source throws, bad in mask", std::ios_base::badbit, "abcdef", 2, "source broke"},
    };
    for (const auto& [name, mask, data, fail_at, message] : cases) {
        chunked_source source(data, {1}, fail_at);
        std::istream input(&source);
        input.exceptions(mask);
        // An arbitrary value that none of the inputs would give, so any write to it shows.
        stream_size size = 77;
        EXPECT_EQ(failure_message([&] { measure_stream(input, size); }), message) << name;
        EXPECT_EQ(size, 77) << name;
    }
}

TEST(MeasureStream, StreamFailureBecomesCannotReadStream) {
    chunked_source source("data");
    std::istream input(&source);
    input.exceptions(std::ios_base::failbit);
    // Does not throw here, since only failbit is in the mask. The stream reaches measure_stream
    // already bad.
    input.setstate(std::ios_base::badbit);
    stream_size size = 0;
    EXPECT_EQ(failure_message([&] { measure_stream(input, size); }), "Cannot read stream");
}

TEST(WriteReport, WritesTheExactLine) {
    struct report_case {
        double entropy;
        stream_size size;
        const char* line;
    };
    // The cases cover an exponent widened to three digits, whole values without a decimal point,
    // and a size too large for 32 bits.
    const report_case cases[] = {
        {0.9182958340544896, 3, "Stream entropy : 0.918296 ; Stream size : 3\n"},
        {2.137424e-05, 1000001, "Stream entropy : 2.13742e-005 ; Stream size : 1000001\n"},
        {0.0, 4294967294, "Stream entropy : 0 ; Stream size : 4294967294\n"},
        {8.0, 1099511627520, "Stream entropy : 8 ; Stream size : 1099511627520\n"},
    };
    for (const auto& [entropy, size, line] : cases) {
        std::ostringstream output;
        write_report(output, entropy, size);
        EXPECT_EQ(output.str(), line);
    }
}

TEST(WriteReport, ReportThatCannotBeWrittenIsAFailure) {
    // With 0 the very first character is refused. With 10 the device fills after "Stream ent", so
    // part of the line has already gone out.
    for (const std::size_t capacity : {std::size_t{0}, std::size_t{10}}) {
        full_device device(capacity);
        std::ostream output(&device);
        EXPECT_EQ(failure_message([&] { write_report(output, 1.0, 2); }), "Cannot write report") << capacity;
    }
    unflushable device;
    std::ostream output(&device);
    EXPECT_EQ(failure_message([&] { write_report(output, 1.0, 2); }), "Cannot write report");
}

// A stream that failed before the report writes nothing, and sets only its
// fail flag doing so: the report is still lost.
TEST(WriteReport, StreamThatHasAlreadyFailedIsAFailure) {
    std::ostringstream output;
    output.setstate(std::ios_base::failbit);
    EXPECT_EQ(failure_message([&] { write_report(output, 1.0, 2); }), "Cannot write report");
    EXPECT_EQ(output.str(), "");
}

TEST(WriteError, WritesOneLine) {
    std::ostringstream errors;
    write_error(errors, "Stream is empty");
    EXPECT_EQ(errors.str(), "Error: Stream is empty\n");
}

}  // namespace

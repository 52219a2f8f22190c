// The stream buffer behind standard input.
#pragma once

#include <streambuf>
#include <vector>

// Reads standard input straight into the caller's memory for block reads,
// so that each byte is copied once, by the system, and through a chunk of
// its own for reads of single characters. Throws the stream's failure
// exception on a read error, so that an unreadable input is never taken
// for its end.
class standard_input_buffer final : public std::streambuf {
protected:
    int_type underflow() override;
    std::streamsize xsgetn(char* destination, std::streamsize count) override;

private:
    // Made at the first read of a single character: a block reader never
    // needs it.
    std::vector<char> chunk_;
};

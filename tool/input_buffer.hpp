// The stream buffer behind standard input.
#pragma once

#include <cstddef>
#include <streambuf>
#include <vector>

#include "tool/platform.hpp"

// Reads up to `size` bytes into `buffer`: the number read, 0 at the end of
// the input, or -1 on a read error.
using read_function = std::ptrdiff_t (*)(char* buffer, std::size_t size);

// Reads standard input (or what `read` reads) straight into the caller's
// memory for block reads, so that each byte is copied once, by the system,
// and through a character buffer of its own for reads of single characters.
// After a block read past it the get area is empty, so a putback
// fails rather than give back a byte from before the block. Throws the
// stream's failure exception on a read error, so that an unreadable input is
// never taken for its end.
class standard_input_buffer final : public std::streambuf {
public:
    explicit standard_input_buffer(read_function read = read_standard_input) : read_(read) {}

protected:
    int_type underflow() override;
    std::streamsize xsgetn(char* destination, std::streamsize count) override;

private:
    std::size_t read_some(char* destination, std::size_t size);

    read_function read_;
    // Made at the first read of a single character: a block reader never
    // needs it.
    std::vector<char> character_buffer_;
};

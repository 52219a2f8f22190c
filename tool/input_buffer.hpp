// The stream buffer behind standard input.
#pragma once

#include <array>
#include <streambuf>

// Reads standard input in large chunks, so that a 4096-byte block read is
// served from memory and few system calls are made, and throws the stream's
// failure exception on a read error, so that an unreadable input is never
// taken for its end.
class standard_input_buffer final : public std::streambuf {
protected:
    int_type underflow() override;

private:
    std::array<char, std::size_t{128} * 1024> chunk_{};
};

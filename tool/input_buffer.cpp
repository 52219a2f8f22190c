#include "tool/input_buffer.hpp"

#include <ios>

#include "tool/platform.hpp"

standard_input_buffer::int_type standard_input_buffer::underflow() {
    if (gptr() == egptr()) {
        const std::ptrdiff_t got = read_standard_input(chunk_.data(), chunk_.size());
        if (got < 0) {
            throw std::ios_base::failure("read error on standard input");
        }
        setg(chunk_.data(), chunk_.data(), chunk_.data() + got);
        if (got == 0) {
            return traits_type::eof();
        }
    }
    return traits_type::to_int_type(*gptr());
}

// What a test expects an action to throw.
#pragma once

#include <exception>
#include <functional>
#include <ios>
#include <stdexcept>
#include <string>

// The message of the std::runtime_error that `action` throws. A stream's
// own failure, another exception or none at all gives a text that says so,
// which no test expects as a message.
inline std::string failure_message(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::ios_base::failure& failure) {
        return std::string("the stream's own failure: ") + failure.what();
    } catch (const std::runtime_error& error) {
        return error.what();
    } catch (const std::exception& error) {
        return std::string("not a runtime_error: ") + error.what();
    } catch (...) {
        return "an exception outside the standard family";
    }
    return "no exception";
}

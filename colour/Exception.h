#pragma once

#include <exception>
#include <string>

// The base of every error that the program raises: it carries its message text, word for word.
class Exception : public std::exception {
public:
    explicit Exception(std::string Message) : FMessage(std::move(Message)) {}

    // The whole message, embedded NUL bytes included.
    const std::string& Message() const noexcept { return FMessage; }
    const char* what() const noexcept override { return FMessage.c_str(); }

private:
    std::string FMessage;
};

// A text that cannot be converted into a number or a colour.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

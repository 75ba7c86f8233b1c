#pragma once

// How errors are shown: the message rule, the class name, the modal box, and the lines on
// standard error where no box can be shown.

#include <exception>
#include <string>
#include <string_view>

// The whole message of an error: an Exception's own, NUL bytes included, or what() of another.
std::string ErrorMessage(const std::exception& Error);

// The message as the error display shows it: with a "." appended when it is not empty and its
// last character sorts after ".".
std::string DisplayMessage(std::string Message);

// The class of an error as the start-up error text names it.
std::string ErrorClassName(const std::exception& Error);

// What the program says of an error that ends its start-up: "EReadError: <message>.".
std::string StartupErrorText(const std::exception& Error);

// The one modal error box: Title as its caption, Text as it stands, an error icon and OK. Returns
// when the user has answered it.
void ShowErrorBox(const std::string& Title, const std::string& Text);

// The start-up error on standard error, for a start that ends before any box can be shown:
// "Application Error: <StartupErrorText>".
void PrintStartupError(const std::exception& Error);

// A line on standard error about something that the program goes on without:
// "<ProcessName>: warning: <Text>". "Application Error" is kept for what ends the start.
void PrintWarning(std::string_view ProcessName, std::string_view Text);

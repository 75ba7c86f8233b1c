#pragma once

// Every error that the component library raises. All derive from Exception, which carries the
// message word for word; EConvertError, from the colour logic, is the program's one other error.

#include "Exception.h"

#include <optional>
#include <string>
#include <string_view>

// A control cannot take more: no room left, or no memory for it.
class EOutOfResources : public Exception {
public:
    using Exception::Exception;
};

// An index outside a list.
class EListError : public Exception {
public:
    using Exception::Exception;
};

// A property cannot use the value that a form description gives it; the form reader adds the place
// and raises EReadError.
class EPropertyError : public Exception {
public:
    using Exception::Exception;
};

// Text that a message quotes, as it quotes it: whole when it is at most 64 bytes long; otherwise
// its first 64 bytes, "…" and its length. A message that held a
// token of megabytes would take minutes to lay out in a box, and nobody reads it.
inline constexpr std::size_t ExcerptLength = 64;
std::string Excerpt(std::string_view Text);
// The excerpt in single quotes: 'clNoSuchColour'.
std::string Quoted(std::string_view Text);
// Only the excerpt's beginning in quotes, "…" before the closing one when Text is longer, and no
// length: for a text that is cut off where it was read, whose length is not known.
std::string QuotedBeginning(std::string_view Text);

// A place in a text: its line and its column, both counted from 1.
struct TTextPlace {
    int Line = 1;
    int Column = 1;
    friend bool operator==(const TTextPlace&, const TTextPlace&) = default;
};

// A form description that the program cannot read: where, in which file, at which object and
// property, and what is wrong. The message is made from these once:
// "Unit1.form:12:5: Button1.OnClik: unknown property".
class EReadError : public Exception {
public:
    // An error at a place of the description File. Object and Property may be empty.
    EReadError(std::string File, TTextPlace Place, std::string Object, std::string Property, std::string Problem);
    // An error that belongs to no place of a description, such as a description that is missing.
    explicit EReadError(std::string Problem);

    const std::string& File() const { return FFile; }
    std::optional<TTextPlace> Place() const { return FPlace; }  // nothing for an error of no place
    const std::string& Object() const { return FObject; }
    const std::string& Property() const { return FProperty; }
    const std::string& Problem() const { return FProblem; }

private:
    std::string FFile;
    std::optional<TTextPlace> FPlace;
    std::string FObject;
    std::string FProperty;
    std::string FProblem;
};

// There is no display for the window system to open.
class EDisplayError : public Exception {
public:
    using Exception::Exception;
};

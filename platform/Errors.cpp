/*
 * Builds the texts of errors and keeps quoted input short. Excerpt and Quoted add the full length
 * to a text they cut, while QuotedBeginning marks the cut with an ellipsis alone. EReadError puts
 * place, object and property before the problem, and also keeps each part in a field of its own.
 */
#include "Errors.h"

namespace {
std::string Length(std::string_view Text) { return " (" + std::to_string(Text.size()) + " characters)"; }
}  // namespace

std::string Excerpt(std::string_view Text) {
    if (Text.size() <= ExcerptLength) return std::string(Text);
    return std::string(Text.substr(0, ExcerptLength)) + "\u2026" + Length(Text);
}

// Built by appending: GCC 12 warns of an overlap (-Wrestrict, a false alarm) in "'" + std::string.
std::string QuotedBeginning(std::string_view Text) {
    // A text of exactly ExcerptLength is still quoted whole.
    const bool Cut = Text.size() > ExcerptLength;
    std::string Quote(1, '\'');
    Quote.append(Cut ? Text.substr(0, ExcerptLength) : Text);
    if (Cut) Quote += "\u2026";
    Quote += '\'';
    return Quote;
}

std::string Quoted(std::string_view Text) {
    std::string Quote = QuotedBeginning(Text);
    if (Text.size() > ExcerptLength) Quote += Length(Text);
    return Quote;
}

namespace {
std::string ReadErrorMessage(const std::string& File, TTextPlace Place, const std::string& Object, const std::string& Property,
                             const std::string& Problem) {
    std::string Message;
    if (!File.empty()) Message = File + ":" + std::to_string(Place.Line) + ":" + std::to_string(Place.Column) + ": ";
    // Object "Button1" with property "Caption" gives "Button1.Caption: "; a property without an
    // object is left out.
    if (!Object.empty()) Message += Property.empty() ? Excerpt(Object) + ": " : Excerpt(Object) + "." + Excerpt(Property) + ": ";
    return Message + Problem;
}
}  // namespace

// The base is initialised first, so the message is built before the parameters are moved into the
// fields.
EReadError::EReadError(std::string File, TTextPlace Place, std::string Object, std::string Property, std::string Problem)
    : Exception(ReadErrorMessage(File, Place, Object, Property, Problem)),
      FFile(std::move(File)),
      FPlace(Place),
      FObject(std::move(Object)),
      FProperty(std::move(Property)),
      FProblem(std::move(Problem)) {}

EReadError::EReadError(std::string Problem) : Exception(Problem), FProblem(std::move(Problem)) {}

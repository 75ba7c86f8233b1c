/*
 * Turns the text of a form description into a tree of TObjectNode by recursive descent, looking
 * one character ahead and with no separate token pass. ParseRoot reads the outermost object;
 * ParseObject loops over names, calling itself for nested objects and ParseValue for properties.
 * The methods share one reading position, FAt, and its line and column, FPlace, which Next moves
 * together. The first fault throws, so a caller gets a whole tree or none.
 */
#include "FormParser.h"

#include "Errors.h"
#include "Limits.h"

#include <cctype>
#include <charconv>
#include <string>
#include <tuple>
#include <utility>

namespace {

class TParser final {
public:
    TParser(std::string_view FileName, std::string_view Text) : FFileName(FileName), FText(Text) {}

    TObjectNode ParseRoot() {
        // A byte order mark that an editor may have written before the text is no part of it.
        if (FText.starts_with("\xEF\xBB\xBF")) FAt = 3;
        // FPlace still stands at 1:1 after a skipped mark, so the mark shifts no column of the
        // first line.
        ExpectWord("object");
        TObjectNode Root = ParseObject();
        SkipBlanks();
        if (FAt < FText.size()) Fail(FPlace, "text after the end of the form");
        return Root;
    }

private:
    // "Name: ClassName", then properties and objects up to "end"; "object" is read.
    TObjectNode ParseObject() {
        TObjectNode Node;
        std::tie(Node.Name, Node.NamePlace) = ParseName();
        Expect(':');
        std::tie(Node.ClassName, Node.ClassPlace) = ParseName();
        for (;;) {
            auto [Word, Place] = ParseName();
            // "end" and "object" are tested before '=' is expected, so no property can bear these
            // names. If the text stops early, ParseName fails above with "found the end of the
            // text".
            if (Word == "end") {
                Node.EndPlace = Place;
                return Node;
            }
            if (Word == "object") {
                // The outermost object has depth 0. The limit bounds the recursion, and with it
                // the stack that a deeply nested text can use.
                if (++FDepth > MaxObjectDepth)
                    Fail(Place, "objects nested more than " + std::to_string(MaxObjectDepth) + " deep");
                Node.Children.push_back(ParseObject());
                --FDepth;
                continue;
            }
            Expect('=');
            SkipBlanks();
            // Taken after the blanks, so that an error points at the value's first character, and
            // before ParseValue, which moves FPlace past it.
            const TTextPlace ValuePlace = FPlace;
            Node.Properties.push_back({std::move(Word), Place, ParseValue(), ValuePlace});
        }
    }

    TPropertyValue ParseValue() {
        TPropertyValue Value;
        // The first character alone picks the kind. At the end of the text Peek gives '\0', which
        // falls to the identifier branch, where ParseName reports it.
        const char C = Peek();
        if (C == '\'') {
            Value.Kind = TPropertyValue::TKind::String;
            Value.Text = ParseString();
        } else if (C == '[') {
            Value.Kind = TPropertyValue::TKind::Set;
            Next();
            SkipBlanks();
            // [] leaves Items empty. After a comma another name must follow, so "[fsBold,]" fails
            // at the bracket.
            if (Peek() != ']')
                for (;;) {
                    Value.Items.push_back(ParseName().first);
                    SkipBlanks();
                    if (Peek() != ',') break;
                    Next();
                    SkipBlanks();
                }
            Expect(']');
        } else if (C == '-' || C == '$' || IsDigit(C)) {
            Value.Kind = TPropertyValue::TKind::Integer;
            Value.Integer = ParseInteger();
        } else {
            Value.Kind = TPropertyValue::TKind::Identifier;
            Value.Text = ParseName().first;
        }
        return Value;
    }

    std::string ParseString() {
        const TTextPlace Start = FPlace;
        Next();  // the opening quote
        std::string Text;
        for (;;) {
            // A string cannot run over a line end. The error names the opening quote, as the place
            // where the closing one went missing is unknown.
            if (FAt >= FText.size() || Peek() == '\n') Fail(Start, "a string without its closing quote");
            const char C = Next();
            if (C != '\'') {
                Text += C;
                continue;
            }
            // A quote ends the string unless another follows at once: 'It''s' gives It's, and ''''
            // gives a single quote.
            if (Peek() != '\'') return Text;
            Text += Next();  // '' stands for one quote
        }
    }

    std::int64_t ParseInteger() {
        const TTextPlace Start = FPlace;
        const bool Negative = Peek() == '-';
        if (Negative) Next();
        const bool Hex = Peek() == '$';
        if (Hex) Next();
        const std::size_t Begin = FAt;
        while (FAt < FText.size() && (Hex ? std::isxdigit(static_cast<unsigned char>(Peek())) != 0 : IsDigit(Peek()))) Next();
        std::uint64_t Magnitude = 0;
        const auto [End, Error] = std::from_chars(FText.data() + Begin, FText.data() + FAt, Magnitude, Hex ? 16 : 10);
        // Begin == FAt catches a "-" or "$" with no digit behind it, from_chars reports what
        // overflows 64 bits, and the last test refuses magnitudes above 4294967296. Within that
        // bound the negation below cannot overflow; "-$10" gives -16.
        if (Begin == FAt || Error != std::errc() || Magnitude > (std::uint64_t{1} << 32)) Fail(Start, "expected an integer");
        return Negative ? -static_cast<std::int64_t>(Magnitude) : static_cast<std::int64_t>(Magnitude);
    }

    // A name, with dots between its parts ("Font.Height"), of at most MaxNameLength characters.
    std::pair<std::string, TTextPlace> ParseName() {
        SkipBlanks();
        const TTextPlace Start = FPlace;
        std::string Name;
        for (;;) {
            if (!IsNameStart(Peek())) Fail(FPlace, (Name.empty() ? "expected a name" : "expected a name after '.'") + Found());
            while (FAt < FText.size() && (IsNameStart(Peek()) || IsDigit(Peek()))) {
                Name += Next();
                if (Name.size() > MaxNameLength)
                    Fail(Start, "a name longer than " + std::to_string(MaxNameLength) + " characters: " + QuotedBeginning(Name));
            }
            if (Peek() != '.') return {Name, Start};
            Name += Next();
        }
    }

    void ExpectWord(std::string_view Word) {
        const auto [Found, Place] = ParseName();
        if (Found != Word) Fail(Place, "expected '" + std::string(Word) + "', found " + Quoted(Found));
    }

    void Expect(char C) {
        SkipBlanks();
        if (Peek() != C) Fail(FPlace, std::string("expected '") + C + "'" + Found());
        Next();
    }

    // What stands at the reading place; a byte that is no printable ASCII character is written as
    // an escape, so that a message never holds a broken character.
    std::string Found() const {
        if (FAt >= FText.size()) return ", found the end of the text";
        const auto Byte = static_cast<unsigned char>(FText[FAt]);
        if (Byte >= 0x20 && Byte < 0x7F) return std::string(", found '") + FText[FAt] + "'";
        constexpr char Hex[] = "0123456789ABCDEF";
        return std::string(", found the byte \\x") + Hex[Byte >> 4] + Hex[Byte & 15];
    }

    void SkipBlanks() {
        while (FAt < FText.size() && (Peek() == ' ' || Peek() == '\t' || Peek() == '\r' || Peek() == '\n')) Next();
    }

    // A NUL byte in the text looks the same as its end here, so code that must tell them apart
    // compares FAt with the size.
    char Peek() const { return FAt < FText.size() ? FText[FAt] : '\0'; }
    char Next() {
        const char C = FText[FAt++];
        if (C == '\n') {
            ++FPlace.Line;
            FPlace.Column = 1;
        } else {
            ++FPlace.Column;
        }
        return C;
    }
    static bool IsDigit(char C) { return C >= '0' && C <= '9'; }
    static bool IsNameStart(char C) { return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || C == '_'; }

    [[noreturn]] void Fail(TTextPlace Place, const std::string& Problem) const {
        throw EReadError(std::string(FFileName), Place, "", "", Problem);
    }

    std::string_view FFileName;
    std::string_view FText;
    std::size_t FAt = 0;
    TTextPlace FPlace;
    std::size_t FDepth = 0;  // of the object being read, below the outermost
};

}  // namespace

TObjectNode ParseFormDescription(std::string_view FileName, std::string_view Text) { return TParser(FileName, Text).ParseRoot(); }

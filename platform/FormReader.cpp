/*
 * Reads a form description and builds the form from it in the same pass, with no tree in between.
 * ReadRoot checks the outermost object; ReadBody goes through an object's entries, giving each
 * value to the setter of its property and each nested object to ReadChild, which creates the
 * control and calls ReadBody for it. Next moves the reading position, FAt and FPlace, while FNames
 * gathers the names of the controls. Since setters run as the text is read, a syntax error comes
 * after the properties before it have taken effect.
 */
#include "FormReader.h"

#include "ControlClasses.h"
#include "Errors.h"
#include "Form.h"
#include "Limits.h"
#include "Published.h"

#include <cctype>
#include <charconv>
#include <set>
#include <string>

namespace {

class TParser final : public TPropertyContext {
public:
    TParser(TForm& Form, const TPublished& Published, std::string_view FileName, std::string_view Text)
        : FForm(Form), FPublished(Published), FFileName(FileName), FText(Text) {}

    void ReadRoot() {
        // A byte order mark that an editor may have written before the text is no part of it.
        if (FText.starts_with("\xEF\xBB\xBF")) FAt = 3;
        ExpectWord("object");
        const auto [Name, NamePlace] = ReadName();
        Expect(':');
        const auto [ClassName, ClassPlace] = ReadName();
        if (ClassName != FPublished.ClassName())
            Fail(ClassPlace, Name, "", "class " + Quoted(ClassName) + " is not " + FPublished.ClassName());
        FForm.SetName(Name);
        // The place of "end" is kept because a published control that is absent has no place of
        // its own to report.
        const TTextPlace End = ReadBody(FForm, Name);
        SkipBlanks();
        if (FAt < FText.size()) Fail(FPlace, "text after the end of the form");
        // The form class relies on every control it publishes.
        for (const std::string& Field : FPublished.FieldNames())
            if (!FNames.contains(Field))
                Fail(End, Field, "", "published by " + FPublished.ClassName() + ", but no object of the description");
    }

    TTextPlace Place() const override { return FValuePlace; }

    TNotifyEvent Handler(std::string_view Name) const override {
        TNotifyEvent Event = FPublished.Handler(FForm, Name);
        // EPropertyError carries no place; this runs inside a setter, and the catch in ReadBody
        // adds the object, property and place.
        if (!Event) throw EPropertyError("unknown handler " + Quoted(Name));
        return Event;
    }

private:
    // Properties and child objects up to "end"; gives the place of that "end".
    TTextPlace ReadBody(TControl& Object, const std::string& ObjectName) {
        // The order of the text counts: a property written after a nested object is set once that
        // object's control is complete. Only "end" leaves the loop normally; text that breaks off
        // makes ReadName throw.
        for (;;) {
            SkipBlanks();
            const TTextPlace Place = FPlace;
            const auto [Word, WordPlace] = ReadName();
            if (Word == "end") return WordPlace;
            if (Word == "object") {
                ReadChild(Object);
                continue;
            }
            SkipBlanks();
            Expect('=');
            SkipBlanks();
            const TTextPlace ValuePlace = FPlace;
            const TPropertyValue Value = ReadValue();
            // FPlace is already behind the value when the setter runs, so Place() answers from
            // this copy. TForm keeps it for TextHeight and reports it when scaling fails.
            FValuePlace = ValuePlace;
            const TPropertySetter* Setter = Object.FindProperty(Word);
            if (!Setter) Fail(Place, ObjectName, Word, "unknown property");
            // Only EPropertyError is given a place; other exceptions pass through as they are.
            try {
                (*Setter)(Value, *this);
            } catch (const EPropertyError& Error) {
                Fail(ValuePlace, ObjectName, Word, Error.Message());
            }
        }
    }

    void ReadChild(TControl& Parent) {
        const auto [Name, NamePlace] = ReadName();
        Expect(':');
        const auto [ClassName, ClassPlace] = ReadName();
        const TControlFactory Create = FindControlClass(ClassName);
        if (!Create) Fail(ClassPlace, Name, "", "unknown class " + Quoted(ClassName));
        // The set serves twice: a duplicate is refused here before its control exists, and
        // ReadRoot compares the names with the published fields at the end.
        if (!FNames.insert(Name).second) Fail(NamePlace, Name, "", "a second object of this name");
        TControl* Control = Create(&FForm);
        Control->SetName(Name);
        // Fail does not return, so no case runs into the next. A member that does not exist is
        // reported at the object's name, one of another type at its class.
        switch (FPublished.Store(FForm, Name, Control)) {
            case TPublished::TStore::Stored: break;
            case TPublished::TStore::NoField: Fail(NamePlace, Name, "", "unknown member of " + FPublished.ClassName());
            case TPublished::TStore::WrongClass: Fail(ClassPlace, Name, "", "the member is not a " + ClassName);
        }
        // The parent is set before the body is read, so the setters work on a control that already
        // stands on its parent, and nested controls find theirs in place.
        Control->SetParent(&Parent);
        ReadBody(*Control, Name);
    }

    TPropertyValue ReadValue() {
        TPropertyValue Value;
        const char C = Peek();
        if (C == '\'') {
            Value.Kind = TPropertyValue::TKind::String;
            Value.Text = ReadString();
        } else if (C == '[') {
            Value.Kind = TPropertyValue::TKind::Set;
            Next();
            SkipBlanks();
            if (Peek() != ']')
                for (;;) {
                    Value.Items.push_back(ReadName().first);
                    SkipBlanks();
                    if (Peek() != ',') break;
                    Next();
                    SkipBlanks();
                }
            // Reached after an empty set or after a name with no comma behind it: "[fsBold
            // fsItalic]" fails here with "expected ']', found 'f'".
            Expect(']');
        } else if (C == '-' || C == '$' || IsDigit(C)) {
            Value.Kind = TPropertyValue::TKind::Integer;
            Value.Integer = ReadInteger();
        } else {
            Value.Kind = TPropertyValue::TKind::Identifier;
            Value.Text = ReadName().first;
        }
        return Value;
    }

    std::string ReadString() {
        const TTextPlace Start = FPlace;
        Next();  // the opening quote
        std::string Text;
        for (;;) {
            if (FAt >= FText.size() || Peek() == '\n') Fail(Start, "a string without its closing quote");
            // Bytes other than the quote are taken as they are, so UTF-8 text passes through
            // unchanged and a backslash is no escape.
            const char C = Next();
            if (C != '\'') {
                Text += C;
                continue;
            }
            if (Peek() != '\'') return Text;
            Text += Next();  // '' stands for one quote
        }
    }

    std::int64_t ReadInteger() {
        const TTextPlace Start = FPlace;
        const bool Negative = Peek() == '-';
        if (Negative) Next();
        const bool Hex = Peek() == '$';
        if (Hex) Next();
        // The sign and "$" are consumed by now, since from_chars takes neither for an unsigned
        // number: "-$1F" leaves "1F", read in base 16 as 31 and returned as -31.
        const std::size_t Begin = FAt;
        while (FAt < FText.size() && (Hex ? std::isxdigit(static_cast<unsigned char>(Peek())) != 0 : IsDigit(Peek()))) Next();
        std::uint64_t Magnitude = 0;
        const auto [End, Error] = std::from_chars(FText.data() + Begin, FText.data() + FAt, Magnitude, Hex ? 16 : 10);
        if (Begin == FAt || Error != std::errc() || Magnitude > (std::uint64_t{1} << 32)) Fail(Start, "expected an integer");
        return Negative ? -static_cast<std::int64_t>(Magnitude) : static_cast<std::int64_t>(Magnitude);
    }

    // A name, with dots between its parts ("Font.Height"), of at most MaxNameLength characters.
    std::pair<std::string, TTextPlace> ReadName() {
        SkipBlanks();
        const TTextPlace Start = FPlace;
        std::string Name;
        for (;;) {
            if (!IsNameStart(Peek())) Fail(FPlace, (Name.empty() ? "expected a name" : "expected a name after '.'") + Found());
            while (FAt < FText.size() && (IsNameStart(Peek()) || IsDigit(Peek()))) {
                Name += Next();
                if (Name.size() > MaxNameLength)
                    Fail(Start, "a name longer than " + std::to_string(MaxNameLength) + " characters: '" +
                                    Name.substr(0, ExcerptLength) + "\u2026'");
            }
            // No blanks are skipped before a dot: "Font .Height" ends the name at Font, and
            // ReadBody then expects '=' where the dot stands.
            if (Peek() != '.') return {Name, Start};
            Name += Next();
        }
    }

    void ExpectWord(std::string_view Word) {
        const auto [Found, Place] = ReadName();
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
        // Unsigned, so that a byte above 0x7F cannot turn negative and index Hex outside its
        // digits: 0xC3 splits into 12 and 3 and is written \xC3.
        const auto Byte = static_cast<unsigned char>(FText[FAt]);
        if (Byte >= 0x20 && Byte < 0x7F) return std::string(", found '") + FText[FAt] + "'";
        constexpr char Hex[] = "0123456789ABCDEF";
        return std::string(", found the byte \\x") + Hex[Byte >> 4] + Hex[Byte & 15];
    }

    void SkipBlanks() {
        while (FAt < FText.size() && (Peek() == ' ' || Peek() == '\t' || Peek() == '\r' || Peek() == '\n')) Next();
    }

    char Peek() const { return FAt < FText.size() ? FText[FAt] : '\0'; }
    char Next() {
        // There is no bounds test, so a caller must know that a character is left. Columns count
        // bytes: a two-byte UTF-8 character moves the column by 2.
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

    [[noreturn]] void Fail(TTextPlace Place, const std::string& Object, const std::string& Property,
                           const std::string& Problem) const {
        throw EReadError(std::string(FFileName), Place, Object, Property, Problem);
    }
    [[noreturn]] void Fail(TTextPlace Place, const std::string& Problem) const { Fail(Place, "", "", Problem); }

    TForm& FForm;
    const TPublished& FPublished;
    std::string_view FFileName;
    std::string_view FText;
    std::size_t FAt = 0;
    TTextPlace FValuePlace;
    TTextPlace FPlace;
    std::set<std::string> FNames;
};

}  // namespace

// The parser holds references and views, so the arguments must outlive this call but need not live
// longer for its sake; an error copies the file name.
void ReadFormDescription(TForm& Form, const TPublished& Published, std::string_view FileName, std::string_view Text) {
    TParser(Form, Published, FileName, Text).ReadRoot();
}

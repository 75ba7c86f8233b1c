/*
 * Turns a parsed description tree into live controls, depth first. BuildForm makes a TBuilder for
 * one pass: BuildRoot checks the form's class and fills the form through BuildBody, which runs an
 * object's setters and hands its children to BuildChild, which calls BuildBody again. The builder
 * passes itself to the setters as their context, so they can ask for the value's place or look up
 * an event handler. A failure stops the pass, and nothing built before it is undone here.
 */
#include "FormBuilder.h"

#include "Control.h"
#include "ControlClasses.h"
#include "Errors.h"
#include "FormParser.h"
#include "Published.h"

#include <set>
#include <string>

namespace {

class TBuilder final : public TPropertyContext {
public:
    TBuilder(TControl& Form, const TPublished& Published, std::string_view FileName)
        : FForm(Form), FPublished(Published), FFileName(FileName) {}

    void BuildRoot(const TObjectNode& Root) {
        if (Root.ClassName != FPublished.ClassName())
            Fail(Root.ClassPlace, Root.Name, "", "class " + Quoted(Root.ClassName) + " is not " + FPublished.ClassName());
        FForm.SetName(Root.Name);
        BuildBody(FForm, Root);
        // The form class relies on every control it publishes.
        for (const std::string& Field : FPublished.FieldNames())
            if (!FNames.contains(Field))
                Fail(Root.EndPlace, Field, "", "published by " + FPublished.ClassName() + ", but no object of the description");
    }

    TTextPlace Place() const override { return FValuePlace; }

    TNotifyEvent Handler(std::string_view Name) const override {
        TNotifyEvent Event = FPublished.Handler(FForm, Name);
        // Thrown without a place: this runs inside a setter, and the catch in BuildBody makes it
        // an EReadError at the value.
        if (!Event) throw EPropertyError("unknown handler " + Quoted(Name));
        return Event;
    }

private:
    // The object's properties, then the controls that stand on it.
    void BuildBody(TControl& Object, const TObjectNode& Node) {
        // Properties go first even where the text puts them after a nested object, since the tree
        // keeps the two apart.
        for (const TPropertyNode& Property : Node.Properties) {
            const TPropertySetter* Setter = Object.FindProperty(Property.Name);
            if (!Setter) Fail(Property.Place, Node.Name, Property.Name, "unknown property");
            FValuePlace = Property.ValuePlace;
            try {
                (*Setter)(Property.Value, *this);
            } catch (const EPropertyError& Error) {
                Fail(Property.ValuePlace, Node.Name, Property.Name, Error.Message());
            }
        }
        for (const TObjectNode& Child : Node.Children) BuildChild(Object, Child);
    }

    void BuildChild(TControl& Parent, const TObjectNode& Node) {
        const TControlFactory Create = FindControlClass(Node.ClassName);
        if (!Create) Fail(Node.ClassPlace, Node.Name, "", "unknown class " + Quoted(Node.ClassName));
        // Tested before Create, so a duplicate makes no control and cannot replace the member that
        // the first one filled.
        if (!FNames.insert(Node.Name).second) Fail(Node.NamePlace, Node.Name, "", "a second object of this name");
        // The owner is the form at any depth; the parent, set below, is the surrounding object. A
        // button on a panel is owned by the form and stands on the panel.
        TControl* Control = Create(&FForm);
        Control->SetName(Node.Name);
        switch (FPublished.Store(FForm, Node.Name, Control)) {
            case TPublished::TStore::Stored: break;
            case TPublished::TStore::NoField: Fail(Node.NamePlace, Node.Name, "", "unknown member of " + FPublished.ClassName());
            case TPublished::TStore::WrongClass: Fail(Node.ClassPlace, Node.Name, "", "the member is not a " + Node.ClassName);
        }
        Control->SetParent(&Parent);
        BuildBody(*Control, Node);
    }

    [[noreturn]] void Fail(TTextPlace Place, const std::string& Object, const std::string& Property,
                           const std::string& Problem) const {
        throw EReadError(std::string(FFileName), Place, Object, Property, Problem);
    }

    TControl& FForm;
    const TPublished& FPublished;
    std::string_view FFileName;
    TTextPlace FValuePlace;
    std::set<std::string> FNames;
};

}  // namespace

void BuildForm(TControl& Form, const TPublished& Published, std::string_view FileName, const TObjectNode& Root) {
    TBuilder(Form, Published, FileName).BuildRoot(Root);
}

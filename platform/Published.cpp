/*
 * Finds a form's control members and handlers by exact name with a linear scan, where the first
 * match decides.
 */
#include "Published.h"

// WrongClass leaves the member as it was, because the failed cast skips the assignment.
TPublished::TStore TPublished::Store(TControl& Form, std::string_view Name, TComponent* Component) const {
    for (const auto& Field : FFields)
        if (Field.Name == Name) return Field.Store(Form, Component) ? TStore::Stored : TStore::WrongClass;
    return TStore::NoField;
}

std::vector<std::string> TPublished::FieldNames() const {
    std::vector<std::string> Names;
    Names.reserve(FFields.size());
    for (const auto& Field : FFields) Names.push_back(Field.Name);
    return Names;
}

TNotifyEvent TPublished::Handler(TControl& Form, std::string_view Name) const {
    for (const auto& Method : FMethods)
        if (Method.Name == Name) return Method.Bind(Form);
    return {};
}

#pragma once

#include <string_view>

class TControl;
class TPublished;
struct TObjectNode;

// Builds Form from the tree of its description (FormParser.h): the outermost object is the form,
// of the class that Published names; each object within another creates a control of the named
// class, owned by the form, standing on the object around it and stored in the form's published
// member of its name; each property runs the setter that the control declares for it, and events
// bind the form's handlers of the names given.
//
// FileName is the description's file, which errors name. Raises EReadError at the place of the
// first class, member, property, value or handler that the program lacks, and at the form's
// "end" for a published control that the description does not create.
void BuildForm(TControl& Form, const TPublished& Published, std::string_view FileName, const TObjectNode& Root);

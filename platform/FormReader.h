#pragma once

#include <string_view>

class TForm;
class TPublished;

// Reads a form description into a form. The description is plain text: one block per object,
//
//     object Form1: TForm1
//       Caption = 'Form1'
//       Font.Style = []
//       object Button1: TButton
//         OnClick = Button1Click
//       end
//     end
//
// with integers (decimal, or hexadecimal after "$"), quoted strings ('' stands for one quote),
// identifiers and sets of identifiers in brackets as values. Each object block within another
// creates a control of the named class, owned by the form, standing on the object around it and
// stored in the form's published member of its name.
//
// Text is the description as it stands in the file FileName, which errors name. Raises EReadError
// with the place of the first thing that the text or the program lacks.
void ReadFormDescription(TForm& Form, const TPublished& Published, std::string_view FileName, std::string_view Text);

#pragma once

#include <string>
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
// identifiers and sets of identifiers in brackets as values.
class TFormReader {
public:
    // Reads the description stored as the resource named after the form class.
    static void Read(TForm& Form, const TPublished& Published);
    // Reads Text as the description named ResourceName.
    static void Read(TForm& Form, const TPublished& Published, std::string_view ResourceName, std::string_view Text);
};

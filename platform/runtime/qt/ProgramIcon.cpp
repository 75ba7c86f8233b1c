/*
 * Cuts the quoted strings out of the stored XPM text, checks their number and lengths against the
 * header, and gives Qt an array of pointers to them. The checks must come first, because the
 * reader is given neither a count nor any lengths.
 */
#include "runtime/qt/ProgramIcon.h"

#include <QByteArray>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QPixmap>

#include <cstdio>
#include <vector>

QIcon ProgramIcon() {
    QFile Stored(QStringLiteral(":/icons/MAINICON"));
    if (!Stored.open(QIODevice::ReadOnly)) return {};
    const QByteArray Text = Stored.readAll();
    std::vector<QByteArray> Strings;
    for (qsizetype Open = Text.indexOf('"'); Open >= 0;) {
        const qsizetype Close = Text.indexOf('"', Open + 1);
        if (Close < 0) break;
        Strings.push_back(Text.mid(Open + 1, Close - Open - 1));
        Open = Text.indexOf('"', Close + 1);
    }
    // The reader trusts the header: "width height colours characters-per-pixel", then the
    // colours, then the rows.
    int Width = 0;
    int Height = 0;
    int Colours = 0;
    int PerPixel = 0;
    // A header of "32 32 5 1" needs at least 1 + 5 + 32 = 38 strings; fewer, as after an unclosed
    // quote, give an empty icon.
    if (Strings.empty() || std::sscanf(Strings.front().constData(), "%d %d %d %d", &Width, &Height, &Colours, &PerPixel) != 4 ||
        Width <= 0 || Height <= 0 || Colours <= 0 || PerPixel <= 0 ||
        Strings.size() < static_cast<std::size_t>(1) + static_cast<std::size_t>(Colours) + static_cast<std::size_t>(Height))
        return {};
    const std::size_t FirstRow = 1 + static_cast<std::size_t>(Colours);
    for (std::size_t Row = FirstRow; Row < FirstRow + static_cast<std::size_t>(Height); ++Row)
        if (Strings[Row].size() < static_cast<qsizetype>(Width) * PerPixel) return {};
    std::vector<const char*> Lines;
    Lines.reserve(Strings.size());
    // The pointers borrow from Strings, which must stay unchanged until the image is built.
    for (const QByteArray& String : Strings) Lines.push_back(String.constData());
    return {QPixmap::fromImage(QImage(Lines.data()))};
}

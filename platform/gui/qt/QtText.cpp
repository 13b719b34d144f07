/*
 * Converts text between the engine's Windows-1252 bytes and Qt strings by way of UTF-32, and
 * builds the dialog font.
 */
#include "platform/gui/qt/QtPeer.h"
#include "platform/kernel/CodePage.h"

#include <QStringList>

namespace platform::gui {

QString ToQString(const std::string& text) {
    const std::u32string unicode = kernel::DecodeCp1252(text);
    return QString::fromUcs4(unicode.data(), static_cast<qsizetype>(unicode.size()));
}

std::string FromQString(const QString& text) {
    const QList<uint> unicode = text.toUcs4();
    return kernel::EncodeCp1252(std::u32string(unicode.begin(), unicode.end()));
}

// The families are tried in order. Adding 36, half of 72, rounds to the nearest pixel: 8 points
// give 804 / 72 = 11, where plain division would give 10.
QFont DialogFont(int pointSize) {
    QFont font;
    font.setFamilies(QStringList{QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"),
                                 QStringLiteral("Arial"), QStringLiteral("Helvetica"), QStringLiteral("DejaVu Sans")});
    font.setStyleHint(QFont::SansSerif);
    // Points at the 96 dpi the templates were laid out for, whatever the screen says.
    font.setPixelSize((pointSize * 96 + 36) / 72);
    return font;
}

}  // namespace platform::gui

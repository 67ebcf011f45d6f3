/*
 * Makes a preview image of embedded file data. ObjectContentPicture has QMimeDatabase judge the
 * type by name and content, decodes images and shrinks those over 320 by 240 keeping their shape,
 * and renders plain text through textPicture as up to twelve fixed-width lines. Other types give a
 * null image.
 */
#include "richtext/objectpicture.h"

#include <QFontDatabase>
#include <QMimeDatabase>
#include <QPainter>
#include <QStringDecoder>

namespace {

constexpr int maxWidth = 320;
constexpr int maxHeight = 240;
constexpr int maxLines = 12;

QImage textPicture(const QByteArray& data)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    // Only the first 4096 bytes are decoded, which bounds the work for large files.
    QString text = utf8(data.left(4096));
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    const QStringList lines = text.split(QLatin1Char('\n')).mid(0, maxLines);
    const QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    const QFontMetrics fm(font);
    // At least one line high even for empty text; the height is then capped at 240 pixels, so
    // lines below the cap are cut off.
    const int height = std::max(1, int(lines.size())) * fm.lineSpacing() + 8;
    QImage image(maxWidth, std::min(height, maxHeight), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    int y = 4 + fm.ascent();
    for (const QString& line : lines) {
        // Long lines end in an ellipsis within the four-pixel margins on both sides.
        painter.drawText(4, y, fm.elidedText(line, Qt::ElideRight, maxWidth - 8));
        y += fm.lineSpacing();
    }
    painter.setPen(Qt::gray);
    painter.drawRect(image.rect().adjusted(0, 0, -1, -1));
    return image;
}

}  // namespace

QImage ObjectContentPicture(const QString& fileName, const QByteArray& data)
{
    const QMimeType type = QMimeDatabase().mimeTypeForFileNameAndData(fileName, data);
    if (type.name().startsWith(QLatin1String("image/"))) {
        QImage image;
        // A file typed as an image that does not decode gives a null image instead of falling
        // through to the text preview.
        if (image.loadFromData(data) && !image.isNull())
            return image.width() > maxWidth || image.height() > maxHeight
                       ? image.scaled(maxWidth, maxHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                       : image;
        return QImage();
    }
    if (type.inherits(QStringLiteral("text/plain")))
        return textPicture(data);
    return QImage();
}

#include "review/chartpicture.h"

#include "platform/core/exception.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QSvgGenerator>
#include <QWidget>

namespace {

Exception failure(const QString& path, const QString& why)
{
    return Exception(QStringLiteral("Não foi possível gravar a imagem em \"%1\": %2").arg(path, why).toStdString());
}

QByteArray png(QWidget& widget, const QString& path)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        widget.render(&painter);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        throw failure(path, QStringLiteral("a imagem PNG não pôde ser feita"));
    return bytes;
}

QByteArray svg(QWidget& widget, const QString& path, const QString& title)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(widget.size());
    generator.setViewBox(QRect(QPoint(0, 0), widget.size()));
    generator.setTitle(title);
    QPainter painter;
    if (!painter.begin(&generator))
        throw failure(path, QStringLiteral("a imagem SVG não pôde ser feita"));
    widget.render(&painter);
    painter.end();
    return bytes;
}

}  // namespace

void ChartPicture::save(QWidget& widget, const QString& path, const QString& title)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix != QLatin1String("png") && suffix != QLatin1String("svg"))
        throw failure(path, QStringLiteral("o nome deve terminar em .png ou .svg"));
    if (widget.size().isEmpty())
        throw failure(path, QStringLiteral("o gráfico não tem tamanho"));
    // A widget never shown has not laid out its children yet.
    if (!widget.isVisible())
        widget.ensurePolished();
    const QByteArray bytes = suffix == QLatin1String("png") ? png(widget, path) : svg(widget, path, title);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw failure(path, file.errorString());
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw failure(path, file.errorString());
}

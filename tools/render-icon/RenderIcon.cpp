// Draws the application's icon at the sizes a desktop's icon theme looks for: each size as
// <folder>/<size>x<size>/apps/<name>.png. Run at build time; the files are installed into the
// hicolor theme beside the scalable original.
//     ostrane_render_icon <icon.svg> <folder> <name> <size>...

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc < 5) {
        std::fputs("usage: ostrane_render_icon <icon.svg> <folder> <name> <size>...\n", stderr);
        return 2;
    }
    QSvgRenderer icon(QString::fromLocal8Bit(argv[1]));
    if (!icon.isValid()) {
        std::fprintf(stderr, "ostrane_render_icon: %s is not an SVG image it can draw\n", argv[1]);
        return 1;
    }
    const QString folder = QString::fromLocal8Bit(argv[2]);
    const QString name = QString::fromLocal8Bit(argv[3]);
    for (int i = 4; i < argc; ++i) {
        bool isNumber = false;
        const int size = QByteArray(argv[i]).toInt(&isNumber);
        if (!isNumber || size <= 0 || size > 1024) {
            std::fprintf(stderr, "ostrane_render_icon: %s is not an icon size\n", argv[i]);
            return 2;
        }
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        icon.render(&painter, QRectF(0, 0, size, size));
        painter.end();
        const QString sized = QStringLiteral("%1/%2x%2/apps").arg(folder).arg(size);
        const QString path = sized + u'/' + name + QStringLiteral(".png");
        if (!QDir().mkpath(sized) || !image.save(path, "PNG")) {
            std::fprintf(stderr, "ostrane_render_icon: could not write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}

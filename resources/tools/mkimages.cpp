// Draws the program's own bitmaps and icons from images.json at build time.
// Each entry: {"id":350, "cell":16, "cells":[{"bg":"#3465a4","fg":"#ffffff","text":"A"}, ...]}
// gives a strip of square cells (toolbars), or {"id":214, "width":800, "height":600, ...}
// one picture with a gradient from "bg" to "bg2" and an optional "text".
// A picture without any transparent pixel is kept opaque. A large picture (RawMinPixels or
// more) is also written as <id>.raw, its pixels as they are in memory, for the bundle to keep
// uncompressed: it is read without decoding (ResourceBundle's raw image format).
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

void drawCell(QPainter& p, const QRect& r, const QJsonObject& c) {
    const QColor bg(c.value("bg").toString("#808080"));
    const QColor fg(c.value("fg").toString("#ffffff"));
    const QString shape = c.value("shape").toString("round");
    p.setPen(Qt::NoPen);
    if (c.contains("bg2")) {
        QLinearGradient g(r.topLeft(), r.bottomRight());
        g.setColorAt(0, bg);
        g.setColorAt(1, QColor(c.value("bg2").toString()));
        p.setBrush(g);
    } else {
        p.setBrush(bg);
    }
    const QRectF inner = QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5);
    if (shape == "fill")
        p.drawRect(r);
    else if (shape == "pattern") {
        p.drawRect(r);
        p.setPen(QPen(fg, 1));
        for (int x = r.left() - r.height(); x < r.right(); x += 4)
            p.drawLine(x, r.bottom(), x + r.height(), r.top());
    } else
        p.drawRoundedRect(inner, r.height() / 5.0, r.height() / 5.0);
    const QString text = c.value("text").toString();
    if (!text.isEmpty()) {
        QFont f("DejaVu Sans");
        f.setBold(true);
        f.setPixelSize(
            c.value("size").toInt(qMax(6, int(r.height() * (text.size() > 2 ? 0.35 : 0.62)))));
        p.setFont(f);
        p.setPen(fg);
        p.drawText(r, Qt::AlignCenter, text);
    }
}

constexpr int RawMinPixels = 256 * 256;

bool isOpaque(const QImage& img) {
    for (int y = 0; y < img.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(line[x]) != 255) return false;
    }
    return true;
}

// "MVIM", the number 0x01020304 (the byte order), width, height and the QImage format, each
// four bytes; then the rows of four-byte pixels without padding.
bool writeRaw(const QImage& source, const QString& path) {
    const QImage img = source.format() == QImage::Format_RGB32
                           ? source
                           : source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    const std::uint32_t header[4] = {0x01020304u, std::uint32_t(img.width()),
                                     std::uint32_t(img.height()), std::uint32_t(img.format())};
    bool ok = out.write("MVIM", 4) == 4 &&
              out.write(reinterpret_cast<const char*>(header), sizeof header) == sizeof header;
    const qint64 row = qint64(img.width()) * 4;
    for (int y = 0; ok && y < img.height(); ++y)
        ok = out.write(reinterpret_cast<const char*>(img.constScanLine(y)), row) == row;
    return ok && out.flush();
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: mkimages images.json outdir\n");
        return 2;
    }
    QFile in(QString::fromLocal8Bit(argv[1]));
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    const QJsonDocument doc = QJsonDocument::fromJson(in.readAll());
    const QString outDir = QString::fromLocal8Bit(argv[2]);
    for (const QJsonValue& v : doc.array()) {
        const QJsonObject o = v.toObject();
        const int id = o.value("id").toInt();
        QImage img;
        if (o.contains("cells")) {
            const QJsonArray cells = o.value("cells").toArray();
            const int cell = o.value("cell").toInt(16);
            img = QImage(cell * int(cells.size()), cell, QImage::Format_ARGB32);
            img.fill(Qt::transparent);
            QPainter p(&img);
            p.setRenderHint(QPainter::Antialiasing);
            for (int i = 0; i < cells.size(); ++i)
                drawCell(p, QRect(i * cell, 0, cell, cell), cells[i].toObject());
        } else {
            img = QImage(o.value("width").toInt(32), o.value("height").toInt(32),
                         QImage::Format_ARGB32);
            img.fill(Qt::transparent);
            QPainter p(&img);
            p.setRenderHint(QPainter::Antialiasing);
            drawCell(p, img.rect(), o);
        }
        if (isOpaque(img)) img = img.convertToFormat(QImage::Format_RGB32);
        const QString path = QStringLiteral("%1/%2.png").arg(outDir).arg(id);
        if (!img.save(path, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        const QString raw = QStringLiteral("%1/%2.raw").arg(outDir).arg(id);
        if (img.width() * img.height() >= RawMinPixels && !writeRaw(img, raw)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(raw));
            return 1;
        }
    }
    return 0;
}

// Draws icon 128 (SVG and PNG 16/32/48) and bitmap 131 from one set of
// shapes, so the scalable and the pixel versions cannot drift apart.
// Build and run with resources/icons/redraw.
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <QTextStream>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

struct Shape {
    enum Kind { RoundRect, Ellipse, Path, Line } kind;
    QString fill;    // empty: none
    QString stroke;  // empty: none
    double strokeWidth = 0;
    // RoundRect: x, y, w, h, radius; Ellipse: cx, cy, rx, ry; Line: x1, y1, x2, y2;
    // Path: an SVG path of M, L, A (elliptical arc with rx=ry), C and Z commands.
    std::vector<double> v;
    QString path;
};

// The icon on a 48 by 48 grid: a database drum and the class file it becomes.
std::vector<Shape> IconShapes()
{
    return {
        {Shape::RoundRect, "#1f5f8b", "#153f5c", 1.5, {2.75, 2.75, 42.5, 42.5, 8}},
        // drum: body, top face, the two bands
        {Shape::Path, "#eef4f9", "", 0, {}, "M 7 12 L 7 33 A 11 4.5 0 0 0 29 33 L 29 12 Z"},
        {Shape::Ellipse, "#ffffff", "#9fbfd6", 1.2, {18, 12, 11, 4.5}},
        {Shape::Path, "", "#1f5f8b", 2, {}, "M 7 19.5 A 11 4.5 0 0 0 29 19.5"},
        {Shape::Path, "", "#1f5f8b", 2, {}, "M 7 26.5 A 11 4.5 0 0 0 29 26.5"},
        // class file with a folded corner and three lines of code
        {Shape::Path, "#f5a623", "#b8730a", 1.2, {}, "M 24 19 L 36 19 L 42 25 L 42 43 L 24 43 Z"},
        {Shape::Path, "#fbd38a", "#b8730a", 1.0, {}, "M 36 19 L 36 25 L 42 25 Z"},
        {Shape::Line, "", "#ffffff", 2.6, {27.5, 30, 38.5, 30}},
        {Shape::Line, "", "#ffffff", 2.6, {27.5, 34.5, 35, 34.5}},
        {Shape::Line, "", "#ffffff", 2.6, {27.5, 39, 38.5, 39}},
    };
}

// The dialog's picture on a 108 by 94 grid: the database above, the two
// files below, and a free band between them where the dialog's Create
// Class button lies over the picture.
std::vector<Shape> BitmapShapes()
{
    return {
        {Shape::Path, "#eef4f9", "#1f5f8b", 1.6, {}, "M 38 8 L 38 22 A 16 5 0 0 0 70 22 L 70 8 Z"},
        {Shape::Ellipse, "#ffffff", "#1f5f8b", 1.6, {54, 8, 16, 5}},
        {Shape::Path, "", "#1f5f8b", 1.6, {}, "M 38 15 A 16 5 0 0 0 70 15"},
        {Shape::Path, "#1f5f8b", "", 0, {}, "M 49 29 L 59 29 L 54 33 Z"},
        // the header file
        {Shape::Path, "#f5a623", "#b8730a", 1.2, {}, "M 24 64 L 40 64 L 47 71 L 47 92 L 24 92 Z"},
        {Shape::Path, "#fbd38a", "#b8730a", 1.0, {}, "M 40 64 L 40 71 L 47 71 Z"},
        {Shape::Line, "", "#ffffff", 2.4, {28, 76, 43, 76}},
        {Shape::Line, "", "#ffffff", 2.4, {28, 81, 38, 81}},
        {Shape::Line, "", "#ffffff", 2.4, {28, 86, 43, 86}},
        // the source file
        {Shape::Path, "#f5a623", "#b8730a", 1.2, {}, "M 61 64 L 77 64 L 84 71 L 84 92 L 61 92 Z"},
        {Shape::Path, "#fbd38a", "#b8730a", 1.0, {}, "M 77 64 L 77 71 L 84 71 Z"},
        {Shape::Line, "", "#ffffff", 2.4, {65, 76, 80, 76}},
        {Shape::Line, "", "#ffffff", 2.4, {68, 81, 80, 81}},
        {Shape::Line, "", "#ffffff", 2.4, {68, 86, 77, 86}},
    };
}

// Angle of the vector (ux, uy) in degrees, as QPainterPath counts them.
double AngleOf(double ux, double uy) { return std::atan2(-uy, ux) * 180.0 / M_PI; }

// The SVG path commands used above, turned into a painter path. Arcs
// here are always half ellipses whose centre lies midway between the ends.
QPainterPath ToPainterPath(const QString& svg)
{
    QPainterPath path;
    const QStringList tokens = svg.split(' ', Qt::SkipEmptyParts);
    for (int i = 0; i < tokens.size();) {
        const QString command = tokens[i++];
        auto number = [&] { return tokens[i++].toDouble(); };
        if (command == "M") {
            const double x = number(), y = number();
            path.moveTo(x, y);
        } else if (command == "L") {
            const double x = number(), y = number();
            path.lineTo(x, y);
        } else if (command == "A") {
            const double rx = number(), ry = number();
            number();  // rotation
            number();  // large arc
            const int sweep = static_cast<int>(number());
            const double x = number(), y = number();
            const QPointF from = path.currentPosition();
            const QPointF centre((from.x() + x) / 2, (from.y() + y) / 2);
            const QRectF box(centre.x() - rx, centre.y() - ry, 2 * rx, 2 * ry);
            const double start = AngleOf((from.x() - centre.x()) / rx, (from.y() - centre.y()) / ry);
            // SVG sweep 0 runs counter-clockwise on screen: positive in Qt's angles.
            path.arcTo(box, start, sweep == 0 ? 180.0 : -180.0);
        } else if (command == "Z") {
            path.closeSubpath();
        }
    }
    return path;
}

void Paint(QPainter& painter, const Shape& shape)
{
    painter.setBrush(shape.fill.isEmpty() ? QBrush(Qt::NoBrush) : QBrush(QColor(shape.fill)));
    if (shape.stroke.isEmpty())
        painter.setPen(Qt::NoPen);
    else
        painter.setPen(QPen(QColor(shape.stroke), shape.strokeWidth, Qt::SolidLine, Qt::RoundCap,
                            Qt::RoundJoin));
    const auto& v = shape.v;
    switch (shape.kind) {
    case Shape::RoundRect:
        painter.drawRoundedRect(QRectF(v[0], v[1], v[2], v[3]), v[4], v[4]);
        break;
    case Shape::Ellipse:
        painter.drawEllipse(QPointF(v[0], v[1]), v[2], v[3]);
        break;
    case Shape::Line:
        painter.drawLine(QPointF(v[0], v[1]), QPointF(v[2], v[3]));
        break;
    case Shape::Path:
        painter.drawPath(ToPainterPath(shape.path));
        break;
    }
}

QString SvgOf(const Shape& shape)
{
    QString style;
    style += QStringLiteral(" fill=\"%1\"").arg(shape.fill.isEmpty() ? "none" : shape.fill);
    if (!shape.stroke.isEmpty())
        style += QStringLiteral(" stroke=\"%1\" stroke-width=\"%2\" stroke-linecap=\"round\" "
                                "stroke-linejoin=\"round\"")
                     .arg(shape.stroke)
                     .arg(shape.strokeWidth);
    const auto& v = shape.v;
    switch (shape.kind) {
    case Shape::RoundRect:
        return QStringLiteral("  <rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" rx=\"%5\"%6/>")
            .arg(v[0]).arg(v[1]).arg(v[2]).arg(v[3]).arg(v[4]).arg(style);
    case Shape::Ellipse:
        return QStringLiteral("  <ellipse cx=\"%1\" cy=\"%2\" rx=\"%3\" ry=\"%4\"%5/>")
            .arg(v[0]).arg(v[1]).arg(v[2]).arg(v[3]).arg(style);
    case Shape::Line:
        return QStringLiteral("  <line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\"%5/>")
            .arg(v[0]).arg(v[1]).arg(v[2]).arg(v[3]).arg(style);
    case Shape::Path:
        return QStringLiteral("  <path d=\"%1\"%2/>").arg(shape.path, style);
    }
    return {};
}

bool WritePng(const std::vector<Shape>& shapes, double gridWidth, double gridHeight, int width,
              int height, const QString& file)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(width / gridWidth, height / gridHeight);
    for (const Shape& shape : shapes)
        Paint(painter, shape);
    painter.end();
    return image.save(file, "PNG");
}

bool WriteSvg(const std::vector<Shape>& shapes, int size, const QString& file)
{
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    QTextStream text(&out);
    text << QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%1\" "
                           "viewBox=\"0 0 %1 %1\">\n")
                .arg(size);
    for (const Shape& shape : shapes)
        text << SvgOf(shape) << '\n';
    text << "</svg>\n";
    return text.status() == QTextStream::Ok;
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: draw_icons OUTPUT_FOLDER\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    bool ok = WriteSvg(IconShapes(), 48, folder + "/tolvane.svg");
    for (int size : {16, 32, 48})
        ok = WritePng(IconShapes(), 48, 48, size, size,
                      folder + QStringLiteral("/tolvane-%1.png").arg(size)) && ok;
    ok = WritePng(BitmapShapes(), 108, 94, 108, 94, folder + "/../bitmap-131.png") && ok;
    return ok ? 0 : 1;
}

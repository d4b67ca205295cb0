#include "app/qt/DialogUnits.h"

#include <QFontMetrics>

namespace tolvane {

namespace {

int MulDiv(int value, int numerator, int denominator)
{
    const long long product = static_cast<long long>(value) * numerator;
    const long long half = denominator / 2;
    return static_cast<int>(product >= 0 ? (product + half) / denominator
                                         : -((-product + half) / denominator));
}

int HorizontalPixels(const BaseUnits& units, int dlu) { return MulDiv(dlu, units.x, 4); }
int VerticalPixels(const BaseUnits& units, int dlu) { return MulDiv(dlu, units.y, 8); }

}  // namespace

BaseUnits BaseUnitsFor(const QFont& font)
{
    // The average width is measured over the 52 letters, rounded to the
    // nearest pixel, as the platform's dialog manager does.
    const QFontMetrics metrics(font);
    const int letters = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return {(letters / 26 + 1) / 2, metrics.height()};
}

QRect DialogRectToPixels(const BaseUnits& units, int x, int y, int cx, int cy)
{
    const int left = HorizontalPixels(units, x);
    const int top = VerticalPixels(units, y);
    const int right = HorizontalPixels(units, x + cx);
    const int bottom = VerticalPixels(units, y + cy);
    return QRect(left, top, right - left, bottom - top);
}

QSize DialogSizeToPixels(const BaseUnits& units, int cx, int cy)
{
    return QSize(HorizontalPixels(units, cx), VerticalPixels(units, cy));
}

}  // namespace tolvane

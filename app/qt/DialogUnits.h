#pragma once

#include <QFont>
#include <QRect>
#include <QSize>

namespace tolvane {

// Dialog units scale with the dialog font: a horizontal unit is a quarter
// of the font's average character width, a vertical one an eighth of its
// height.
struct BaseUnits {
    int x = 0;  // average character width in pixels
    int y = 0;  // character height in pixels
};

BaseUnits BaseUnitsFor(const QFont& font);

// Rounds like the platform's MulDiv(value, base, 4 or 8); the edges are
// converted, so neighbouring controls stay flush.
QRect DialogRectToPixels(const BaseUnits& units, int x, int y, int cx, int cy);
QSize DialogSizeToPixels(const BaseUnits& units, int cx, int cy);

}  // namespace tolvane

#include "app/qt/ResourceImages.h"

#include "resources/ResourceIds.h"

// The images live in the static library's compiled resources, which the
// linker keeps only when something refers to them.
static void InitialiseImages()
{
    static const bool initialised = [] {
        Q_INIT_RESOURCE(resources);
        return true;
    }();
    (void)initialised;
}

namespace tolvane {

QIcon MainIcon()
{
    InitialiseImages();
    QIcon icon;
    for (int size : {16, 32, 48})
        icon.addFile(QStringLiteral(":/tolvane/icons/tolvane-%1.png").arg(size), QSize(size, size));
    return icon;
}

QIcon ResourceIcon(int id)
{
    return id == resources::kIconMain ? MainIcon() : QIcon();
}

QPixmap ResourceBitmap(int id)
{
    InitialiseImages();
    if (id == resources::kBitmapClass)
        return QPixmap(QStringLiteral(":/tolvane/bitmap-131.png"));
    return {};
}

}  // namespace tolvane

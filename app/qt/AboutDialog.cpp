#include "app/qt/AboutDialog.h"

#include <QPushButton>

namespace tolvane {

AboutDialog::AboutDialog(QWidget* parent)
    : QDialog(parent, kDialogWindowFlags),
      m_pLayout(std::make_unique<DialogLayout>(*this, resources::AboutDialogTemplate()))
{
    auto* ok = m_pLayout->ControlAs<QPushButton>(resources::kIdOk);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    ok->setFocus(Qt::OtherFocusReason);
}

AboutDialog::~AboutDialog() = default;

}  // namespace tolvane

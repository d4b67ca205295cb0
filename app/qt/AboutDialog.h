#pragma once

#include "app/qt/DialogLayout.h"

#include <QDialog>

#include <memory>

namespace tolvane {

// The program's name and version.
class AboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* parent = nullptr);
    ~AboutDialog() override;

    const DialogLayout& Layout() const { return *m_pLayout; }

private:
    std::unique_ptr<DialogLayout> m_pLayout;
};

}  // namespace tolvane

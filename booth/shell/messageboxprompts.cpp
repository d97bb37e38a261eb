/*
 * Shows real modal message boxes over the stored parent, one per call, picking the box by the
 * icon.
 */
#include "messageboxprompts.h"

#include <QMessageBox>

namespace kf {

void MessageBoxPrompts::inform(const QString& title, const QString& text, Icon icon)
{
    switch (icon) {
    case Icon::Information: QMessageBox::information(parent_, title, text); break;
    case Icon::Warning: QMessageBox::warning(parent_, title, text); break;
    case Icon::Critical: QMessageBox::critical(parent_, title, text); break;
    }
}

bool MessageBoxPrompts::askYesNo(const QString& title, const QString& text)
{
    // No is the default button; any answer but Yes gives false.
    return QMessageBox::question(parent_, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::Yes;
}

} // namespace kf

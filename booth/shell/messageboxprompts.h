/*
 * Implements Prompts with modal message boxes; the parent widget is only stored and handed to each
 * box.
 */
#pragma once

#include "prompts.h"

class QWidget;

namespace kf {

// Real message boxes over parent.
class MessageBoxPrompts : public Prompts {
public:
    explicit MessageBoxPrompts(QWidget* parent)
        : parent_(parent)
    {
    }
    void inform(const QString& title, const QString& text, Icon icon) override;
    bool askYesNo(const QString& title, const QString& text) override;

private:
    QWidget* parent_;
};

} // namespace kf

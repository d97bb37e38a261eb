#pragma once

// What the main window offers the booth's subsystems. The window keeps its
// own widgets to itself; a subsystem builds the controls it drives, mounts
// them here and uses the window's services. The shooting controls, and later
// the photo browser and the album client, know the main window only through
// this interface.

#include "prompts.h"
#include "session.h"

#include <QObject>
#include <QString>
#include <functional>

class QWidget;

namespace kf {

class MainWindowServices : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The window itself: the parent of a subsystem's dialogs and the
    // coordinates its controls are placed in.
    virtual QWidget* windowWidget() = 0;
    virtual BoothSession& session() = 0;
    // The window's message boxes (tests put quiet ones in).
    virtual Prompts& prompts() = 0;

    // Puts a subsystem's control on the window at the place it already has
    // (window coordinates): above the background and below the window's red
    // line, message label and frame, in the order of mounting. A picture
    // button whose objectName names a skin button gets its skin pictures and
    // hover picture from the window.
    virtual void mount(QWidget* control) = 0;

    // The message label: shows text (sized to it) in front, or hides it.
    virtual void showMessage(const QString& text) = 0;
    virtual void hideMessage() = 0;
    // Brings a shown message back in front after a control was raised.
    virtual void keepMessageInFront() = 0;

    // The keyboard focus goes to the background view (where the window's
    // keys are read).
    virtual void focusBackground() = 0;
    // The pointer is over a plain area (a picture that is not a button): the
    // button under hover shows its normal picture again.
    virtual void pointerOverPlainArea() = 0;

    // Steps run once, in the order added: start-up steps when the window
    // has loaded its skin (before it is first shown), start timer steps when
    // the one-shot start timer fires right after.
    virtual void addStartUpStep(std::function<void()> step) = 0;
    virtual void addStartTimerStep(std::function<void()> step) = 0;

    // What the photo-browser button (cmdkeyup) does; nothing until set.
    virtual void setPhotoBrowserAction(std::function<void()> action) = 0;

signals:
    // A key on the background view, as a key code (13 Enter, 37-40 the
    // arrows left, up, right, down).
    void backgroundKey(int keyCode);
    // The window is closing (whichever way), before its clean-up.
    void closing();
    // The window was hidden by the program (another booth window took its
    // place) or shown again after that.
    void hidden();
    void shownAgain();
};

} // namespace kf

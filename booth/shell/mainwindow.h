#pragma once

#include "mainwindowservices.h"
#include "session.h"
#include "skin.h"
#include "steptimer.h"

#include <QPixmap>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QLabel;

namespace kf {

class FrameShape;
class ImageButton;
class ImageView;

// The main window frmmain: a skinned surface of picture buttons over a
// background picture. It loads the skin, runs the hover pictures, reads the
// keys of the background view, lets the window be dragged by its background
// and tidies up the run when it closes. Its own controls are the background,
// the photo-browser, exit and help buttons, the web banner and messenger
// links, the banner's red line, the message label and the bottom frame; the
// subsystems mount the controls they drive through services().
class MainWindow : public QWidget {
    Q_OBJECT
public:
    // timer: runs the start timer (tests step it by hand).
    explicit MainWindow(
        BoothSession& session, StepTimer& timer = eventLoopTimer(), QWidget* parent = nullptr);
    ~MainWindow() override;

    MainWindowServices& services();
    BoothSession& session() { return session_; }

    // The loading steps of the window, run once before it is first shown:
    // the skin, the subsystems' start-up steps, focus, and the start timer.
    void startUp();

    // Background and every normal button picture, in the skin's order; stops
    // at the first picture that cannot be read. Buttons no subsystem mounted
    // are passed over. Returns how many button pictures were loaded.
    int loadSkin();
    // Puts the normal picture back on the button named by the hover key.
    void restoreButtons();
    const HoverState& hover() const { return hover_; }
    // True while the start timer has yet to fire.
    bool startTimerPending() const { return startTimerPending_; }

    // The message boxes of the window (tests put quiet ones in).
    Prompts& prompts() { return *prompts_; }
    void setPrompts(std::unique_ptr<Prompts> prompts) { prompts_ = std::move(prompts); }

signals:
    // The window's own buttons and links.
    void exitPressed();
    void helpPressed();
    void bannerPressed();
    void messengerPressed(bool second);

protected:
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    class Services;
    friend class Services;

    struct SkinnedButton {
        ImageButton* button = nullptr;
        const ButtonSkin* skin = nullptr;
        QPixmap normal; // as loaded with the skin
        QPixmap hover; // decoded at the first hover
        bool hoverRead = false;
    };

    void buildControls();
    void applySkinVariant();
    void mount(QWidget* control);
    void adoptSkinButton(ImageButton* button);
    ImageButton* skinButton(const ButtonSkin& skin) const;
    // Shows the normal or hover picture of the button with this key (none
    // for an empty or unknown key).
    void showSkinPicture(const QString& key, bool hover);
    void onButtonHover(const QString& key);
    void onPlainAreaHover();
    void setMessengerBorders(bool first, bool second);
    void onBackgroundPressed(Qt::MouseButton button);
    void showMessage(const QString& text);
    void startTimerFired();

    BoothSession& session_;
    StepTimer& timer_;
    std::unique_ptr<Services> services_;
    std::unique_ptr<Prompts> prompts_;

    ImageView* background_ = nullptr; // ImagXpress1; takes the focus
    ImageButton* browserButton_ = nullptr; // cmdkeyup
    ImageButton* exitButton_ = nullptr; // cmdexit
    ImageButton* helpButton_ = nullptr; // cmdHelp
    ImageButton* banner_ = nullptr; // Image1: the web banner (a transparent link area)
    ImageButton* messenger_ = nullptr; // ImageQQ
    ImageButton* messenger2_ = nullptr; // ImageQQ1
    QWidget* bannerLine_ = nullptr; // Line1
    QLabel* message_ = nullptr; // LabelMsg
    QWidget* bottomFrame_ = nullptr; // Frame1

    HoverState hover_;
    std::map<QString, SkinnedButton> byKey_; // skin buttons with a hover key
    std::vector<std::function<void()>> startUpSteps_;
    std::vector<std::function<void()>> startTimerSteps_;
    std::function<void()> browserAction_;
    bool startTimerPending_ = false;
    bool hiddenByProgram_ = false;
    bool closed_ = false;
};

} // namespace kf

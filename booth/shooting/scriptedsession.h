#pragma once

// A booth session driven by a script instead of a customer: the shooting
// logic with the fake camera, quiet message boxes and a file chooser that
// offers prepared pictures, in an installation folder that persists between
// runs. The crash test's driver and the soak test run their actions
// through it.

#include "shooting.h"
#include "shootingfixture.h"

#include <QStringList>
#include <memory>
#include <random>

namespace kf::test {

enum class Action {
    Shot, // the shot button: a shot, or "Continue" after one
    Template,
    Category,
    Pick,
    NextStripPage,
    PreviousStripPage,
    Delete,
    Placement,
    Colour,
    Import,
    DeleteAll,
};

class ScriptedSession {
public:
    // app: the installation folder (made when missing); the photos go to
    // app/PhotoSaved/run, which is kept between sessions.
    ScriptedSession(const QString& app, unsigned seed);
    ~ScriptedSession();

    static QString runFolder(const QString& app);

    Shooting& shooting() { return *shooting_; }
    FakeCamera& camera() { return camera_; }

    void run(Action action);
    // An action drawn at random, shots most often.
    Action randomAction();
    std::mt19937& random() { return random_; }

private:
    class Chooser : public FileChooser {
    public:
        QStringList pictures;
        int count = 1;
        QStringList choosePictures(const QString&, const QString&) override { return pictures.mid(0, count); }
    };

    FakeCamera camera_;
    QuietPrompts prompts_;
    Chooser chooser_;
    BoothSession session_;
    std::unique_ptr<Shooting> shooting_;
    std::mt19937 random_;
};

// What a run folder must look like whenever the booth is not running: no
// hidden or side files, every file a readable picture, every photo with its
// clean copy and every copy with its photo. Empty when it does; else the
// first fault found.
QString checkRunFolder(const QString& folder);

} // namespace kf::test

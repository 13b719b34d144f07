/*
 * Opens the run's machine, installs a Qt backend and an answer recorder, and runs the setup
 * application while a timer plays the user. The timer's ticks are delivered by the event loop that
 * the application runs, so the act callback works on windows that are open at that moment.
 */
#include "QtWindowRun.h"

#include "app/CommandTable.h"
#include "app/SetupSubsystems.h"
#include "engine/SetupApp.h"
#include "platform/gui/AnswersFile.h"
#include "platform/gui/Backend.h"
#include "platform/gui/qt/QtBackend.h"
#include "platform/kernel/Machine.h"

#include <QTimer>

namespace ui::testing {

int RunInTheWindowRecording(const e2e::EngineRun& run, const std::filesystem::path& answers,
                            const std::function<void()>& act) {
    platform::kernel::MachineOptions options;
    options.directory = run.MachineDir();
    options.mounts['D'] = run.MediaDir();
    platform::kernel::Machine::Open(options);
    int argc = 1;
    char name[] = "ui_qt_tests";
    char* argv[] = {name, nullptr};
    auto backend = platform::gui::CreateQtBackend(argc, argv);
    platform::gui::InstallBackend(backend.get());
    platform::gui::AnswersRecord record(answers);
    platform::gui::InstallAnswerRecorder(&record);
    int exitCode = 0;
    {
        // The inner scope destroys the timer, application and subsystems while the recorder and
        // backend are still installed; both are uninstalled before their owners go.
        app::SetupSubsystems subsystems;
        engine::SetupApp application({}, app::CommandTable(), subsystems);
        QTimer user;
        QObject::connect(&user, &QTimer::timeout, act);
        user.start(10);
        exitCode = application.Run();
        user.stop();
    }
    platform::gui::InstallAnswerRecorder(nullptr);
    platform::gui::InstallBackend(nullptr);
    return exitCode;
}

}  // namespace ui::testing

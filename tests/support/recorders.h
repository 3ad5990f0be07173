#pragma once
// Recorders of the partner window tests: the admin dialogs' message boxes into the shell's
// recorded prompts, and the errors the guarded handlers report.
#include "admin/ui/admindialogs.h"
#include "data/errors.h"
#include "shell/session.h"
#include "support/modal.h"

#include <QStringList>
#include <exception>

namespace mx::test {

// The refusals of the guarded handlers go to the same record as the prompts.
struct RecordingBoxes : AdminDialogs {
    RecordingPrompts *prompts = nullptr;
    void message(QWidget *, const QString &text) override { prompts->messages << text; }
};

// What recordError was given: the operator's message of the system's own errors, else what().
inline QStringList g_errors;
inline void recordError(const std::exception &e, const QString &) {
    const auto *mx = dynamic_cast<const Exception *>(&e);
    g_errors << (mx ? mx->message() : QString::fromUtf8(e.what()));
}

// A test's start as the administrator with everything recorded: the prompts, the admin boxes
// into the same record, the errors into g_errors. endRecording undoes it.
inline void beginRecording(RecordingPrompts &prompts, RecordingBoxes &boxes) {
    session().reset();
    session().OperatorNo = kAdministratorNo;
    prompts = RecordingPrompts();
    Prompts::install(&prompts);
    boxes.prompts = &prompts;
    AdminDialogs::install(&boxes);
    g_errors.clear();
    setErrorHook(&recordError);
}
inline void endRecording() {
    setErrorHook(nullptr);
    AdminDialogs::install(nullptr);
    Prompts::install(nullptr);
    session().reset();
}

} // namespace mx::test

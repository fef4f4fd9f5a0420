// Long work of the core (a search run, an index run) runs on a worker thread while the
// window thread goes on serving the windows; the work's questions are asked on the
// window thread. One such run at a time.
#pragma once

#include <functional>

namespace tallowfin {
class CTallowfinApp;
}

namespace tallowfin::gui {

// True while a run is in progress. The frame leaves the shared state alone meanwhile.
bool WorkerRunning();

// Runs work on a worker thread and returns its result when it ends; -1 at once while
// another run is in progress. Meanwhile this thread's event loop runs: with userInput
// false it repaints and serves timers and queued calls only (no window takes input);
// with userInput true it serves every event, the caller having disabled the windows
// that must not act. The application's prompt asks its questions on this thread.
int RunOnWorker(CTallowfinApp& app, const std::function<int()>& work, bool userInput);

}  // namespace tallowfin::gui

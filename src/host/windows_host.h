#pragma once

// The steps of the desktop program that only Windows needs: its console, COM
// on the main thread, the command line as the system splits it, and a title
// bar that follows the user's light or dark app setting. Qt covers the rest.
//
// Every function is declared on every system. Elsewhere they do nothing and
// return the empty result (false, no arguments), so main() calls them without
// #ifdefs of its own. The file includes no Qt header; a Windows build links
// ole32, shell32, advapi32 and dwmapi.

#include <cstdint>
#include <string>
#include <vector>

namespace ferlo::windows_host {

// Started from a terminal, the program writes to that terminal's console.
// Started otherwise under a debugger, it opens a console of its own and
// points the standard output and error streams at it. Call first in main().
void attachConsole();

// COM for the calling (main) thread as a single-threaded apartment. True when
// the thread is initialised and uninitializeCom() must balance the call.
bool initializeCom();
void uninitializeCom();

// The same pair for a scope: declare it before the QGuiApplication, so COM
// outlives everything Qt builds on it.
class ComApartment {
public:
    ComApartment() : initialised_(initializeCom()) {}
    ~ComApartment() {
        if (initialised_) uninitializeCom();
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

    bool initialised() const { return initialised_; }

private:
    bool initialised_;
};

// The program's arguments as the system splits its command line, without the
// program path, each in UTF-8. An argument that is no valid UTF-16 comes back
// as "", so positions stay as given.
std::vector<std::string> commandLineArguments();

// Gives the top-level window (QWindow::winId()) a dark title bar when the user
// chose dark apps, a light one otherwise. When the setting can't be read the
// title bar stays as the system draws it.
void applyTitleBarTheme(std::uintptr_t windowHandle);

// For a QAbstractNativeEventFilter: pass `message` of an event of type
// "windows_generic_MSG" (an MSG*). A change of the colourisation or of the
// light/dark setting re-applies the title-bar theme to the message's
// top-level window; true when that happened. The message is never consumed:
// the filter still returns false so that Qt sees it too.
bool handleNativeMessage(void* message);

}  // namespace ferlo::windows_host

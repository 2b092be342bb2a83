#include "host/windows_host.h"

// Qt's name for the platform, also when this file is compiled without Qt's
// headers, which it never includes.
#if defined(_WIN32) && !defined(Q_OS_WIN)
#define Q_OS_WIN
#endif

#ifdef Q_OS_WIN

#include <windows.h>

#include <dwmapi.h>
#include <fcntl.h>
#include <io.h>
#include <objbase.h>
#include <shellapi.h>

#include <cstdio>
#include <cwchar>
#include <iostream>

namespace ferlo::windows_host {
namespace {

// DWMWA_USE_IMMERSIVE_DARK_MODE; older SDK headers don't name it.
constexpr DWORD kImmersiveDarkModeAttribute = 20;
constexpr const wchar_t* kPersonalizeKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

// A GUI program starts with its C streams tied to nothing; the run-time
// library reports that as a negative descriptor. A redirected stream has one.
bool hasOutput(FILE* stream) { return _fileno(stream) >= 0; }

// Points `stream` (descriptor `descriptor`) at the console. Where the console
// device can't be opened, the process's standard output handle, which
// attaching or allocating set to the console, is duplicated onto the
// descriptor instead.
void bindToConsole(FILE* stream, int descriptor) {
    FILE* reopened = nullptr;
    if (freopen_s(&reopened, "CONOUT$", "w", stream) == 0) return;
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    if (output == nullptr || output == INVALID_HANDLE_VALUE) return;
    const int console = _open_osfhandle(reinterpret_cast<intptr_t>(output), _O_TEXT);
    if (console >= 0) _dup2(console, descriptor);
}

// The C++ streams write through the C ones; earlier writes into nowhere may
// have left them failed.
void resyncStandardStreams() {
    std::ios::sync_with_stdio(true);
    std::cout.clear();
    std::cerr.clear();
    std::clog.clear();
}

std::string utf8FromUtf16(const wchar_t* text) {
    const std::size_t length = std::wcslen(text);
    // The system limits a command line to 32767 characters, so int holds it.
    if (length == 0 || length > 32767) return {};
    const int units = static_cast<int>(length);
    const int size = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, units, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return {};
    std::string converted(static_cast<std::size_t>(size), '\0');
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, units, converted.data(), size, nullptr, nullptr) !=
        size)
        return {};
    return converted;
}

// WM_SETTINGCHANGE names the changed area in its lParam, or nothing.
bool isLightDarkChange(LPARAM area) {
    const auto* name = reinterpret_cast<const wchar_t*>(area);
    return name != nullptr && std::wcscmp(name, L"ImmersiveColorSet") == 0;
}

}  // namespace

void attachConsole() {
    if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        // The terminal's console, unless the caller redirected the stream.
        if (!hasOutput(stdout)) bindToConsole(stdout, 1);
        if (!hasOutput(stderr)) bindToConsole(stderr, 2);
        resyncStandardStreams();
        return;
    }
    // Started from Explorer: a console only when someone debugs the program.
    if (!IsDebuggerPresent() || !AllocConsole()) return;
    bindToConsole(stdout, 1);
    bindToConsole(stderr, 2);
    resyncStandardStreams();
}

bool initializeCom() {
    // S_FALSE: already initialised the same way; it still needs its balance.
    return SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
}

void uninitializeCom() { CoUninitialize(); }

std::vector<std::string> commandLineArguments() {
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (arguments == nullptr) return {};
    std::vector<std::string> converted;
    // The first is the program itself.
    for (int index = 1; index < count; ++index) converted.push_back(utf8FromUtf16(arguments[index]));
    LocalFree(arguments);
    return converted;
}

void applyTitleBarTheme(std::uintptr_t windowHandle) {
    const auto window = reinterpret_cast<HWND>(windowHandle);
    if (window == nullptr) return;
    DWORD lightApps = 0;
    DWORD size = sizeof(lightApps);
    if (RegGetValueW(HKEY_CURRENT_USER, kPersonalizeKey, L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &lightApps,
                     &size) != ERROR_SUCCESS)
        return;
    const BOOL dark = lightApps == 0 ? TRUE : FALSE;
    // Systems before Windows 10 refuse the attribute; their title bar is light anyway.
    DwmSetWindowAttribute(window, kImmersiveDarkModeAttribute, &dark, sizeof(dark));
}

bool handleNativeMessage(void* message) {
    const auto* msg = static_cast<const MSG*>(message);
    if (msg == nullptr || msg->hwnd == nullptr) return false;
    const bool themeChanged = msg->message == WM_DWMCOLORIZATIONCOLORCHANGED ||
                              (msg->message == WM_SETTINGCHANGE && isLightDarkChange(msg->lParam));
    if (!themeChanged) return false;
    // The broadcast also reaches Qt's hidden helper windows; only a top-level
    // window has a title bar.
    if (GetAncestor(msg->hwnd, GA_ROOT) != msg->hwnd) return false;
    applyTitleBarTheme(reinterpret_cast<std::uintptr_t>(msg->hwnd));
    return true;
}

}  // namespace ferlo::windows_host

#else  // Qt sees to the console, DPI and window on the other systems.

namespace ferlo::windows_host {

void attachConsole() {}
bool initializeCom() { return false; }
void uninitializeCom() {}
std::vector<std::string> commandLineArguments() { return {}; }
void applyTitleBarTheme(std::uintptr_t) {}
bool handleNativeMessage(void*) { return false; }

}  // namespace ferlo::windows_host

#endif

/*
 * Answers questions about a process by reading its /proc status text afresh on each call. A
 * process that has no such file yields empty fields, which count as "no" for signals and as "gone"
 * for the state.
 */
#include "support/ProcessState.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace testing_support {

namespace {

std::string statusField(pid_t pid, const std::string& field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field + ":", 0) == 0) return line.substr(field.size() + 1);
    return {};
}

// Whether `signal` is in the signal mask `field` of /proc/PID/status.
bool inSignalMask(pid_t pid, const std::string& field, int signal) {
    const std::string mask = statusField(pid, field);
    if (mask.empty()) return false;
    // Signal n is bit n - 1 of the hexadecimal mask: signal 15 tests bit 14, so a mask of 4000
    // gives true.
    return (std::strtoull(mask.c_str(), nullptr, 16) >> (signal - 1)) & 1u;
}

}  // namespace

bool catchesSignal(pid_t pid, int signal) { return inSignalMask(pid, "SigCgt", signal); }

bool ignoresSignal(pid_t pid, int signal) { return inSignalMask(pid, "SigIgn", signal); }

bool processGone(pid_t pid) {
    const std::string state = statusField(pid, "State");
    return state.empty() || state.find('Z') != std::string::npos;
}

bool waitUntilGone(pid_t pid, double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!processGone(pid)) {
        // Checked after the state, so even a limit of 0 seconds looks once.
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

}  // namespace testing_support

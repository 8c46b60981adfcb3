// fault_signals.cpp: the machine faults of Windows. A vectored handler reports a fault of the program's
// own code and a stack overflow anywhere at once; the unhandled-exception filter reports a fault in a
// system library that no frame handled. Everything else passes: C++ throws and debugger notices, and
// the first-chance faults system code provokes and handles itself (a probe of memory under __try).
#include "framework/platform/fault_signals.hpp"

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <tuple>

namespace vorpane::platform {

namespace {
// What the system keeps back after a stack overflow for the handler: the report formats its texts
// and writes a log record on the faulting thread.
constexpr ULONG kOverflowReserveBytes = 64 * 1024;

FaultHandler g_handler = nullptr;
LPTOP_LEVEL_EXCEPTION_FILTER g_previous_filter = nullptr;
// The image this code is linked into: its faults are the program's own.
uintptr_t g_image_begin = 0;
uintptr_t g_image_end = 0;
// The thread whose fault is being reported; 0 while none is.
std::atomic<DWORD> g_reporting_thread{0};

const char* fault_name(DWORD code) {
    switch (code) {
        case EXCEPTION_INT_DIVIDE_BY_ZERO: return "EXCEPTION_INT_DIVIDE_BY_ZERO";
        case EXCEPTION_INT_OVERFLOW: return "EXCEPTION_INT_OVERFLOW";
        case EXCEPTION_ACCESS_VIOLATION: return "EXCEPTION_ACCESS_VIOLATION";
        case EXCEPTION_IN_PAGE_ERROR: return "EXCEPTION_IN_PAGE_ERROR";
        case EXCEPTION_ILLEGAL_INSTRUCTION: return "EXCEPTION_ILLEGAL_INSTRUCTION";
        case EXCEPTION_PRIV_INSTRUCTION: return "EXCEPTION_PRIV_INSTRUCTION";
        case EXCEPTION_DATATYPE_MISALIGNMENT: return "EXCEPTION_DATATYPE_MISALIGNMENT";
        case EXCEPTION_STACK_OVERFLOW: return "EXCEPTION_STACK_OVERFLOW";
        default: return nullptr;
    }
}

// Hands a machine fault to the handler, which does not return; passes any other exception on.
LONG report(DWORD code) {
    const char* name = fault_name(code);
    if (name == nullptr || g_handler == nullptr) return EXCEPTION_CONTINUE_SEARCH;
    const DWORD self = GetCurrentThreadId();
    DWORD reporting = 0;
    if (!g_reporting_thread.compare_exchange_strong(reporting, self)) {
        // A fault inside the report ends the process the system's way; a second thread's fault waits
        // for the first report, which ends the process.
        if (reporting == self) return EXCEPTION_CONTINUE_SEARCH;
        Sleep(INFINITE);
    }
    g_handler(name);
    return EXCEPTION_CONTINUE_SEARCH;
}

LONG CALLBACK on_exception(EXCEPTION_POINTERS* exception) {
    const EXCEPTION_RECORD& record = *exception->ExceptionRecord;
    const auto at = reinterpret_cast<uintptr_t>(record.ExceptionAddress);
    const bool own_code = at >= g_image_begin && at < g_image_end;
    // An overflow is reported while the reserve is fresh: the search through the frames would eat it.
    if (!own_code && record.ExceptionCode != EXCEPTION_STACK_OVERFLOW) return EXCEPTION_CONTINUE_SEARCH;
    return report(record.ExceptionCode);
}

LONG WINAPI on_unhandled(EXCEPTION_POINTERS* exception) {
    std::ignore = report(exception->ExceptionRecord->ExceptionCode);
    return g_previous_filter != nullptr ? g_previous_filter(exception) : EXCEPTION_CONTINUE_SEARCH;
}

void find_own_image() {
    HMODULE module = nullptr;
    const DWORD flags = GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT;
    if (!GetModuleHandleExW(flags, reinterpret_cast<LPCWSTR>(&g_handler), &module)) return;
    const auto base = reinterpret_cast<uintptr_t>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* headers = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + static_cast<uintptr_t>(dos->e_lfanew));
    g_image_begin = base;
    g_image_end = base + headers->OptionalHeader.SizeOfImage;
}
}  // namespace

void catch_machine_faults(FaultHandler handler) {
    g_handler = handler;
    find_own_image();
    prepare_thread_for_faults();
    // First in line, ahead of every frame of the faulting code, so that no handler on the way (a
    // catch of foreign exceptions) swallows a fault of the program's own.
    std::ignore = AddVectoredExceptionHandler(1, on_exception);
    g_previous_filter = SetUnhandledExceptionFilter(on_unhandled);
}

void prepare_thread_for_faults() {
    ULONG reserve = kOverflowReserveBytes;
    std::ignore = SetThreadStackGuarantee(&reserve);  // without it the report may run out of stack
}

}  // namespace vorpane::platform

// cores_system.cpp (Windows): a calculator run by CreateProcess with its output in an anonymous pipe,
// inside a job object that ends it when vorpane-cores ends, stopped with TerminateProcess; table
// files reached through hard links (no privilege needed on NTFS), else through a copy.
#include "cores/cores_system.hpp"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <system_error>

namespace vorpane::cores {

namespace fs = std::filesystem;

namespace {
HANDLE handle_of(intptr_t value) {
    return reinterpret_cast<HANDLE>(value);
}
intptr_t value_of(HANDLE handle) {
    return reinterpret_cast<intptr_t>(handle);
}

// A command-line argument as CommandLineToArgvW and the C run-time read it back.
std::wstring quoted(const std::wstring& argument) {
    std::wstring out = L"\"";
    unsigned backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        out.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    out.append(2 * backslashes, L'\\');
    return out + L"\"";
}

void close_value(intptr_t& value) {
    if (value != -1) CloseHandle(handle_of(value));
    value = -1;
}
}  // namespace

CalculatorProcess::~CalculatorProcess() {
    if (process_ != -1) {
        stop();
        static_cast<void>(wait());
    }
    close_value(output_);
    close_value(job_);
}

bool CalculatorProcess::start(const std::string& program, const std::string& config, const std::string& folder) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE read_end = nullptr;
    HANDLE write_end = nullptr;
    if (!CreatePipe(&read_end, &write_end, &inherit, 0)) return false;
    // Only the write end goes to the calculator; a read end it inherited would keep the pipe open.
    SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);

    if (job_ == -1) {
        HANDLE job = CreateJobObjectW(nullptr, nullptr);
        if (job != nullptr) {
            JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
            limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
            SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
            job_ = value_of(job);
        }
    }

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = write_end;
    startup.hStdError = write_end;
    std::wstring command = quoted(fs::path(program).wstring()) + L" -f " + quoted(fs::path(config).wstring());
    const std::wstring directory = fs::path(folder).wstring();
    PROCESS_INFORMATION started{};
    // Suspended until it is in the job, so that not even its first instruction runs outside it.
    const BOOL created = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr,
                                        directory.c_str(), &startup, &started);
    CloseHandle(write_end);
    if (!created) {
        CloseHandle(read_end);
        return false;
    }
    if (job_ != -1) static_cast<void>(AssignProcessToJobObject(handle_of(job_), started.hProcess));
    ResumeThread(started.hThread);
    CloseHandle(started.hThread);
    process_ = value_of(started.hProcess);
    output_ = value_of(read_end);
    return true;
}

bool CalculatorProcess::read(std::string& out, uint32_t milliseconds) {
    if (output_ == -1) return false;
    // An anonymous pipe has no overlapped reads: look, and sleep a little while nothing is there.
    const ULONGLONG deadline = GetTickCount64() + milliseconds;
    for (;;) {
        DWORD available = 0;
        if (!PeekNamedPipe(handle_of(output_), nullptr, 0, nullptr, &available, nullptr)) {
            close_value(output_);
            return false;  // ERROR_BROKEN_PIPE: every writer has closed it
        }
        if (available > 0) {
            char buffer[65536];
            DWORD got = 0;
            if (!ReadFile(handle_of(output_), buffer, available < sizeof buffer ? available : sizeof buffer, &got,
                          nullptr)) {
                close_value(output_);
                return false;
            }
            out.append(buffer, got);
            return true;
        }
        const ULONGLONG now = GetTickCount64();
        if (now >= deadline) return true;
        Sleep(static_cast<DWORD>(deadline - now < 50 ? deadline - now : 50));
    }
}

void CalculatorProcess::stop() {
    if (process_ != -1) TerminateProcess(handle_of(process_), 1);
}

ProcessEnd CalculatorProcess::wait() {
    ProcessEnd end;
    if (process_ == -1) return end;
    WaitForSingleObject(handle_of(process_), INFINITE);
    DWORD code = 1;
    GetExitCodeProcess(handle_of(process_), &code);
    close_value(process_);
    close_value(output_);
    // Exception codes (0xC0000005 and the like) are what a fault ends a Windows process with.
    if (code >= 0xC0000000u) return {true, static_cast<int>(code)};
    return {false, static_cast<int>(code)};
}

bool reach_working_file(const fs::path& working, const fs::path& folder, const std::string& name) {
    std::error_code error;
    const fs::path link = folder / name;
    if (fs::exists(link, error)) return true;
    const fs::path target = working / name;
    if (CreateHardLinkW(link.wstring().c_str(), target.wstring().c_str(), nullptr)) return true;
    // No hard links on this volume (FAT): a copy, made under another name and renamed, so that a
    // cut-off never leaves half a table under the table's name.
    const fs::path part = folder / (name + ".part");
    if (!fs::copy_file(target, part, fs::copy_options::overwrite_existing, error)) return false;
    fs::rename(part, link, error);
    return !error;
}

}  // namespace vorpane::cores

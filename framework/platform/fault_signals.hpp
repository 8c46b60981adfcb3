// fault_signals.hpp: catching the faults a failing machine raises in a worker (a divide by zero, a
// bad address, a bus error, an illegal instruction), so that a crash of a stress test is reported as
// a fault of the CPU it happened on instead of ending the process without a word.
#pragma once

namespace vorpane::platform {

// Called on the faulting thread with the fault's name ("SIGFPE", "EXCEPTION_ACCESS_VIOLATION", ...);
// must not return (it reports and ends the process).
using FaultHandler = void (*)(const char* fault);

// Installs `handler` for the whole process, on an alternate stack where the system has one, so a
// fault from a blown stack is still reported. Each thread that may fault calls
// `prepare_thread_for_faults` once before its work (its own alternate stack).
void catch_machine_faults(FaultHandler handler);
void prepare_thread_for_faults();

}  // namespace vorpane::platform

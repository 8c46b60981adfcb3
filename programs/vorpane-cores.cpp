// vorpane-cores.cpp: tests the machine one core at a time with a calculator and names the core that fails.
#include "cores/cores_command.hpp"

int main(int argc, char** argv) {
    return vorpane::cores::run_cores(argc, argv);
}

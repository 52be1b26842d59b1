/*
 * Passes the arguments to runProgram and exits with its status.
 */
#include "app/Startup.h"

int main(int argc, char** argv) { return fuwapomu::runProgram(argc, argv); }

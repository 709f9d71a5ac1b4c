/*
 * Hands the program's arguments to the launcher and returns its exit code.
 */
#include "launcher/launch.h"

int main(int argc, char** argv) { return launcher::run(argc, argv); }
